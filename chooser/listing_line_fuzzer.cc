// Feeds arbitrary listing lines, prefixes and prefix columns to the listing
// parser and checks its answer against the listing's columns read one
// character at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "chooser/listing_capture.h"

namespace {

void Require(bool holds, const char* what, const std::string& line) {
  if (holds) return;
  std::fprintf(stderr, "%s fails for the listing line [%s]\n", what, line.c_str());
  std::abort();
}

// The characters of columns `first` to `last` (from 1) that the line holds.
std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t column = first; column <= last && column <= line.size(); ++column)
    text += line[column - 1];
  return text;
}

// Columns `first` and `first + 1` of a date, a leading blank read as 0.
std::string DatePart(const std::string& line, std::size_t first) {
  std::string part = Columns(line, first, first + 1);
  if (!part.empty() && part[0] == ' ') part[0] = '0';
  return part;
}

std::optional<chooser::FileEntry> Expected(std::string line, const std::string& prefix,
                                           std::size_t prefix_column) {
  if (line.empty()) line = " ";
  if (Columns(line, prefix_column, prefix_column + prefix.size() - 1) != prefix) return {};
  if (line[0] == ' ' || Columns(line, 17, 22) == "     0" || Columns(line, 14, 18) == "<DIR>")
    return {};
  std::string name = Columns(line, 1, 8);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  name.resize(12, ' ');
  return chooser::FileEntry{
      name, Columns(line, 17, 22),
      DatePart(line, 24) + "/" + DatePart(line, 27) + "/" + Columns(line, 30, 31),
      Columns(line, 34, 39) + "m"};
}

}  // namespace

// The first byte gives the prefix length (0-3), the second the prefix
// column (1-48); the prefix follows, then the line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t prefix_length = std::min<std::size_t>(data[0] % 4, rest.size());
  const std::size_t prefix_column = 1 + data[1] % 48;
  const std::string prefix(rest.substr(0, prefix_length));
  const std::string line(rest.substr(prefix_length));
  std::optional<chooser::FileEntry> entry;
  try {
    entry = chooser::ParseListingLine(line, prefix, static_cast<int>(prefix_column));
  } catch (const base::Failure&) {
    Require(false, "no failure", line);
  }
  Require(entry == Expected(line, prefix, prefix_column), "the entry the columns give", line);
  if (entry) Require(entry->name.size() == 12, "a name of 12 characters", line);
  return 0;
}
