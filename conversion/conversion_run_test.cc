#include "conversion/conversion_run.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "conversion/work_pool.h"
#include "io/new_file.h"
#include "io/sequential_file.h"
#include "testkit/checks.h"
#include "testkit/faulty_disk.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace conversion {
namespace {

io::PosixDisk disk;

using testkit::InChildProcess;
using testkit::ReadFile;
using testkit::ScopedTempDir;
using testkit::WriteFile;
using namespace std::string_literals;

// `lines` joined, each followed by `line_end`.
std::string Lines(const std::vector<std::string>& lines, const std::string& line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

// The message of the Failure that RunConversion throws, or "" when it
// returns.
std::string RunFailure(const RunSettings& settings, const std::string& in, const std::string& out) {
  try {
    RunConversion(disk, settings, in, out, [] {});
  } catch (const base::Failure& failure) {
    return failure.what();
  }
  return "";
}

constexpr RunSettings kAddAndSplit{Mode::kInsertCommas, true};

// A small family file with place lines that every combination of answers
// treats differently, date lines, lines that only look like place lines,
// and a place line last.
const std::vector<std::string> kFamily = {
    "0 HEAD",
    "0 @I1@ INDI",
    "1 NAME John /Smith/",
    "1 BIRT",
    "2 DATE Circa 1850",
    "2 PLAC ,,,London",
    "1 DEAT",
    "2 DATE pre-1901",
    "2 PLAC , , X",
    "1 BURI",
    "2 PLAC ,,Christchurch,New Zealand",
    "2 PLAC Frampton on Severn, Gloucestershire, England",
    "2 plac London",
    "10 PLAC London",
    "2 PLAC",
    "0 TRLR",
    "2 PLAC London",
};

struct AnswersCase {
  RunSettings settings;
  std::vector<std::string> converted;
};

TEST(ConversionRunTest, EveryModeAndSplitAnswer) {
  // Lines 0 to 4 and 12 to 16 come out the same in every case.
  auto expect = [](std::vector<std::string> places) {
    std::vector<std::string> lines(kFamily.begin(), kFamily.begin() + 4);
    lines.push_back("2 DATE ABT   1850");
    lines.push_back(places[0]);
    lines.push_back("1 DEAT");
    lines.push_back("2 DATE BEF 1901");
    lines.push_back(places[1]);
    lines.push_back("1 BURI");
    lines.push_back(places[2]);
    lines.push_back(places[3]);
    lines.insert(lines.end(), kFamily.begin() + 12, kFamily.end());
    return lines;
  };
  const AnswersCase cases[] = {
      {{Mode::kInsertCommas, true},
       expect({"2 PLAC ,,,London   ", "2 PLAC ,,, X  ", "2 PLAC ,,Christchurch,New Zealand  ",
               "2 PLAC Frampton,on Severn, Gloucestershire, England"})},
      {{Mode::kDeleteCommas, true},
       expect({"2 PLAC London   ", "2 PLAC X    ", "2 PLAC Christchurch,New Zealand  ",
               "2 PLAC Frampton,on Severn, Gloucestershire, England"})},
      {{Mode::kInsertCommas, false},
       expect({"2 PLAC ,,,London", "2 PLAC ,, , X", "2 PLAC ,,Christchurch,New Zealand",
               "2 PLAC ,Frampton on Severn, Gloucestershire, England"})},
      {{Mode::kDeleteCommas, false},
       expect({"2 PLAC London   ", "2 PLAC , X  ", "2 PLAC Christchurch,New Zealand  ",
               "2 PLAC Frampton on Severn, Gloucestershire, England"})},
  };
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "FAMILY.ged", Lines(kFamily));
  for (const AnswersCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "insert " << (c.settings.mode == Mode::kInsertCommas)
                                    << ", split " << c.settings.split);
    RunConversion(disk, c.settings, dir / "FAMILY.ged", dir / "FAMILY.mod", [] {});
    EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod"), Lines(c.converted));
    EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.ged"), Lines(kFamily));
  }
}

struct SummaryCase {
  const char* why;
  RunSettings settings;
  std::string input;
  RunSummary summary;
};

