#include "dialogue/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "screens/frame.h"
#include "testkit/faulty_disk.h"
#include "testkit/files.h"
#include "testkit/process.h"
#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace dialogue {
namespace {

io::PosixDisk disk;

using testkit::ReadFile;
using testkit::WriteFile;

TEST(NormalisePathTest, Table) {
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"C:\\PAF\\DATA", "C:\\PAF\\DATA\\"},
      {"C:\\PAF\\DATA\\", "C:\\PAF\\DATA\\"},
      {"C:", "C:\\"},
      {"", ""},
      {"/home/anne/gedcom/", "/home/anne/gedcom/"},
      {"~/gedcom", "~/gedcom/"},
      {"gen/data", "gen/data/"},
      {"C:/PAF/DATA", "C:/PAF/DATA/"},
      {"C:\\PAF/DATA", "C:\\PAF/DATA\\"},
      {"data", "data\\"},
      {"~", "~\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalisePath(c.typed), c.want) << c.typed;
}

class ProgramTest : public ::testing::Test {
 protected:
  // Runs the dialogue to its end and returns the exit status it ends with.
  int Run() {
    try {
      program_.Run();
    } catch (const base::ProgramEnd& end) {
      return end.status();
    }
  }
  const console::Screen& Snapshot(std::size_t i) {
    EXPECT_LT(i, terminal_.snapshots().size()) << "the screen at the end:\n"
                                               << terminal_.shown().ToString();
    return terminal_.snapshots().at(i);
  }

  testkit::ScopedTempDir dir_;
  testkit::ScriptedTerminal terminal_;
  testkit::FixedClock clock_{"12-22-2026", "09:41:05"};
  console::Console console_{terminal_, clock_};
  dos::FileSystem files_{disk, dir_.path(), dir_.path()};
  dos::CommandInterpreter interpreter_{files_};
  Program program_{console_, files_, interpreter_};
};

TEST_F(ProgramTest, IntroductionShowsItsTextAndEndsOnN) {
  terminal_.Snapshot().Type("x").Snapshot().Type("n");
  EXPECT_EQ(Run(), 0);
  const console::Screen& intro = Snapshot(0);
  EXPECT_EQ(intro.RowText(1),
            screens::HeaderBar("12-22-2026", "09:41:05",
                               "Insert/Delete Commas in Place Lines of GEDCOM File", "PLACEFIX"));
  EXPECT_EQ(intro.TrimmedText(3, 6),
            "This program allows you to modify the place format of GEDCOM files");
  EXPECT_EQ(intro.TrimmedText(4, 6),
            "before importing them into PAF.  In GEDCOM, the PAF program uses");
  EXPECT_EQ(intro.TrimmedText(11, 6),
            "blank!  Because there are some people who prefer to have their data");
  EXPECT_EQ(intro.TrimmedText(15, 6), "blank levels are at the beginning.");
  // Every row of the text in between starts at column 6; row 16 stays blank.
  for (int row = 3; row <= 15; ++row) {
    EXPECT_EQ(intro.TextAt(row, 1, 5), "     ") << row;
    EXPECT_NE(intro.TextAt(row, 6, 1), " ") << row;
  }
  EXPECT_EQ(intro.TrimmedText(16), "");
  EXPECT_EQ(intro.TrimmedText(17, 6), "Do you want to continue? (Y/N)");
  EXPECT_EQ(intro.TextAt(17, 1, 5), "     ");
  for (int row : {20, 21}) {
    EXPECT_NE(intro.TextAt(row, 3, 1), " ") << row;
    EXPECT_LE(intro.TrimmedText(row, 3).size(), 78u) << row;
  }
  EXPECT_EQ(Snapshot(1).TextAt(17, 35, 4), ")  X");
  // No question screen follows the answer "N".
  EXPECT_EQ(console_.screen().TrimmedText(17, 6), "Do you want to continue? (Y/N)  N");
}

// A key without a character echoes as a blank and the character of its
// scan code, F11 and F12 as the letters the PC shows for theirs.
TEST_F(ProgramTest, FunctionKeysEchoAsABlankAndACharacter) {
  const struct {
    std::string key;
    const char* echo;
  } cases[] = {
      {std::string("\0;", 2), " ;"},
      {std::string("\0\xc3\xa0", 3), " \xc3\xa0"},
      {std::string("\0\xc3\xa5", 3), " \xc3\xa5"},
  };
  for (const auto& c : cases) terminal_.Press(c.key).Snapshot();
  terminal_.Type("n");
  EXPECT_EQ(Run(), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Snapshot(i).TextAt(17, 38, 3), std::string(cases[i].echo) + " ") << i;
  }
}

