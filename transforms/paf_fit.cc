#include "transforms/paf_fit.h"

#include "transforms/commas.h"
#include "transforms/leading_commas.h"

namespace transforms {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the UTF-8 sequence that `lead` begins, and the least value of
// its second byte and the greatest, for the forms that are not overlong,
// surrogates or above U+10FFFF; 0 bytes for a byte that begins none.
struct Sequence {
  int bytes;
  unsigned char low;
  unsigned char high;
};
Sequence SequenceOf(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

bool IsAscii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// `part` without the blanks at its two ends.
std::string_view Trimmed(std::string_view part) {
  const std::size_t first = part.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return part.substr(first, part.find_last_not_of(' ') + 1 - first);
}

std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return count;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Sequence sequence = SequenceOf(static_cast<unsigned char>(text[at]));
    if (sequence.bytes == 0 || text.size() - at < static_cast<std::size_t>(sequence.bytes))
      return false;
    if (sequence.bytes > 1) {
      const auto second = static_cast<unsigned char>(text[at + 1]);
      if (second < sequence.low || second > sequence.high) return false;
      for (int k = 2; k < sequence.bytes; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + k]))) return false;
      }
    }
    at += static_cast<std::size_t>(sequence.bytes);
  }
  return true;
}

PlaceFit CheckPlaceFit(std::string_view line, std::size_t commas) {
  const std::string_view text =
      line.size() > kPlaceHeadLength ? line.substr(kPlaceHeadLength) : std::string_view();
  PlaceFit fit;
  fit.parts = commas + CountCommas(text) + 1;
  if (fit.parts > kPafLevels) {
    fit.misfit = Misfit::kTooManyParts;
    return fit;
  }
  // A part of at most 16 bytes is never too long, however its characters
  // are counted; only a longer one is looked at more closely.
  if (text.size() <= kPafFieldLength) return fit;
  std::size_t part = commas + 1;
  for (std::size_t from = 0;; ++part) {
    const std::size_t comma = text.find(',', from);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end - from > kPafFieldLength) {
      const std::string_view trimmed = Trimmed(text.substr(from, end - from));
      const std::size_t length =
          trimmed.size() > kPafFieldLength && !IsAscii(line) && IsValidUtf8(line)
              ? CodePoints(trimmed)
              : trimmed.size();
      if (length > kPafFieldLength) {
        fit.misfit = Misfit::kLongPart;
        fit.part = part;
        fit.length = length;
        return fit;
      }
    }
    if (comma == std::string_view::npos) return fit;
    from = comma + 1;
  }
}

}  // namespace transforms
