/*
 * Writes known bytes to files, reads them back or compares what was written, and checks the
 * failure messages word for word. Reading tests whose result could depend on where one read stops
 * and the next begins are repeated with several read sizes, and each must give the same lines.
 * Tests of denied permissions run in a child process, because a process that gives up root cannot
 * take it back.
 */
#include "dos/sequential_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "testkit/checks.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace dos {
namespace {

using namespace std::string_literals;

// Every line of the file at `path`, read with reads of `buffer_size` bytes.
std::vector<std::string> ReadAllLines(const std::string& path, std::size_t buffer_size,
                                      std::string* first_line_end = nullptr) {
  InputFile file(path, buffer_size);
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  // Asked only after the last line, so a reader that replaced the value at a later line end would
  // be caught.
  if (first_line_end != nullptr) *first_line_end = std::string(file.first_line_end());
  file.Close();
  return lines;
}

// Runs `action` in a child process under an unprivileged user id (root
// passes every permission check) and gives back its FailureOf.
std::string FailureOfUnprivileged(const std::function<void()>& action) {
  return testkit::InChildProcess([&]() -> std::string {
    // The group goes first, since a process that has given up user id 0 may no longer set its
    // group. Without root to begin with, no id is changed.
    const bool dropped = ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
    // This text equals no expected message, so the test fails instead of running the action as
    // root.
    return dropped ? testkit::FailureOf(action) : "setuid failed";
  });
}

// Buffer sizes that put line ends, NUL bytes and byte-order marks across the
// boundary between two reads, and the size the program uses.
constexpr std::size_t kBufferSizes[] = {4, 5, 7, 16, InputFile::kReadSize};

// One file's bytes and what reading them must give at every read size. The contents are a
// std::string because NUL bytes inside must count towards the length.
struct ReadCase {
  const char* why;
  std::string contents;
  std::vector<std::string> lines;
  std::string first_line_end;
};

TEST(InputFileTest, LinesOfEveryCase) {
  // 38 bytes: with reads of at most 16 the line takes at least three, so its beginning must be
  // kept while more is read.
  const std::string long_text = "0 @I1@ INDI with more than eight bytes";
  // The s suffix keeps the NUL bytes of a literal, which would otherwise end at the first one.
  // Some literals are split because a hex escape takes in every hex digit that follows: \x1a and c
  // in one literal would be the escape \x1ac. In a\r\r\nb the first CR ends "a" and the CR LF ends
  // an empty line, hence three lines.
  const ReadCase cases[] = {
      {"CR LF", "a\r\nbc\r\n", {"a", "bc"}, "\r\n"},
      {"LF", "a\nbc\n", {"a", "bc"}, "\n"},
      {"CR", "a\rbc\r", {"a", "bc"}, "\r"},
      {"last line without line end", "a\r\nbc", {"a", "bc"}, "\r\n"},
      {"one line without line end", "abc", {"abc"}, ""},
      {"empty lines", "a\n\nb\n\n", {"a", "", "b", ""}, "\n"},
      {"a line end alone is one empty line", "\r\n", {""}, "\r\n"},
      {"a lone CR before CR LF", "a\r\r\nb", {"a", "", "b"}, "\r"},
      {"LF then CR are two line ends", "a\n\rb", {"a", "", "b"}, "\n"},
      {"the first line's end is the one reported", "a\nb\r\nc\r", {"a", "b", "c"}, "\n"},
      {"NUL bytes dropped", "a\0b\r\n\0c\0"s, {"ab", "c"}, "\r\n"},
      {"NUL between CR and LF", "a\r\0\nb"s, {"a", "b"}, "\r\n"},
      {"NUL bytes after the last line end are nothing", "ab\r\n\0\0"s, {"ab"}, "\r\n"},
      {"only NUL bytes", "\0\0\0"s, {}, ""},
      {"byte 26 ends the file", "a\r\nb\x1a\r\nc", {"a", "b"}, "\r\n"},
      {"nothing after byte 26 is read",
       "a\r\nb\x1a"
       "c\r\nd",
       {"a", "b"},
       "\r\n"},
      {"byte 26 after the last line end", "a\r\n\x1a", {"a"}, "\r\n"},
      {"byte 26 first",
       "\x1a"
       "abc",
       {},
       ""},
      {"empty", "", {}, ""},
      {"other control bytes stay", "a\tb\x1b\x01\x19z\r\n", {"a\tb\x1b\x01\x19z"}, "\r\n"},
      {"long lines",
       long_text + "\r\n" + long_text + long_text,
       {long_text, long_text + long_text},
       "\r\n"},
      {"UTF-8 with its byte-order mark, byte for byte",
       "\xEF\xBB\xBF"
       "0 HEAD\r\n1 NAME Jos\xC3\xA9",
       {"\xEF\xBB\xBF"
        "0 HEAD",
        "1 NAME Jos\xC3\xA9"},
       "\r\n"},
      {"8-bit code page",
       "2 PLAC M\xFCnchen\r\n\xFF\xFF",
       {"2 PLAC M\xFCnchen", "\xFF\xFF"},
       "\r\n"},
  };
  testkit::ScopedTempDir dir;
  for (const ReadCase& c : cases) {
    for (const std::size_t buffer_size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.why) + ", buffer " + std::to_string(buffer_size));
      testkit::WriteFile(dir / "in.ged", c.contents);
      std::string first_line_end;
      EXPECT_EQ(ReadAllLines(dir / "in.ged", buffer_size, &first_line_end), c.lines);
      EXPECT_EQ(first_line_end, c.first_line_end);
    }
  }
}

