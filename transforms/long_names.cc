#include "transforms/long_names.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "transforms/commas.h"
#include "transforms/word_bits.h"

namespace transforms {
namespace {

// Column 8, the first of the place text, is never examined by the scan.
constexpr long kFirstPlaceColumn = kPlaceHeadLength + 1;
constexpr long kFieldWidth = kPafFieldLength;
constexpr long kMostCommasBefore = kMostCommasBeforeSplit;

// The columns of a line read one by one; any length.
class ColumnsOneByOne {
 public:
  explicit ColumnsOneByOne(std::span<const char> line) : column_(line.data() - 1) {}

  // The last column from `last` down to `first` holding a comma, or 0.
  long LastComma(long first, long last) const {
    for (long at = last; at >= first; --at) {
      if (column_[at] == ',') return at;
    }
    return 0;
  }
  // The first column from `first` up to `last` holding a blank, or 0.
  long FirstBlank(long first, long last) const {
    for (long at = first; at <= last; ++at) {
      if (column_[at] == ' ') return at;
    }
    return 0;
  }
  // The blank at `column` became a comma.
  void Cut(long) {}

 private:
  const char* column_;  // indexed by 1-based columns
};

// The same from the bits of the commas and blanks of the place text, which
// begins at column 8 and holds at most kMaskedText bytes.
class ColumnsByBits {
 public:
  explicit ColumnsByBits(TextBits& bits) : bits_(bits) {}

  long LastComma(long first, long last) const {
    const std::uint64_t found = bits_.commas & Window(first, last);
    return found == 0 ? 0 : kFirstPlaceColumn + 63 - std::countl_zero(found);
  }
  long FirstBlank(long first, long last) const {
    const std::uint64_t found = bits_.blanks & Window(first, last);
    return found == 0 ? 0 : kFirstPlaceColumn + std::countr_zero(found);
  }
  void Cut(long column) {
    const std::uint64_t bit = std::uint64_t{1} << (column - kFirstPlaceColumn);
    bits_.commas |= bit;
    bits_.blanks &= ~bit;
  }

 private:
  // The bits of the columns from `first` to `last`, both from 9 on; bit 0
  // is column 8.
  static std::uint64_t Window(long first, long last) {
    return ~std::uint64_t{0} >> (63 - (last - kFirstPlaceColumn)) &
           ~std::uint64_t{0} << (first - kFirstPlaceColumn);
  }

  TextBits& bits_;
};

// The scan runs from the last column leftwards, one character at a time,
// counting the characters of the current part. Only two things can happen
// to it: it meets a comma before a part has grown past 16 characters, or the
// 17th character of a part comes and the part is cut at the farthest blank
// to the left among the 16 characters before it, or the scan stops for want
// of one. Both happen within the 17 columns the scan meets next; so the scan
// goes from one such window to the next. A blank at the window's last column
// never counts: it would leave 16 characters between it and the 17th. The
// columns a window has passed are never looked at again, so a comma written
// needs no change to what `columns` looks at. Returns the commas written.
template <class Columns>
std::size_t ScanByWindows(std::span<char> line, Columns& columns) {
  long levels = 0;
  std::size_t cut = 0;
  // The window [last - 16, last] lies in columns 9 to the end.
  for (long last = static_cast<long>(line.size()); last - kFieldWidth > kFirstPlaceColumn;) {
    const long first = last - kFieldWidth;
    long passed = columns.LastComma(first, last);
    if (passed == 0) {
      passed = columns.FirstBlank(first, last - 1);
      if (passed == 0) return cut;  // the part has no usable blank
      line[static_cast<std::size_t>(passed - 1)] = ',';
      columns.Cut(passed);
      ++cut;
    }
    if (++levels > kMostCommasBefore) return cut;
    last = passed - 1;
  }
  return cut;
}

}  // namespace

SplitOutcome SplitLongNamesCounting(std::span<char> line) {
  const long length = static_cast<long>(line.size());
  if (length <= kFirstPlaceColumn) return {};
  // Columns 8 to the next-to-last one; a line that already has its three
  // commas there stays as it is. The split writes only there.
  const std::string_view counted(line.data() + kFirstPlaceColumn - 1,
                                 static_cast<std::size_t>(length - kFirstPlaceColumn));
  SplitOutcome outcome{false, CountCommas(counted)};
  if (outcome.commas > kMostCommasBefore ||
      !SplitMayChange(std::string_view(line.data(), line.size())))
    return outcome;
  ColumnsOneByOne columns(line);
  const std::size_t written = ScanByWindows(line, columns);
  outcome.cut = written > 0;
  outcome.commas += written;
  return outcome;
}

std::size_t CutLongNames(std::span<char> line, TextBits& bits) {
  ColumnsByBits columns(bits);
  return ScanByWindows(line, columns);
}

bool SplitLongNames(std::span<char> line) {
  return SplitMayChange(std::string_view(line.data(), line.size())) &&
         SplitLongNamesCounting(line).cut;
}

}  // namespace transforms
