// End-to-end tests of whole passes in a real terminal (tmux): a GEDCOM file
// of a real directory chosen, converted and renamed, compared byte for byte
// with what the conversion must give; and no file lost or replaced in any
// outcome.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "testkit/process.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Lines of a small family file and of its converted copies.
const std::vector<std::string> kOriginal = {
    "0 HEAD", "1 CHAR ANSI",       "0 @I1@ INDI",
    "1 BIRT", "2 DATE Circa 1838", "2 PLAC Frampton on Severn, Gloucestershire, England",
    "1 DEAT", "2 DATE PRE-1901",   "2 PLAC Christchurch,New Zealand",
    "0 TRLR",
};
// ADD without splitting long names.
const std::vector<std::string> kAdded = {
    "0 HEAD", "1 CHAR ANSI",       "0 @I1@ INDI",
    "1 BIRT", "2 DATE ABT   1838", "2 PLAC ,Frampton on Severn, Gloucestershire, England",
    "1 DEAT", "2 DATE BEF 1901",   "2 PLAC ,,Christchurch,New Zealand",
    "0 TRLR",
};
// ADD after splitting long names.
const std::vector<std::string> kSplitAndAdded = {
    "0 HEAD", "1 CHAR ANSI",       "0 @I1@ INDI",
    "1 BIRT", "2 DATE ABT   1838", "2 PLAC Frampton,on Severn, Gloucestershire, England",
    "1 DEAT", "2 DATE BEF 1901",   "2 PLAC ,,Christchurch,New Zealand",
    "0 TRLR",
};

std::string Join(const std::vector<std::string>& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

class PassInTerminal : public PlacefixInTerminal {
 protected:
  void Write(const std::string& name, const std::string& contents) {
    testkit::WriteFile(directory_ / name, contents);
  }

  // Every file of the test directory but the shell's bookkeeping, with what
  // it holds; hidden files included.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("stty.", 0) == 0 || name.rfind("placefix.", 0) == 0) continue;
      files[name] = ReadScratch(name);
    }
    return files;
  }

  // Starts placefix (after `setting`, see StartPlacefix) and answers the
  // questions up to the chooser: continue, the mode, the long-names answer
  // and `path` (empty: the test directory).
  void StartPass(TmuxSession& session, const char* mode, const char* split,
                 const std::string& path = "", const std::string& setting = "") {
    StartPlacefix(session, "", setting);
    WaitForIntroduction(session);
    session.Press({"y"});
    ASSERT_TRUE(session.WaitForText(5, 6, "of the GEDCOM file? (A/D)")) << session.Picture();
    session.Press({mode});
    ASSERT_TRUE(session.WaitForText(8, 6, "Do you want to automatically")) << session.Picture();
    session.Press({split});
    ASSERT_TRUE(session.WaitForText(16, 6, "e.g. C:\\PAF\\DATA")) << session.Picture();
    if (!path.empty()) {
      session.Type(path);
      ASSERT_TRUE(session.WaitForText(16, 29, path.substr(0, 52))) << session.Picture();
    }
    session.Press({"Enter"});
    ASSERT_TRUE(session.WaitForText(2, 10, "GEDCOM files found in path")) << session.Picture();
  }

  // Picks item `key` and answers the rename question with `rename`.
  void PickAndAnswer(TmuxSession& session, const char* key, const char* rename) {
    session.Press({key});
    ASSERT_TRUE(session.WaitForText(4, 6, "Do you want to rename the converted file? (Y/N)"))
        << session.Picture();
    session.Press({rename});
  }

  void FinishWith(TmuxSession& session, int question_row, const char* answer) {
    ASSERT_TRUE(
        session.WaitForText(question_row, 6, "Do you want to process another GEDCOM file ? (Y/N)"))
        << session.Picture();
    session.Press({answer});
  }
};