TEST(ConversionRunTest, TheSummaryCountsAndKeepsTheChangedLines) {
  const RunSettings add{Mode::kInsertCommas, false};
  const std::vector<std::string> six_places = {"0 HEAD",   "2 PLAC A", "2 PLAC B",
                                               "1 NAME x", "2 PLAC C", "2 DATE PRE-1850",
                                               "2 PLAC E", "2 PLAC F", "0 TRLR"};
  const SummaryCase cases[] = {
      {"nothing to change",
       add,
       Lines({"0 HEAD", "2 PLAC ,,,London", "2 DATE 1850", "0 TRLR"}),
       {4, 0, 0, {}}},
      {"one place line",
       add,
       Lines({"0 HEAD", "2 PLAC London", "0 TRLR"}),
       {3, 1, 0, {{2, "2 PLAC London", "2 PLAC ,,,London"}}}},
      {"more than four: the first four kept",
       add,
       Lines(six_places),
       {9,
        5,
        1,
        {{2, "2 PLAC A", "2 PLAC ,,,A"},
         {3, "2 PLAC B", "2 PLAC ,,,B"},
         {5, "2 PLAC C", "2 PLAC ,,,C"},
         {6, "2 DATE PRE-1850", "2 DATE BEF 1850"}}}},
      {"a place line last never counts", add, Lines({"0 HEAD", "2 PLAC London"}), {2, 0, 0, {}}},
      {"one line", add, "2 DATE CIRCA 1850", {1, 0, 0, {}}},
      {"line ends aside, padding at the end is no line",
       {Mode::kDeleteCommas, false},
       "0 HEAD\n2 PLAC ,London\r\n0 TRLR\r\x1a\0"s,
       {3, 1, 0, {{2, "2 PLAC ,London", "2 PLAC London "}}}},
      // The family file: lines 5 and 8 are dates, 6, 9, 11 and 12 the place
      // lines that a mode may change, 15 and 17 place lines that stay.
      {"family, ADD and split",
       kAddAndSplit,
       Lines(kFamily),
       {17,
        4,
        2,
        {{5, kFamily[4], "2 DATE ABT   1850"},
         {6, kFamily[5], "2 PLAC ,,,London   "},
         {8, kFamily[7], "2 DATE BEF 1901"},
         {9, kFamily[8], "2 PLAC ,,, X  "}}}},
      {"family, DELETE and split",
       {Mode::kDeleteCommas, true},
       Lines(kFamily),
       {17,
        4,
        2,
        {{5, kFamily[4], "2 DATE ABT   1850"},
         {6, kFamily[5], "2 PLAC London   "},
         {8, kFamily[7], "2 DATE BEF 1901"},
         {9, kFamily[8], "2 PLAC X    "}}}},
      {"family, ADD",
       add,
       Lines(kFamily),
       {17,
        2,
        2,
        {{5, kFamily[4], "2 DATE ABT   1850"},
         {8, kFamily[7], "2 DATE BEF 1901"},
         {9, kFamily[8], "2 PLAC ,, , X"},
         {12, kFamily[11], "2 PLAC ,Frampton on Severn, Gloucestershire, England"}},
        1,
        12}},
      {"family, DELETE",
       {Mode::kDeleteCommas, false},
       Lines(kFamily),
       {17,
        3,
        2,
        {{5, kFamily[4], "2 DATE ABT   1850"},
         {6, kFamily[5], "2 PLAC London   "},
         {8, kFamily[7], "2 DATE BEF 1901"},
         {9, kFamily[8], "2 PLAC , X  "}},
        1,
        12}},
      {"places that do not fit PAF as written, the last line among them",
       add,
       Lines({"0 HEAD", "2 PLAC a,b,c,d,e", "2 PLAC Leeds", "2 PLAC Abcdefghijklmnopq"}),
       {4, 1, 0, {{3, "2 PLAC Leeds", "2 PLAC ,,,Leeds"}}, 2, 2}},
  };
  testkit::ScopedTempDir dir;
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.why);
    testkit::WriteFile(dir / "IN.ged", c.input);
    EXPECT_EQ(RunConversion(disk, c.settings, dir / "IN.ged", dir / "IN.mod", [] {}).summary,
              c.summary);
  }
}

struct LineEndCase {
  const char* why;
  std::string input;
  std::string output;
};

TEST(ConversionRunTest, OutputLinesEndAsTheInputsFirstLine) {
  const std::vector<std::string> in = {"0 HEAD", "2 PLAC London", "2 DATE PRE 1850", "0 TRLR"};
  const std::vector<std::string> out = {"0 HEAD", "2 PLAC ,,,London", "2 DATE BEF 1850", "0 TRLR"};
  const LineEndCase cases[] = {
      {"CR LF", Lines(in, "\r\n"), Lines(out, "\r\n")},
      {"LF", Lines(in, "\n"), Lines(out, "\n")},
      {"CR", Lines(in, "\r"), Lines(out, "\r")},
      {"last line without line end", Lines(in, "\n") + "0 TRLR", Lines(out, "\n") + "0 TRLR\n"},
      {"mixed: the first line decides", "0 HEAD\r2 PLAC London\r\n0 TRLR\n",
       "0 HEAD\r2 PLAC ,,,London\r0 TRLR\r"},
      {"one line, no line end: CR LF", "2 PLAC London", "2 PLAC London\r\n"},
      {"one line, LF", "2 DATE PRE-1850\n", "2 DATE PRE-1850\n"},
      {"NUL bytes dropped, byte 26 and padding end the file",
       "0 HEAD\r\n2 DA\0TE PRE-1850\r\n2 PLAC x\r\n\x1a\0\x1a\r\n"s,
       "0 HEAD\r\n2 DATE BEF 1850\r\n2 PLAC x\r\n"},
      {"byte 26 before data is a character: every line is copied",
       "0 HEAD\r\n2 PLAC x\r\n\x1a"
       "2 PLAC London\r\n0 TRLR\r\n",
       "0 HEAD\r\n2 PLAC ,,,x\r\n\x1a"
       "2 PLAC London\r\n0 TRLR\r\n"},
      {"UTF-8 mark and bytes pass",
       "\xEF\xBB\xBF"
       "0 HEAD\n2 PLAC M\xC3\xBCnchen\n0 TRLR\n",
       "\xEF\xBB\xBF"
       "0 HEAD\n2 PLAC ,,,M\xC3\xBCnchen\n0 TRLR\n"},
  };
  testkit::ScopedTempDir dir;
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.why);
    testkit::WriteFile(dir / "IN.ged", c.input);
    RunConversion(disk, {Mode::kInsertCommas, false}, dir / "IN.ged", dir / "IN.mod", [] {});
    EXPECT_EQ(testkit::ReadFile(dir / "IN.mod"), c.output);
  }
}

TEST(ConversionRunTest, OneLineIsCopiedWhateverItHolds) {
  testkit::ScopedTempDir dir;
  for (const std::string line : {"2 PLAC ,,,London", "2 DATE Circa 1850", "2 PLAC , , X"}) {
    SCOPED_TRACE(line);
    testkit::WriteFile(dir / "ONE.ged", line + "\r\n");
    RunConversion(disk, {Mode::kDeleteCommas, true}, dir / "ONE.ged", dir / "ONE.mod", [] {});
    EXPECT_EQ(testkit::ReadFile(dir / "ONE.mod"), line + "\r\n");
  }
}

struct RefusedCase {
  const char* why;
  std::string input;  // "-" for no input file at all
  std::string message;
};

