/*
 * Exercises the line reader and the line writer on real files in scratch directories, comparing
 * lines, messages, modes and leftover names with literal expectations. Reading cases go through
 * one helper that opens a file, drains it and closes it, and they are repeated with tiny and large
 * reads, since results must not depend on where a read stops. Failures are compared as message
 * text, with the empty string standing for no failure. Checks that must change the user id or a
 * resource limit run in a child process, so that the test process keeps its own.
 */
#include "io/sequential_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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

namespace io {
namespace {

io::PosixDisk disk;

using namespace std::string_literals;

// Every line of the file at `path`, read with reads of `buffer_size` bytes
// where `background` says.
std::vector<std::string> ReadAllLines(const std::string& path, std::size_t buffer_size,
                                      std::string* first_line_end = nullptr,
                                      Background background = Background::kThread) {
  // The default is kThread rather than kBySize because the files here are far below kThreadedSize,
  // so kBySize would leave the reading thread untested.
  InputFile file(disk, path, buffer_size, background);
  // AtEnd is asked before each read because a read with nothing left throws. ReadLine gives an
  // owned copy, which is needed here: a view would go stale at the next read.
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  // Asked for after the loop, as the line end is known only once the first line has been read. It
  // stays "" for a file with no line or with a single unended one.
  if (first_line_end != nullptr) *first_line_end = std::string(file.first_line_end());
  file.Close();
  return lines;
}

// Runs `action` in a child process under an unprivileged user id (root
// passes every permission check) and gives back its FailureOf.
std::string FailureOfUnprivileged(const std::function<void()>& action) {
  // A process that gives up root by setuid cannot take it back, so the change is confined to a
  // child.
  return testkit::InChildProcess([&]() -> std::string {
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. A run that is not root already lacks the privilege, and skips both calls.
    const bool dropped = ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
    // This text equals no expected message, so a failed change of user shows up as a failed test
    // instead of passing for the wrong reason.
    return dropped ? testkit::FailureOf(action) : "setuid failed";
  });
}

// The text comes as a std::string, whose length counts NUL bytes, so "\x1a\r\n\0"s repeated 3000
// times gives the full 12000 bytes.
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<std::string> Repeated(const std::vector<std::string>& lines, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

// `first`, then `middle`, then `last`.
std::vector<std::string> Lines(const std::string& first, std::vector<std::string> middle,
                               const std::string& last) {
  // `middle` is taken by value, so growing it at both ends leaves the caller's vector alone.
  middle.insert(middle.begin(), first);
  middle.push_back(last);
  return middle;
}

// Buffer sizes that put line ends, NUL bytes and byte-order marks across the
// boundary between two reads, and the size the program uses.
constexpr std::size_t kBufferSizes[] = {4, 5, 7, 16, InputFile::kReadSize};

// One file and what reading it must give. `contents` is a std::string so that it can hold NUL
// bytes, and `why` only labels a failure.
struct ReadCase {
  const char* why;
  std::string contents;
  std::vector<std::string> lines;
  std::string first_line_end;
};

// Each case runs ten times, with five read sizes on two kinds of thread, and must give the same
// lines and the same first line end each time.
TEST(InputFileTest, LinesOfEveryCase) {
  // At 38 characters this line is longer than a 16-byte read and touches at least ten 4-byte
  // reads, so it has to be kept together across blocks.
  const std::string long_text = "0 @I1@ INDI with more than eight bytes";
  // Literals with a NUL byte need the s suffix, or they would end at the first one. Some are split
  // after \x1a because a following letter such as c would be taken as another hex digit. The
  // 3000-fold padding makes 12000 bytes: small reads must look past many blocks to learn whether
  // the first byte 26 ends the file, while a read of kReadSize holds it all.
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
      {"byte 26 and padding end the file", "a\r\nb\x1a\r\n\x1a\0\n\r"s, {"a", "b"}, "\r\n"},
      {"byte 26 before data is a character", "a\r\nb\x1a\r\nc", {"a", "b\x1a", "c"}, "\r\n"},
      {"byte 26 inside a line",
       "a\r\nb\x1a"
       "c\r\nd",
       {"a",
        "b\x1a"
        "c",
        "d"},
       "\r\n"},
      {"byte 26 after the last line end", "a\r\n\x1a", {"a"}, "\r\n"},
      {"byte 26 first, data after",
       "\x1a"
       "abc",
       {"\x1a"
        "abc"},
       ""},
      {"byte 26 first, padding after", "\x1a\r\n\x1a", {}, ""},
      {"padding far beyond one read, then data", "a\n" + Repeated("\x1a\r\n\0"s, 3000) + "z",
       Lines("a", Repeated(std::vector<std::string>{"\x1a"}, 3000), "z"), "\n"},
      {"padding far beyond one read", "a\n" + Repeated("\x1a\r\n\0"s, 3000), {"a"}, "\n"},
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
      for (const Background background : {Background::kThread, Background::kCallersThread}) {
        SCOPED_TRACE(std::string(c.why) + ", buffer " + std::to_string(buffer_size) +
                     (background == Background::kThread ? "" : ", on the caller's thread"));
        testkit::WriteFile(dir / "in.ged", c.contents);
        std::string first_line_end;
        // This call also fills first_line_end, so it has to stand before the check that follows.
        EXPECT_EQ(ReadAllLines(dir / "in.ged", buffer_size, &first_line_end, background), c.lines);
        EXPECT_EQ(first_line_end, c.first_line_end);
      }
    }
  }
}

// Under kBySize a file is read by a thread of its own from kThreadedSize
// bytes on; what was asked for plainly holds whatever the size.
TEST(InputFileTest, TheSizeChoosesWhereTheFileIsRead) {
  constexpr std::uint64_t kThreaded = InputFile::kThreadedSize;
  // The sizes sit on both sides of the bound: 4194303 bytes stay on the caller's thread, 4194304
  // get a thread. The last two rows ask for the opposite of what the size alone would choose.
  const struct {
    std::uint64_t size;
    Background asked;
    Background chosen;
  } cases[] = {
      {8, Background::kBySize, Background::kCallersThread},
      {kThreaded - 1, Background::kBySize, Background::kCallersThread},
      {kThreaded, Background::kBySize, Background::kThread},
      {8, Background::kThread, Background::kThread},
      {kThreaded, Background::kCallersThread, Background::kCallersThread},
  };
  testkit::ScopedTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    testkit::WriteFile(dir / "in.ged", "0 HEAD\r\n");
    // Growing a file with truncate fills it with NUL bytes, so a file of 4 MiB needs only its
    // first eight bytes written. Size 8 is exactly what was written and changes nothing.
    ASSERT_EQ(::truncate((dir / "in.ged").c_str(), static_cast<off_t>(c.size)), 0);
    InputFile file(disk, dir / "in.ged", InputFile::kReadSize, c.asked);
    EXPECT_EQ(file.background(), c.chosen);
    EXPECT_EQ(file.ReadLine(), "0 HEAD");
  }
}

