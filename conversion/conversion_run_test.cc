#include "conversion/conversion_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/failure.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace conversion {
namespace {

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
    RunConversion(settings, in, out, [] {});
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
    RunConversion(c.settings, dir / "FAMILY.ged", dir / "FAMILY.mod", [] {});
    EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod"), Lines(c.converted));
    EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.ged"), Lines(kFamily));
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
      {"NUL bytes dropped, byte 26 ends the file",
       "0 HEAD\r\n2 DA\0TE PRE-1850\r\n2 PLAC x\r\n\x1a"
       "2 PLAC London\r\n"s,
       "0 HEAD\r\n2 DATE BEF 1850\r\n2 PLAC x\r\n"},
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
    RunConversion({Mode::kInsertCommas, false}, dir / "IN.ged", dir / "IN.mod", [] {});
    EXPECT_EQ(testkit::ReadFile(dir / "IN.mod"), c.output);
  }
}

TEST(ConversionRunTest, OneLineIsCopiedWhateverItHolds) {
  testkit::ScopedTempDir dir;
  for (const std::string line : {"2 PLAC ,,,London", "2 DATE Circa 1850", "2 PLAC , , X"}) {
    SCOPED_TRACE(line);
    testkit::WriteFile(dir / "ONE.ged", line + "\r\n");
    RunConversion({Mode::kDeleteCommas, true}, dir / "ONE.ged", dir / "ONE.mod", [] {});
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
      {"byte 26 first",
       "\x1a"
       "0 HEAD\r\n",
       "Input past end of file"},
      {"UTF-16",
       "\xFF\xFE"
       "0\0 \0H\0E\0A\0D\0\r\0\n\0"s,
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

TEST(ConversionRunTest, AnOutputLeftFromEarlierIsOverwritten) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "FAMILY.ged", "0 HEAD\r\n2 PLAC London\r\n0 TRLR\r\n");
  testkit::WriteFile(dir / "FAMILY.mod", Lines(kFamily));
  RunConversion({Mode::kInsertCommas, false}, dir / "FAMILY.ged", dir / "FAMILY.mod", [] {});
  EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod"), "0 HEAD\r\n2 PLAC ,,,London\r\n0 TRLR\r\n");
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
    ::signal(SIGXFSZ, SIG_IGN);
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
  // The limit lies inside the first buffer written, in the last one, and
  // just short of the whole copy: the final flush on closing fails. Each
  // place line gets two commas.
  const rlim_t full_size = family.size() + 20000 * 2;
  for (const rlim_t limit : {rlim_t{1000}, full_size - 1000, full_size - 1}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(RunInChildWithFileSizeLimit(dir / "FAMILY.ged", dir / "FAMILY.mod", limit),
              "Disk full");
    EXPECT_LE(testkit::ReadFile(dir / "FAMILY.mod").size(), limit);
  }
  // With the limit at the copy's exact size the run finishes.
  EXPECT_EQ(RunInChildWithFileSizeLimit(dir / "FAMILY.ged", dir / "FAMILY.mod", full_size),
            "finished");
  EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.mod").size(), full_size);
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
      RunConversion(kAddAndSplit, dir / "FAMILY.ged", dir / "FAMILY.mod", exit_on_third_call),
      base::ProgramEnd);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(testkit::ReadFile(dir / "FAMILY.ged"), family);
  EXPECT_LT(testkit::ReadFile(dir / "FAMILY.mod").size(), family.size());
}

}  // namespace
}  // namespace conversion