TEST(ConversionRunTest, RefusedInputCreatesNoOutput) {
  const RefusedCase cases[] = {
      {"empty", "", "Input past end of file"},
      {"nothing but NUL bytes", "\0\0"s, "Input past end of file"},
      {"byte 26 and padding only", "\x1a\r\n\0\x1a"s, "Input past end of file"},
      {"UTF-16",
       "\xFF\xFE"
       "0\0 \0H\0E\0A\0D\0\r\0\n\0"s,
       "File is UTF-16 text, not supported"},
      {"UTF-16 without a mark", "0\0 \0H\0E\0A\0D\0\r\0\n\0"s,
       "File is UTF-16 text, not supported"},
      {"missing", "-", "File not found"},
  };
  testkit::ScopedTempDir dir;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.input != "-") testkit::WriteFile(dir / "IN.ged", c.input);
    EXPECT_EQ(RunFailure(kAddAndSplit, dir / "IN.ged", dir / "IN.mod"), c.message);
    EXPECT_FALSE(testkit::FileExists(dir / "IN.mod"));
    std::remove((dir / "IN.ged").c_str());
  }
}

// What a directory holds, for comparing before and after: each name with
// the kind of file, its link target or its bytes; links are not followed,
// FIFOs not opened.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : testkit::NamesIn(dir)) {
    const std::string path = dir + "/" + name;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) continue;
    if (S_ISLNK(status.st_mode)) {
      contents[name] = "link to " + std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(status.st_mode)) {
      contents[name] = testkit::ReadFile(path);
    } else {
      contents[name] = S_ISDIR(status.st_mode)    ? "<dir>"
                       : S_ISFIFO(status.st_mode) ? "<fifo>"
                                                  : "?";
    }
  }
  return contents;
}

struct OutputNameCase {
  const char* why;
  std::function<void(const ScopedTempDir& dir, const ScopedTempDir& elsewhere)> put;
  std::string message;  // "" when the run must finish
};

TEST(ConversionRunTest, WhateverStandsAtTheOutputNameIsReplacedAsANameOnly) {
  const std::string original = Lines({"0 HEAD", "2 PLAC London", "0 TRLR"});
  const std::string converted = Lines({"0 HEAD", "2 PLAC ,,,London", "0 TRLR"});
  const auto link = [](const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
  };
  const OutputNameCase cases[] = {
      {"a copy left from an earlier run",
       [](auto& dir, auto&) { WriteFile(dir / "FAMILY.mod", "earlier copy"); }, ""},
      {"a hard link to the input",
       [](auto& dir, auto&) {
         ASSERT_EQ(::link((dir / "FAMILY.ged").c_str(), (dir / "FAMILY.mod").c_str()), 0);
       },
       ""},
      {"a symbolic link to the input",
       [&](auto& dir, auto&) { link("FAMILY.ged", dir / "FAMILY.mod"); }, ""},
      {"a symbolic link to a file elsewhere",
       [&](auto& dir, auto& elsewhere) { link(elsewhere / "notes.txt", dir / "FAMILY.mod"); }, ""},
      {"a symbolic link to /dev/null",
       [&](auto& dir, auto&) { link("/dev/null", dir / "FAMILY.mod"); }, ""},
      {"a symbolic link to nothing",
       [&](auto& dir, auto& elsewhere) { link(elsewhere / "gone.txt", dir / "FAMILY.mod"); }, ""},
      {"a FIFO",
       [](auto& dir, auto&) { ASSERT_EQ(::mkfifo((dir / "FAMILY.mod").c_str(), 0644), 0); }, ""},
      {"a name that differs only in case",
       [](auto& dir, auto&) { WriteFile(dir / "FAMILY.MOD", "another file"); }, ""},
      {"a directory",
       [](auto& dir, auto&) {
         ASSERT_EQ(::mkdir((dir / "FAMILY.mod").c_str(), 0755), 0);
         WriteFile(dir / "FAMILY.mod/inside", "kept");
       },
       "Path/File access error"},
  };
  for (const OutputNameCase& c : cases) {
    SCOPED_TRACE(c.why);
    ScopedTempDir dir;
    ScopedTempDir elsewhere;
    WriteFile(dir / "FAMILY.ged", original);
    WriteFile(elsewhere / "notes.txt", "someone else's notes");
    c.put(dir, elsewhere);
    std::map<std::string, std::string> expected = Contents(dir.path());
    const std::map<std::string, std::string> elsewhere_before = Contents(elsewhere.path());
    // In a child process, so that a run that waits on the FIFO ends.
    const std::string outcome = InChildProcess([&]() -> std::string {
      ::alarm(20);
      const std::string message =
          RunFailure({Mode::kInsertCommas, false}, dir / "FAMILY.ged", dir / "FAMILY.mod");
      return message.empty() ? "finished" : message;
    });
    EXPECT_EQ(outcome, c.message.empty() ? "finished" : c.message);
    if (c.message.empty()) expected["FAMILY.mod"] = converted;
    EXPECT_EQ(Contents(dir.path()), expected);
    EXPECT_EQ(Contents(elsewhere.path()), elsewhere_before);
    EXPECT_EQ(ReadFile(dir / "FAMILY.ged"), original);
    if (!c.message.empty()) {
      EXPECT_EQ(ReadFile(dir / "FAMILY.mod/inside"), "kept");
    }
  }
  struct stat null_device;
  ASSERT_EQ(::stat("/dev/null", &null_device), 0);
  EXPECT_TRUE(S_ISCHR(null_device.st_mode));
}

// A POSIX access ACL as the kernel keeps it in its attribute: the owner's
// rights, one named user's, the owning group's, the mask and the others'.
std::string AccessAcl(std::uint16_t owner, std::uint32_t user, std::uint16_t user_rights,
                      std::uint16_t group, std::uint16_t mask, std::uint16_t other) {
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const auto entry = [&put](std::uint16_t tag, std::uint16_t rights, std::uint32_t id) {
    put(tag, 2);
    put(rights, 2);
    put(id, 4);
  };
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  put(2, 4);  // the version
  entry(0x01, owner, kNoId);
  entry(0x02, user_rights, user);
  entry(0x04, group, kNoId);
  entry(0x10, mask, kNoId);
  entry(0x20, other, kNoId);
  return acl;
}

