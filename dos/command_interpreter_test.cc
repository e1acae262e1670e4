/*
 * Runs DIR and REN command lines against real files in a temporary directory and checks the
 * listing text, the outcome and what is left on the host. The fixture builds the lines with
 * QuoteArgument, so most tests cover quoting, parsing and the file system together; the tests of
 * refused lines and of the command word pass raw text to Run. Where a command must change nothing,
 * a snapshot of the directory tree taken before it is compared with one taken after. Expected
 * listings are compared as whole lines or by their first twelve columns.
 */
#include "dos/command_interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/failure.h"
#include "io/sequential_file.h"
#include "testkit/files.h"

namespace dos {
namespace {

// Shared by the fixture's FileSystem and by the InputFile that reads a listing back, so both go
// through the same disk.
io::PosixDisk disk;

namespace fs = std::filesystem;

// Sets the modification time of `path` to a local date and time.
void SetModified(const fs::path& path, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 leaves it to mktime to find out whether daylight saving time holds on that date; a fixed 0
  // would shift summer times by an hour in zones that have it, and the listing shows local time.
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with the
  // file's old time.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The lines that the listing capture takes as entries: not empty, not
// beginning with a blank.
std::vector<std::string> EntryLines(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] != ' ') entries.push_back(line);
  }
  return entries;
}

// Cuts entries down to base and extension, such as "FAMILY   GED", for tests that do not care
// about size and date. The base is padded to eight columns and followed by a blank, so the
// extension starts at index 9.
std::vector<std::string> Columns1To12(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(line.substr(0, 12));
  return names;
}

class CommandInterpreterTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so files_ is given the two paths before the
  // directories exist.
  CommandInterpreterTest() {
    fs::create_directories(cwd());
    fs::create_directories(root_ / "home");
  }
  fs::path cwd() const { return root_ / "cwd"; }

  // What the chooser does: DIR of `path` "*.GED" into DIRECT.DIR, read back
  // line by line, then the listing file deleted.
  std::vector<std::string> List(const std::string& path, base::Outcome* outcome = nullptr) {
    // Path and pattern are quoted together as one argument, while the > stays outside the quotes,
    // where it counts as a redirection. For "my data\" the line reads DIR "my data\*.GED" >
    // DIRECT.DIR.
    const base::Outcome result =
        interpreter_.Run("DIR " + QuoteArgument(path + "*.GED") + " > DIRECT.DIR");
    if (outcome != nullptr) *outcome = result;
    std::vector<std::string> lines;
    // The host path is asked of files_ and not put together from cwd(), because the listing must
    // not land on a DIRECT.DIR that the directory already holds. Run writes the file even for a
    // missing directory or no match, so there is something to open in those cases too.
    io::InputFile listing(disk, files_.HostPath("DIRECT.DIR"));
    while (!listing.AtEnd()) lines.push_back(listing.ReadLine());
    listing.Close();
    // Removing the listing keeps it out of the tree comparisons and lets the next call start
    // without one.
    files_.Delete("DIRECT.DIR");
    return lines;
  }

  base::Outcome Ren(const std::string& source, const std::string& new_name) {
    return interpreter_.Run("ren " + QuoteArgument(source) + " " + QuoteArgument(new_name));
  }

  // The order of these members matters: root_ takes its path from root_dir_, files_ calls cwd(),
  // which reads root_, and interpreter_ keeps a reference to files_. Destruction runs the other
  // way, so the temporary directory outlives its users.
  testkit::ScopedTempDir root_dir_;
  const fs::path root_{root_dir_.path()};
  FileSystem files_{disk, cwd(), (root_ / "home").string()};
  CommandInterpreter interpreter_{files_};
};