TEST(InputFileTest, ReadingPastTheEndFails) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "in.ged", "only\r\n");
  InputFile file(dir / "in.ged");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadLine(), "only");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(testkit::FailureOf([&] { file.ReadLine(); }), "Input past end of file");
  file.Close();
  // AtEnd checks the descriptor before its stored answer, so after Close it fails although it was
  // true just before.
  EXPECT_EQ(testkit::FailureOf([&] { file.AtEnd(); }), "Bad file name or number");
}

TEST(InputFileTest, LongestLineIsHeldOneMoreIsOutOfStringSpace) {
  testkit::ScopedTempDir dir;
  for (const std::size_t buffer_size : kBufferSizes) {
    SCOPED_TRACE(buffer_size);
    const std::string longest(kLongestText, 'x');
    // 32766 times x, a NUL byte and y: 32768 bytes in the file but 32767 characters once the NUL
    // is dropped, exactly the limit.
    const std::string longest_with_nul = longest.substr(1) + "\0y"s;  // NUL bytes do not count
    testkit::WriteFile(dir / "in.ged", longest + "\r\n" + longest_with_nul);
    EXPECT_EQ(ReadAllLines(dir / "in.ged", buffer_size),
              (std::vector<std::string>{longest, longest.substr(1) + "y"}));
    // The second line has 32768 characters, one too many, and does not begin at the start of the
    // file.
    testkit::WriteFile(dir / "in.ged", "short\r\n" + longest + "y\r\nz");
    InputFile file(dir / "in.ged", buffer_size);
    EXPECT_EQ(file.ReadLine(), "short");
    EXPECT_EQ(testkit::FailureOf([&] { file.ReadLine(); }), "Out of string space");
  }
}

// The bytes of a file and the message with which opening must refuse it.
struct EncodingCase {
  const char* why;
  std::string start;
  std::string message;  // "" when the file is read
};

TEST(InputFileTest, WideEncodingsAreRefusedOnOpening) {
  // FF FE begins both the UTF-16 LE and the UTF-32 LE mark, and only two NUL bytes after it tell
  // them apart, so up to four bytes must be seen before a message is chosen. A lone FF is no mark
  // and passes as an ordinary byte.
  const EncodingCase cases[] = {
      {"UTF-16 LE",
       "\xFF\xFE"
       "0\0 \0H\0"s,
       "File is UTF-16 text, not supported"},
      {"UTF-16 BE",
       "\xFE\xFF\0"
       "0\0 "s,
       "File is UTF-16 text, not supported"},
      {"UTF-16 mark alone", "\xFF\xFE", "File is UTF-16 text, not supported"},
      {"UTF-32 LE",
       "\xFF\xFE\0\0"
       "0\0\0\0"s,
       "File is UTF-32 text, not supported"},
      {"UTF-32 BE",
       "\0\0\xFE\xFF\0\0\0"
       "0"s,
       "File is UTF-32 text, not supported"},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "0 HEAD",
       ""},
      {"one byte of a mark", "\xFF", ""},
      {"mark bytes later in the file", "0 HEAD\xFF\xFE", ""},
  };
  testkit::ScopedTempDir dir;
  for (const EncodingCase& c : cases) {
    for (const std::size_t buffer_size : kBufferSizes) {
      SCOPED_TRACE(std::string(c.why) + ", buffer " + std::to_string(buffer_size));
      testkit::WriteFile(dir / "in.ged", c.start);
      EXPECT_EQ(testkit::FailureOf([&] { InputFile file(dir / "in.ged", buffer_size); }),
                c.message);
    }
  }
}