// The attribute `name` of `path`, or "(none)".
std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// The copy never gives anyone more than the original does: its bits but
// for set-user-ID and set-group-ID, its group, its ACL (whose mask shows as
// the group bits) and other attributes, and, for root, its owner.
TEST(ConversionRunTest, TheCopyKeepsTheOriginalsAccessAndNeverWidensIt) {
  ScopedTempDir dir;
  const std::string acl = AccessAcl(6, 4321, 4, 0, 4, 0);  // user::rw- user:4321:r-- group::---
  const struct {
    const char* why;
    mode_t mode;
    const char* attribute;  // set on the original, or nullptr
    std::string value;
    mode_t copy_mode;
  } cases[] = {
      {"private", 0600, nullptr, "", 0600},
      {"read-only for all", 0444, nullptr, "", 0444},
      {"set-user-ID and set-group-ID are dropped", 06750, nullptr, "", 0750},
      {"an ACL: a named user may read, the owning group may not", 0600, "system.posix_acl_access",
       acl, 0640},
      {"a user attribute", 0640, "user.placefix", "kept", 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string original = dir / "FAMILY.ged", copy = dir / "FAMILY.mod";
    WriteFile(original, "0 HEAD\r\n0 TRLR\r\n");
    ASSERT_EQ(::chmod(original.c_str(), c.mode), 0);
    // Root may give the file another owner and a group it is not in.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(original.c_str(), 4321, 4242), 0);
    }
    ASSERT_EQ(::chmod(original.c_str(), c.mode), 0);  // chown drops the ID bits
    if (c.attribute != nullptr &&
        ::setxattr(original.c_str(), c.attribute, c.value.data(), c.value.size(), 0) != 0) {
      std::printf("skipped: %s (the file system keeps no %s)\n", c.why, c.attribute);
      continue;
    }
    const RunResult result =
        RunConversion(disk, {Mode::kInsertCommas, false}, original, copy, [] {});
    EXPECT_EQ(result.access, io::AccessCopied::kAll);
    struct stat was, is;
    ASSERT_EQ(::stat(original.c_str(), &was), 0);
    ASSERT_EQ(::stat(copy.c_str(), &is), 0);
    EXPECT_EQ(is.st_mode & 07777, c.copy_mode);
    EXPECT_EQ(is.st_gid, was.st_gid);
    if (::geteuid() == 0) {
      EXPECT_EQ(is.st_uid, 4321u);
    }
    if (c.attribute != nullptr) {
      EXPECT_EQ(AttributeOf(copy, c.attribute), c.value);
    }
    // What the run says it left is what stands on disk.
    EXPECT_EQ(result.input, io::StateOf(was));
    EXPECT_TRUE(result.copy.SameData(io::StateOf(is)));
    std::remove(original.c_str());
    std::remove(copy.c_str());
  }
}

TEST(ConversionRunTest, AFilePutUnderTheListedNameIsNotFound) {
  ScopedTempDir dir;
  WriteFile(dir / "FAMILY.ged", "0 HEAD\r\n0 TRLR\r\n");
  struct stat listed;
  ASSERT_EQ(::stat((dir / "FAMILY.ged").c_str(), &listed), 0);
  const io::FileIdentity identity{listed.st_dev, listed.st_ino};
  // Renamed away, and another file took the name.
  ASSERT_EQ(::rename((dir / "FAMILY.ged").c_str(), (dir / "moved.ged").c_str()), 0);
  WriteFile(dir / "FAMILY.ged", "0 HEAD\r\n2 PLAC someone else's\r\n0 TRLR\r\n");
  EXPECT_EQ(testkit::FailureOf([&] {
              RunConversion(
                  disk, {Mode::kInsertCommas, false}, dir / "FAMILY.ged", dir / "FAMILY.mod", [] {},
                  identity);
            }),
            "File not found");
  EXPECT_FALSE(testkit::FileExists(dir / "FAMILY.mod"));
  RunConversion(
      disk, {Mode::kInsertCommas, false}, dir / "moved.ged", dir / "moved.mod", [] {}, identity);
  EXPECT_TRUE(testkit::FileExists(dir / "moved.mod"));
}

TEST(ConversionRunTest, AnOutputInAMissingDirectoryFailsAfterTheFirstLine) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "FAMILY.ged", Lines(kFamily));
  EXPECT_EQ(RunFailure(kAddAndSplit, dir / "FAMILY.ged", dir / "gone/FAMILY.mod"),
            "Path not found");
}

// A family file of `individuals` records, a few hundred kilobytes for 2000.
std::string LargeFamily(int individuals) {
  std::string text = "0 HEAD\r\n";
  for (int i = 1; i <= individuals; ++i) {
    text += "0 @I" + std::to_string(i) +
            "@ INDI\r\n1 NAME Mary /Jones/\r\n1 BIRT\r\n"
            "2 DATE PRE-1850\r\n2 PLAC Gloucester, England\r\n";
  }
  return text + "0 TRLR\r\n";
}

// What a child process reports on the pipe: the Failure's message, or
// "finished" when the run returned.
std::string RunInChildWithFileSizeLimit(const std::string& in, const std::string& out,
                                        rlim_t limit) {
  return testkit::InChildProcess([&]() -> std::string {
    // The default disposition ends the process; the program's own setting
    // turns the limit into a failed write.
    ::signal(SIGXFSZ, SIG_DFL);
    io::IgnoreFileSizeSignal();
    const rlimit file_size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) return "setrlimit failed";
    const std::string message = RunFailure(kAddAndSplit, in, out);
    return message.empty() ? "finished" : message;
  });
}

TEST(ConversionRunTest, AWriteThatFailsNeverPassesAsAFinishedCopy) {
  testkit::ScopedTempDir dir;
  const std::string family = LargeFamily(20000);  // several buffers' worth
  testkit::WriteFile(dir / "FAMILY.ged", family);
  testkit::WriteFile(dir / "FAMILY.mod", "earlier copy");
  // The limit lies inside the first buffer written, in the last one, and
  // just short of the whole copy: the final flush on closing fails. Each
  // place line gets two commas.
  const rlim_t full_size = family.size() + 20000 * 2;
  for (const rlim_t limit : {rlim_t{1000}, full_size - 1000, full_size - 1}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(RunInChildWithFileSizeLimit(dir / "FAMILY.ged", dir / "FAMILY.mod", limit),
              "Disk full");
    // Nothing half-written under any name; the earlier copy stays.
    EXPECT_EQ(testkit::NamesIn(dir.path()), (std::vector<std::string>{"FAMILY.ged", "FAMILY.mod"}));
    EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod"), "earlier copy");
  }
  // With the limit at the copy's exact size the run finishes.
  EXPECT_EQ(RunInChildWithFileSizeLimit(dir / "FAMILY.ged", dir / "FAMILY.mod", full_size),
            "finished");
  EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod").size(), full_size);
}