TEST_F(ProgramTest, QuestionScreenEchoesAnswersAndEndsOnExitKeyAfterThePath) {
  terminal_.Type("y").Snapshot().Type("x").Snapshot().Type("a").Snapshot().Type("q").Type("Y");
  terminal_.Type("C:\\PA").PressExitKey().Type("F").Snapshot().Type("\r");
  EXPECT_EQ(Run(), 0);
  const console::Screen& modes = Snapshot(0);
  EXPECT_EQ(modes.TrimmedText(4, 6), "Do you want to ADD or DELETE leading commas in place lines");
  EXPECT_EQ(modes.TrimmedText(5, 6), "of the GEDCOM file? (A/D)");
  EXPECT_EQ(Snapshot(1).TextAt(5, 36, 1), "X");
  const console::Screen& after_mode = Snapshot(2);
  EXPECT_EQ(after_mode.TextAt(5, 36, 4), "ADD ");
  EXPECT_EQ(after_mode.TextAt(8, 6, 60),
            "Do you want to automatically modify long place names? (Y/N) ");
  EXPECT_EQ(after_mode.TrimmedText(12, 6),
            "'Frampton' and 'on Severn' were in two separate location fields.");
  // The new title shows only from the next frame on.
  EXPECT_EQ(after_mode.TextAt(1, 14, 50), "Insert/Delete Commas in Place Lines of GEDCOM File");
  const console::Screen& typing = Snapshot(3);
  EXPECT_EQ(typing.TextAt(8, 66, 1), "Y");
  EXPECT_EQ(typing.TrimmedText(15, 6), "Please enter the path where the GEDCOM file is found");
  EXPECT_EQ(typing.TextAt(16, 6, 16), "e.g. C:\\PAF\\DATA");
  EXPECT_EQ(typing.TextAt(16, 28, 8), " C:\\PAF ");
  EXPECT_EQ(program_.settings().run.mode, conversion::Mode::kInsertCommas);
  EXPECT_TRUE(program_.settings().run.split);
  EXPECT_TRUE(terminal_.script_done());
}

TEST_F(ProgramTest, DeleteModeShowsDeleteOverTheEcho) {
  terminal_.Type("yd").Snapshot().PressExitKey();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Snapshot(0).TextAt(5, 36, 6), "DELETE");
}

TEST_F(ProgramTest, WholePassConvertsTheChosenFileAndStartsTheNextPassAfresh) {
  // The last line, copied as it is, is a place too long for PAF.
  const std::string original =
      "0 HEAD\r\n2 PLAC Christchurch,New Zealand\r\n2 DATE Circa 1850\r\n0 TRLR\r\n"
      "2 PLAC Stratford upon Avon\r\n";
  testkit::WriteFile(dir_ / "FAMILY.GED", original);
  testkit::WriteFile(dir_ / "OTHER.GED", "0 HEAD\r\n0 TRLR\r\n");
  terminal_.Type("yan\r").Snapshot().Type("1").Snapshot().Type("n").Type("y").Snapshot();
  terminal_.PressExitKey();
  EXPECT_EQ(Run(), 0);
  const console::Screen& page = Snapshot(0);
  EXPECT_EQ(page.TextAt(1, 18, 43), "Insert Commas in Place Lines of GEDCOM File");
  EXPECT_EQ(page.TrimmedText(2, 10), "GEDCOM files found in path");
  EXPECT_EQ(page.TextAt(4, 1, 19), " 1     FAMILY      ");
  EXPECT_EQ(page.TextAt(6, 1, 19), " 2     OTHER       ");
  // The rename question shows what the run changed.
  const console::Screen& question = Snapshot(1);
  EXPECT_EQ(question.TrimmedText(4, 6), "Do you want to rename the converted file? (Y/N)");
  EXPECT_EQ(question.TrimmedText(11, 6), "Changed: 1 place line and 1 date line of 5 lines.");
  EXPECT_EQ(question.TrimmedText(13, 6), "Line 2:         2 PLAC Christchurch,New Zealand");
  EXPECT_EQ(question.TrimmedText(14, 6), "                2 PLAC ,,Christchurch,New Zealand");
  EXPECT_EQ(question.TrimmedText(15, 6), "Line 3:         2 DATE Circa 1850");
  EXPECT_EQ(question.TrimmedText(16, 6), "                2 DATE ABT   1850");
  EXPECT_EQ(question.TrimmedText(17, 6), "");
  EXPECT_EQ(question.TrimmedText(22, 6), "Too long for PAF: 1 place line; the first is line 5.");
  // The kept original and the copy take the case of the original's extension:
  // the screen's FAMILY.OLD is the name on disk.
  EXPECT_EQ(testkit::ReadFile(dir_ / "FAMILY.OLD"), original);
  // The copy takes the original's exact name.
  EXPECT_EQ(testkit::ReadFile(dir_ / "FAMILY.GED"),
            "0 HEAD\r\n2 PLAC ,,Christchurch,New Zealand\r\n2 DATE ABT   1850\r\n0 TRLR\r\n"
            "2 PLAC Stratford upon Avon\r\n");
  EXPECT_EQ(testkit::NamesIn(dir_.path()),
            (std::vector<std::string>{"FAMILY.GED", "FAMILY.OLD", "OTHER.GED"}));
  EXPECT_FALSE(testkit::FileExists(files_.HostPath("DIRECT.DIR"))) << "the listing was left";
  // The second pass asks again under the start-up title.
  const console::Screen& next = Snapshot(2);
  EXPECT_EQ(next.TextAt(1, 14, 50), "Insert/Delete Commas in Place Lines of GEDCOM File");
  EXPECT_EQ(next.TrimmedText(5, 6), "of the GEDCOM file? (A/D)");
}