// The cases cover the edges of the format: hour 0 shows as 12 with "a", hour 12 as 12 with "p",
// and 21:05 as 9:05p. Ten digits of size fill columns 13-22 and so touch the extension, as in
// "GED1234567890".
TEST_F(CommandInterpreterTest, DirWritesEntriesInFixedColumns) {
  const struct {
    const char* name;
    std::uintmax_t size;
    int year, month, day, hour, minute;
    const char* line;
  } cases[] = {
      {"family.ged", 812, 1994, 3, 7, 21, 5, "FAMILY   GED       812  3- 7-94   9:05p"},
      {"empty.GED", 0, 2001, 12, 25, 0, 0, "EMPTY    GED         0 12-25-01  12:00a"},
      {"noon.ged", 1, 2010, 10, 10, 12, 30, "NOON     GED         1 10-10-10  12:30p"},
      {"big.ged", 1234567, 1999, 1, 31, 9, 59, "BIG      GED   1234567  1-31-99   9:59a"},
      {"huge.ged", 1234567890, 2020, 2, 29, 23, 59, "HUGE     GED1234567890  2-29-20  11:59p"},
      {"Smith Family.ged", 100, 1980, 1, 1, 0, 1, "SMITHF~1 GED       100  1- 1-80  12:01a"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    testkit::WriteFile(cwd() / "data" / c.name, "");
    fs::resize_file(cwd() / "data" / c.name, c.size);  // sparse: no disk space needed
    // The time is set after the resize, since changing the size of a file also updates its
    // modification time.
    SetModified(cwd() / "data" / c.name, c.year, c.month, c.day, c.hour, c.minute);
    expected.push_back(c.line);
  }
  fs::create_directory(cwd() / "data" / "sub.ged");
  SetModified(cwd() / "data" / "sub.ged", 2005, 6, 1, 13, 0);
  // The size text of a directory is "<DIR>" and four blanks, nine characters ending at column 22,
  // which puts the word at columns 14-18.
  expected.push_back("SUB      GED <DIR>      6- 1-05   1:00p");
  // The cases are not in listing order. Sorting gives BIG, EMPTY, FAMILY, HUGE, NOON, SMITHF~1,
  // SUB, and the indexes 0, 2, 3 and 6 used further down rest on that order.
  std::sort(expected.begin(), expected.end());

  base::Outcome outcome;
  const std::vector<std::string> lines = List("data\\", &outcome);
  EXPECT_TRUE(outcome.done()) << outcome.reason();
  EXPECT_EQ(EntryLines(lines), expected);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) {
                           // Six files and one directory: the total counts directories as well.
                           return line.find("7 file(s)") != std::string::npos;
                         }),
            lines.end());

  // The columns the listing capture reads, on the FAMILY line.
  const std::string family = EntryLines(lines)[2];
  EXPECT_EQ(family.substr(0, 8), "FAMILY  ");
  EXPECT_EQ(family.substr(9, 3), "GED");
  EXPECT_EQ(family.substr(16, 6), "   812");
  EXPECT_EQ(family.substr(23, 8), " 3- 7-94");
  EXPECT_EQ(family.substr(33, 6), " 9:05p");
  // A size of seven or more digits keeps its last six at columns 17-22.
  EXPECT_EQ(EntryLines(lines)[0].substr(16, 6), "234567");
  EXPECT_EQ(EntryLines(lines)[3].substr(16, 6), "567890");
  EXPECT_EQ(EntryLines(lines)[6].substr(13, 5), "<DIR>");
}

// A name that does not fit eight plain characters is listed under an alias: the unusable
// characters drop out, at most six of the rest are kept, and "~" and a number follow.
// "my.family.ged" gives MYFAMI~1 and "a+b.ged" gives AB~1. A name differing from another only in
// case needs an alias too, although it is short enough.
TEST_F(CommandInterpreterTest, DirListsGedNamesInUpperCaseOrUnderAliases) {
  const struct {
    const char* what;
    std::vector<std::string> host_names;
    std::vector<std::string> listed;  // columns 1-12, in listing order
  } cases[] = {
      {"cases",
       {"UPPER.GED", "lower.ged", "MiXed.GeD"},
       {"LOWER    GED", "MIXED    GED", "UPPER    GED"}},
      {"eight characters", {"abcdefgh.ged"}, {"ABCDEFGH GED"}},
      {"long, blanks, dots, invalid, non-ASCII",
       {"Smith Family.ged", "my.family.ged", "a+b.ged", "\xC3\xA9t\xC3\xA9.ged"},
       {"AB~1     GED", "MYFAMI~1 GED", "SMITHF~1 GED", "T~1      GED"}},
      {"alias collisions",
       {"Smith Family.ged", "Smith Fam.ged", "SMITHF~1.ged"},
       {"SMITHF~1 GED", "SMITHF~2 GED", "SMITHF~3 GED"}},
      {"names that differ only in case",
       {"family.ged", "FAMILY.GED"},
       {"FAMILY   GED", "FAMILY~1 GED"}},
      {"other extensions",
       {"a.ged", "b.txt", "c.ged.bak", "d.gedcom", "e.mod", "f.old"},
       {"A        GED"}},
  };
  int dir_number = 0;
  for (const auto& c : cases) {
    // A directory of its own for each case keeps the aliases of one case from taking numbers in
    // another.
    const std::string dir = "case" + std::to_string(++dir_number);
    for (const std::string& name : c.host_names)
      testkit::WriteFile(cwd() / dir / name, "0 HEAD\r\n");
    EXPECT_EQ(Columns1To12(EntryLines(List(dir + "/"))), c.listed) << c.what;
  }
}

