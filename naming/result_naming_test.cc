/*
 * Plays result naming through with real files in a temporary directory and a scripted terminal,
 * then compares screen rows and what the directory holds. A fixture test queues its keys and
 * snapshots before the call, because NameResult reads them as it runs and comes back only once its
 * questions are answered or the program ends. The original and the copy differ in content, so a
 * listing of the directory tells which of them ended under which name. The state of both is
 * recorded just before the call; a change after that counts as another program's.
 */
#include "naming/result_naming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "dos/pass_renames.h"
#include "screens/frame.h"
#include "testkit/files.h"
#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace naming {
namespace {

// Shared by the tests and without a directory of its own: what keeps the tests apart is the
// temporary directory each fixture object holds.
io::PosixDisk disk;

using testkit::FileExists;
using testkit::ReadFile;
using testkit::WriteFile;

// The state of the file at `path`, as a run would have left it.
io::FileState StateAt(const std::string& path) {
  // The word struct is needed: the function stat has the same name and would otherwise hide the
  // type.
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return io::StateOf(status);
}

// The pass of `original` in `dir` and its copy as they stand.
dos::PassFiles PassOf(const std::string& dir, const std::string& original) {
  // Both files must exist by now, the copy under the name dos::CopyName derives: FAMILY.MOD for
  // FAMILY.GED, Family.Mod for Family.Ged.
  return {dir, original, StateAt(dir + "/" + original),
          StateAt(dir + "/" + dos::CopyName(original))};
}

// `text` padded with blanks to a whole row.
std::string Padded(std::string text) {
  // Counts bytes, so it suits ASCII rows; a text longer than 80 would be cut.
  text.resize(80, ' ');
  return text;
}

// The cut to 8 characters comes before the search for a dot: "abcdefg.h" becomes "ABCDEFG.", its
// dot is found at 8, and 7 characters stay. The search starts at the second character, so "a.b"
// gives "A" while ".ABC" keeps its dot and is left for the later name check to refuse.
TEST(NormaliseNewNameTest, Table) {
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"family.ged", "FAMILY"},
      {"NEWFAMILYFILE", "NEWFAMIL"},
      {"a.b", "A"},
      {".ABC", ".ABC"},
      {"", ""},
      {"abcdefg.h", "ABCDEFG"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseNewName(c.typed), c.want) << c.typed;
}

// googletest builds a new object for each test, so files, script and screen start afresh between
// tests, but not between the cases of a loop inside one test.
class ResultNamingTest : public ::testing::Test {
 protected:
  static constexpr screens::Heading kHeading{"Insert Commas in Place Lines of GEDCOM File",
                                             "PLACEFIX"};
  // The two contents must stay different: they are how a test recognises the original and the copy
  // after a rename.
  static constexpr char kOriginal[] = "0 HEAD\r\n2 PLAC London\r\n0 TRLR\r\n";
  static constexpr char kConverted[] = "0 HEAD\r\n2 PLAC ,,,London\r\n0 TRLR\r\n";

  // Also called by hand in a test that empties the directory between its cases, so it must work
  // more than once on one object.
  void SetUp() override {
    testkit::WriteFile(dir_ / "FAMILY.GED", kOriginal);
    testkit::WriteFile(dir_ / "FAMILY.MOD", kConverted);
  }

  // Runs result naming for FAMILY in the test directory; the answer to the
  // last question, or "" when the program ended.
  std::string Run() {
    try {
      // The arguments are evaluated before NameResult starts, so the file states are older than
      // anything the script does while a question waits.
      return NameResult(console_, kHeading, disk, PassOf(dir_.path(), "FAMILY.GED"), "FAMILY",
                        changes_, access_)
                 ? "Y"
                 : "N";
    } catch (const base::ProgramEnd&) {
      return "";
    }
  }

  // Reads the screen as the run left it, not a snapshot. Leading blanks are kept, so a text
  // printed at column 6 is expected with five blanks before it.
  std::string Row(int row) const { return console_.screen().TrimmedText(row); }