TEST_F(ProgramTest, ExitKeyDuringTheConversionEndsTheRunAndRenamesNothing) {
  // Enough lines that the run looks at the keyboard several times.
  std::string original = "0 HEAD\r\n";
  while (original.size() < (std::size_t{256} << 10))
    original += "2 PLAC Christchurch,New Zealand\r\n";
  original += "0 TRLR\r\n";
  WriteFile(dir_ / "FAMILY.GED", original);
  // The copy is written without a name until it is complete.
  const auto copy_begun = [&] {
    return testkit::UnnamedFileOf(::getpid(), dir_.path()).has_value();
  };
  terminal_.Type("yan\r").Type("1").PressExitKeyWhen(copy_begun);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(terminal_.script_done()) << "the key came after the run";
  EXPECT_EQ(ReadFile(dir_ / "FAMILY.GED"), original);
  // Neither a copy nor the unfinished one is left, and nothing was renamed.
  EXPECT_EQ(testkit::NamesIn(dir_.path()), std::vector<std::string>{"FAMILY.GED"});
  EXPECT_EQ(console_.screen().TrimmedText(2, 10).substr(0, 26), "GEDCOM files found in path")
      << console_.screen().ToString();
  // The terminal showed the chooser with the digit pressed while the run went on.
  EXPECT_EQ(terminal_.shown().TextAt(22, 70, 3), " 1 ") << terminal_.shown().ToString();
}

TEST_F(ProgramTest, FilesAddedAfterTheListingNeverChangeWhichFileIsConvertedAndRenamed) {
  const std::string original = "0 HEAD\r\n2 PLAC London\r\n0 TRLR\r\n";
  testkit::WriteFile(dir_ / "Smith Family.ged", original);
  // Listed as SMITHF~1; a file added before the choice would take that alias.
  terminal_.Type("yan\r").Snapshot().Do([&] {
    testkit::WriteFile(dir_ / "Smith Fam.ged", "someone else's");
    testkit::WriteFile(dir_ / "smith family.MOD", "another file");
    EXPECT_EQ(files_.HostPath("SMITHF~1.ged"), dir_ / "Smith Fam.ged");
  });
  terminal_.Type("1").Type("n").Type("n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Snapshot(0).TextAt(4, 1, 19), " 1     SMITHF~1    ");
  EXPECT_EQ(testkit::DirectoryTree(dir_.path()),
            (std::map<std::string, std::string>{
                {"Smith Family.old", original},
                {"Smith Family.ged", "0 HEAD\r\n2 PLAC ,,,London\r\n0 TRLR\r\n"},
                {"Smith Fam.ged", "someone else's"},
                {"smith family.MOD", "another file"}}));
}

TEST_F(ProgramTest, AChosenFileGoneBeforeTheRunIsNotFound) {
  testkit::WriteFile(dir_ / "FAMILY.GED", "0 HEAD\r\n0 TRLR\r\n");
  terminal_.Type("yan\r").Do([&] {
    ASSERT_EQ(std::rename((dir_ / "FAMILY.GED").c_str(), (dir_ / "MOVED.TXT").c_str()), 0);
    testkit::WriteFile(dir_ / "family.ged", "0 HEAD\r\n2 PLAC someone else's\r\n0 TRLR\r\n");
  });
  terminal_.Type("1");
  try {
    Run();
    ADD_FAILURE() << "the run went on";
  } catch (const base::Failure& failure) {
    EXPECT_STREQ(failure.what(), "File not found");
    EXPECT_EQ(failure.doing(), "opening " + dir_ / "FAMILY.GED");
  }
  EXPECT_EQ(testkit::NamesIn(dir_.path()), (std::vector<std::string>{"MOVED.TXT", "family.ged"}));
}

}  // namespace
}  // namespace dialogue