// An input that another program writes to while it is read gives no copy:
// what was read may be half of the old file and half of the new.
TEST(ConversionRunTest, AnInputChangedWhileItIsReadEndsTheRunWithoutACopy) {
  testkit::ScopedTempDir dir;
  const std::string family = LargeFamily(20000);
  const std::string path = dir / "FAMILY.ged";
  const struct {
    const char* why;
    std::function<void()> change;
  } cases[] = {
      {"appended to", [&] { ASSERT_EQ(::truncate(path.c_str(), family.size() + 8), 0); }},
      {"cut short", [&] { ASSERT_EQ(::truncate(path.c_str(), family.size() / 2), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    testkit::WriteFile(path, family);
    int calls = 0;
    const auto change_once = [&] {
      if (++calls == 1) c.change();
    };
    EXPECT_EQ(testkit::FailureOf([&] {
                RunConversion(disk, kAddAndSplit, path, dir / "FAMILY.mod", change_once);
              }),
              "FAMILY.ged was changed by another program while PLACEFIX worked; nothing was "
              "renamed.");
    EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{"FAMILY.ged"});
  }
}

// Under a process limit no thread starts: the run reads, converts and
// writes in its own thread alone, and writes the same copy.
TEST(ConversionRunTest, ThreadsThatCannotStartSlowTheRunButNeverEndIt) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "FAMILY.ged", LargeFamily(20000));
  RunConversion(disk, kAddAndSplit, dir / "FAMILY.ged", dir / "WANTED.mod", [] {});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string ended = testkit::InChildProcess([&]() -> std::string {
    // Root is not held to the process limit: the child becomes nobody.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      return "cannot leave root";
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) return "setrlimit failed";
    try {
      std::thread([] {}).join();
      return "a thread started all the same";
    } catch (const std::system_error&) {
    }
    RunTuning tuning;
    tuning.workers = 3;
    tuning.read_size = 4096;
    tuning.background_io = true;
    const std::string message = testkit::FailureOf([&] {
      RunConversion(
          disk, kAddAndSplit, dir / "FAMILY.ged", dir / "FAMILY.mod", [] {}, std::nullopt, tuning);
    });
    return message.empty() ? "finished" : message;
  });
  EXPECT_EQ(ended, "finished");
  EXPECT_EQ(ReadFile(dir / "FAMILY.mod"), ReadFile(dir / "WANTED.mod"));
}

// On one processor even a file large enough for threads of its own is read
// and written on the run's thread, and the copy is the same.
TEST(ConversionRunTest, OnOneProcessorTheRunStartsNoThread) {
  testkit::ScopedTempDir dir;
  const std::string family = LargeFamily(50000);
  ASSERT_GE(family.size(), io::InputFile::kThreadedSize);
  testkit::WriteFile(dir / "FAMILY.ged", family);
  RunConversion(disk, kAddAndSplit, dir / "FAMILY.ged", dir / "WANTED.mod", [] {});
  // The most threads the run added to the child's, as the system counts
  // them, while it called between lines: on all processors or on one. A
  // sanitizer may have a thread of its own before the run.
  const auto threads_added = [&](bool one_processor) {
    return testkit::InChildProcess([&]() -> std::string {
      if (one_processor) {
        cpu_set_t processors;
        CPU_ZERO(&processors);
        CPU_SET(sched_getcpu(), &processors);
        if (::sched_setaffinity(0, sizeof processors, &processors) != 0)
          return "sched_setaffinity failed";
      }
      const auto threads = [] { return testkit::NamesIn("/proc/self/task").size(); };
      const std::size_t before = threads();
      std::size_t most = before;
      const auto count_threads = [&] { most = std::max(most, threads()); };
      std::filesystem::remove(dir / "FAMILY.mod");
      RunConversion(disk, kAddAndSplit, dir / "FAMILY.ged", dir / "FAMILY.mod", count_threads);
      return std::to_string(most - before);
    });
  };
  // The same run on more processors reads ahead in a thread of its own.
  if (ProcessorsAvailable() > 1) {
    EXPECT_NE(threads_added(false), "0");
  }
  EXPECT_EQ(threads_added(true), "0");
  EXPECT_EQ(ReadFile(dir / "FAMILY.mod"), ReadFile(dir / "WANTED.mod"));
}

TEST(ConversionRunTest, AnEndBetweenLinesLeavesTheInputUntouched) {
  testkit::ScopedTempDir dir;
  const std::string family = LargeFamily(20000);
  testkit::WriteFile(dir / "FAMILY.ged", family);
  int calls = 0;
  auto exit_on_third_call = [&calls] {
    if (++calls == 3) throw base::ProgramEnd(0);
  };
  EXPECT_THROW(
      RunConversion(disk, kAddAndSplit, dir / "FAMILY.ged", dir / "FAMILY.mod", exit_on_third_call),
      base::ProgramEnd);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.ged"), family);
  // The unfinished copy is gone.
  EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{"FAMILY.ged"});
}

// A run over a faulty disk, on IN.ged beside an earlier IN.mod, in reads
// and writes small enough that the file takes several of each.
struct FaultyRun {
  testkit::ScopedTempDir dir;
  io::PosixDisk real;
  testkit::FaultyDisk faulty{real};
  std::string family = LargeFamily(300);
  std::string in = dir / "IN.ged";
  std::string out = dir / "IN.mod";
  bool background_io = true;