// `bytes` without its NUL bytes.
std::string WithoutNulBytes(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (c != '\0') kept += c;
  }
  return kept;
}

// NUL bytes dropped where they stand, up to a line or to the end of what was
// read, leave the same bytes to read but for them, and the same lines.
TEST(InputFileTest, NulBytesDroppedWhereTheyStandLeaveTheSameLines) {
  // The first literal is split before "2 C" because \0 followed by 2 would be read as one octal
  // escape. The last case has no NUL byte, so there DropNulBytes must report that it dropped
  // nothing.
  const std::string cases[] = {
      "0 HEAD\r\n1 A\0B\r\n\0\0\0"
      "2 C\r\0\n3 D\0\r\n\0"s,
      "0 HEAD\n\0\0\0\0\n1 X\x1a\0\0\n\0\x1a\0"s,
      "0 HEAD\r1 \0\n2\r\0\n3\0\0"s,
      "0 HEAD\r\n1 no NUL byte\r\n2"s,
  };
  testkit::ScopedTempDir dir;
  for (const std::string& contents : cases) {
    testkit::WriteFile(dir / "in.ged", contents);
    for (const std::size_t read_size : {std::size_t{9}, InputFile::kReadSize}) {
      // The plain reading of the same file is the yardstick: dropping NUL bytes early must not
      // change the lines.
      const std::vector<std::string> lines = ReadAllLines(dir / "in.ged", read_size);
      // Up to the end, and up to the line behind the first LF.
      for (const bool to_a_line : {false, true}) {
        SCOPED_TRACE(testing::Message() << "read size " << read_size << ", to a line " << to_a_line
                                        << ", contents " << testing::PrintToString(contents));
        InputFile file(disk, dir / "in.ged", read_size);
        // The first line is read beforehand because DropNulBytes may be called only after it.
        std::vector<std::string> read = {file.ReadLine()};
        // A copy is needed, as DropNulBytes moves the bytes of the buffer that Unread points into.
        const std::string unread(file.Unread().data(), file.Unread().size());
        const std::size_t lf = unread.find('\n');
        // With reads of 9 bytes the block at hand may hold no LF, and then there is no line start
        // to use as a limit.
        if (to_a_line && lf == std::string::npos) continue;
        const std::size_t limit = to_a_line ? lf + 1 : unread.size();
        // Only the part before the limit loses its NUL bytes. In the first case, with the whole
        // file in one block, the LF stands at 6 and the limit is 7: "1 A\0B\r\n" shrinks to six
        // bytes, and the three NUL bytes behind it stay.
        const std::string dropped = WithoutNulBytes(unread.substr(0, limit)) + unread.substr(limit);
        // The line at the limit stays where it stands; a second call finds nothing.
        const char* const line = to_a_line ? file.Unread().data() + limit : nullptr;
        EXPECT_EQ(file.DropNulBytes(line), dropped != unread);
        EXPECT_EQ(std::string(file.Unread().data(), file.Unread().size()), dropped);
        EXPECT_FALSE(file.DropNulBytes(line));
        while (!file.AtEnd()) read.push_back(file.ReadLine());
        // NUL bytes left behind the limit, or in later blocks, are dropped by the line reader, so
        // the lines agree in both rounds.
        EXPECT_EQ(read, lines);
      }
    }
  }
}