TEST(InputFileTest, OpenErrors) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "locked.ged", "0 HEAD\r\n");
  ::chmod((dir / "locked.ged").c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  // A regular file standing where plain/in.ged needs a directory; the message must be that of a
  // missing directory.
  testkit::WriteFile(dir / "plain", "");
  ::mkdir((dir / "sub").c_str(), 0755);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir / "missing.ged", "File not found"},
      {dir / "no-such-dir/in.ged", "Path not found"},
      {dir / "plain/in.ged", "Path not found"},
      {dir / "sub", "Path/File access error"},
      {"", "File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(testkit::FailureOf([&] { InputFile file(c.path); }), c.message);
  }
  // The directory itself was opened to all users above, so the refusal comes from the file's own
  // mode 0.
  EXPECT_EQ(FailureOfUnprivileged([&] { InputFile file(dir / "locked.ged"); }),
            "Permission denied");
}

TEST(OutputFileTest, WritesEachLineWithTheLineEndAndReplacesAnOldFile) {
  testkit::ScopedTempDir dir;
  const std::string line_ends[] = {"\r\n", "\r", "\n"};
  const std::string long_line(100, 'x');
  for (const std::string& line_end : line_ends) {
    // With 1 or 3 bytes the texts of 6 and 100 bytes cannot fit and go through WriteLineInParts.
    // With the default size all three lines, 112 bytes with CR LF, stay in the buffer until Close.
    for (const std::size_t buffer_size :
         {std::size_t{1}, std::size_t{3}, OutputFile::kBufferSize}) {
      SCOPED_TRACE(buffer_size);
      testkit::WriteFile(dir / "out.mod",
                         "an older and longer file that must disappear entirely\r\n");
      OutputFile file(dir / "out.mod", buffer_size);
      file.set_line_end(line_end);
      file.WriteLine("0 HEAD");
      file.WriteLine("");
      file.WriteLine(long_line);
      file.Close();
      EXPECT_EQ(testkit::ReadFile(dir / "out.mod"),
                "0 HEAD" + line_end + line_end + long_line + line_end);
    }
  }
}

TEST(OutputFileTest, CrLfUnlessToldOtherwise) {
  testkit::ScopedTempDir dir;
  OutputFile file(dir / "out.mod");
  file.WriteLine("a");
  // A refused line end must leave the one in force untouched, which the CR LF after "b" shows.
  EXPECT_EQ(testkit::FailureOf([&] { file.set_line_end("\r\r"); }), "Illegal function call");
  file.WriteLine("b");
  file.Close();
  EXPECT_EQ(testkit::ReadFile(dir / "out.mod"), "a\r\nb\r\n");
  EXPECT_EQ(testkit::FailureOf([&] { file.WriteLine("c"); }), "Bad file name or number");
}

TEST(OutputFileTest, OpenErrors) {
  testkit::ScopedTempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  ::mkdir((dir / "locked").c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(testkit::FailureOf([&] { OutputFile file(dir / "no-such-dir/out.mod"); }),
            "Path not found");
  EXPECT_EQ(testkit::FailureOf([&] { OutputFile file(dir / "sub"); }), "Path/File access error");
  // Creating a file needs write permission on its directory, which mode 0555 gives to nobody but
  // root.
  EXPECT_EQ(FailureOfUnprivileged([&] { OutputFile file(dir / "locked/out.mod"); }),
            "Permission denied");
}

TEST(OutputFileTest, AFullDiskFailsTheWriteThatMeetsIt) {
  // /dev/full takes no byte: the write fails when the buffer is written out,
  // on a full buffer or at the latest on Close.
  OutputFile on_close("/dev/full");
  // The 6 bytes and CR LF only go into the buffer, so this call succeeds and the failure is left
  // for Close.
  on_close.WriteLine("0 HEAD");
  EXPECT_EQ(testkit::FailureOf([&] { on_close.Close(); }), "Disk full");
  // The text has 41 bytes, so a buffer of 8 must be written out within WriteLine itself.
  OutputFile on_write("/dev/full", 8);
  EXPECT_EQ(
      testkit::FailureOf([&] { on_write.WriteLine("0 HEAD with a line longer than the buffer"); }),
      "Disk full");
}

}  // namespace
}  // namespace dos
