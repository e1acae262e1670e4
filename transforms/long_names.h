// Splitting the parts of a place text that are too long for PAF's
// 16-character location field, by turning blanks into commas.
#ifndef PLACEFIX_TRANSFORMS_LONG_NAMES_H_
#define PLACEFIX_TRANSFORMS_LONG_NAMES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "transforms/leading_commas.h"
#include "transforms/paf_fit.h"
#include "transforms/word_bits.h"

namespace transforms {

// Scans the place line from its last column down to column 9 (column 8 is
// never examined) and cuts every part longer than 16 characters at the blank
// farthest to the left among the 16 characters before the part's last one,
// turning that blank into a comma. A part runs from a comma (exclusive) to the
// next comma or the line's end, so it includes the blank after its comma and
// the line's trailing blanks. Nothing happens when columns 8 to the
// next-to-last already hold more than 2 commas; the scan stops once 3 commas
// have been passed or written, or at a long part without a usable blank. The
// length never changes and only blanks change, into commas.
// The same for the characters of a line where they stand; true when it
// wrote a comma.
bool SplitLongNames(std::span<char> line);

// What SplitLongNamesCounting did: whether it wrote a comma, and the commas
// in columns 8 to the next-to-last one after it, the ones that the
// insertion of leading commas counts.
struct SplitOutcome {
  bool cut = false;
  std::size_t commas = 0;
};
// The same as SplitLongNames, counting the commas on the way: the split
// counts them anyway, and writes its commas only in those columns.
SplitOutcome SplitLongNamesCounting(std::span<char> line);
inline void SplitLongNames(std::string& line) { SplitLongNames(std::span<char>(line)); }
// False when SplitLongNames leaves `line` as it is for sure: columns 9 to
// its end hold no part long enough to cut.
inline bool SplitMayChange(std::string_view line) {
  return line.size() > kPlaceHeadLength + 1 + kPafFieldLength;
}

// The split cuts nothing in a line whose columns 8 to the next-to-last one
// hold more commas than this: it has its four levels.
inline constexpr std::size_t kMostCommasBeforeSplit = 2;
// Those columns as bits of the place text from column 8 (bit 0), for a
// line whose place text holds at most kMaskedText bytes.
inline std::uint64_t CountedColumns(std::size_t line_size) {
  return LowBits(std::max(line_size, kPlaceHeadLength + 1) - (kPlaceHeadLength + 1));
}
// The cuts of SplitLongNames for a line whose place text, from column 8,
// holds at most kMaskedText bytes and has the commas and blanks `bits`, which
// get the commas written: returns how many it wrote.
std::size_t CutLongNames(std::span<char> line, TextBits& bits);
// The same as SplitLongNamesCounting for such a line. Most lines need no
// cut, so the count and the test for it are inline: in the block run, the
// count becomes the processor's instruction where it has one.
inline SplitOutcome SplitLongNamesCounting(std::span<char> line, TextBits& bits) {
  if (line.size() <= kPlaceHeadLength + 1) return {};
  SplitOutcome outcome{false, SetBits(bits.commas & CountedColumns(line.size()))};
  if (outcome.commas > kMostCommasBeforeSplit ||
      !SplitMayChange(std::string_view(line.data(), line.size())))
    return outcome;
  const std::size_t written = CutLongNames(line, bits);
  outcome.cut = written > 0;
  outcome.commas += written;
  return outcome;
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_LONG_NAMES_H_