TEST(InputFileTest, ReadingPastTheEndFails) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "in.ged", "only\r\n");
  InputFile file(disk, dir / "in.ged");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadLine(), "only");
  // The end is known as soon as the last line is taken; no failing read is needed to find it.
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(testkit::FailureOf([&] { file.ReadLine(); }), "Input past end of file");
  file.Close();
  // On a closed file AtEnd throws rather than answering true, so a loop over a closed file cannot
  // pass for one over an empty file.
  EXPECT_EQ(testkit::FailureOf([&] { file.AtEnd(); }), "Bad file name or number");
}

TEST(InputFileTest, LongestLineIsHeldOneMoreIsOutOfStringSpace) {
  testkit::ScopedTempDir dir;
  for (const std::size_t buffer_size : kBufferSizes) {
    SCOPED_TRACE(buffer_size);
    const std::string longest(kLongestText, 'x');
    // 32766 characters, a NUL and a y take 32768 bytes in the file but make a line of 32767
    // characters, exactly the longest allowed.
    const std::string longest_with_nul = longest.substr(1) + "\0y"s;  // NUL bytes do not count
    testkit::WriteFile(dir / "in.ged", longest + "\r\n" + longest_with_nul);
    EXPECT_EQ(ReadAllLines(dir / "in.ged", buffer_size),
              (std::vector<std::string>{longest, longest.substr(1) + "y"}));
    // Here 32768 characters remain, one too many. The short line in front shows that the failure
    // comes when the long line is asked for, not on opening.
    testkit::WriteFile(dir / "in.ged", "short\r\n" + longest + "y\r\nz");
    InputFile file(disk, dir / "in.ged", buffer_size);
    EXPECT_EQ(file.ReadLine(), "short");
    EXPECT_EQ(testkit::FailureOf([&] { file.ReadLine(); }), "Out of string space");
  }
}

struct EncodingCase {
  const char* why;
  std::string start;
  std::string message;  // "" when the file is read
};

TEST(InputFileTest, WideEncodingsAreRefusedOnOpening) {
  // The UTF-32 LE mark begins with the two bytes of the UTF-16 LE mark, so the longer one must
  // win. Text without a mark is told by where its NUL bytes stand: "0\0 \0" has them at every
  // second place, while "0 HEAD\0\0" and a run of nothing but NUL bytes fit no such pattern and
  // are read.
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
      {"UTF-16 LE without a mark", "0\0 \0H\0E\0"s, "File is UTF-16 text, not supported"},
      {"UTF-16 BE without a mark",
       "\0"
       "0\0 \0H"s,
       "File is UTF-16 text, not supported"},
      {"UTF-32 LE without a mark", "0\0\0\0 \0\0\0"s, "File is UTF-32 text, not supported"},
      {"UTF-32 BE without a mark",
       "\0\0\0"
       "0\0\0\0 "s,
       "File is UTF-32 text, not supported"},
      {"UTF-16 without a mark, one character", "0\0\r\0"s, "File is UTF-16 text, not supported"},
      {"NUL bytes that only pad", "0 HEAD\0\0"s, ""},
      {"NUL bytes alone", "\0\0\0\0\0\0\0\0"s, ""},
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
      // The reader is only constructed, never read from, so the refusal must come from the
      // constructor. With 4-byte reads, a start of eight bytes arrives in at least two pieces.
      EXPECT_EQ(testkit::FailureOf([&] { InputFile file(disk, dir / "in.ged", buffer_size); }),
                c.message);
    }
  }
}

