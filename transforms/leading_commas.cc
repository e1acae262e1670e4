#include "transforms/leading_commas.h"

#include <algorithm>
#include <cstring>

#include "transforms/commas.h"

namespace transforms {
namespace {

// Characters equal to `c` at the start of `line` from `from` on.
std::size_t RunLength(std::span<const char> line, std::size_t from, char c) {
  std::size_t end = from;
  while (end < line.size() && line[end] == c) ++end;
  return end - from;
}

}  // namespace

std::size_t MissingLeadingCommas(std::string_view line) {
  if (line.size() <= kShortestLine) return 0;
  // Columns 8 to the next-to-last one; empty for a line of 7 characters.
  return MissingLeadingCommas(
      line.size(), CountCommas(line.substr(kPlaceHeadLength, line.size() - 1 - kPlaceHeadLength)));
}

void InsertLeadingCommas(std::string& line) {
  const std::size_t added = MissingLeadingCommas(line);
  if (added == 0) return;
  const std::size_t text_length = line.size() - kPlaceHeadLength;
  line.resize(line.size() + added);
  char* text = line.data() + kPlaceHeadLength;
  std::memmove(text + added, text, text_length);
  std::memset(text, ',', added);
}

void DeleteLeadingCommas(std::span<char> line) {
  if (!DeletionMayChange(std::string_view(line.data(), line.size()))) return;
  // Removing one character at column 8 and appending a blank, repeated, is
  // the same as moving the rest left by the whole run at once. When only
  // blanks remain behind the commas the blank run takes all of them, which
  // leaves the head followed by blanks: the removal ends there.
  const std::size_t commas = RunLength(line, kPlaceHeadLength, ',');
  const std::size_t blanks = RunLength(line, kPlaceHeadLength + commas, ' ');
  const std::size_t removed = commas + blanks;
  if (removed == 0) return;
  const auto tail = line.begin() + static_cast<std::ptrdiff_t>(kPlaceHeadLength + removed);
  const auto moved_end = std::copy(tail, line.end(), line.begin() + kPlaceHeadLength);
  std::fill(moved_end, line.end(), ' ');
}

}  // namespace transforms
