#include "transforms/leading_commas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "transforms/comma_masks.h"

namespace transforms {
namespace {

constexpr std::size_t kHeadLength = 7;    // columns 1 to 7; place text from 8
constexpr std::size_t kShortestLine = 6;  // lines this long or shorter stay
constexpr std::ptrdiff_t kWantedCommas = 3;

// Characters equal to `c` at the start of `line` from `from` on.
std::size_t RunLength(const std::string& line, std::size_t from, char c) {
  std::size_t end = from;
  while (end < line.size() && line[end] == c) ++end;
  return end - from;
}

}  // namespace

void InsertLeadingCommas(std::string& line) {
  if (line.size() <= kShortestLine) return;
  // Columns 8 to the next-to-last one; empty for a line of 7 characters.
  const auto commas = static_cast<std::ptrdiff_t>(
      CountCommas(std::string_view(line).substr(kHeadLength, line.size() - 1 - kHeadLength)));
  if (commas < kWantedCommas) {
    const auto added = static_cast<std::size_t>(kWantedCommas - commas);
    const std::size_t text_length = line.size() - kHeadLength;
    line.resize(line.size() + added);
    char* text = line.data() + kHeadLength;
    std::memmove(text + added, text, text_length);
    std::memset(text, ',', added);
  }
}

void DeleteLeadingCommas(std::string& line) {
  if (line.size() <= kShortestLine) return;
  // Removing one character at column 8 and appending a blank, repeated, is
  // the same as moving the rest left by the whole run at once. When only
  // blanks remain behind the commas the blank run takes all of them, which
  // leaves the head followed by blanks: the removal ends there.
  const std::size_t commas = RunLength(line, kHeadLength, ',');
  const std::size_t blanks = RunLength(line, kHeadLength + commas, ' ');
  const std::size_t removed = commas + blanks;
  if (removed == 0) return;
  const auto tail = line.begin() + static_cast<std::ptrdiff_t>(kHeadLength + removed);
  const auto moved_end = std::copy(tail, line.end(), line.begin() + kHeadLength);
  std::fill(moved_end, line.end(), ' ');
}

}  // namespace transforms