  // Both files as they stand: the name of every file in the directory and
  // what it holds.
  std::map<std::string, std::string> Files() const { return testkit::DirectoryTree(dir_.path()); }

  testkit::ScopedTempDir dir_;
  testkit::ScriptedTerminal terminal_;
  // A fixed date and time make the header bar predictable.
  testkit::FixedClock clock_{"12-22-2026", "10:00:00"};
  // Built from the terminal and the clock, so it has to be declared after both: members are
  // initialised in the order of declaration.
  console::Console console_{terminal_, clock_};
  // What turned kOriginal into kConverted.
  conversion::RunSummary changes_{3, 1, 0, {{2, "2 PLAC London", "2 PLAC ,,,London"}}};
  // A test that needs another value sets it before Run, which passes it on.
  io::AccessCopied access_ = io::AccessCopied::kAll;
};

TEST_F(ResultNamingTest, TheRenameQuestionShowsWhatTheRunChanged) {
  // 67 characters, eight more than the 59 columns hold: the row shows the first 58 and a "~". With
  // ",,," in front, 55 characters of it are left before the "~".
  const std::string long_place = "2 PLAC " + std::string(60, 'x');
  // Exactly the 59 columns from 22 to 80.
  const std::string fitting = "2 PLAC " + std::string(51, 'y') + "z";
  // Width is counted in characters, not bytes: "2 PLAC ", 51 letters and a two-byte "ü" fill
  // exactly 59 columns and stay whole, while one letter more makes 60 and the row is cut to 58 and
  // a "~". A tab or an escape in a changed line shows as a blank, unlike one in a file name, which
  // shows as "?".
  const struct {
    const char* why;
    conversion::RunSummary changes;
    // Row 12 separates the counts from the lines, hence the empty second entry. A list may stop
    // early; the rows after it must then be blank.
    std::vector<std::string> rows;                                                  // rows 11 to 21
    std::string fit = "     Every place fits PAF's four levels of 16 characters.";  // row 22
  } cases[] = {
      {"nothing changed", {3, 0, 0, {}}, {"     No place or date line was changed."}},
      {"one place line of two",
       {2, 1, 0, {{1, "1 PLAC A", "1 PLAC ,,,A"}}},
       {"     Changed: 1 place line and 0 date lines of 2 lines.", "",
        "     Line 1:         1 PLAC A", "                     1 PLAC ,,,A"}},
      {"one place too long for PAF",
       {9, 0, 0, {}, 1, 7},
       {"     No place or date line was changed."},
       "     Too long for PAF: 1 place line; the first is line 7."},
      {"places too long for PAF",
       {9, 0, 0, {}, 1234, 2},
       {"     No place or date line was changed."},
       "     Too long for PAF: 1234 place lines; the first is line 2."},
      {"four kept: long lines cut, control characters blank, UTF-8 whole",
       {123456,
        20,
        1,
        {{7, "2 DATE PRE-1850", "2 DATE BEF 1850"},
         {12, long_place, ",,," + long_place},
         {99, fitting, "2 PLAC M\xC3\xBCnchen\tBayern\x1b[2J"},
         {123455, "2 PLAC " + std::string(51, 'a') + "\xC3\xBC",
          "2 PLAC " + std::string(52, 'a') + "\xC3\xBC"}}},
       {"     Changed: 20 place lines and 1 date line of 123456 lines.", "",
        "     Line 7:         2 DATE PRE-1850", "                     2 DATE BEF 1850",
        "     Line 12:        " + long_place.substr(0, 58) + "~",
        "                     ,,," + long_place.substr(0, 55) + "~",
        "     Line 99:        " + fitting, "                     2 PLAC M\xC3\xBCnchen Bayern [2J",
        "     Line 123455:    2 PLAC " + std::string(51, 'a') + "\xC3\xBC",
        "                     2 PLAC " + std::string(51, 'a') + "~"}},
      {"blanks at the ends marked, no other blank",
       {4,
        2,
        0,
        {{2, "2 PLAC ,,Great Yarmouth,Canada", "2 PLAC ,,Great Yarmouth,Canada  "},
         {3, "2 PLAC ,London ", "2 PLAC ,,,London "}}},
       {"     Changed: 2 place lines and 0 date lines of 4 lines.", "",
        "     Line 2:         2 PLAC ,,Great Yarmouth,Canada",
        "                     2 PLAC ,,Great Yarmouth,Canada\xC2\xB7\xC2\xB7",
        "     Line 3:         2 PLAC ,London\xC2\xB7",
        "                     2 PLAC ,,,London\xC2\xB7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    changes_ = c.changes;
    // An empty new name is refused: nothing moves between the cases.
    terminal_.Type("x").Snapshot().Type("y").Type("\r").Type("n");
    EXPECT_EQ(Run(), "N");
    // Snapshots pile up over the cases; the last one belongs to this case.
    const console::Screen& question = terminal_.snapshots().back();
    // The rename question's own rows stay, the key echoed at column 55.
    EXPECT_EQ(question.TrimmedText(4), "     Do you want to rename the converted file? (Y/N)  X");
    EXPECT_EQ(question.TrimmedText(9), "     FAMILY.GED");
    EXPECT_EQ(question.TrimmedText(10), "");
    for (int row = 11; row <= 22; ++row) {
      const std::size_t i = static_cast<std::size_t>(row - 11);
      // With four entries, rows 11 to 14 are compared with the list, 15 to 21 must be blank, and
      // row 22 holds the fit sentence. A line left over from a longer case before it would be
      // noticed.
      const std::string expected = row == 22 ? c.fit : i < c.rows.size() ? c.rows[i] : "";
      EXPECT_EQ(question.TrimmedText(row), expected) << "row " << row;
      // Column 40 is looked at on blank rows as well, so the colours must hold across the panel
      // and not just under text.
      EXPECT_EQ(question.at(row, 40).fg, console::kBlack) << "row " << row;
      EXPECT_EQ(question.at(row, 40).bg, console::kLightGrey) << "row " << row;
    }
  }
}

TEST_F(ResultNamingTest, KeepTheNameRenamesOriginalToOldAndCopyToGed) {
  // The first snapshot holds the rename question, the second the result screen with its own
  // question not yet answered.
  terminal_.Snapshot().Type("n").Snapshot().Type("y");
  EXPECT_EQ(Run(), "Y");
  const console::Screen& question = terminal_.snapshots().at(0);
  EXPECT_EQ(question.TextAt(4, 6, 47), "Do you want to rename the converted file? (Y/N)");
  EXPECT_EQ(question.TextAt(8, 6, 65),
            "be renamed to FAMILY.OLD and the modified file will have the name");
  // Sixteen columns take in the blank after the name, which shows that nothing follows it
  // directly.
  EXPECT_EQ(question.TextAt(9, 1, 16), "     FAMILY.GED ");
  const console::Screen& result = terminal_.snapshots().at(1);
  // Each screen begins with the frame under the pass's heading.
  for (const console::Screen* screen : {&question, &result}) {
    EXPECT_EQ(screen->RowText(1),
              screens::HeaderBar("12-22-2026", "10:00:00", kHeading.title, kHeading.marker));
  }
  // Whole rows are compared because the rename question used rows 4 and 8 too: any rest of it
  // would show here.
  EXPECT_EQ(result.RowText(4),
            Padded("     GEDCOM file FAMILY.GED has been successfully converted."));
  EXPECT_EQ(result.RowText(5),
            Padded("     The original GEDCOM file has been saved as FAMILY.OLD"));
  EXPECT_EQ(result.RowText(8), Padded("     Do you want to process another GEDCOM file ? (Y/N)"));
  // The screens name the files as the disk does: no row says otherwise.
  EXPECT_EQ(question.TrimmedText(10), "");
  EXPECT_EQ(result.TrimmedText(6), "");
  // The map is compared as a whole, so it also proves that no FAMILY.MOD is left behind.
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.OLD", kOriginal},
                                                         {"FAMILY.GED", kConverted}}));
}