namespace dialogue {
namespace {

constexpr char kFamily[] =
    "0 HEAD\r\n1 BIRT\r\n2 DATE Circa 1838\r\n2 PLAC Christchurch\r\n0 TRLR\r\n";
constexpr char kFamilyAdded[] =
    "0 HEAD\r\n1 BIRT\r\n2 DATE ABT   1838\r\n2 PLAC ,,,Christchurch\r\n0 TRLR\r\n";

// One whole pass over a disk that fails or stops where it is told: FAMILY.GED
// chosen, converted with ADD, and renamed by `answer_keys`.
class FaultyPass {
 public:
  explicit FaultyPass(const std::string& answer_keys) : answer_keys_(answer_keys) {
    WriteFile(dir_ / "FAMILY.GED", kFamily);
  }

  testkit::FaultyDisk& disk() { return faulty_; }

  // Runs the pass; says how it ended.
  std::string Run() {
    try {
      dos::FileSystem files(faulty_, dir_.path(), dir_.path());
      dos::CommandInterpreter interpreter(files);
      Program program(console_, files, interpreter);
      terminal_.Type("yan\r1" + answer_keys_ + "n");
      try {
        program.Run();
      } catch (const base::ProgramEnd& end) {
        counted_ = Counts();
        return "ended " + std::to_string(end.status());
      }
    } catch (const base::Failure& failure) {
      return std::string("failed: ") + failure.what();
    } catch (const std::exception& stopped) {
      return stopped.what();  // the disk stopped, or keys ran out on a screen of the failure
    }
    return "";
  }

  // How many calls of each kind the pass made, up to its end.
  std::vector<std::int64_t> Counts() const {
    std::vector<std::int64_t> counts;
    for (std::size_t kind = 0; kind < testkit::kDiskCalls; ++kind)
      counts.push_back(faulty_.calls(static_cast<testkit::DiskCall>(kind)));
    return counts;
  }
  const std::vector<std::int64_t>& counted() const { return counted_; }

  // The contents of `name` in the directory, or nullopt when it is missing.
  std::optional<std::string> Contents(const std::string& name) const {
    if (!testkit::FileExists(dir_ / name)) return std::nullopt;
    return ReadFile(dir_ / name);
  }
  // The first row of the last screen that begins with `start`, or "".
  std::string RowStarting(std::string_view start) const {
    for (int row = 2; row <= 22; ++row) {
      const std::string text = console_.screen().TrimmedText(row, 6);
      if (text.starts_with(start)) return text;
    }
    return "";
  }