  explicit FaultyRun(bool own_threads = true) : background_io(own_threads) {
    testkit::WriteFile(in, family);
    testkit::WriteFile(out, "earlier copy");
  }
  void Run() {
    RunTuning tuning;
    tuning.read_size = tuning.write_size = 4096;
    tuning.background_io = background_io;
    RunConversion(
        faulty, kAddAndSplit, in, out, [] {}, std::nullopt, tuning);
  }
  // The copy a run that nothing stops writes.
  static std::string WholeCopy() {
    FaultyRun run;
    run.Run();
    return ReadFile(run.out);
  }
};

TEST(ConversionRunTest, AFailedCallOfAnyKindNamesWhatFailedAndLosesNothing) {
  using testkit::DiskCall;
  const std::string whole_copy = FaultyRun::WholeCopy();
  const struct {
    DiskCall call;
    int nth;
    int error_number;
    const char* message;  // "" when the run finishes
    const char* doing;    // the operation, then the file: "IN.ged", "IN.mod" or "dir"
    bool copy_in_place;   // the failure comes once the copy has its name
  } cases[] = {
      {DiskCall::kOpen, 1, EACCES, "Permission denied", "opening IN.ged", false},
      {DiskCall::kMakeBlocking, 1, EBADF, "Device I/O error", "opening IN.ged", false},
      {DiskCall::kRead, 1, EIO, "Device I/O error", "reading IN.ged", false},
      {DiskCall::kRead, 2, EIO, "Device I/O error", "reading IN.ged", false},
      {DiskCall::kRead, 2, EINTR, "", "", true},  // retried
      {DiskCall::kOpen, 2, EMFILE, "Too many files", "creating IN.mod", false},
      {DiskCall::kOpenIn, 1, EMFILE, "Too many files", "creating IN.mod", false},
      {DiskCall::kOpenIn, 1, EOPNOTSUPP, "", "", true},  // under a hidden name instead
      {DiskCall::kWrite, 1, ENOSPC, "Disk full", "writing IN.mod", false},
      {DiskCall::kWrite, 3, EDQUOT, "Disk full", "writing IN.mod", false},
      {DiskCall::kWrite, 2, EINTR, "", "", true},  // retried
      {DiskCall::kSyncData, 1, EIO, "Device I/O error", "writing IN.mod", false},
      {DiskCall::kChangeOwner, 1, EPERM, "", "", true},  // not root: the group alone
      {DiskCall::kChangeOwner, 1, EIO, "Device I/O error", "writing IN.mod", false},
      {DiskCall::kSetAttribute, 1, EIO, "", "", true},  // none to set
      {DiskCall::kChangeMode, 1, EROFS, "Permission denied", "writing IN.mod", false},
      {DiskCall::kSync, 1, EIO, "Device I/O error", "writing IN.mod", false},
      {DiskCall::kClose, 1, EIO, "Device I/O error", "closing IN.ged", false},
      {DiskCall::kClose, 2, EIO, "", "", true},  // the copy's, after its sync: nothing to add
      {DiskCall::kLinkOpenFileIn, 1, EIO, "Device I/O error", "renaming the new file to IN.mod",
       false},
      {DiskCall::kOpenIn, 2, EACCES, "", "", true},  // the earlier copy is not held: freed at once
      {DiskCall::kRenameIn, 1, ENOSPC, "Disk full", "renaming the new file to IN.mod", false},
      {DiskCall::kSync, 2, EIO, "Device I/O error", "syncing the directory dir", true},
      {DiskCall::kStatusOf, 2, EIO, "Device I/O error", "reading IN.ged", false},
  };
  for (const bool background_io : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(testkit::NameOf(c.call)) + " " + std::to_string(c.nth) + " " +
                   std::to_string(c.error_number) + (background_io ? "" : " on the run's thread"));
      // Written on the run's own thread, the copy has one sync, data and
      // metadata together, before it is linked in.
      if (!background_io && c.call == DiskCall::kSyncData) continue;
      FaultyRun run(background_io);
      run.faulty.FailAt(c.call, c.nth, c.error_number);
      std::string message, doing;
      try {
        run.Run();
      } catch (const base::Failure& failure) {
        message = failure.what();
        doing = failure.doing();
      }
      EXPECT_EQ(message, c.message);
      std::string want_doing = c.doing;
      for (const auto& [name, path] : {std::pair{"IN.ged", run.in}, std::pair{"IN.mod", run.out},
                                       std::pair{"dir", run.dir.path()}}) {
        if (want_doing.ends_with(name))
          want_doing.replace(want_doing.size() - std::strlen(name), std::strlen(name), path);
      }
      EXPECT_EQ(doing, want_doing);
      EXPECT_EQ(testkit::NamesIn(run.dir.path()), (std::vector<std::string>{"IN.ged", "IN.mod"}));
      EXPECT_EQ(ReadFile(run.in), run.family);
      EXPECT_EQ(ReadFile(run.out), c.copy_in_place ? whole_copy : "earlier copy");
    }
  }
}

TEST(ConversionRunTest, AStopAtAnyCallLeavesTheOriginalAndAWholeCopyOrTheEarlierOne) {
  using testkit::DiskCall;
  const std::string whole_copy = FaultyRun::WholeCopy();
  for (const bool background_io : {true, false}) {
    FaultyRun counted(background_io);
    counted.Run();
    for (std::size_t kind = 0; kind < testkit::kDiskCalls; ++kind) {
      const auto call = static_cast<DiskCall>(kind);
      for (std::int64_t nth = 1; nth <= counted.faulty.calls(call); ++nth) {
        SCOPED_TRACE(std::string(testkit::NameOf(call)) + " " + std::to_string(nth) +
                     (background_io ? "" : " on the run's thread"));
        FaultyRun run(background_io);
        run.faulty.StopAt(call, nth);
        bool ended = false;
        try {
          run.Run();
        } catch (const testkit::DiskStopped&) {
          ended = true;
        } catch (const base::Failure&) {
          ended = true;  // another thread ran into the stopped disk first
        }
        EXPECT_TRUE(ended);
        EXPECT_TRUE(run.faulty.stopped());
        EXPECT_EQ(ReadFile(run.in), run.family);
        const std::string copy = ReadFile(run.out);
        EXPECT_TRUE(copy == "earlier copy" || copy == whole_copy) << copy.substr(0, 40);
        // Anything else is the copy under its short hidden name, which it has
        // only between its link and its rename over the earlier copy.
        for (const std::string& name : testkit::NamesIn(run.dir.path())) {
          if (name == "IN.ged" || name == "IN.mod") continue;
          EXPECT_TRUE(name.starts_with(".pf")) << name;
          EXPECT_TRUE(whole_copy.starts_with(ReadFile(run.dir / name))) << name;
        }
      }
    }
  }
}