// The ".OLD" name counts as taken in any letter case, and by a directory as well as by a file. The
// refusal comes before the first rename, so both files keep the names they had, and the screen
// must say so.
TEST_F(ResultNamingTest, KeepTheNameRefusedSaysWhyAndWhereBothFilesStand) {
  using Tree = std::map<std::string, std::string>;
  const struct {
    const char* why;
    // May be a path: "Family.Old/x" turns Family.Old into a directory, which the listing gives as
    // "<dir>".
    const char* name;  // another file in the directory
    const char* reason;
    const char* where;
    Tree after;
  } cases[] = {
      {"an old file from an earlier run stops the first rename", "family.OLD",
       "     A file named family.OLD already exists.",
       "     The original is FAMILY.GED, the converted copy is FAMILY.MOD.",
       Tree{{"family.OLD", "another"}, {"FAMILY.GED", kOriginal}, {"FAMILY.MOD", kConverted}}},
      {"a directory at the old name in another case", "Family.Old/x",
       "     A file named Family.Old already exists.",
       "     The original is FAMILY.GED, the converted copy is FAMILY.MOD.",
       Tree{{"Family.Old", "<dir>"},
            {"Family.Old/x", "another"},
            {"FAMILY.GED", kOriginal},
            {"FAMILY.MOD", kConverted}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A file left from the case before would stop the next one or appear in its listing, so the
    // directory is removed and made again at the same path.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    SetUp();
    WriteFile(dir_ / c.name, "another");
    // A refusal does not end the dialogue: the second "n" answers the question about another file.
    terminal_.Type("n").Type("n");
    EXPECT_EQ(Run(), "N");
    EXPECT_EQ(Files(), c.after);
    EXPECT_EQ(Row(4), "     GEDCOM file FAMILY.GED has been converted, but a rename was refused:");
    EXPECT_EQ(Row(5), c.reason);
    EXPECT_EQ(Row(6), c.where);
    EXPECT_EQ(Row(8), "     Do you want to process another GEDCOM file ? (Y/N)  N");
  }
}

TEST_F(ResultNamingTest, NewNameGivesTheCopyTheTypedName) {
  // "newfam.txt" is cut to "NEWFAM.T" and then at its dot to "NEWFAM"; the extension comes from
  // the original, which gives NEWFAM.GED.
  terminal_.Type("y").Snapshot().Type("newfam.txt\r").Type("n");
  EXPECT_EQ(Run(), "N");
  const console::Screen& entry = terminal_.snapshots().at(0);
  EXPECT_EQ(entry.TextAt(4, 55, 1), "Y");
  EXPECT_EQ(entry.TextAt(8, 6, 59), "Please enter the name you wish to use for the modified file");
  // The entry stays on the screen as typed, beginning in column 7; only the file's name is
  // normalised.
  EXPECT_EQ(Row(9), "      newfam.txt");
  EXPECT_EQ(Row(11), "     GEDCOM file FAMILY.GED has been successfully converted.");
  EXPECT_EQ(Row(12), "     The modified GEDCOM file has been saved as NEWFAM.GED");
  EXPECT_EQ(Row(15), "     Do you want to process another GEDCOM file ? (Y/N)  N");
  EXPECT_EQ(Row(13), "");
  // With a new name only the copy moves; the original is not turned into ".OLD".
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", kOriginal},
                                                         {"NEWFAM.GED", kConverted}}));
}