TEST_F(PassInTerminal, KeepTheNameLeavesTheOriginalAsOldAndTheCopyAsGed) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  ASSERT_TRUE(session.WaitForText(4, 1, " 1     FAMILY      ")) << session.Picture();
  PickAndAnswer(session, "1", "n");
  ASSERT_TRUE(session.WaitForText(4, 6, "GEDCOM file FAMILY.GED has been successfully converted."))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(5, 6, "The original GEDCOM file has been saved as FAMILY.OLD"));
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  // The copy takes the original's exact name, the original ".OLD" in the
  // case of its extension, as the screen says.
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.OLD", Join(kOriginal, "\r\n")},
                                                         {"FAMILY.GED", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, TheRenameQuestionCountsTheChangesAndShowsTheFirstFour) {
  // Lines 2 to 4 need no change; then 30 individuals of four lines, each
  // with a date and a place that ADD changes.
  std::vector<std::string> original = {"0 HEAD", "1 DEAT", "2 DATE 1901", "2 PLAC ,,,London"};
  std::vector<std::string> converted = original;
  for (int i = 1; i <= 30; ++i) {
    const std::string town = "Town " + std::to_string(i) + ", England";
    for (auto* lines : {&original, &converted}) {
      lines->push_back("0 @I" + std::to_string(i) + "@ INDI");
      lines->push_back("1 BIRT");
    }
    original.push_back("2 DATE PRE-1850");
    converted.push_back("2 DATE BEF 1850");
    original.push_back("2 PLAC " + town);
    converted.push_back("2 PLAC ,," + town);
  }
  original.push_back("0 TRLR");
  converted.push_back("0 TRLR");
  Write("FAMILY.GED", Join(original, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  session.Press({"1"});
  ASSERT_TRUE(session.WaitForText(11, 6, "Changed: 30 place lines and 30 date lines of 125 lines."))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(13, 6, "Line 7:         2 DATE PRE-1850")) << session.Picture();
  EXPECT_TRUE(session.WaitForText(14, 22, "2 DATE BEF 1850"));
  EXPECT_TRUE(session.WaitForText(15, 6, "Line 8:         2 PLAC Town 1, England"));
  EXPECT_TRUE(session.WaitForText(16, 22, "2 PLAC ,,Town 1, England"));
  EXPECT_TRUE(session.WaitForText(19, 6, "Line 12:        2 PLAC Town 2, England"));
  EXPECT_TRUE(session.WaitForText(20, 22, "2 PLAC ,,Town 2, England"));
  EXPECT_TRUE(session.WaitForText(4, 6, "Do you want to rename the converted file? (Y/N)"));
  session.Press({"n"});
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.OLD", Join(original, "\r\n")},
                                                         {"FAMILY.GED", Join(converted, "\r\n")}}));
}

