/*
 * Cuts, searches and rewrites byte strings, turning 1-based columns into 0-based offsets. Columns
 * and counts are checked while still signed, because the casts would make a negative one huge.
 */
#include "base/text.h"

#include "base/failure.h"

namespace base {

std::string Mid(std::string_view text, long column, long count) {
  if (column < 1 || count < 0) throw Failure("Illegal function call");
  const auto start = static_cast<std::size_t>(column - 1);
  // A start past the end would make substr throw std::out_of_range.
  if (start >= text.size()) return "";
  return std::string(text.substr(start, static_cast<std::size_t>(count)));
}

std::string Left(std::string_view text, long count) {
  if (count < 0) throw Failure("Illegal function call");
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

long Instr(long column, std::string_view text, std::string_view find) {
  if (column < 1) throw Failure("Illegal function call");
  const auto start = static_cast<std::size_t>(column - 1);
  // Decided before the search: for Instr(4, "abc", "") start is 3, where find would succeed and
  // give 4 instead of 0.
  if (find.empty()) return start < text.size() ? column : 0;
  if (text.empty() || start >= text.size()) return 0;
  const auto at = text.find(find, start);
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string RemoveTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(text.substr(0, end + 1));
}

std::string ShownName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control characters
    // without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace base