TEST_F(ResultNamingTest, RefusedNewNamesLeaveBothFilesAndSayWhyAndWhereTheyAre) {
  // The empty name has its own reason because it is checked before the extension is added. ".ged"
  // and "." keep their leading dot through normalising and are refused for it. "family" meets the
  // original itself, which still holds FAMILY.GED.
  const struct {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"family", "A file named FAMILY.GED already exists."},
      {"", "The new name is empty."},
      {".ged", "A new name cannot begin with a dot."},
      {".", "A new name cannot begin with a dot."},
      {"a\\b", "A new name cannot hold a drive or a directory."},
      {"taken", "A file named TAKEN.GED already exists."},
      {"my fam", "A new name cannot hold blanks."},
      {"a+b", "A new name holds only A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    testkit::WriteFile(dir_ / "TAKEN.GED", "someone else's");
    // The name is not asked for again after a refusal, so the last key already answers the next
    // question.
    terminal_.Type("y").Type(std::string(c.typed) + "\r").Type("y");
    EXPECT_EQ(Run(), "Y");
    EXPECT_EQ(Row(11), "     GEDCOM file FAMILY.GED has been converted, but a rename was refused:");
    EXPECT_EQ(Row(12), "     " + std::string(c.reason));
    EXPECT_EQ(Row(13), "     The original is FAMILY.GED, the converted copy is FAMILY.MOD.");
    EXPECT_EQ(Row(14), "");
    EXPECT_EQ(Row(15), "     Do you want to process another GEDCOM file ? (Y/N)  Y");
    // The two files are not written anew between cases: each case relies on the one before having
    // moved nothing.
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", kOriginal},
                                                           {"FAMILY.MOD", kConverted},
                                                           {"TAKEN.GED", "someone else's"}}));
  }
}