TEST(InputFileTest, OpenErrors) {
  testkit::ScopedTempDir dir;
  // Mode 0 on the file denies reading, while 0755 on the directory lets other users pass through
  // it, so the unprivileged child is refused by the file and not by the way to it.
  testkit::WriteFile(dir / "locked.ged", "0 HEAD\r\n");
  ::chmod((dir / "locked.ged").c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  testkit::WriteFile(dir / "plain", "");
  ::mkdir((dir / "sub").c_str(), 0755);
  // The system reports a missing file and a missing directory with the same error number, yet the
  // messages must differ. A plain file used as a directory counts as a path not found.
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
    EXPECT_EQ(testkit::FailureOf([&] { InputFile file(disk, c.path); }), c.message);
  }
  EXPECT_EQ(FailureOfUnprivileged([&] { InputFile file(disk, dir / "locked.ged"); }),
            "Permission denied");
}

TEST(OutputFileTest, WritesEachLineWithTheLineEndAndReplacesAnOldFile) {
  testkit::ScopedTempDir dir;
  const std::string line_ends[] = {"\r\n", "\r", "\n"};
  const std::string long_line(100, 'x');
  for (const std::string& line_end : line_ends) {
    // With one byte of buffer, CR LF alone does not fit and each such line goes out in parts. With
    // three, "0 HEAD" is split but an empty line can fit. The full size holds all three lines
    // until Close.
    for (const std::size_t buffer_size :
         {std::size_t{1}, std::size_t{3}, OutputFile::kBufferSize}) {
      SCOPED_TRACE(buffer_size);
      testkit::WriteFile(dir / "out.mod",
                         "an older and longer file that must disappear entirely\r\n");
      OutputFile file(disk, dir / "out.mod", buffer_size);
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
  OutputFile file(disk, dir / "out.mod");
  file.WriteLine("a");
  // "\r\r" has an allowed length and allowed characters, so only a comparison of the whole text
  // refuses it. The line "b" then shows that the refused call left CR LF in force.
  EXPECT_EQ(testkit::FailureOf([&] { file.set_line_end("\r\r"); }), "Illegal function call");
  file.WriteLine("b");
  file.Close();
  EXPECT_EQ(testkit::ReadFile(dir / "out.mod"), "a\r\nb\r\n");
  // The buffer would have room for this line, but WriteLine takes its short way only while the
  // file is open.
  EXPECT_EQ(testkit::FailureOf([&] { file.WriteLine("c"); }), "Bad file name or number");
}

TEST(OutputFileTest, OpenErrors) {
  testkit::ScopedTempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  ::mkdir((dir / "locked").c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(testkit::FailureOf([&] { OutputFile file(disk, dir / "no-such-dir/out.mod"); }),
            "Path not found");
  EXPECT_EQ(testkit::FailureOf([&] { OutputFile file(disk, dir / "sub"); }),
            "Path/File access error");
  // Mode 0555 lets the child enter the directory but not create a name in it, which is what a new
  // file needs.
  EXPECT_EQ(FailureOfUnprivileged([&] { OutputFile file(disk, dir / "locked/out.mod"); }),
            "Permission denied");
}

// What a child process under a file-size limit of `limit` bytes reports:
// the Failure's message of `action`, or "finished".
std::string FailureUnderFileSizeLimit(rlim_t limit, const std::function<void()>& action) {
  // A child is used because the lowered limit holds for a whole process, and one without privilege
  // cannot raise its hard limit again.
  return testkit::InChildProcess([&]() -> std::string {
    ::signal(SIGXFSZ, SIG_DFL);
    // By default this signal kills a process that writes past the limit. It must be ignored before
    // `action` runs, so that the write returns an error that can become a Failure.
    IgnoreFileSizeSignal();
    const rlimit file_size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) return "setrlimit failed";
    const std::string message = testkit::FailureOf(action);
    return message.empty() ? "finished" : message;
  });
}

TEST(OutputFileTest, AFullDiskFailsTheWriteThatMeetsItAndLeavesNoFile) {
  testkit::ScopedTempDir dir;
  // The write fails when the buffer is written out: on a full buffer, or
  // at the latest on Close.
  EXPECT_EQ(FailureUnderFileSizeLimit(4,
                                      [&] {
                                        OutputFile file(disk, dir / "out.mod");
                                        // With its line end this is 8 bytes against a limit of 4.
                                        // The default buffer holds them easily, so the failure
                                        // appears only in Close.
                                        file.WriteLine("0 HEAD");
                                        file.Close();
                                      }),
            "Disk full");
  EXPECT_EQ(FailureUnderFileSizeLimit(4,
                                      [&] {
                                        OutputFile file(disk, dir / "out.mod", 8);
                                        // The line and its end make 43 bytes for a buffer of 8, so
                                        // several buffers must be written before WriteLine
                                        // returns. Without a Close here, the failure has to come
                                        // from WriteLine itself.
                                        file.WriteLine("0 HEAD with a line longer than the buffer");
                                      }),
            "Disk full");
  // Checked from the parent over the whole directory, so an unfinished file under some other name
  // would be noticed too.
  EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{});
}

TEST(OutputFileTest, TheFileTakesItsNameOnlyOnClose) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "out.mod", "earlier");
  {
    // The inner block ends the writer's life before the directory is looked at, as its destructor
    // removes the unfinished file.
    OutputFile file(disk, dir / "out.mod");
    file.WriteLine("new");
    EXPECT_EQ(testkit::ReadFile(dir / "out.mod"), "earlier");
  }
  // Never closed: the unfinished file is gone, the earlier one stays.
  EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{"out.mod"});
  EXPECT_EQ(testkit::ReadFile(dir / "out.mod"), "earlier");
}