// How a run ended: the copy, or the failure; and its summary.
struct Ending {
  std::string failure;
  std::string copy;  // "(none)" when no copy stands
  RunSummary summary;
};

Ending RunWith(const RunSettings& settings, const RunTuning& tuning, const std::string& in,
               const std::string& out) {
  Ending ending;
  try {
    ending.summary = RunConversion(
                         disk, settings, in, out, [] {}, std::nullopt, tuning)
                         .summary;
  } catch (const base::Failure& failure) {
    ending.failure = failure.what();
  }
  ending.copy = testkit::FileExists(out) ? ReadFile(out) : "(none)";
  return ending;
}

void ExpectSameEnding(const Ending& got, const Ending& expected) {
  EXPECT_EQ(got.failure, expected.failure);
  EXPECT_EQ(got.copy, expected.copy);
  EXPECT_EQ(got.summary.lines, expected.summary.lines);
  EXPECT_EQ(got.summary.places_changed, expected.summary.places_changed);
  EXPECT_EQ(got.summary.dates_changed, expected.summary.dates_changed);
  EXPECT_TRUE(got.summary.first_changed == expected.summary.first_changed);
}

// Inputs at the edges of the reading rules, where the usual run hands lines
// over to the line reader.
std::vector<std::string> EdgeInputs() {
  const std::string place = "2 PLAC Frampton on Severn Gloucestershire";
  const std::string date = "2 DATE Circa 1850";
  const std::string longest = "2 PLAC ,a" + std::string(32767 - 9, 'x');
  return {
      "",
      place,
      Lines({"0 HEAD", place, date, place}),
      Lines({"0 HEAD", place, date}, "\n") + Lines({place, date}, "\r") + Lines({place, date}),
      Lines({"0 HEAD", place}, "\r") + "\n" + place + "\r\r\n" + date,
      "0 HEAD\r" + "\0\0\n"s + place + "\r\0\n" + date + "\r\n\0" + place + "\r\n",
      Lines({"0 HEAD", "2 PL\0AC x"s, place, "2 DATE \x1a pre 1850", place + "\x1a\x1a"}),
      Lines({"0 HEAD", place, date}) + "\x1a\r\n\x1a\0"s,
      Lines({"0 HEAD", place}) + "\x1a" + date + "\r\n",
      Lines({"0 HEAD", longest, date, longest + "y", date}),
      Lines({"0 HEAD", date, longest}),
      // The longest line with NUL bytes, which the line reader drops.
      Lines({"0 HEAD", "\0"s + longest.substr(0, 20) + "\0\0"s + longest.substr(20), place}),
      Lines({"0 HEAD", std::string(40000, 'z'), place}),
      Lines({"0 HEAD", "", "2 PLAC", "2 PLAC ", "2 PLAC ,", "2 PLAC    ", "2 DATE", place, ""}),
      Lines({"0 HEAD", place, place, place, date, date, date, place}) + "\0\0\0"s,
      // NUL bytes in most lines, which pieces convert without them.
      Lines({"0 HEAD", "2 PL\0AC Frampton on\0 Severn"s, "\0\0"s + place, place + "\0"s, date,
             "2 DATE PRE\0-1800"s, place, "\0"s + date, place}),
      "0 HEAD\r" + place + "\r\0\n"s + date + "\r" + place + "\0\r"s + date + "\r" + place + "\r",
  };
}

// Ways of reading and converting that must all give the same copy: small
// reads and large, with and without pieces cut for other threads, by
// threads that read ahead and write behind; and as the run goes by default
// for a small file, all on its own thread.
std::vector<RunTuning> Tunings() {
  std::vector<RunTuning> tunings;
  for (const std::size_t read_size : {std::size_t{7}, std::size_t{300}, std::size_t{1} << 20}) {
    // No pieces, and pieces of a line each or of about 50 bytes.
    for (const auto& [workers, piece_size] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{2, 50}}) {
      RunTuning tuning;
      tuning.read_size = read_size;
      tuning.write_size = read_size + 3;
      tuning.workers = workers;
      tuning.piece_size = piece_size;
      tuning.background_io = true;
      tunings.push_back(tuning);
    }
    RunTuning by_size;
    by_size.read_size = read_size;
    by_size.write_size = read_size + 3;
    tunings.push_back(by_size);
    // Pieces as the run sizes them, the first stretch balanced from block to block.
    RunTuning balanced;
    balanced.read_size = read_size;
    balanced.workers = 2;
    balanced.background_io = true;
    tunings.push_back(balanced);
  }
  return tunings;
}

// Runs `settings` on the file at `in` the usual way with each of `tunings`,
// also without the counting when `uncounted_too`, expecting what the
// line-by-line run gives.
void ExpectEveryRunAsTheLineByLineRun(const RunSettings& settings, const ScopedTempDir& dir,
                                      const std::string& in,
                                      const std::vector<RunTuning>& tunings = Tunings(),
                                      bool uncounted_too = true) {
  RunTuning line_by_line;
  line_by_line.line_by_line = true;
  const Ending expected = RunWith(settings, line_by_line, in, dir / "ONE.mod");
  for (std::size_t i = 0; i < tunings.size(); ++i) {
    // Every second run counts bits in plain code, the others as the
    // processor can; the run without the counting the other way round.
    RunTuning tuning = tunings[i];
    tuning.plain_bit_count = i % 2 == 1;
    SCOPED_TRACE(testing::Message()
                 << "read size " << tuning.read_size << ", workers "
                 << (tuning.workers ? std::to_string(*tuning.workers) : "by size")
                 << ", plain bit count " << tuning.plain_bit_count);
    ExpectSameEnding(RunWith(settings, tuning, in, dir / "IN.mod"), expected);
    if (!uncounted_too) continue;
    // Without the counting: the same copy and the same failure, nothing counted.
    RunTuning uncounted = tuning;
    uncounted.summary = false;
    uncounted.plain_bit_count = !tuning.plain_bit_count;
    Ending plain = expected;
    plain.summary = RunSummary{};
    ExpectSameEnding(RunWith(settings, uncounted, in, dir / "NONE.mod"), plain);
  }
}