TEST_F(ResultNamingTest, WhereTheScreensNameAFileOtherwiseARowSaysHowTheFilesStandOnDisk) {
  using Tree = std::map<std::string, std::string>;
  using Rows = std::map<int, std::string>;  // a row's text from column 6
  // Ends in the echoed "N", since the keys of each case end with "n".
  const std::string another = "Do you want to process another GEDCOM file ? (Y/N)  N";
  // The typed stem is put in upper case but the extension follows the original: "newfam" for
  // Family.Ged makes NEWFAM.Ged, and because the screen says NEWFAM.GED, row 13 gives the disk's
  // names. A row from column 6 has 75 columns, so a longer text shows 74 characters and a "~". The
  // twin cases need a file system that tells letter case apart; there the copy may take family.ged
  // although FAMILY.GED exists.
  const struct {
    const char* why;
    const char* original;  // the chosen file, and its converted copy
    // Has to equal dos::CopyName of the original, letter case included, or PassOf finds no file to
    // take the state of.
    const char* copy;
    const char* name;   // as the screens call it
    const char* other;  // another file in the directory, or nullptr
    // "nn" keeps the name and declines another file; "ynewfam\rn" enters a new name in between.
    const char* keys;
    // Only the rows listed are compared; an empty text demands a blank row.
    Rows question;  // rows of the rename question
    Rows result;    // rows of the last screen
    Tree after;
  } cases[] = {
      {"an alias, the name kept", "Smith Family.ged", "Smith Family.mod", "SMITHF~1", nullptr, "nn",
       Rows{{9, "SMITHF~1.GED"}, {10, "On disk: Smith Family.old and Smith Family.ged"}},
       Rows{{5, "The original GEDCOM file has been saved as SMITHF~1.OLD"},
            {6, "On disk: Smith Family.old and Smith Family.ged"},
            {7, ""},
            {8, another}},
       Tree{{"Smith Family.old", kOriginal}, {"Smith Family.ged", kConverted}}},
      {"lower case, the name kept", "family.ged", "family.mod", "FAMILY", nullptr, "nn",
       Rows{{10, "On disk: family.old and family.ged"}},
       Rows{{6, "On disk: family.old and family.ged"}, {8, another}},
       Tree{{"family.old", kOriginal}, {"family.ged", kConverted}}},
      {"mixed case, a new name", "Family.Ged", "Family.Mod", "FAMILY", nullptr, "ynewfam\rn",
       Rows{{10, "On disk: Family.Old and Family.Ged"}},
       Rows{{12, "The modified GEDCOM file has been saved as NEWFAM.GED"},
            {13, "On disk: Family.Ged and NEWFAM.Ged"},
            {14, ""},
            {15, another}},
       Tree{{"Family.Ged", kOriginal}, {"NEWFAM.Ged", kConverted}}},
      {"lower case, a new name refused", "family.ged", "family.mod", "FAMILY", "taken.GED",
       "ytaken\rn", Rows{},
       Rows{{12, "A file named taken.GED already exists."},
            {13, "The original is FAMILY.GED, the converted copy is FAMILY.MOD."},
            {14, "On disk: family.ged and family.mod"},
            {15, another}},
       Tree{{"taken.GED", "another"}, {"family.ged", kOriginal}, {"family.mod", kConverted}}},
      {"family.ged next to its twin FAMILY.GED: both renames, the twin untouched", "family.ged",
       "family.mod", "FAMILY~1", "FAMILY.GED", "nn",
       Rows{{10, "On disk: family.old and family.ged"}},
       Rows{{4, "GEDCOM file FAMILY~1.GED has been successfully converted."},
            {5, "The original GEDCOM file has been saved as FAMILY~1.OLD"},
            {6, "On disk: family.old and family.ged"},
            {8, another}},
       Tree{{"FAMILY.GED", "another"}, {"family.old", kOriginal}, {"family.ged", kConverted}}},
      {"FAMILY.GED next to its twin family.ged", "FAMILY.GED", "FAMILY.MOD", "FAMILY", "family.ged",
       "nn", Rows{{10, ""}},
       Rows{{5, "The original GEDCOM file has been saved as FAMILY.OLD"}, {6, ""}, {8, another}},
       Tree{{"family.ged", "another"}, {"FAMILY.OLD", kOriginal}, {"FAMILY.GED", kConverted}}},
      {"a long name: cut on every screen, the next-file question on its row",
       "Smith and Jones Family of Frampton.ged", "Smith and Jones Family of Frampton.mod",
       "SMITHA~1", nullptr, "nn",
       Rows{{10, "On disk: Smith and Jones Family of Frampton.old and Smith and Jones Family~"},
            {11, "Changed: 1 place line and 0 date lines of 3 lines."}},
       Rows{{6, "On disk: Smith and Jones Family of Frampton.old and Smith and Jones Family~"},
            {7, ""},
            {8, another}},
       Tree{{"Smith and Jones Family of Frampton.old", kOriginal},
            {"Smith and Jones Family of Frampton.ged", kConverted}}},
      {"a long name refused: each row cut, the next-file question on its row",
       "Smith and Jones Family of Frampton on Severn.ged",
       "Smith and Jones Family of Frampton on Severn.mod", "SMITHA~1",
       "smith and jones family of frampton on severn.OLD", "nn", Rows{},
       Rows{{4, "GEDCOM file SMITHA~1.GED has been converted, but a rename was refused:"},
            {5, "A file named smith and jones family of frampton on severn.OLD already exis~"},
            {6, "The original is SMITHA~1.GED, the converted copy is SMITHA~1.MOD."},
            {7, "On disk: Smith and Jones Family of Frampton on Severn.ged and Smith and Jo~"},
            {8, another}},
       Tree{{"smith and jones family of frampton on severn.OLD", "another"},
            {"Smith and Jones Family of Frampton on Severn.ged", kOriginal},
            {"Smith and Jones Family of Frampton on Severn.mod", kConverted}}},
      {"control characters in a name show as ?, the files keep them", "fam\x01ly\x7f.ged",
       "fam\x01ly\x7f.mod", "FAMLY~1", nullptr, "nn",
       Rows{{10, "On disk: fam?ly?.old and fam?ly?.ged"}},
       Rows{{6, "On disk: fam?ly?.old and fam?ly?.ged"}, {8, another}},
       Tree{{"fam\x01ly\x7f.old", kOriginal}, {"fam\x01ly\x7f.ged", kConverted}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    WriteFile(dir_ / c.original, kOriginal);
    WriteFile(dir_ / c.copy, kConverted);
    if (c.other != nullptr) WriteFile(dir_ / c.other, "another");
    // Earlier cases leave their snapshots, so the count before the run is the index of the one
    // this case takes.
    const std::size_t snapshot = terminal_.snapshots().size();
    terminal_.Snapshot().Type(c.keys);
    // Called directly because Run is tied to FAMILY.GED. The returned answer is not looked at; the
    // echoed "N" in the result rows stands for it.
    NameResult(console_, kHeading, disk, PassOf(dir_.path(), c.original), c.name, changes_,
               io::AccessCopied::kAll);
    const console::Screen& question = terminal_.snapshots().at(snapshot);
    // Read from column 6 on, so these expected texts carry no leading blanks.
    for (const auto& [row, text] : c.question) EXPECT_EQ(question.TrimmedText(row, 6), text);
    for (const auto& [row, text] : c.result)
      EXPECT_EQ(console_.screen().TrimmedText(row, 6), text) << row;
    // The row with the disk's names must have the panel's colours, like the text around it.
    for (const auto& [row, text] : c.result) {
      if (!text.starts_with("On disk: ")) continue;
      const console::Cell& cell = console_.screen().at(row, 6);
      EXPECT_EQ(std::pair(cell.fg, cell.bg),
                std::pair(std::uint8_t{console::kBlack}, std::uint8_t{console::kLightGrey}));
    }
    EXPECT_EQ(Files(), c.after);
  }
}

// A copy that could not take the original's ACL is its owner's alone, and
// the rename question says so below the changed lines.
TEST_F(ResultNamingTest, TheRenameQuestionSaysWhenTheCopyIsTheOwnersAlone) {
  // Row 22 first receives the sentence on whether the places fit PAF, and the ACL sentence is
  // printed over it afterwards. The whole row is compared, so a changed order or a remainder of
  // the first sentence would be noticed.
  access_ = io::AccessCopied::kOwnerOnly;
  terminal_.Snapshot().Type("n").Type("n");
  EXPECT_EQ(Run(), "N");
  EXPECT_EQ(terminal_.snapshots().at(0).TrimmedText(22, 6),
            "The original's ACL could not be copied: only the owner may use FAMILY.MOD.");
}

// Another program writes the copy's name while the question waits: nothing
// is renamed, and the screen no longer calls that file the converted copy.
TEST_F(ResultNamingTest, ACopyChangedWhileTheQuestionWaitsIsNeitherRenamedNorCalledTheCopy) {
  // Runs when the program comes to read its first key, after PassOf has recorded the copy's state,
  // so the file found at the rename is no longer the one recorded.
  terminal_.Do([&] { WriteFile(dir_ / "FAMILY.MOD", "another program's file"); })
      .Type("n")
      .Type("n");
  EXPECT_EQ(Run(), "N");
  // The reason in its own words on the two rows a refusal begins with.
  EXPECT_EQ(Row(4), "     FAMILY.MOD was changed by another program while PLACEFIX worked;");
  // The reason is split at its "; ": the semicolon stays on the first row and the blank is
  // dropped.
  EXPECT_EQ(Row(5), "     nothing was renamed.");
  EXPECT_EQ(Row(6), "     The original is FAMILY.GED; FAMILY.MOD is not the converted copy.");
  EXPECT_EQ(Row(8), "     Do you want to process another GEDCOM file ? (Y/N)  N");
  // The original keeps its name too, although it is unchanged itself: the copy is checked before
  // either file is renamed.
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{
                         {"FAMILY.GED", kOriginal}, {"FAMILY.MOD", "another program's file"}}));
}

TEST_F(ResultNamingTest, ExitKeyDuringTheNewNameRenamesNothing) {
  // The exit key ends the program inside the line entry, before the rename is tried, so "NEW" is
  // never used and the Enter after it has no effect.
  terminal_.Type("y").Type("NEW").PressExitKey().Type("\r");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"FAMILY.GED", kOriginal},
                                                         {"FAMILY.MOD", kConverted}}));
}

}  // namespace
}  // namespace naming
