/*
 * Checks the chooser in two ways: page drawing and number entry on a table filled in memory, and
 * the whole of ChooseFile on real temporary directories. Keys are queued on a scripted terminal
 * before the call under test, because that call polls until a key ends it; snapshots queued
 * between keys keep the screen as it stood at that point. Tests that pick nothing end with the
 * exit key, which arrives as base::ProgramEnd. Row and column numbers on the screen count from 1.
 */
#include "chooser/chooser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/files.h"
#include "testkit/process.h"
#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace chooser {
namespace {

using console::kBlack;
using console::kBlue;
using console::kLightGrey;
using console::kYellow;

const screens::Heading kHeading{"Insert Commas in Place Lines of GEDCOM File", "PLACEFIX"};

// The name is padded to 12 as a captured entry's is, so that the size after it starts at column 25
// whatever the length of the name. No host file is set, so ShowPage adds no name at column 58.
FileEntry Entry(int index) {
  std::string name = "FILE" + std::to_string(index);
  name.resize(12, ' ');
  return {name, "  1234", "03/07/94", " 9:05pm"};
}

// The members are initialised in the order they are declared, so the terminal and the clock must
// stand before the console built on them.
class ChooserPagesTest : public ::testing::Test {
 protected:
  // Clearing first matters where a test fills the table repeatedly: going from 50 entries to 49
  // would otherwise leave entry 50 behind. A count of 0 gives an empty table.
  void Fill(int count) {
    table_.Clear();
    for (int i = 1; i <= count; ++i) table_.Set(i, Entry(i));
  }
  int Show(int position) {
    table_.position = static_cast<std::int16_t>(position);
    return ShowPage(console_, kHeading, table_, "/data/");
  }