TEST_F(CommandInterpreterTest, DirListsMoreThanFiftyFilesInOrder) {
  std::vector<std::string> expected;
  // Files are made from 60 down to 1 while the expected names are put in at the front, giving F01
  // to F60. A listing that merely followed the order of creation would fail. The leading zero
  // makes name order and number order agree.
  for (int i = 60; i >= 1; --i) {
    const std::string base = std::string("f") + (i < 10 ? "0" : "") + std::to_string(i);
    testkit::WriteFile(cwd() / "many" / (base + ".ged"), "x");
    expected.insert(expected.begin(), "F" + base.substr(1) + "      GED");
  }
  // The directory is called "many" on the host, so this also asks for a directory name to be
  // matched without regard to case.
  EXPECT_EQ(Columns1To12(EntryLines(List("MANY\\"))), expected);
}

// The two messages come by different ways: a missing directory makes the file system throw a
// Failure, which DIR turns into "Path not found", while an existing one without a match returns an
// empty listing and gets "File not found" between the usual heading and totals.
TEST_F(CommandInterpreterTest, MissingPathOrNoMatchGivesOnlyLinesBeginningWithABlank) {
  testkit::WriteFile(cwd() / "nomatch" / "notes.txt", "x");
  testkit::WriteFile(cwd() / "nomatch" / "old.ged.bak", "x");
  const struct {
    const char* path;
    const char* message_line;
  } cases[] = {
      {"nosuch\\", " Path not found"},
      {"nomatch\\", " File not found"},
      {"C:\\no\\such\\place\\", " Path not found"},
  };
  for (const auto& c : cases) {
    base::Outcome outcome;
    const std::vector<std::string> lines = List(c.path, &outcome);
    EXPECT_TRUE(EntryLines(lines).empty()) << c.path;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.message_line), lines.end()) << c.path;
    EXPECT_FALSE(outcome.done()) << c.path;
    EXPECT_FALSE(outcome.reason().empty()) << c.path;
  }
}