 private:
  std::string answer_keys_;
  testkit::ScopedTempDir dir_;
  io::PosixDisk real_;
  testkit::FaultyDisk faulty_{real_};
  testkit::ScriptedTerminal terminal_;
  testkit::FixedClock clock_{"12-22-2026", "09:41:05"};
  console::Console console_{terminal_, clock_};
  std::vector<std::int64_t> counted_;
};

// What a file system without hard links allows between two steps.
enum class Between {
  kNothing,        // every name stands, the original under FAMILY.GED or FAMILY.OLD
  kOriginalAtMod,  // no hard links: the original under FAMILY.MOD right after the swap
  kGedMissing,     // nor any swap: no FAMILY.GED between the two renames
};

// What must hold after a pass, however it ended: FAMILY.GED is there and
// holds the original or the whole copy, the original is there byte for byte
// as FAMILY.GED or FAMILY.OLD (but for what `between` allows), and what the
// last screen says about the files is what stands on disk.
void ExpectNothingLostAndTheScreenTrue(const FaultyPass& pass, bool keep_the_name,
                                       Between between = Between::kNothing) {
  const std::optional<std::string> ged = pass.Contents("FAMILY.GED");
  const bool gap = between == Between::kGedMissing && !ged &&
                   pass.Contents("FAMILY.OLD") == kFamily &&
                   pass.Contents("FAMILY.MOD") == kFamilyAdded;
  if (gap) return;
  ASSERT_TRUE(ged.has_value()) << "FAMILY.GED is missing";
  EXPECT_TRUE(*ged == kFamily || *ged == kFamilyAdded) << *ged;
  const bool at_mod = between == Between::kOriginalAtMod && pass.Contents("FAMILY.MOD") == kFamily;
  EXPECT_TRUE(*ged == kFamily || pass.Contents("FAMILY.OLD") == kFamily || at_mod)
      << "the original is lost";
  if (!pass.RowStarting("GEDCOM file FAMILY.GED has been successfully converted.").empty()) {
    EXPECT_EQ(pass.Contents(keep_the_name ? "FAMILY.OLD" : "FAMILY.GED"), kFamily);
    EXPECT_EQ(pass.Contents(keep_the_name ? "FAMILY.GED" : "NEWFAM.GED"), kFamilyAdded);
  }
  // "The original is FAMILY.GED, the converted copy is FAMILY.MOD."
  const std::string where = pass.RowStarting("The original is ");
  if (where.empty()) return;
  const std::string original = where.substr(16, 10);
  EXPECT_EQ(pass.Contents(original), kFamily) << where;
  if (where.find(", the converted copy is ") != std::string::npos) {
    EXPECT_EQ(pass.Contents(where.substr(where.size() - 11, 10)), kFamilyAdded) << where;
  }
}

// Every call of every kind that a whole pass makes, failed in turn and
// stopped in turn (as a power cut or kill -9 stops it), for both answers,
// on a file system with hard links and exchanges, and on ones without.
TEST(WholePassFaultTest, NoCallFailingOrStoppingLosesANameOrMakesTheScreenUntrue) {
  using testkit::DiskCall;
  struct FileSystemKind {
    const char* why;
    std::vector<std::pair<DiskCall, int>> missing;  // fail so from the start
    Between between;
  };
  const FileSystemKind kinds[] = {
      {"links and exchanges", {}, Between::kNothing},
      {"no hard links", {{DiskCall::kLink, EPERM}}, Between::kOriginalAtMod},
      {"no exchange", {{DiskCall::kExchange, EINVAL}}, Between::kNothing},
      {"neither", {{DiskCall::kLink, EPERM}, {DiskCall::kExchange, EINVAL}}, Between::kGedMissing},
  };
  const auto make_pass = [](const char* keys, const FileSystemKind& kind) {
    auto pass = std::make_unique<FaultyPass>(keys);
    for (const auto& [call, error_number] : kind.missing)
      pass->disk().FailAt(call, 1, error_number, true);
    return pass;
  };
  const auto is_missing = [](const FileSystemKind& kind, DiskCall call) {
    for (const auto& missing : kind.missing)
      if (missing.first == call) return true;
    return false;
  };
  for (const FileSystemKind& kind : kinds) {
    for (const auto& [why, keys, keep_the_name] :
         {std::tuple{"keep the name", "n", true}, std::tuple{"a new name", "yNEWFAM\r", false}}) {
      SCOPED_TRACE(std::string(kind.why) + ", " + why);
      const auto counting = make_pass(keys, kind);
      ASSERT_EQ(counting->Run(), "ended 0");
      ExpectNothingLostAndTheScreenTrue(*counting, keep_the_name, kind.between);
      ASSERT_FALSE(
          counting->RowStarting("GEDCOM file FAMILY.GED has been successfully converted.").empty());
      for (std::size_t index = 0; index < testkit::kDiskCalls; ++index) {
        const auto call = static_cast<testkit::DiskCall>(index);
        if (is_missing(kind, call)) continue;
        for (std::int64_t nth = 1; nth <= counting->counted()[index]; ++nth) {
          for (const bool stop : {false, true}) {
            SCOPED_TRACE(std::string(stop ? "stop at " : "fail ") + testkit::NameOf(call) + " " +
                         std::to_string(nth));
            const auto pass = make_pass(keys, kind);
            if (stop) {
              pass->disk().StopAt(call, nth);
            } else {
              pass->disk().FailAt(call, nth, EIO);
            }
            const std::string ended = pass->Run();
            ExpectNothingLostAndTheScreenTrue(*pass, keep_the_name, kind.between);
            if (stop) {
              EXPECT_TRUE(pass->disk().stopped()) << ended;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace dialogue