constexpr RunSettings kEverySetting[] = {
    {Mode::kInsertCommas, false},
    {Mode::kInsertCommas, true},
    {Mode::kDeleteCommas, false},
    {Mode::kDeleteCommas, true},
};

TEST(ConversionRunTest, TheUsualRunEndsAsTheLineByLineRun) {
  ScopedTempDir dir;
  const std::vector<std::string> inputs = EdgeInputs();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    WriteFile(dir / "IN.ged", inputs[i]);
    for (const RunSettings& settings : kEverySetting) {
      SCOPED_TRACE(testing::Message() << "input " << i << ", split " << settings.split);
      ExpectEveryRunAsTheLineByLineRun(settings, dir, dir / "IN.ged");
    }
  }
}

// A byte out of the ordinary, at any place of a file long enough for
// several blocks and pieces, changes nothing in how the usual run ends.
TEST(ConversionRunTest, AnOddByteAnywhereEndsAsInTheLineByLineRun) {
  ScopedTempDir dir;
  const std::vector<std::string> lines = {"0 HEAD",
                                          "1 DEAT",
                                          "2 DATE Circa 1850",
                                          "2 PLAC London",
                                          "2 PLAC ,,Christchurch,New Zealand",
                                          "2 DATE pre 1901",
                                          "2 PLAC Frampton on Severn Gloucestershire",
                                          "1 NOTE",
                                          "2 DATE 12 APR 1881",
                                          "2 PLAC ,a"};
  const std::string family = Lines(lines) + Lines(lines) + Lines(lines) + "0 TRLR\r\n";
  // The whole file in one read, with and without pieces, and reads of a few
  // blocks with pieces of a block and a half, or as the run sizes them.
  const auto tuned = [](std::size_t read_size, std::size_t workers,
                        std::optional<std::size_t> piece_size) {
    RunTuning tuning;
    tuning.read_size = read_size;
    tuning.workers = workers;
    tuning.piece_size = piece_size;
    tuning.background_io = true;
    return tuning;
  };
  const std::vector<RunTuning> tunings = {tuned(1 << 20, 0, 0), tuned(1 << 20, 2, 150),
                                          tuned(200, 2, 90), tuned(200, 2, std::nullopt)};
  for (const std::string& odd : {"\r"s, "\n"s, "\0"s, "\x1a"s}) {
    for (std::size_t at = 0; at <= family.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << int{odd[0]} << " at " << at);
      std::string contents = family;
      contents.insert(at, odd);
      WriteFile(dir / "IN.ged", contents);
      ExpectEveryRunAsTheLineByLineRun(kAddAndSplit, dir, dir / "IN.ged", tunings, false);
    }
  }
}

// The input's size chooses how the run goes: a small file's copy is
// written on the run's own thread and synced once with its metadata; from
// io::InputFile::kThreadedSize on, a thread writes it behind and syncs its
// data first, and pieces go to the pool. Either way its directory is
// synced, and the copy is the line-by-line run's.
TEST(ConversionRunTest, TheInputsSizeChoosesHowTheCopyIsWrittenAndSynced) {
  using testkit::DiskCall;
  const struct {
    int individuals;
    std::int64_t data_syncs;
  } cases[] = {{300, 0}, {50000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.individuals);
    ScopedTempDir dir;
    const std::string family = LargeFamily(c.individuals);
    EXPECT_EQ(family.size() >= io::InputFile::kThreadedSize, c.data_syncs == 1);
    WriteFile(dir / "IN.ged", family);
    io::PosixDisk real;
    testkit::FaultyDisk faulty(real);
    RunConversion(faulty, kAddAndSplit, dir / "IN.ged", dir / "IN.mod", [] {});
    // On one processor every copy is written as a small one.
    EXPECT_EQ(faulty.calls(DiskCall::kSyncData), ProcessorsAvailable() > 1 ? c.data_syncs : 0);
    EXPECT_EQ(faulty.calls(DiskCall::kSync), 2);
    RunTuning line_by_line;
    line_by_line.line_by_line = true;
    ExpectSameEnding(RunWith(kAddAndSplit, line_by_line, dir / "IN.ged", dir / "ONE.mod"),
                     RunWith(kAddAndSplit, {}, dir / "IN.ged", dir / "IN.mod"));
  }
}

TEST(ConversionRunTest, ALongRunOfDroppedBytesStillCallsBetweenLines) {
  ScopedTempDir dir;
  // NUL bytes inside a line, and padding behind a byte 26 that data follows.
  const std::string nul_bytes(std::size_t{8} << 20, '\0');
  for (const std::string& contents : {"0 HEAD\r\n1 X" + nul_bytes + "Y\r\n0 TRLR\r\n",
                                      "0 HEAD\r\n1 X\x1a" + nul_bytes + "Y\r\n0 TRLR\r\n"}) {
    WriteFile(dir / "IN.ged", contents);
    int calls = 0;
    const auto exit_on_eighth_call = [&calls] {
      if (++calls == 8) throw base::ProgramEnd(0);
    };
    EXPECT_THROW(
        RunConversion(disk, kAddAndSplit, dir / "IN.ged", dir / "IN.mod", exit_on_eighth_call),
        base::ProgramEnd);
    EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{"IN.ged"});
  }
}

}  // namespace
}  // namespace conversion
