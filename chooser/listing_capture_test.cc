/*
 * Checks the way from a directory listing to the table in three steps: the parsing of single
 * lines, the command that makes the listing, and the capture as a whole. The parsing tests build
 * their lines as text, while the capture tests run the interpreter over files in a temporary
 * directory. These then look at the entries, at the count left in `position` and at whether the
 * listing file is gone.
 */
#include "chooser/listing_capture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <utility>

#include "base/failure.h"
#include "io/new_file.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace chooser {

// Shows an entry's texts when a comparison fails.
void PrintTo(const FileEntry& entry, std::ostream* out) {
  *out << "{'" << entry.name << "' '" << entry.size << "' '" << entry.date << "' '" << entry.time
       << "'}";
}

namespace {

io::PosixDisk disk;

using testkit::FileExists;
using testkit::ReadFile;
using testkit::WriteFile;

// A file line of the listing: base name in columns 1-8, "GED" in 10-12, the
// size (or "<DIR>" and blanks) right-aligned to column 22, the date in 24-31,
// the time in 34-39.
std::string ListingLine(std::string base, std::string size, std::string date, std::string time) {
  // The name, " GED " and a size of nine characters fill columns 1 to 22. `size` must not be
  // longer than nine, or the unsigned subtraction wraps round. "<DIR>" with four blanks is exactly
  // nine and so starts at column 14, where the parser looks for it.
  base.resize(8, ' ');
  size.insert(0, 9 - size.size(), ' ');
  return base + " GED " + size + " " + date + "  " + time;
}

TEST(ParseListingLineTest, Table) {
  // Only columns 17 to 22 make the size, so 1234567 loses its first digit. In "10- 1-26" the blank
  // at column 27 becomes a zero, while the blank before a one-digit hour stays. A short line that
  // does not begin with a blank still gives an entry: columns past its end are empty, which leaves
  // "//" as the date and "m" as the time.
  const struct {
    const char* name;
    std::string line;
    std::optional<FileEntry> want;
  } cases[] = {
      {"the worked example", ListingLine("FAMILY", "812", " 3-07-94", " 9:05p"),
       FileEntry{"FAMILY      ", "   812", "03/07/94", " 9:05pm"}},
      {"eight-character name", ListingLine("ABCDEFGH", "123456", "12-31-99", "11:59a"),
       FileEntry{"ABCDEFGH    ", "123456", "12/31/99", "11:59am"}},
      {"seven digits keep the last six", ListingLine("BIG", "1234567", "10- 1-26", "12:00p"),
       FileEntry{"BIG         ", "234567", "10/01/26", "12:00pm"}},
      {"heading", " Directory of /home/anne", std::nullopt},
      {"empty line", "", std::nullopt},
      {"file of no bytes", ListingLine("EMPTY", "0", " 1-01-26", " 1:00a"), std::nullopt},
      {"subdirectory", ListingLine("X", "<DIR>    ", " 1-01-26", " 1:00a"), std::nullopt},
      {"short message line", "File not found", FileEntry{"File not    ", "", "//", "m"}},
      {"line ending inside the date", ListingLine("ABC", "10", " 5-0", "").substr(0, 27),
       FileEntry{"ABC         ", "    10", "05/0/", "m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison covers `host` as well, which stays empty here: parsing has only the text, and
    // CaptureListing adds the host file later.
    EXPECT_EQ(ParseListingLine(c.line, "", 1), c.want);
  }
}

// The prefix must stand exactly at its column: "GED" begins at column 10, so 11 fails. An empty
// prefix matches even beyond the end of the line, which is how a request lets each line through.
TEST(ParseListingLineTest, PrefixFilter) {
  const std::string line = ListingLine("FAMILY", "812", " 3-07-94", " 9:05p");
  EXPECT_TRUE(ParseListingLine(line, "FAM", 1));
  EXPECT_TRUE(ParseListingLine(line, "GED", 10));
  EXPECT_FALSE(ParseListingLine(line, "GED", 11));
  EXPECT_FALSE(ParseListingLine(line, "p ", 38));  // fewer characters there
  EXPECT_FALSE(ParseListingLine(line, "x", 60));   // beyond the line's end
  EXPECT_TRUE(ParseListingLine(line, "", 60));
}

TEST(ListingCommandTest, QuotesPathsThatNeedIt) {
  EXPECT_EQ(ListingCommand(""), "DIR *.GED > DIRECT.DIR");
  EXPECT_EQ(ListingCommand("C:\\PAF\\DATA\\"), "DIR C:\\PAF\\DATA\\*.GED > DIRECT.DIR");
  // The blank in the path calls for quotes, and they enclose the pattern too, so that the command
  // gets one argument.
  EXPECT_EQ(ListingCommand("my files\\"), "DIR \"my files\\*.GED\" > DIRECT.DIR");
}

// The directory is declared first since the file system is rooted in it and the interpreter works
// on that file system. It is also destroyed last.
class CaptureTest : public ::testing::Test {
 protected:
  testkit::ScopedTempDir dir_;
  dos::FileSystem files_{disk, dir_.path(), dir_.path()};
  dos::CommandInterpreter interpreter_{files_};
  FileTable table_;
};

// The entry set at index 3 beforehand must be gone, as two files are listed and the table is
// cleared first. The empty file and the text file give no entries, and 16 is the size of two lines
// of eight bytes. A file of the listing's own name in the user's directory keeps its contents,
// because the listing is written elsewhere.
TEST_F(CaptureTest, FillsTheTableInOrderAndRemovesTheListing) {
  testkit::WriteFile(dir_ / "beta.ged", "0 HEAD\r\n");
  testkit::WriteFile(dir_ / "ALPHA.GED", "0 HEAD\r\n0 TRLR\r\n");
  testkit::WriteFile(dir_ / "empty.ged", "");
  testkit::WriteFile(dir_ / "notes.txt", "x");
  testkit::WriteFile(dir_ / "DIRECT.DIR", "the user's own file");
  table_.Set(3, FileEntry{"OLD         ", "1", "2", "3"});
  CaptureListing(interpreter_, {"", "", 1}, table_);
  EXPECT_EQ(table_.position, 2);
  EXPECT_EQ(table_.at(1).name, "ALPHA       ");
  EXPECT_EQ(table_.at(1).size, "    16");
  EXPECT_EQ(table_.at(2).name, "BETA        ");
  EXPECT_EQ(table_.at(3), FileEntry{});
  EXPECT_EQ(testkit::ReadFile(dir_ / "DIRECT.DIR"), "the user's own file");
  EXPECT_FALSE(testkit::FileExists(files_.HostPath(kListingFile))) << "the listing was left";
}

// The host file is compared by directory, own name, device and inode, so an entry with an alias
// still leads to the very file that was listed.
TEST_F(CaptureTest, EachEntryKeepsTheHostFileItWasListedFor) {
  testkit::WriteFile(dir_ / "Smith Family.ged", "0 HEAD\r\n");
  testkit::WriteFile(dir_ / "family.GED", "0 HEAD\r\n");
  CaptureListing(interpreter_, {"", "", 1}, table_);
  ASSERT_EQ(table_.position, 2);
  for (const auto& [index, name] : {std::pair{1, "family.GED"}, std::pair{2, "Smith Family.ged"}}) {
    struct stat status;
    ASSERT_EQ(::stat((dir_ / name).c_str(), &status), 0);
    EXPECT_EQ(table_.at(index).host,
              (io::HostFile{dir_.path(), name, io::FileIdentity{status.st_dev, status.st_ino}}));
  }
  EXPECT_EQ(table_.at(2).name, "SMITHF~1    ");
}

TEST_F(CaptureTest, AListingThatCannotBeWrittenIsAFailureNotAnEmptyTable) {
  for (int i = 1; i <= 20; ++i) {
    testkit::WriteFile(dir_ / ("F" + std::to_string(100 + i) + ".GED"), "0 HEAD\r\n");
  }
  // A file-size limit stands for a full TMPDIR.
  const std::string outcome = testkit::InChildProcess([&]() -> std::string {
    // With the signal at its default, passing the limit would kill the child; ignored, it lets the
    // write fail with an error that can be reported.
    io::IgnoreFileSizeSignal();
    // Twenty lines of 39 columns are far more than 200 bytes. The limit is set in a child process
    // because a lowered hard limit cannot be raised again without privilege, and it would hold for
    // the tests that follow.
    const rlimit file_size{200, 200};
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) return "setrlimit failed";
    try {
      CaptureListing(interpreter_, {"", "", 1}, table_);
    } catch (const base::Failure& failure) {
      return failure.what() + std::string(" while ") + failure.doing();
    }
    // Reached only when the capture raised no failure, so that the comparison below shows how many
    // entries it took.
    return "captured " + std::to_string(table_.position) + " entries";
  });
  EXPECT_EQ(outcome, "Disk full while writing " + files_.HostPath("DIRECT.DIR"));
}

// Fifty files fill the table with nothing left over. A file of no bytes after them leaves a line
// but no entry, so the answer stays false; only a 51st real entry makes it true. In each case the
// table ends at F150 and the listing is deleted.
TEST(CaptureLimitTest, StopsAtFiftyEntriesAndTellsWhetherMoreWereLeft) {
  const struct {
    int files;
    bool empty_file_last;  // a file of no bytes after them, which is no entry
    bool more;
  } cases[] = {{50, false, false}, {50, true, false}, {51, false, true}, {55, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files");
    testkit::ScopedTempDir dir;
    for (int i = 1; i <= c.files; ++i) {
      testkit::WriteFile(dir / ("F" + std::to_string(100 + i) + ".GED"), "0 HEAD\r\n");
    }
    if (c.empty_file_last) testkit::WriteFile(dir / "Z.GED", "");
    dos::FileSystem files(disk, dir.path(), dir.path());
    dos::CommandInterpreter interpreter(files);
    FileTable table;
    EXPECT_EQ(CaptureListing(interpreter, {"", "", 1}, table), c.more);
    EXPECT_EQ(table.position, 50);
    EXPECT_EQ(table.at(1).name, "F101        ");
    EXPECT_EQ(table.at(50).name, "F150        ");
    EXPECT_EQ(table.at(51), FileEntry{});
    EXPECT_FALSE(testkit::FileExists(files.HostPath(kListingFile))) << "the listing was left";
  }
}

// A missing directory is no failure of the capture: the listing is still written, but its lines
// give no entry, and the file is removed as usual.
TEST_F(CaptureTest, MissingDirectoryGivesNoEntries) {
  EXPECT_FALSE(CaptureListing(interpreter_, {dir_.path() + "/nowhere/", "", 1}, table_));
  EXPECT_EQ(table_.position, 0);
  EXPECT_EQ(table_.at(1), FileEntry{});
  EXPECT_FALSE(testkit::FileExists(files_.HostPath(kListingFile))) << "the listing was left";
}

}  // namespace
}  // namespace chooser
