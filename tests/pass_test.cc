// End-to-end tests of whole passes in a real terminal (tmux): a GEDCOM file
// of a real directory chosen, converted and renamed, compared byte for byte
// with what the conversion must give; and no file lost or replaced in any
// outcome.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_fixture.h"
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
  // it holds.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("stty.", 0) == 0 || name.rfind("placefix.", 0) == 0) continue;
      files[name] = ReadScratch(name);
    }
    return files;
  }

  // Starts placefix and answers the questions up to the chooser: continue,
  // the mode, the long-names answer and `path` (empty: the test directory).
  void StartPass(TmuxSession& session, const char* mode, const char* split,
                 const std::string& path = "") {
    StartPlacefix(session);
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
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.old", Join(kOriginal, "\r\n")},
                                                         {"FAMILY.ged", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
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

// A reason longer than its row goes on at the same column of the next row,
// and the last question moves below it.
TEST_F(PassInTerminal, ALongRefusalReasonIsBrokenAtABlank) {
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
      12, 1, "     A new name can hold only letters A to Z, digits and the signs ! # $ % & ' ("))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(13, 1, "     ) - @ ^ _ ` { } ~ ")) << session.Picture();
  EXPECT_TRUE(
      session.WaitForText(14, 6, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."))
      << session.Picture();
  FinishWith(session, 16, "n");
  ExpectStatus(session, 0);
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", Join(kOriginal, "\r\n")},
                                                         {"FAMILY.mod", Join(kAdded, "\r\n")}}));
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
                                                         {"FAMILY.mod", Join(kAdded, "\r\n")}}));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, ALongNameOnTheSecondPageConvertsThroughItsAlias) {
  for (int i = 1; i <= 8; ++i) Write("A" + std::to_string(i) + ".GED", "0 HEAD\r\n0 TRLR\r\n");
  Write("Smith Family.ged", Join(kOriginal, "\r\n"));
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  ASSERT_TRUE(session.WaitForText(21, 1, " 9     Show next group of GEDCOM files"))
      << session.Picture();
  session.Press({"9"});
  ASSERT_TRUE(session.WaitForText(4, 1, " 1     SMITHF~1    ")) << session.Picture();
  PickAndAnswer(session, "1", "n");
  ASSERT_TRUE(session.WaitForText(5, 6, "The original GEDCOM file has been saved as SMITHF~1.OLD"))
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
  EXPECT_EQ(testkit::NamesIn(deep), (std::vector<std::string>{"FAMILY.ged", "FAMILY.old"}));
  EXPECT_EQ(testkit::ReadFile(deep + "FAMILY.old"), Join(kOriginal, "\r\n"));
  EXPECT_EQ(testkit::ReadFile(deep + "FAMILY.ged"), Join(kAdded, "\r\n"));
  ExpectTerminalGivenBack(session);
}

TEST_F(PassInTerminal, ExitKeyDuringALargeConversionLeavesTheOriginalAndRenamesNothing) {
  // Large enough that the conversion is still running when the key comes.
  const std::string record =
      "0 @I1@ INDI\r\n1 BIRT\r\n2 DATE Circa 1838\r\n2 PLAC Christchurch,New Zealand\r\n";
  {
    std::ofstream big(directory_.path() + "/BIG.GED", std::ios::binary);
    std::string block;
    while (block.size() < (1 << 20)) block += record;
    for (int i = 0; i < 384; ++i) big << block;
    big << "0 TRLR\r\n";
  }
  const auto input_size = std::filesystem::file_size(directory_.path() + "/BIG.GED");
  TmuxSession session(80, 25, directory_.path());
  StartPass(session, "a", "n");
  session.Press({"1"});
  const std::string copy = directory_.path() + "/BIG.mod";
  for (int i = 0; i < 20000 && !std::filesystem::exists(copy); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  session.Press({"F10"});
  ExpectStatus(session, 0);
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_LT(std::filesystem::file_size(copy), input_size) << "the conversion had finished";
  EXPECT_EQ(std::filesystem::file_size(directory_.path() + "/BIG.GED"), input_size);
  EXPECT_FALSE(std::filesystem::exists(directory_.path() + "/BIG.old"));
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
  EXPECT_EQ(error.rfind("File is UTF-16 text, not supported in module PLACEFIX at address ", 0), 0u)
      << error;
  EXPECT_EQ(Files().count("WIDE.mod"), 0u);
  ExpectTerminalGivenBack(session);
}

}  // namespace
}  // namespace e2e