TEST(OutputFileTest, PermissionsAreTheGivenOnesOrThoseOfANewFile) {
  testkit::ScopedTempDir dir;
  // The mask belongs to the whole process, so it is fixed for a known result, 0666 without 022
  // being 0644, and put back once both files are closed.
  const mode_t mask = ::umask(022);
  OutputFile plain(disk, dir / "plain.mod");
  plain.Close();
  OutputFile given(disk, dir / "given.mod");
  // The fields are mode, group and owner, in that order; the owner is left unset. The group is one
  // that an ordinary user is unlikely to belong to.
  given.set_permissions(Permissions{0640, 54321, std::nullopt, {}});
  given.Close();
  ::umask(mask);
  struct stat status;
  ASSERT_EQ(::stat((dir / "plain.mod").c_str(), &status), 0);
  // st_mode also carries the file type, which the mask 07777 takes away.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat((dir / "given.mod").c_str(), &status), 0);
  // Only a user who may set the group gets it, root among them; anyone else
  // gets no group bits, so the wrong group never gains access.
  if (::geteuid() == 0) {
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_gid, 54321u);
  } else {
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
}

TEST(InputFileTest, SpecialFilesAreNeverOpened) {
  testkit::ScopedTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.ged").c_str(), 0644), 0);
  // Opening the FIFO for reading would wait for a writer for ever.
  EXPECT_EQ(testkit::FailureOf([&] { InputFile file(disk, dir / "fifo.ged"); }),
            "Path/File access error");
  // Opening this device would not wait as a FIFO does, so the refusal has to rest on the kind of
  // file.
  EXPECT_EQ(testkit::FailureOf([&] { InputFile file(disk, "/dev/null"); }),
            "Path/File access error");
}

TEST(InputFileTest, KnowsWhichFileItOpenedAndItsPermissions) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "in.ged", "0 HEAD\r\n");
  ::chmod((dir / "in.ged").c_str(), 0600);
  struct stat status;
  // The expected values come from a separate stat of the path, not from the reader. Device and
  // inode number together name one file.
  ASSERT_EQ(::stat((dir / "in.ged").c_str(), &status), 0);
  InputFile file(disk, dir / "in.ged");
  EXPECT_EQ(file.identity(), (FileIdentity{status.st_dev, status.st_ino}));
  EXPECT_EQ(file.permissions(), (Permissions{0600, status.st_gid, status.st_uid, {}}));
}

}  // namespace
}  // namespace io
