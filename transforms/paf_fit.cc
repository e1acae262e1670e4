#include "transforms/paf_fit.h"

#include <bit>
#include <cstdint>

#include "transforms/commas.h"
#include "transforms/leading_commas.h"
#include "transforms/word_bits.h"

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

// Byte by byte below a word, else a word at a time (IsAsciiMasked).
bool IsAscii(std::string_view text) {
  if (text.size() >= word_bits::kWordBytes) return IsAsciiMasked(text);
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

// The characters of `part` without the blanks at its two ends, `line` being
// the whole line, whose validity as UTF-8 says how they are counted. Only
// a part of more bytes than a field can have more characters than one, and
// only one with a byte above 127: an ASCII byte is one character either way.
std::size_t PartLength(std::string_view line, std::string_view part) {
  const std::string_view trimmed = Trimmed(part);
  return trimmed.size() > kPafFieldLength && !IsAscii(trimmed) && IsValidUtf8(line)
             ? CodePoints(trimmed)
             : trimmed.size();
}

// The place text of `line`, from column 8.
std::string_view PlaceText(std::string_view line) {
  return line.size() > kPlaceHeadLength ? line.substr(kPlaceHeadLength) : std::string_view();
}

// A place of `parts` parts, too many for PAF's levels or not yet found
// wanting.
PlaceFit WithParts(std::size_t parts) {
  PlaceFit fit;
  fit.parts = parts;
  if (parts > kPafLevels) fit.misfit = Misfit::kTooManyParts;
  return fit;
}

PlaceFit LongPart(PlaceFit fit, std::size_t part, std::size_t length) {
  fit.misfit = Misfit::kLongPart;
  fit.part = part;
  fit.length = length;
  return fit;
}

// `fit` with the first part of `text` longer than a field, if any, the
// leftmost being part `first`: every stretch between commas is measured.
PlaceFit FirstLongPart(PlaceFit fit, std::string_view line, std::string_view text,
                       std::size_t first) {
  for (std::size_t from = 0, part = first;; ++part) {
    const std::size_t comma = text.find(',', from);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end - from > kPafFieldLength) {
      const std::size_t length = PartLength(line, text.substr(from, end - from));
      if (length > kPafFieldLength) return LongPart(fit, part, length);
    }
    if (comma == std::string_view::npos) return fit;
    from = comma + 1;
  }
}

// The stretch between commas of a text of up to kMaskedText bytes, whose
// commas are the set bits of `commas`, in which the lowest set bit of
// `runs` stands.
struct Stretch {
  std::size_t from = 0;           // its first byte
  std::size_t end = 0;            // behind its last byte
  std::size_t commas_before = 0;  // the commas before it
  // Its bytes as bits.
  std::uint64_t Bits() const {
    const std::uint64_t below_end = end == kMaskedText ? ~std::uint64_t{0} : LowBits(end);
    return below_end & ~LowBits(from);
  }
  // What is left of `runs` behind it.
  std::uint64_t RunsBehind(std::uint64_t runs) const {
    return end >= kMaskedText ? 0 : runs & (~std::uint64_t{0} << end);
  }
};
Stretch StretchAt(std::string_view text, std::uint64_t commas, std::uint64_t runs) {
  const auto inside = static_cast<unsigned>(std::countr_zero(runs));
  const std::uint64_t before = commas & ((std::uint64_t{1} << inside) - 1);
  const std::uint64_t after = commas >> inside;
  Stretch stretch;
  stretch.from = before == 0 ? 0 : kMaskedText - static_cast<std::size_t>(std::countl_zero(before));
  stretch.end =
      after == 0 ? text.size() : inside + static_cast<std::size_t>(std::countr_zero(after));
  stretch.commas_before = SetBits(before);
  return stretch;
}

// The same for a text of 17 to kMaskedText bytes whose commas are the set
// bits of `commas`: only the stretches of more bytes than a field are
// looked at, found from the bits.
PlaceFit FirstLongPartMasked(PlaceFit fit, std::string_view line, std::string_view text,
                             std::size_t first, std::uint64_t commas) {
  const std::uint64_t in_text =
      text.size() == kMaskedText ? ~std::uint64_t{0} : (std::uint64_t{1} << text.size()) - 1;
  for (std::uint64_t runs = RunsLongerThanField(~commas & in_text); runs != 0;) {
    const Stretch stretch = StretchAt(text, commas, runs);
    const std::size_t length =
        PartLength(line, text.substr(stretch.from, stretch.end - stretch.from));
    if (length > kPafFieldLength) return LongPart(fit, first + stretch.commas_before, length);
    runs = stretch.RunsBehind(runs);
  }
  return fit;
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
  const std::string_view text = PlaceText(line);
  // A part of at most 16 bytes is never too long, however its characters
  // are counted; only a longer one is looked at more closely. A text of up
  // to kMaskedText bytes is looked at through the bits of its commas.
  if (text.size() > kPafFieldLength && text.size() <= kMaskedText)
    return CheckPlaceFit(line, commas, ByteBitsOf(text, ','));
  const PlaceFit fit = WithParts(commas + 1 + CountCommas(text));
  if (!fit.fits() || text.size() <= kPafFieldLength) return fit;
  return FirstLongPart(fit, line, text, commas + 1);
}

bool LongStretchesFit(std::string_view line, std::size_t commas, const TextBits& bits,
                      std::uint64_t runs) {
  const std::string_view text = PlaceText(line);
  while (runs != 0) {
    const Stretch stretch = StretchAt(text, bits.commas, runs);
    // The bytes from the stretch's first to its last that is no blank.
    const std::uint64_t filled = stretch.Bits() & ~bits.blanks;
    const std::size_t bytes =
        filled == 0 ? 0
                    : kMaskedText - static_cast<std::size_t>(std::countl_zero(filled) +
                                                             std::countr_zero(filled));
    if (bytes > kPafFieldLength) {
      // Bytes above 127 may make fewer characters: then the rule at length.
      if (!IsAscii(text.substr(stretch.from, stretch.end - stretch.from)))
        return CheckPlaceFit(line, commas, bits.commas).fits();
      return false;
    }
    runs = stretch.RunsBehind(runs);
  }
  return true;
}

PlaceFit CheckPlaceFit(std::string_view line, std::size_t commas, std::uint64_t comma_bits) {
  const PlaceFit fit = WithParts(commas + 1 + SetBits(comma_bits));
  const std::string_view text = PlaceText(line);
  if (!fit.fits() || text.size() <= kPafFieldLength) return fit;
  return FirstLongPartMasked(fit, line, text, commas + 1, comma_bits);
}

}  // namespace transforms