TEST_F(PassInTerminal, NewNameKeepsTheOriginalAndLineFeedsStayLineFeeds) {
  Write("family.ged", Join(kOriginal, "\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "y");
  PickAndAnswer(session, "1", "y");
  ASSERT_TRUE(
      session.WaitForText(8, 6, "Please enter the name you wish to use for the modified file"))
      << session.Picture();
  session.Type("split.ged");
  session.Press({"Enter"});
  ASSERT_TRUE(session.WaitForText(12, 6, "The modified GEDCOM file has been saved as SPLIT.GED"))
      << session.Picture();
  FinishWith(session, 15, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(),
            (std::map<std::string, std::string>{{"family.ged", Join(kOriginal, "\n")},
                                                {"SPLIT.ged", Join(kSplitAndAdded, "\n")}}));
  ExpectTerminalGivenBack(session);
}

// A refused new name: why, where both files stand, and the last question on
// its own row.
TEST_F(PassInTerminal, ARefusedNewNameSaysWhyAndTheQuestionKeepsItsRow) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  PickAndAnswer(session, "1", "y");
  ASSERT_TRUE(
      session.WaitForText(8, 6, "Please enter the name you wish to use for the modified file"))
      << session.Picture();
  session.Type("a+b");
  session.Press({"Enter"});
  ASSERT_TRUE(session.WaitForText(
      12, 1, "     A new name holds only A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~ "))
      << session.Picture();
  EXPECT_TRUE(
      session.WaitForText(13, 6, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."))
      << session.Picture();
  FinishWith(session, 15, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", Join(kOriginal, "\r\n")},
                                                         {"FAMILY.MOD", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

// A name longer than the room right of the time is cut there with a "~",
// and so is every row of the refusal that names it: each stays on its row
// at column 6, and so does the next-file question.
TEST_F(PassInTerminal, ALongHostNameIsCutOnTheEntryLineAndOnTheRefusal) {
  const std::string name = "Smith and Jones Family of Frampton on Severn";
  Write(name + ".ged", Join(kOriginal, "\r\n"));
  Write("smith and jones family of frampton on severn.OLD", "an earlier original");
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  ASSERT_TRUE(session.WaitForText(4, 56, "  Smith and Jones Family~")) << session.Picture();
  PickAndAnswer(session, "1", "n");
  const std::vector<std::string> rows = {
      "GEDCOM file SMITHA~1.GED has been converted, but a rename was refused:",
      "A file named smith and jones family of frampton on severn.OLD already exis~",
      "The original is SMITHA~1.GED, the converted copy is SMITHA~1.MOD.",
      "On disk: Smith and Jones Family of Frampton on Severn.ged and Smith and Jo~",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(session.WaitForText(static_cast<int>(4 + i), 1, "     " + rows[i]))
        << session.Picture();
  }
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(),
            (std::map<std::string, std::string>{
                {"smith and jones family of frampton on severn.OLD", "an earlier original"},
                {name + ".ged", Join(kOriginal, "\r\n")},
                {name + ".mod", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

// Under TERM=vt100 the terminal description does not name F10, which tmux
// sends as ESC [ 2 1 ~: the key ends the program at the chooser, and none of
// its bytes picks file 2.
TEST_F(PassInTerminal, F10UnknownToTheTerminalTypeEndsTheChooserAndConvertsNothing) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  Write("OTHER.GED", Join(kOriginal, "\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n", "", "TERM=vt100");
  ASSERT_TRUE(session.WaitForText(6, 1, " 2     OTHER ")) << session.Picture();
  session.Press({"F10"});
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", Join(kOriginal, "\r\n")},
                                                         {"OTHER.GED", Join(kOriginal, "\n")}}));
  ExpectTerminalGivenBack(session);
}

// Case twins: the copy takes FAMILY.GED and family.ged stays as it is. When
// the copy cannot take the name, the original keeps it, and the screen
// says where both files stand.
TEST_F(PassInTerminal, KeepTheNameRenamesBothFilesOrNeitherBesideACaseTwin) {
  for (const bool copy_held : {false, true}) {
    SCOPED_TRACE(copy_held ? "the copy cannot be renamed" : "both renamed");
    Write("FAMILY.GED", Join(kOriginal, "\r\n"));
    Write("family.ged", "the twin");
    TmuxSession session(80, 25, directory_.path());
    StartPass(session, "a", "n");
    ASSERT_TRUE(session.WaitForText(4, 1, " 1     FAMILY      ")) << session.Picture();
    session.Press({"1"});
    ASSERT_TRUE(session.WaitForText(4, 6, "Do you want to rename the converted file? (Y/N)"))
        << session.Picture();
    if (copy_held && !testkit::SetImmutable(directory_ / "FAMILY.MOD", true)) {
      session.Press({"F10"});
      ExpectStatus(session, 0);
      GTEST_SKIP() << "the file system or the process cannot make a file immutable";
    }
    session.Press({"n"});
    if (copy_held) {
      ASSERT_TRUE(
          session.WaitForText(5, 6, "The file system refused the rename: permission denied."))
          << session.Picture();
      EXPECT_TRUE(session.WaitForText(
          6, 6, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."))
          << session.Picture();
    } else {
      ASSERT_TRUE(
          session.WaitForText(5, 6, "The original GEDCOM file has been saved as FAMILY.OLD"))
          << session.Picture();
    }
    FinishWith(session, 8, "n");
    ExpectStatus(session, 0);
    testkit::SetImmutable(directory_ / "FAMILY.MOD", false);
    const std::map<std::string, std::string> after =
        copy_held ? std::map<std::string, std::string>{{"FAMILY.GED", Join(kOriginal, "\r\n")},
                                                       {"FAMILY.MOD", Join(kAdded, "\r\n")},
                                                       {"family.ged", "the twin"}}
                  : std::map<std::string, std::string>{{"FAMILY.OLD", Join(kOriginal, "\r\n")},
                                                       {"FAMILY.GED", Join(kAdded, "\r\n")},
                                                       {"family.ged", "the twin"}};
    EXPECT_EQ(Files(), after);
    ExpectTerminalGivenBack(session);
    std::filesystem::remove(directory_ / "FAMILY.OLD");
    std::filesystem::remove(directory_ / "FAMILY.MOD");
  }
}

// A second PLACEFIX that picks the file the first one works on converts
// nothing; the first goes on as if alone.
TEST_F(PassInTerminal, TwoProgramsNeverWorkOnTheSameFile) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession first(80, 25, directory_.path());
  StartPass(first, "a", "n");
  first.Press({"1"});  // holds the file while the rename question waits
  ASSERT_TRUE(first.WaitForText(4, 6, "Do you want to rename the converted file? (Y/N)"))
      << first.Picture();
  TmuxSession second(80, 25, directory_.path());
  ASSERT_TRUE(second.WaitForPrompt()) << second.Picture();
  second.Type("'" + std::string(PLACEFIX_BINARY) + "' 2>second.err; echo \"[second $?]\"");
  second.Press({"Enter"});
  ASSERT_TRUE(second.WaitForText(17, 6, kContinueQuestion)) << second.Picture();
  for (const char* key : {"y", "a", "n", "Enter"}) second.Press({key});
  ASSERT_TRUE(second.WaitForText(4, 1, " 1     FAMILY      ")) << second.Picture();
  second.Press({"1"});
  ASSERT_TRUE(second.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row.rfind("Hit any key to return to system", 0) == 0) return true;
    }
    return false;
  })) << second.Picture();
  EXPECT_NE(
      second.Picture().find("FAMILY.GED is in use by another PLACEFIX; nothing was converted."),
      std::string::npos)
      << second.Picture();
  second.Press({"x"});
  ASSERT_TRUE(second.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
      if (row.find("[second 1]") != std::string::npos) return true;
    return false;
  })) << second.Picture();
  first.Press({"n"});
  ASSERT_TRUE(first.WaitForText(4, 6, "GEDCOM file FAMILY.GED has been successfully converted."))
      << first.Picture();
  FinishWith(first, 8, "n");
  ExpectStatus(first, 0);
  EXPECT_EQ(Files(),
            (std::map<std::string, std::string>{{"FAMILY.OLD", Join(kOriginal, "\r\n")},
                                                {"FAMILY.GED", Join(kAdded, "\r\n")},
                                                {"second.err", ReadScratch("second.err")}}));
  ExpectTerminalGivenBack(first);
}

// FAMILY.GED saved by an editor while the rename question waits: nothing is
// renamed, and the screen says which file changed.
TEST_F(PassInTerminal, AnOriginalSavedWhileTheQuestionWaitsIsNotRenamed) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  session.Press({"1"});
  ASSERT_TRUE(session.WaitForText(4, 6, "Do you want to rename the converted file? (Y/N)"))
      << session.Picture();
  const std::string edited = Join(kOriginal, "\r\n") + "0 NOTE the user's edit\r\n";
  Write("FAMILY.GED", edited);
  session.Press({"n"});
  ASSERT_TRUE(
      session.WaitForText(4, 6, "FAMILY.GED was changed by another program while PLACEFIX worked;"))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(5, 6, "nothing was renamed.")) << session.Picture();
  EXPECT_TRUE(
      session.WaitForText(6, 6, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."))
      << session.Picture();
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", edited},
                                                         {"FAMILY.MOD", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, AnOldFileFromAnEarlierRunIsNeverReplaced) {
  Write("FAMILY.GED", Join(kOriginal, "\r\n"));
  Write("FAMILY.OLD", "an earlier original");
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  PickAndAnswer(session, "1", "n");
  ASSERT_TRUE(session.WaitForText(
      4, 6, "GEDCOM file FAMILY.GED has been converted, but a rename was refused:"))
      << session.Picture();
  EXPECT_TRUE(
      session.WaitForText(6, 6, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."))
      << session.Picture();
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.OLD", "an earlier original"},
                                                         {"FAMILY.GED", Join(kOriginal, "\r\n")},
                                                         {"FAMILY.MOD", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, ALongNameOnTheSecondPageConvertsThroughItsAlias) {
  for (int i = 1; i <= 8; ++i) Write("A" + std::to_string(i) + ".GED", "0 HEAD\r\n0 TRLR\r\n");
  Write("Smith Family.ged", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  ASSERT_TRUE(session.WaitForText(21, 1, " 9     Show next group of GEDCOM files"))
      << session.Picture();
  // A1.GED is shown as it is named: nothing right of the time.
  EXPECT_EQ(session.Rows().at(3).substr(55), std::string(25, ' ')) << session.Picture();
  session.Press({"9"});
  // The alias, and the name the user knows from column 58.
  ASSERT_TRUE(session.WaitForText(4, 1, " 1     SMITHF~1    ")) << session.Picture();
  EXPECT_TRUE(session.WaitForText(4, 56, "  Smith Family.ged ")) << session.Picture();
  session.Press({"1"});
  ASSERT_TRUE(session.WaitForText(9, 6, "SMITHF~1.GED")) << session.Picture();
  EXPECT_TRUE(session.WaitForText(10, 6, "On disk: Smith Family.old and Smith Family.ged"))
      << session.Picture();
  session.Press({"n"});
  ASSERT_TRUE(session.WaitForText(5, 6, "The original GEDCOM file has been saved as SMITHF~1.OLD"))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(6, 6, "On disk: Smith Family.old and Smith Family.ged"))
      << session.Picture();
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  const auto files = Files();
  EXPECT_EQ(files.at("Smith Family.old"), Join(kOriginal, "\r\n"));
  EXPECT_EQ(files.at("Smith Family.ged"), Join(kAdded, "\r\n"));
  EXPECT_EQ(files.count("Smith Family.mod"), 0u);
  EXPECT_EQ(files.size(), 10u);
  ExpectTerminalGivenBack(session);
}

// Waits until `test` holds, polling; false after TmuxSession::kTimeout.
bool WaitUntil(const std::function<bool()>& test) {
  const auto deadline = std::chrono::steady_clock::now() + TmuxSession::kTimeout;
  while (!test()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The state letter of process `pid` in /proc ("R", "S", "T", ...).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Bytes typed to the terminal `tty` that no program has read yet.
int PendingInput(const std::string& tty) {
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int pending = 0;
  if (fd >= 0 && ioctl(fd, FIONREAD, &pending) != 0) pending = 0;
  if (fd >= 0) close(fd);
  return pending;
}

// A path far beyond the 124 characters of a DOS command line lists,
// converts and renames like any other.
TEST_F(PassInTerminal, ADirectoryPathOf200CharactersKeepsTheName) {
  std::string path;
  for (const char letter : {'a', 'b', 'c', 'd'}) path += std::string(49, letter) + "/";
  ASSERT_EQ(path.size(), 200u);
  Write(path + "FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n", path);
  ASSERT_TRUE(session.WaitForText(4, 1, " 1     FAMILY      ")) << session.Picture();
  PickAndAnswer(session, "1", "n");
  ASSERT_TRUE(session.WaitForText(4, 6, "GEDCOM file FAMILY.GED has been successfully converted."))
      << session.Picture();
  FinishWith(session, 8, "n");
  ExpectStatus(session, 0);
  const std::string deep = directory_ / path;
  EXPECT_EQ(testkit::NamesIn(deep), (std::vector<std::string>{"FAMILY.GED", "FAMILY.OLD"}));
  EXPECT_EQ(testkit::ReadFile(deep + "FAMILY.OLD"), Join(kOriginal, "\r\n"));
  EXPECT_EQ(testkit::ReadFile(deep + "FAMILY.GED"), Join(kAdded, "\r\n"));
  ExpectTerminalGivenBack(session);
}

// In the C locale of a fresh system (no LANG, no LC_ALL) the UTF-8 that the
// terminal sends is still read whole: the "ü" of a typed path and every key
// after it arrive.
TEST_F(PassInTerminal, APathTypedInTheCLocaleKeepsItsUtf8Characters) {
  Write("jürgen/FAMILY.GED", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n", "~/jürgen",
            "HOME=$PWD; unset LC_ALL LC_CTYPE; LANG=C; export HOME LANG;");
  ASSERT_TRUE(session.WaitForText(2, 10, "GEDCOM files found in path ~/jürgen/"))
      << session.Picture();
  ASSERT_TRUE(session.WaitForText(4, 1, " 1     FAMILY      ")) << session.Picture();
  session.Press({"F10"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

// Ends the program when a test that stops it fails half-way: continued and
// asked to end, so that no stopped program is left behind.
class StoppedProgramGuard {
 public:
  explicit StoppedProgramGuard(pid_t pid) : pid_(pid) {}
  ~StoppedProgramGuard() {
    std::ifstream cmdline("/proc/" + std::to_string(pid_) + "/cmdline");
    std::string program;
    std::getline(cmdline, program, '\0');
    if (program != PLACEFIX_BINARY) return;  // ended, as it should have
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
  }
  StoppedProgramGuard(const StoppedProgramGuard&) = delete;
  StoppedProgramGuard& operator=(const StoppedProgramGuard&) = delete;

 private:
  pid_t pid_;
};

// The exit key, or any signal that ends the program, in the middle of a
// large run: the original stays, no copy is left, named or not, and the
// scratch directory of the listing is gone.
TEST_F(PassInTerminal, ExitKeyOrSignalDuringALargeConversionLeavesTheOriginalAndNothingElse) {
  const std::string record =
      "0 @I1@ INDI\r\n1 BIRT\r\n2 DATE Circa 1838\r\n2 PLAC Christchurch,New Zealand\r\n";
  {
    std::ofstream big(directory_ / "BIG.GED", std::ios::binary);
    std::string block;
    while (block.size() < (1 << 20)) block += record;
    for (int i = 0; i < 128; ++i) big << block;
    big << "0 TRLR\r\n";
  }
  const auto input_size = std::filesystem::file_size(directory_ / "BIG.GED");
  const struct {
    const char* why;
    int signal_number;  // 0: the exit key
    int status;
  } cases[] = {{"F10", 0, 0}, {"SIGQUIT", SIGQUIT, 131}, {"SIGUSR1", SIGUSR1, 138}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const testkit::ScopedTempDir scratch;
    TmuxSession session(80, 25, directory_.path());
    // Without job control the shell does not take the terminal back while
    // the program is stopped below. At the lowest priority the program
    // gives way to this test on a busy machine, so that the test stops it
    // early in the run however fast the run is.
    session.Type("set +m");
    session.Press({"Enter"});
    StartPass(session, "a", "n", "",
              "renice -n 19 -p $$ >/dev/null; export TMPDIR='" + scratch.path() + "';");
    const pid_t pid = PlacefixPid();
    EXPECT_EQ(testkit::NamesIn(scratch.path()).size(), 1u) << "no scratch directory";
    session.Press({"1"});
    // The key or the signal comes while the program is stopped in the
    // middle of the run, so that it finds it at its next look, whatever its
    // speed. The copy is written without a name until it is complete.
    std::optional<std::string> copy;
    ASSERT_TRUE(WaitUntil([&] {
      return (copy = testkit::UnnamedFileOf(pid, directory_.path())).has_value();
    })) << session.Picture();
    const StoppedProgramGuard guard(pid);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; }));
    ASSERT_LT(std::filesystem::file_size(*copy), input_size / 2)
        << "the program was stopped too late in the run";
    if (c.signal_number == 0) {
      session.Press({"F10"});
      const std::string tty = session.PaneTty();
      EXPECT_TRUE(WaitUntil([&] { return PendingInput(tty) > 0; })) << "the key did not arrive";
    } else {
      ASSERT_EQ(kill(pid, c.signal_number), 0);
    }
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ExpectStatus(session, c.status);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "BIG.MOD")) << "the conversion had finished";
    EXPECT_EQ(std::filesystem::file_size(directory_ / "BIG.GED"), input_size);
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_EQ(testkit::NamesIn(scratch.path()), std::vector<std::string>{});
    ExpectTerminalGivenBack(session);
  }
}

TEST_F(PassInTerminal, AFileSizeLimitEndsInTheDiskFullReportAndLeavesNoCopy) {
  const std::string original = Join(kOriginal, "\r\n");
  std::string big;
  while (big.size() < (1 << 20)) big += original;
  Write("BIG.GED", big);
  Write("BIG.MOD", "an earlier copy");
  TmuxSession session(80, 25, directory_.path());
  // 64 blocks of 512 bytes; the shell's SIGXFSZ stays at its default.
  StartPass(session, "a", "n", "", "ulimit -f 64;");
  session.Press({"1"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row.rfind("Hit any key to return to system", 0) == 0) return true;
    }
    return false;
  })) << session.Picture();
  EXPECT_NE(session.Picture().find("Disk full in module PLACEFIX at address "), std::string::npos)
      << session.Picture();
  session.Press({"x"});
  ExpectStatus(session, 1);
  const std::string error = ReadScratch("placefix.err");
  EXPECT_EQ(error.rfind("Disk full while writing " + directory_.path() + "/BIG.MOD in module", 0),
            0u)
      << error;
  EXPECT_EQ(Files(),
            (std::map<std::string, std::string>{{"BIG.GED", big}, {"BIG.MOD", "an earlier copy"}}));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, AFileThatCannotBeConvertedEndsInTheErrorReport) {
  // UTF-16 text, which a byte-wise conversion would corrupt.
  Write("WIDE.GED", std::string("\xFF\xFE"
                                "0\0 \0H\0E\0A\0D\0\r\0\n\0",
                                16));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  session.Press({"1"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row.rfind("Hit any key to return to system", 0) == 0) return true;
    }
    return false;
  })) << session.Picture();
  const std::string picture = session.Picture();
  EXPECT_NE(picture.find("File is UTF-16 text, not supported in module PLACEFIX at address "),
            std::string::npos)
      << picture;
  session.Press({"x"});
  ExpectStatus(session, 1);
  const std::string error = ReadScratch("placefix.err");
  EXPECT_EQ(error.rfind("File is UTF-16 text, not supported while reading " + directory_.path() +
                            "/WIDE.GED in module PLACEFIX at address ",
                        0),
            0u)
      << error;
  EXPECT_EQ(Files().count("WIDE.MOD"), 0u);
  ExpectTerminalGivenBack(session);
}

}  // namespace
}  // namespace e2e