  testkit::ScriptedTerminal terminal_;
  testkit::FixedClock clock_{"12-22-2026", "10:00:00"};
  console::Console console_{terminal_, clock_};
  FileTable table_;
};

// The count includes the next-group item, which appears when the entry eight past the position
// exists. From 41 of 50, entries 41-48 are shown and entry 49 makes the count 9. From 49 the page
// also looks at indexes 51 to 57, beyond the table, which read as empty, so 2 items remain.
TEST_F(ChooserPagesTest, ItemCountsForTableSizes) {
  const struct {
    int entries, position, items;
    bool next_group;
  } cases[] = {
      {0, 1, 0, false},   {1, 1, 1, false},  {8, 1, 8, false},
      {9, 1, 9, true},    {9, 9, 1, false},  {16, 9, 8, false},
      {49, 49, 1, false}, {50, 41, 9, true}, {50, 49, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries from " << c.position);
    Fill(c.entries);
    EXPECT_EQ(Show(c.position), c.items);
    const console::Screen& screen = console_.screen();
    // Entries take two rows each from row 4, so eight of them end with the cursor on row 20, and
    // one more empty line puts the next-group item on row 21.
    EXPECT_EQ(screen.TrimmedText(21), c.next_group ? " 9     Show next group of GEDCOM files" : "");
    const int shown = c.next_group ? 8 : c.items;
    // Item k stands on row 2 + 2k, its digit in column 2 because the number is printed in a field
    // of two. Rows beyond the last item must be blank there, which also shows that the page of the
    // previous case was wiped.
    for (int k = 1; k <= 8; ++k) {
      EXPECT_EQ(screen.TextAt(2 + 2 * k, 2, 1), k <= shown ? std::to_string(k) : " ") << k;
    }
  }
}

// The columns follow from the widths: number 1-2, name 8-19, size 25-30, date 36-43 and time
// 49-55, with five blanks between them. Nine entries are used so that the next-group item is drawn
// too and its black can be told from the entries' blue.
TEST_F(ChooserPagesTest, EntryLineColumnsAndColours) {
  Fill(9);
  Show(1);
  const console::Screen& screen = console_.screen();
  EXPECT_EQ(screen.RowText(1),
            screens::HeaderBar("12-22-2026", "10:00:00", kHeading.title, kHeading.marker));
  EXPECT_EQ(screen.TrimmedText(2), "         GEDCOM files found in path /data/");
  EXPECT_EQ(screen.TextAt(4, 1, 7), " 1     ");
  EXPECT_EQ(screen.TextAt(4, 8, 17), "FILE1            ");
  EXPECT_EQ(screen.TextAt(4, 25, 11), "  1234     ");
  EXPECT_EQ(screen.TextAt(4, 36, 13), "03/07/94     ");
  EXPECT_EQ(screen.TextAt(4, 49, 8), " 9:05pm ");
  EXPECT_EQ(screen.at(4, 1).fg, kBlue);
  EXPECT_EQ(screen.at(4, 55).bg, kLightGrey);
  EXPECT_EQ(screen.at(21, 1).fg, kBlack);
  EXPECT_EQ(screen.TrimmedText(18).substr(0, 12), " 8     FILE8");
}

// The text before the path fills columns 10 to 36 of row 2, which leaves 44 columns. A path of 45
// characters is therefore the shortest that moves to row 3, 80 just fills that row, and 81 is cut
// to 79 and a "~". The entry must stay on row 4 in each case.
TEST_F(ChooserPagesTest, LongPathStartsOnTheNextRowAndNeverRunsIntoTheEntries) {
  const struct {
    std::size_t length;
    std::string row3;
  } cases[] = {
      {45, std::string(45, 'p')},
      {80, std::string(80, 'p')},
      {81, std::string(79, 'p') + "~"},
      {255, std::string(79, 'p') + "~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Fill(1);
    table_.position = 1;
    ShowPage(console_, kHeading, table_, std::string(c.length, 'p'));
    EXPECT_EQ(console_.screen().TrimmedText(2), "         GEDCOM files found in path");
    EXPECT_EQ(console_.screen().TrimmedText(3), c.row3);
    EXPECT_EQ(console_.screen().TrimmedText(4).substr(0, 12), " 1     FILE1");
  }
}

// From position 9 the twelve entries give four items. The letter and 0 count as 0 and 5 is above
// the last item, so the loop goes on until 3, which picks entry 3 + 9 - 1 = 11. The idle poll
// between the snapshots turns the echo from 5 back to 0.
TEST_F(ChooserPagesTest, NumberEntryIgnoresKeysOutsideTheItemsAndEchoesEachPoll) {
  Fill(12);
  table_.position = 9;
  terminal_.Type("x05").Snapshot().Idle(1).Snapshot().Type("3");
  EXPECT_EQ(EnterNumber(console_, table_, 4), 3);
  EXPECT_EQ(table_.chosen, 11);
  const console::Screen& screen = console_.screen();
  EXPECT_EQ(screen.TextAt(22, 5, 62),
            "Enter the number beside the desired file to process that file:");
  EXPECT_EQ(screen.at(22, 5).fg, kYellow);
  EXPECT_EQ(screen.TextAt(22, 70, 3), " 3 ");
  EXPECT_EQ(terminal_.snapshots().at(0).TextAt(22, 70, 3), " 5 ");
  EXPECT_EQ(terminal_.snapshots().at(1).TextAt(22, 70, 3), " 0 ");
}

// With an item count of 0 no value is both above 0 and within the count, so the loop can end only
// through the exception that the exit key raises.
TEST_F(ChooserPagesTest, NoEntryAcceptsNoKeyOnlyTheExitKeyLeaves) {
  Fill(0);
  table_.position = 1;
  terminal_.Type("0123456789").PressExitKey();
  EXPECT_THROW(EnterNumber(console_, table_, 0), base::ProgramEnd);
}

// The chooser over a real directory `root`, with scripted keys.
struct ChooserOnDisk {
  // Both directory arguments are `root`, so an empty path lists `root` itself. The second
  // constructor also says where the scratch directory is to be made, which lets a test take that
  // place away.
  explicit ChooserOnDisk(const std::string& root) : files(disk, root, root) {}
  ChooserOnDisk(const std::string& root, const std::string& scratch_parent)
      : files(disk, root, root, {scratch_parent}) {}
  // Runs the chooser on `path`; fails the test unless the keys end it with
  // the exit key.
  void ChooseUntilTheExitKey(const std::string& path) {
    // The empty prefix lets the lines of all files through. The request only views `path`, which
    // outlives the call.
    EXPECT_THROW(ChooseFile(console, kHeading, interpreter, {path, "", 1}, table),
                 base::ProgramEnd);
  }

  // Declaration order counts here too: the file system is built on the disk, the interpreter on
  // the file system, and the console on the terminal and the clock.
  io::PosixDisk disk;
  dos::FileSystem files;
  dos::CommandInterpreter interpreter{files};
  testkit::ScriptedTerminal terminal;
  testkit::FixedClock clock{"12-22-2026", "10:00:00"};
  console::Console console{terminal, clock};
  FileTable table;
};

// The files are F11 to F20. Key 9 moves the position from 1 to 9, where F19 and F20 are left as
// items 1 and 2, so key 2 picks entry 2 + 9 - 1 = 10. The item numbers start again at 1 on each
// page, while `chosen` counts through the whole table.
TEST(ChooseFileTest, PicksAFileOnTheSecondPageOfARealDirectory) {
  testkit::ScopedTempDir dir;
  for (int i = 1; i <= 10; ++i) {
    testkit::WriteFile(dir / ("F" + std::to_string(10 + i) + ".ged"), "0 HEAD\r\n");
  }
  ChooserOnDisk chooser(dir.path());
  chooser.terminal.Type("9").Snapshot().Type("2");
  ChooseFile(chooser.console, kHeading, chooser.interpreter, {"", "", 1}, chooser.table);
  EXPECT_EQ(chooser.table.chosen, 10);
  EXPECT_EQ(chooser.table.at(chooser.table.chosen).name, "F20         ");
  EXPECT_EQ(chooser.terminal.snapshots().at(0).TextAt(4, 1, 12), " 1     F19  ");
}

// Runs the chooser on `path` of the directory `root` until the first page
// waits for a key, then presses the exit key; gives back that page.
console::Screen FirstPage(const std::string& root, const std::string& path) {
  ChooserOnDisk chooser(root);
  // The snapshot is queued ahead of the exit key, since the exception ends the chooser and the
  // screen could not be taken at the prompt any more.
  chooser.terminal.Snapshot().PressExitKey();
  chooser.ChooseUntilTheExitKey(path);
  return chooser.terminal.snapshots().at(0);
}

// The names a Linux user knows: where the DOS name is an alias or shows the
// name in another case, the entry line shows the host file's own name too.
TEST(ChooseFileTest, AnEntryShowsItsHostFilesOwnNameWhereItsDosNameDiffers) {
  // A host name is left out only when it equals the DOS base name plus ".GED" exactly, so
  // OTHER.ged is shown for its lower-case ending alone. Columns 58 to 80 hold 23 characters: the
  // 25 of "The Smith Family 1850.ged" are cut to 22 and a "~". The two leading blanks of each
  // expected text are columns 56 and 57.
  const struct {
    const char* host;
    const char* shown;  // the DOS name at column 8
    const char* from_column_56;
  } cases[] = {
      {"FAMILY.GED", "FAMILY", ""},
      {"family.ged", "FAMILY~1", "  family.ged"},
      {"OTHER.ged", "OTHER", "  OTHER.ged"},
      {"Smith Family.ged", "SMITHF~1", "  Smith Family.ged"},
      {"The Smith Family 1850.ged", "THESMI~1", "  The Smith Family 1850.~"},
      // 23 characters, to column 80 exactly, in 25 bytes.
      {"J\xc3\xbcrgen M\xc3\xbcllers 1850.ged", "JRGENM~1",
       "  J\xc3\xbcrgen M\xc3\xbcllers 1850.ged"},
      // Control characters as ls shows them.
      {"new\nline\x7f.ged", "NEWLIN~1", "  new?line?.ged"},
  };
  testkit::ScopedTempDir dir;
  // All the files go into one directory before the page is drawn, because family.ged gets its
  // alias beside FAMILY.GED.
  for (const auto& c : cases) testkit::WriteFile(dir / c.host, "0 HEAD\r\n");
  const console::Screen page = FirstPage(dir.path(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    // The entry is looked for by its DOS name on rows 4, 6 and so on to 18, the eight entry rows
    // of a page. Row 20 means that it was not found.
    int row = 4;
    while (row <= 18 && page.TrimmedText(row, 8).rfind(c.shown, 0) != 0) row += 2;
    ASSERT_LE(row, 18) << page.ToString();
    EXPECT_EQ(page.TrimmedText(row, 56), c.from_column_56);
    if (*c.from_column_56 == '\0') continue;
    // In the entry's colours.
    EXPECT_EQ(page.at(row, 58).fg, kBlue);
    EXPECT_EQ(page.at(row, 58).bg, kLightGrey);
  }
}

TEST(ChooseFileTest, APageWithoutEntriesSaysWhyAndHowToEnd) {
  testkit::ScopedTempDir dir;
  // The child process below gives up root, so other users must be able to enter the temporary
  // directory.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  testkit::WriteFile(dir / "plain/notes.txt", "x");
  testkit::WriteFile(dir / "empty/EMPTY.GED", "");
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0), 0);
  // Its names may be read, but not looked up.
  testkit::WriteFile(dir / "unsearchable/FAMILY.GED", "0 HEAD\r\n0 TRLR\r\n");
  // The mode is changed after the file is written, since without the execute bit the directory
  // could no longer be entered to make it.
  ASSERT_EQ(chmod((dir / "unsearchable").c_str(), 0644), 0);
  const struct {
    const char* path;
    const char* reason;
  } cases[] = {
      {"nowhere/", "This directory does not exist."},
      {"plain/notes.txt/", "This directory does not exist."},
      {"locked/", "This directory cannot be read."},
      {"unsearchable/", "This directory cannot be read."},
      {"plain/", "This directory holds no GEDCOM files (files ending in .ged)."},
      {"empty/", "The GEDCOM files of this directory are all empty."},
  };
  for (const auto& c : cases) {
    // Under an unprivileged user id: root reads every directory.
    const std::string shown = testkit::InChildProcess([&]() -> std::string {
      // The group is changed first: once the user id is given up, the process may no longer change
      // its group.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return "setuid failed";
      const console::Screen page = FirstPage(dir.path(), c.path);
      std::string rows;
      // The child hands back only a string, so rows 3 to 21 are joined with a bar after each and
      // the colours are added as words.
      for (int row = 3; row <= 21; ++row) rows += page.TrimmedText(row) + "|";
      const bool colours = page.at(4, 10).fg == kBlack && page.at(4, 10).bg == kLightGrey &&
                           page.at(6, 10).fg == kBlack;
      return rows + (colours ? "black on light grey" : "other colours");
    });
    const std::string blank = "         ";
    // Row 3 is empty, the reason stands on row 4 and the way to end on row 6. The 16 bars after it
    // close rows 6 to 21, so nothing else may be printed there.
    EXPECT_EQ(shown, "|" + blank + c.reason + "||" + blank +
                         "Press F10, or Escape then 0, to end the program.||||||||||||||||" +
                         "black on light grey")
        << c.path;
  }
}

// The listing goes through a scratch directory that only the program uses:
// when it is gone the next listing makes it again, and when it cannot be
// made the page says so.
TEST(ChooseFileTest, TheListingAfterItsScratchDirectoryWasRemoved) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "gen/FAMILY.GED", "0 HEAD\r\n");
  const std::string scratch_parent = dir / "tmp";
  ASSERT_EQ(mkdir(scratch_parent.c_str(), 0700), 0);
  const auto remove_scratch = [&] {
    for (const std::string& name : testkit::NamesIn(scratch_parent))
      std::filesystem::remove_all(scratch_parent + "/" + name);
  };
  {
    // The scratch directory is removed after the chooser is built and before it lists, so the
    // listing has to make a new one. The block ends this chooser before the second one starts.
    ChooserOnDisk chooser(dir / "gen", scratch_parent);
    remove_scratch();
    chooser.terminal.Snapshot().PressExitKey();
    chooser.ChooseUntilTheExitKey("");
    EXPECT_EQ(chooser.terminal.snapshots().at(0).TextAt(4, 1, 13), " 1     FAMILY")
        << chooser.terminal.snapshots().at(0).ToString();
  }
  ChooserOnDisk chooser(dir / "gen", scratch_parent);
  remove_scratch();
  // Now the parent goes as well, which works only once it is empty. Without it no scratch
  // directory can be made, and the listing must fail.
  ASSERT_EQ(rmdir(scratch_parent.c_str()), 0);
  chooser.terminal.Snapshot().PressExitKey();
  chooser.ChooseUntilTheExitKey("");
  const console::Screen& page = chooser.terminal.snapshots().at(0);
  // The reason from row 4 on, broken at blanks, then a free row and how to end.
  std::string reason = page.TrimmedText(4, 10);
  int row = 5;
  // The wrapped rows are joined again with single blanks up to the first empty row. That makes the
  // comparison independent of where the long path caused a break.
  for (; !page.TrimmedText(row, 10).empty(); ++row) reason += " " + page.TrimmedText(row, 10);
  EXPECT_EQ(reason,
            "PLACEFIX could not make its listing: Path not found while making a scratch directory "
            "in " +
                scratch_parent + ".");
  // `row` is the first free row after the reason, so the way to end stands one row below it, but
  // never above row 6.
  EXPECT_EQ(page.TrimmedText(std::max(6, row + 1), 10),
            "Press F10, or Escape then 0, to end the program.")
      << page.ToString();
  EXPECT_EQ(chooser.table.at(1).name, "");
}

