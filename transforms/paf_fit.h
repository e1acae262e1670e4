// Whether a place fits PAF: four location levels of 16 characters each. A
// part of a place is the text between two commas, or between a comma and an
// end of the place text, counted without the blanks at its two ends; a
// character is a UTF-8 code point in a line that is valid UTF-8, and a byte
// in any other line.
#ifndef PLACEFIX_TRANSFORMS_PAF_FIT_H_
#define PLACEFIX_TRANSFORMS_PAF_FIT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transforms/leading_commas.h"
#include "transforms/word_bits.h"

namespace transforms {

inline constexpr std::size_t kPafLevels = 4;
inline constexpr std::size_t kPafFieldLength = 16;

// Why a place does not fit.
enum class Misfit {
  kNone,
  kTooManyParts,  // more parts than PAF has levels
  kLongPart,      // a part longer than a PAF field
};

struct PlaceFit {
  Misfit misfit = Misfit::kNone;
  std::size_t parts = 0;   // the parts of the place
  std::size_t part = 0;    // kLongPart: the first part too long, 1 for the leftmost
  std::size_t length = 0;  // kLongPart: its characters
  bool fits() const { return misfit == Misfit::kNone; }
  bool operator==(const PlaceFit&) const = default;
};

// How the place text of the place line `line`, from column 8, fits PAF as
// it is written with `commas` commas put in front of it (each the end of an
// empty part). Too many parts are told before a long part.
PlaceFit CheckPlaceFit(std::string_view line, std::size_t commas = 0);
// The same for a line whose place text holds at most kMaskedText bytes,
// with the bits of its commas.
PlaceFit CheckPlaceFit(std::string_view line, std::size_t commas, std::uint64_t comma_bits);

// Bit i set where bits i to i + kPafFieldLength of `bits` are all set: the
// starts of the runs longer than a field, by halving what is left to match
// each time (bits i to i + 1, then i + 3, i + 7, i + 15 and i + 16).
inline std::uint64_t RunsLongerThanField(std::uint64_t bits) {
  static_assert(kPafFieldLength == 16);
  std::uint64_t run = bits & (bits >> 1);
  run &= run >> 2;
  run &= run >> 4;
  run &= run >> 8;
  return run & (bits >> 16);
}

// The same for the stretches between commas that RunsLongerThanField
// found in `runs`, told from the bits of the commas and blanks where they
// hold only ASCII bytes.
bool LongStretchesFit(std::string_view line, std::size_t commas, const TextBits& bits,
                      std::uint64_t runs);

// Whether `text`, of at least kWordBytes bytes, holds only ASCII bytes: a
// word at a time, the last word read where the text ends.
inline bool IsAsciiMasked(std::string_view text) {
  using namespace word_bits;
  std::uint64_t any = Word(text.data() + (text.size() - kWordBytes));
  for (std::size_t at = 0; at + kWordBytes < text.size(); at += kWordBytes)
    any |= Word(text.data() + at);
  return (any & kHigh) == 0;
}

// Whether CheckPlaceFit(line, commas, bits.commas) fits, for a place text
// of at most kMaskedText bytes with the bits `bits`: told at once where
// there are not too many parts and no stretch between commas of more bytes
// than a field, as for most places, and from the bits for most others.
inline bool PlaceFits(std::string_view line, std::size_t commas, const TextBits& bits) {
  if (commas + 1 + SetBits(bits.commas) > kPafLevels) return false;
  const std::size_t text = line.size() - std::min(line.size(), kPlaceHeadLength);
  const std::uint64_t in_text = text == kMaskedText ? ~std::uint64_t{0} : LowBits(text);
  const std::uint64_t runs = RunsLongerThanField(~bits.commas & in_text);
  if (runs == 0) return true;
  // A run whose first and last bytes are neither blank nor comma lies in a
  // part of more bytes than a field, which in an ASCII text is too long.
  const std::uint64_t filled = ~(bits.commas | bits.blanks) & in_text;
  if ((runs & filled & (filled >> kPafFieldLength)) != 0 &&
      IsAsciiMasked(line.substr(kPlaceHeadLength)))
    return false;
  return LongStretchesFit(line, commas, bits, runs);
}

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_PAF_FIT_H_
