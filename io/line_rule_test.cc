#include "io/line_rule.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "io/line_blocks.h"
#include "io/sequential_file.h"
#include "testkit/files.h"

namespace io {
namespace {

using namespace std::string_literals;

// Whether the block run takes the line "AB" at the start of `bytes`, lines
// of the same line end following, and if so where the next line begins.
std::size_t BlockRunsNextLine(std::string bytes, const std::string& line_end) {
  while (bytes.size() < 3 * kMaskBytes) bytes += "CCCCCCC" + line_end;
  std::size_t next = kUnsettled;
  const LineSieve first_line{1, {'B', 'B'}};
  const BlockRunEnd run =
      RunBlocks(bytes.data(), 0, bytes.size(), line_end, first_line, kLongestText, bytes.size(),
                [&](std::span<char> line, std::int64_t index) {
                  if (index == 0) next = line.size() + line_end.size();
                });
  return run.lines > 0 ? next : kUnsettled;
}

// A line "AB", then `rest`: whether the rule settles where the next line
// begins, and where. Wherever it does, the line reader, reading the same
// bytes by all its rules, finds that line there too, and the block run
// either leaves the line to the reader or finds the same; wherever it does
// not, the block run leaves the line to the reader.
TEST(LineRuleTest, NextLineStartSettlesOnlyWhatTheReaderReadsAlike) {
  constexpr std::size_t kNone = kUnsettled;
  const struct {
    const char* line_end;
    std::string rest;
    std::size_t want;  // from the start of "AB"
    bool end_begins_line = false;
  } cases[] = {
      {"\r\n", "\r\nC", 4},
      {"\r\n", "\r\n\rC", 4},  // an empty line follows, ended otherwise
      {"\r\n", "\r\n\nC", 4},
      {"\r\n", "\r\n", kNone},  // nothing read behind it
      {"\r\n", "\r\n", 4, true},
      {"\r\n", "\r", kNone, true},  // not all of the line end read
      {"\r\n", "\r\n\0C"s, kNone},
      {"\r\n", "\r\n\x1a", kNone},  // may be the padding that ends the file
      {"\r\n",
       "\r\n\x1a"
       "C",
       kNone},
      {"\r\n", "\rC", kNone},  // another line end
      {"\r\n", "\nC", kNone},
      {"\r\n", "\r\0\nC"s, kNone},
      {"\r\n", "\0\r\nC"s, kNone},
      {"\r\n", "\x1a\r\nC", kNone},
      {"\r", "\rC", 3},
      {"\r", "\r\rC", 3},
      {"\r", "\r", 3, true},
      {"\r", "\r\nC", kNone},  // the LF joins the CR
      {"\r", "\r\0\nC"s, kNone},
      {"\r", "\nC", kNone},
      {"\n", "\nC", 3},
      {"\n", "\n\nC", 3},
      {"\n", "\n\rC", 3},
      {"\n", "\n\x1a", kNone},
      {"\n", "\r\nC", kNone},
  };
  testkit::ScopedTempDir dir;
  PosixDisk disk;
  for (const auto& c : cases) {
    const std::string bytes = "AB" + c.rest;
    SCOPED_TRACE(testing::PrintToString(bytes) + " ended by " + testing::PrintToString(c.line_end));
    EXPECT_EQ(NextLineStart(bytes.data(), 2, bytes.size(), c.end_begins_line, c.line_end), c.want);
    // Lines follow in the block run's bytes, so that a line end with
    // nothing behind it is no case for it.
    if (c.rest != c.line_end && !c.end_begins_line) {
      const std::size_t taken = BlockRunsNextLine(bytes, c.line_end);
      if (taken != kNone) {
        EXPECT_EQ(taken, c.want);
      }
    }
    if (c.want == kNone || c.end_begins_line) continue;
    testkit::WriteFile(dir / "in.ged", bytes);
    InputFile reader(disk, dir / "in.ged");
    EXPECT_EQ(reader.ReadLine(), "AB");
    EXPECT_EQ(bytes.size() - reader.Unread().size(), c.want);
  }
}

}  // namespace
}  // namespace io