// Five presses of 9 lead to position 41, and the sixth to 49 with the last two entries. Page 6
// must stay without the notice even with 51 files, as entry 49 still follows it. Numbering from
// 101 keeps the names equally long, so their order is that of the numbers.
TEST(ChooseFileTest, TheLastPageOfMoreThanFiftyFilesSaysOnlyFiftyAreShown) {
  const std::string notice = "Only the first 50 GEDCOM files of this directory are shown.";
  for (const int count : {50, 51}) {
    SCOPED_TRACE(testing::Message() << count << " files");
    testkit::ScopedTempDir dir;
    for (int i = 1; i <= count; ++i) {
      testkit::WriteFile(dir / ("F" + std::to_string(100 + i) + ".GED"), "0 HEAD\r\n");
    }
    ChooserOnDisk chooser(dir.path());
    chooser.terminal.Snapshot().Type("99999").Snapshot().Type("9").Snapshot().PressExitKey();
    chooser.ChooseUntilTheExitKey("");
    const std::vector<console::Screen>& pages = chooser.terminal.snapshots();
    const console::Screen& last = pages.at(2);
    EXPECT_EQ(pages.at(0).TrimmedText(20), "");
    EXPECT_EQ(pages.at(1).TrimmedText(20), "") << "page 6 does not end the list";
    EXPECT_EQ(last.TextAt(4, 1, 12), " 1     F149 ");
    EXPECT_EQ(last.TextAt(6, 1, 12), " 2     F150 ");
    EXPECT_EQ(last.TrimmedText(20, 10), count > 50 ? notice : "");
    EXPECT_EQ(last.at(20, 10).fg, kBlack);
  }
}

}  // namespace
}  // namespace chooser