TEST_F(CommandInterpreterTest, ExistingListingFileInTheCurrentDirectoryStays) {
  // Running as root makes a read-only directory writable all the same, so
  // the check that holds either way is that nothing in it changes.
  const std::string own = "my own DIRECT.DIR\r\nwith lines\x1a";
  testkit::WriteFile(cwd() / "DIRECT.DIR", own);
  testkit::WriteFile(cwd() / "family.ged", "0 HEAD\r\n");
  fs::permissions(cwd(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto before = testkit::DirectoryTree(cwd());

  // Listing twice shows that deleting the first listing did not touch the user's file of the same
  // name and that a second one can still be made.
  EXPECT_EQ(Columns1To12(EntryLines(List(""))), std::vector<std::string>{"FAMILY   GED"});
  EXPECT_EQ(Columns1To12(EntryLines(List(""))), std::vector<std::string>{"FAMILY   GED"});
  EXPECT_EQ(testkit::DirectoryTree(cwd()), before);
  EXPECT_EQ(testkit::ReadFile(cwd() / "DIRECT.DIR"), own);
}

// Each name must survive quoting, parsing and path lookup unchanged. "star*q?" shows that
// wildcards count in the last part of a pattern and not in its directory. The name with a line
// feed would put "line.ged" at the start of a listing line, where EntryLines would take it for an
// entry, if the heading did not show control characters as "?".
TEST_F(CommandInterpreterTest, ShellCharactersInPathsAreJustNameCharacters) {
  const fs::path sandbox = root_ / "sandbox";
  const char* dir_names[] = {
      "semi;colon",    "pipe|bar",  "amp&ersand",  "gt>lt<",   "$(touch pwned)", "`touch pwned`",
      "dq\"uote",      "sq'uote",   "two  blanks", "paren(s)", "x;touch pwned",  "star*q?",
      "new\nline.ged", "tab\there", "hash#pct%",   "^caret!",
  };
  for (const char* name : dir_names)
    testkit::WriteFile(sandbox / name / "family.ged", "0 HEAD\r\n");
  const auto before = testkit::DirectoryTree(root_);
  // A relative "touch pwned" run by a shell would leave its file in the directory of the test
  // process, outside root_, so that place is watched separately.
  const fs::path process_dir = fs::current_path();
  const bool pwned_before = fs::exists(process_dir / "pwned");

  for (const char* name : dir_names) {
    const std::string path = (sandbox / name).string() + "/";
    EXPECT_EQ(Columns1To12(EntryLines(List(path))), std::vector<std::string>{"FAMILY   GED"})
        << name;
    const base::Outcome to_old = Ren(path + "FAMILY.ged", "FAMILY.old");
    EXPECT_TRUE(to_old.done()) << name << ": " << to_old.reason();
    // The source was given as FAMILY.ged, yet the host file keeps its lower-case base. The rename
    // back therefore restores the exact old name, and the tree comparison after the loop can hold.
    EXPECT_EQ(testkit::NamesIn(sandbox / name), std::vector<std::string>{"family.old"}) << name;
    const base::Outcome back = Ren(path + "FAMILY.old", "FAMILY.ged");
    EXPECT_TRUE(back.done()) << name << ": " << back.reason();
  }
  EXPECT_EQ(testkit::DirectoryTree(root_), before);
  EXPECT_EQ(fs::exists(process_dir / "pwned"), pwned_before);
}

// A line is taken apart completely before anything runs, so the valid DIR in front of "& del" does
// not run either. The semicolon is an ordinary character here: that line is refused because words
// follow the file name of the redirection. "DIR *.GED" parses, but DIR itself refuses to run
// without an output file.
TEST_F(CommandInterpreterTest, RefusedCommandLinesDoNothing) {
  testkit::WriteFile(cwd() / "family.ged", "0 HEAD\r\n");
  // With a real "x" present, lines such as "rd x" and "> x" have something to damage, and the
  // comparison at the end would show it.
  testkit::WriteFile(cwd() / "x", "x");
  const char* lines[] = {
      "",
      "   ",
      "COPY family.ged x",
      "del family.ged",
      "rd x",
      "DIR *.GED | more",
      "DIR *.GED > DIRECT.DIR & del family.ged",
      "DIR *.GED > DIRECT.DIR ; del family.ged",
      "DIR *.GED >> DIRECT.DIR",
      "DIR < x",
      "DIR *.GED",
      "DIR *.GED >",
      "DIR *.GED > a > b",
      "DIR *.GED > a b",
      "DIR a b > c",
      "> x",
      "ren family.ged",
      "ren family.ged a b",
      "ren family.ged a > b",
      "ren \"family.ged b",
      "ren family.ged\nx b",
      "ren family.ged family.old & del x",
  };
  const auto before = testkit::DirectoryTree(root_);
  for (const char* line : lines) {
    const base::Outcome outcome = interpreter_.Run(line);
    EXPECT_FALSE(outcome.done()) << line;
    EXPECT_FALSE(outcome.reason().empty()) << line;
    EXPECT_FALSE(fs::exists(files_.HostPath("DIRECT.DIR"))) << line;
  }
  EXPECT_EQ(testkit::DirectoryTree(root_), before);
}

TEST_F(CommandInterpreterTest, CommandWordsInAnyCase) {
  testkit::WriteFile(cwd() / "a.ged", "a");
  for (const char* dir : {"DIR", "dir", "Dir"}) {
    EXPECT_TRUE(interpreter_.Run(std::string(dir) + " *.GED > DIRECT.DIR").done()) << dir;
    files_.Delete("DIRECT.DIR");
  }
  // These form a chain, a to b to c to d, so a rename that fails makes the later ones fail as
  // well. The last one also finds c.ged under its upper-case name.
  const char* renames[] = {"ren a.ged b.ged", "REN b.ged c.ged", "Ren C.GED d.ged"};
  for (const char* line : renames) EXPECT_TRUE(interpreter_.Run(line).done()) << line;
  EXPECT_EQ(testkit::NamesIn(cwd()), std::vector<std::string>{"d.ged"});
}

// The path entry takes up to 255 characters; the command lines built from
// such a path and a name run like any other, however long they are.
TEST_F(CommandInterpreterTest, LongPathsListAndRename) {
  // Four directories of 50 characters, one of 50 and a separator: 255 in all.
  std::string path;
  for (const char letter : {'a', 'b', 'c', 'd'}) path += std::string(50, letter) + "/";
  path += std::string(50, 'e') + "\\";
  ASSERT_EQ(path.size(), 255u);
  std::string host_dir = path;
  // The command line gets the path with mixed separators, but on the host a backslash is part of a
  // name, so the directory is created from a copy with slashes alone.
  std::replace(host_dir.begin(), host_dir.end(), '\\', '/');
  testkit::WriteFile(cwd() / host_dir / "FAMILY.GED", "0 HEAD");

  base::Outcome outcome;
  const std::vector<std::string> entries = EntryLines(List(path, &outcome));
  EXPECT_TRUE(outcome.done()) << outcome;
  EXPECT_EQ(Columns1To12(entries), std::vector<std::string>{"FAMILY   GED"});
  const base::Outcome renamed = Ren(path + "FAMILY.ged", "FAMILY.old");
  EXPECT_TRUE(renamed.done()) << renamed;
  EXPECT_EQ(testkit::NamesIn(cwd() / host_dir), std::vector<std::string>{"FAMILY.old"});
}

TEST_F(CommandInterpreterTest, RenRefusesNamesThatAreNotBare) {
  testkit::WriteFile(cwd() / "sub" / "family.ged", "0 HEAD\r\n");
  testkit::WriteFile(cwd() / "sub" / "x", "in sub");
  const auto before = testkit::DirectoryTree(root_);
  // Besides paths and wildcards, the list holds a name without a base (".ged"), one with a blank,
  // and NEWFAMILY, whose nine letters exceed the eight of a base. The empty name travels as "", so
  // REN still sees two arguments and the refusal comes from the rename itself.
  const char* new_names[] = {"../x",    "..\\x",  "/tmp/x", "\\x",  "sub\\x",
                             "sub/x",   "C:x",    "..",     ".ged", "",
                             "a b.ged", "a*.ged", "a?.ged", "a>b",  "NEWFAMILY.ged"};
  for (const char* new_name : new_names) {
    const base::Outcome outcome = Ren("sub\\FAMILY.ged", new_name);
    EXPECT_FALSE(outcome.done()) << new_name;
    EXPECT_FALSE(outcome.reason().empty()) << new_name;
  }
  EXPECT_EQ(testkit::DirectoryTree(root_), before);
}

TEST_F(CommandInterpreterTest, RenNeverReplacesAFileInAnyCaseOfItsName) {
  for (const char* existing : {"family.old", "FAMILY.OLD", "Family.Old"}) {
    // Starting from an empty directory leaves just one spelling of the existing name in each
    // round.
    fs::remove_all(cwd());
    testkit::WriteFile(cwd() / "family.ged", "input");
    testkit::WriteFile(cwd() / existing, "earlier pass");
    const base::Outcome outcome = Ren("FAMILY.ged", "FAMILY.old");
    EXPECT_FALSE(outcome.done()) << existing;
    // The reason gives the name in upper case, whatever case the host file has.
    EXPECT_EQ(outcome.reason(), "A file named FAMILY.OLD already exists.") << existing;
    EXPECT_EQ(testkit::ReadFile(cwd() / "family.ged"), "input") << existing;
    EXPECT_EQ(testkit::ReadFile(cwd() / existing), "earlier pass") << existing;
    // Still two files, so no third name has appeared beside them.
    EXPECT_EQ(testkit::NamesIn(cwd()).size(), 2u) << existing;
  }
}

// DIR.GED is found as dir.ged but is a directory, so its reason differs from that of a missing
// file. DIRECT.DIR is missing because no listing has been written in this test.
TEST_F(CommandInterpreterTest, RenOfWhatIsNotAFileIsRefused) {
  fs::create_directory(cwd() / "dir.ged");
  const struct {
    const char* source;
    const char* reason_holds;
  } cases[] = {
      {"NOSUCH.ged", "not found"},
      {"nodir\\family.ged", "not found"},
      {"DIR.GED", "directory"},
      {"DIRECT.DIR", "not found"},
  };
  for (const auto& c : cases) {
    const base::Outcome outcome = Ren(c.source, "NEW.ged");
    EXPECT_FALSE(outcome.done()) << c.source;
    EXPECT_NE(outcome.reason().find(c.reason_holds), std::string::npos)
        << c.source << ": " << outcome.reason();
  }
  EXPECT_EQ(testkit::NamesIn(cwd()), std::vector<std::string>{"dir.ged"});
}

// One pass over a file as the program runs it: list, open the chosen name
// with ".ged", write the name with ".mod", then the renames.
TEST_F(CommandInterpreterTest, ListedNameReachesTheHostFileThroughAPass) {
  const struct {
    const char* host_name;
    const char* listed;
    bool new_name;
    std::vector<std::string> after;
  } cases[] = {
      {"Smith Family.ged", "SMITHF~1", false, {"Smith Family.ged", "Smith Family.old"}},
      {"family.ged", "FAMILY", false, {"family.ged", "family.old"}},
      {"Smith Family.ged", "SMITHF~1", true, {"NEWFAM.ged", "Smith Family.ged"}},
  };
  const std::string path = "my data\\";
  for (const auto& c : cases) {
    fs::remove_all(cwd() / "my data");
    testkit::WriteFile(cwd() / "my data" / c.host_name, "0 HEAD\r\n");
    const std::vector<std::string> entries = EntryLines(List(path));
    ASSERT_EQ(entries.size(), 1u);
    std::string name = entries[0].substr(0, 8);
    // Drops the padding of the base: in "FAMILY  " the last character that is not a blank is at
    // index 5, so everything from index 6 goes.
    name.erase(name.find_last_not_of(' ') + 1);
    ASSERT_EQ(name, c.listed);

    EXPECT_EQ(testkit::ReadFile(files_.HostPath(path + name + ".ged")), "0 HEAD\r\n");
    testkit::WriteFile(files_.HostPath(path + name + ".mod"), "converted");
    if (c.new_name) {
      EXPECT_TRUE(Ren(path + name + ".mod", "NEWFAM.ged").done());
    } else {
      // The order is needed because a rename does not replace a file: the input has to give up its
      // .ged name before the converted file can take it. After this step no .ged file is left
      // behind the alias SMITHF~1, yet the second rename must still end at "Smith Family.ged".
      const base::Outcome first = Ren(path + name + ".ged", name + ".old");
      const base::Outcome second = Ren(path + name + ".mod", name + ".ged");
      EXPECT_TRUE(first.done()) << first.reason();
      EXPECT_TRUE(second.done()) << second.reason();
    }
    EXPECT_EQ(testkit::NamesIn(cwd() / "my data"), c.after) << c.host_name;
    const std::string converted = c.new_name ? "NEWFAM.ged" : c.host_name;
    EXPECT_EQ(testkit::ReadFile(cwd() / "my data" / converted), "converted") << c.host_name;
  }
}

// The second rename is tried although the first was refused, and it fails in turn because
// family.ged is still in place. Going on after a refusal therefore loses neither the input nor the
// earlier .old file.
TEST_F(CommandInterpreterTest, PassWithOldFileFromEarlierPassRenamesNothing) {
  testkit::WriteFile(cwd() / "family.ged", "input");
  testkit::WriteFile(cwd() / "family.old", "earlier");
  testkit::WriteFile(cwd() / "family.mod", "converted");
  const auto before = testkit::DirectoryTree(cwd());
  const base::Outcome first = Ren("FAMILY.ged", "FAMILY.old");
  const base::Outcome second = Ren("FAMILY.mod", "FAMILY.ged");
  EXPECT_EQ(first.reason(), "A file named FAMILY.OLD already exists.");
  EXPECT_EQ(second.reason(), "A file named FAMILY.GED already exists.");
  EXPECT_FALSE(first.done() || second.done());
  EXPECT_EQ(testkit::DirectoryTree(cwd()), before);
}

// Quoting goes by a list of plain characters, so "it's" and "x;y" are quoted although the splitter
// would leave them whole. A lone double quote becomes four: the opening one, the doubled one and
// the closing one. An empty argument becomes a pair of quotes, without which it would vanish from
// the line.
TEST(QuoteArgumentTest, QuotesWhatTheInterpreterWouldTakeApart) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"C:\\PAF\\DATA\\*.GED", "C:\\PAF\\DATA\\*.GED"},
      {"FAMILY.old", "FAMILY.old"},
      {"SMITHF~1.ged", "SMITHF~1.ged"},
      {"~/gen/x?.ged", "~/gen/x?.ged"},
      {"", "\"\""},
      {"my data\\*.GED", "\"my data\\*.GED\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""},
      {"x;y", "\"x;y\""},
      {"x|y", "\"x|y\""},
      {"x&y", "\"x&y\""},
      {"x>y", "\"x>y\""},
      {"x<y", "\"x<y\""},
      {"$(x)", "\"$(x)\""},
      {"`x`", "\"`x`\""},
      {"it's", "\"it's\""},
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
}

}  // namespace
}  // namespace dos
