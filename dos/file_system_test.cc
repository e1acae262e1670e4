/*
 * Runs FileSystem over real temporary directories and compares host paths, names left on disk,
 * file contents and failure texts with what the DOS rules call for. Set-up and checks go straight
 * to the host files through testkit and std::filesystem, so a wrong name lookup cannot hide
 * itself. Path, alias, listing, delete and write tests share the fixture's one FileSystem. The
 * tests of the scratch directory, of syncs and of failing disk calls build their own, because they
 * must choose its scratch parents, end its life early or put a FaultyDisk under it.
 */
#include "dos/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "testkit/checks.h"
#include "testkit/faulty_disk.h"
#include "testkit/files.h"

namespace dos {
namespace {

// FileSystem keeps a reference to its disk for life, so this one stands at namespace scope and
// outlives every fixture that uses it. Tests that count calls or make them fail use a disk of
// their own.
io::PosixDisk disk;

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  // The body runs after `files_` has been constructed, so the two directories do not exist yet
  // when FileSystem is given their paths. This works only as long as its constructor does not look
  // into them.
  FileSystemTest() {
    fs::create_directories(cwd());
    fs::create_directories(home());
  }
  fs::path cwd() const { return root_ / "cwd"; }
  fs::path home() const { return root_ / "home"; }

  // The order of these three members matters: `root_` reads `root_dir_`, and the initializer of
  // `files_` calls cwd() and home(), which read `root_`. Destruction runs the other way, so
  // `files_` is gone before the tree under it is removed.
  testkit::ScopedTempDir root_dir_;
  const fs::path root_{root_dir_.path()};
  FileSystem files_{disk, cwd(), home()};
};

TEST_F(FileSystemTest, HostPathFollowsDosPathRules) {
  testkit::WriteFile(cwd() / "family.GED", "f");
  testkit::WriteFile(cwd() / "Data" / "Sub" / "x.ged", "x");
  testkit::WriteFile(home() / "h.ged", "h");
  const std::string root = root_.string();
  std::string dos_root = root;
  std::replace(dos_root.begin(), dos_root.end(), '/', '\\');
  // Some rows mark the edge of a rule. "~x.ged" is an ordinary name, since "~" means home only
  // when alone or before a separator. "data\sub\" yields the directory without a trailing
  // separator. "FAMILY.mod" takes its base from family.GED but keeps the requested extension,
  // while "new.mod" has no such base and stays as typed.
  const struct {
    std::string dos_name;
    fs::path host;
  } cases[] = {
      {"", cwd()},
      {"FAMILY.ged", cwd() / "family.GED"},
      {"family.GED", cwd() / "family.GED"},
      {".\\Family.Ged", cwd() / "family.GED"},
      {"data\\sub\\X.GED", cwd() / "Data" / "Sub" / "x.ged"},
      {"DATA/SUB/x.ged", cwd() / "Data" / "Sub" / "x.ged"},
      {"data\\\\sub\\x.ged", cwd() / "Data" / "Sub" / "x.ged"},
      {"data\\sub\\", cwd() / "Data" / "Sub"},
      {"~\\H.GED", home() / "h.ged"},
      {"~/", home()},
      {"~", home()},
      {"~x.ged", cwd() / "~x.ged"},
      {"C:" + dos_root + "\\CWD\\FAMILY.ged", cwd() / "family.GED"},
      {"z:" + root + "/cwd/family.ged", cwd() / "family.GED"},
      {dos_root + "\\home\\h.ged", home() / "h.ged"},
      {"new.mod", cwd() / "new.mod"},
      {"FAMILY.mod", cwd() / "family.mod"},
      {"DATA\\SUB\\X.old", cwd() / "Data" / "Sub" / "x.old"},
  };
  for (const auto& c : cases) EXPECT_EQ(files_.HostPath(c.dos_name), c.host.string()) << c.dos_name;
  // Compared as a file and not as text, so the test does not settle whether ".." is kept in the
  // path or folded away.
  EXPECT_TRUE(fs::equivalent(files_.HostPath("data\\..\\FAMILY.ged"), cwd() / "family.GED"));
}

TEST_F(FileSystemTest, MissingDirectoryIsPathNotFound) {
  // Gives "family.ged\x.ged" an existing file where a directory is needed; that must fail just as
  // a missing directory does.
  testkit::WriteFile(cwd() / "family.ged", "f");
  for (const char* dos_name :
       {"nodir\\x.ged", "family.ged\\x.ged", "C:\\no\\such\\dir\\x.ged", "~\\none\\x"}) {
    EXPECT_EQ(testkit::FailureOf([&] { files_.HostPath(dos_name); }), "Path not found") << dos_name;
    EXPECT_EQ(testkit::FailureOf([&] { files_.Delete(dos_name); }), "Path not found") << dos_name;
  }
}

// `host_name` is relative to cwd(); the tests join the two before comparing.
struct ResolveCase {
  const char* dos_name;
  const char* host_name;
};

TEST_F(FileSystemTest, AliasesAndPlainBasesKeepTheHostBase) {
  // "long name" has both a .ged and a .mod file, which share the one alias LONGNA~1. Since the
  // .mod exists, "LONGNA~1.MOD" must find its lower-case spelling, whereas "smithf~1.OLD" has no
  // file to match and keeps .OLD. No base stands behind SMITHF~9, so that name is taken literally.
  for (const char* name : {"Smith Family.ged", "family.ged", "Other.GED", "long name.ged",
                           "long name.mod", "notes.txt"}) {
    testkit::WriteFile(cwd() / name, name);
  }
  const ResolveCase cases[] = {
      {"SMITHF~1.ged", "Smith Family.ged"}, {"SMITHF~1.mod", "Smith Family.mod"},
      {"smithf~1.OLD", "Smith Family.OLD"}, {"FAMILY.ged", "family.ged"},
      {"FAMILY.mod", "family.mod"},         {"OTHER.old", "Other.old"},
      {"LONGNA~1.mod", "long name.mod"},    {"LONGNA~1.MOD", "long name.mod"},
      {"NOTES.TXT", "notes.txt"},           {"NEWFAM.ged", "NEWFAM.ged"},
      {"SMITHF~9.ged", "SMITHF~9.ged"},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(files_.HostPath(c.dos_name), (cwd() / c.host_name).string()) << c.dos_name;
  }
}

TEST_F(FileSystemTest, AliasStaysWhileTheGedFileIsRenamedToOld) {
  // The second rename of a pass runs when only the ".old" and ".mod" files
  // of the base are left.
  testkit::WriteFile(cwd() / "Smith Family.old", "input");
  testkit::WriteFile(cwd() / "Smith Family.mod", "converted");
  // Also shortens to SMITHF and takes ~1, which leaves ~2 for "Smith Family". That base has no
  // .ged file here, so its alias must come from the .old and .mod files; otherwise SMITHF~2.ged,
  // the target of the second rename, would not lead back to it.
  testkit::WriteFile(cwd() / "Smith Fam.ged", "other");
  const ResolveCase cases[] = {
      {"SMITHF~1.ged", "Smith Fam.ged"},
      {"SMITHF~2.mod", "Smith Family.mod"},
      {"SMITHF~2.ged", "Smith Family.ged"},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(files_.HostPath(c.dos_name), (cwd() / c.host_name).string()) << c.dos_name;
  }
}

TEST_F(FileSystemTest, ListsGedEntriesUnderUniqueDosNames) {
  // Needs a case-sensitive file system, as several names differ only in case. The spelling that is
  // already upper case keeps the plain DOS name, and the others are numbered in byte order:
  // Family.Ged gets ~1, family.ged ~2. The empty base of ".ged" becomes "_~1", which sorts last
  // because "_" follows the capital letters.
  for (const char* name : {"family.ged", "FAMILY.GED", "Family.Ged", "a.ged", "a.GED", "notes.txt",
                           "x.ged.bak", "Smith Family.ged", ".ged"}) {
    testkit::WriteFile(cwd() / name, "12345");
  }
  fs::create_directory(cwd() / "sub.GED");
  const Listing listing = files_.ListGedFiles("*.GED");
  EXPECT_EQ(listing.host_directory, cwd().string());
  std::vector<std::string> listed;
  for (const ListedFile& file : listing.files) {
    // One string per entry, such as "SUB.GED=sub.GED/:0": the slash marks a directory, whose size
    // counts as 0, and 5 is the length of "12345".
    listed.push_back(file.dos_name.Text() + "=" + file.host_name + (file.is_directory ? "/" : "") +
                     ":" + std::to_string(file.size));
  }
  const std::vector<std::string> expected = {
      "A.GED=a.GED:5",
      "A~1.GED=a.ged:5",
      "FAMILY.GED=FAMILY.GED:5",
      "FAMILY~1.GED=Family.Ged:5",
      "FAMILY~2.GED=family.ged:5",
      "SMITHF~1.GED=Smith Family.ged:5",
      "SUB.GED=sub.GED/:0",
      "_~1.GED=.ged:5",
  };
  EXPECT_EQ(listed, expected);
}

TEST_F(FileSystemTest, ListingPatternSelectsByDosOrHostName) {
  for (const char* name : {"family.ged", "Smith Family.ged", "other.ged"})
    testkit::WriteFile(cwd() / "d" / name, "x");
  // The expected order is that of the DOS names, so other.ged (OTHER) comes before Smith
  // Family.ged (SMITHF~1). A pattern that selects nothing gives an empty listing; only a missing
  // directory is a failure.
  const struct {
    const char* pattern;
    std::vector<std::string> hosts;
  } cases[] = {
      {"d\\*.GED", {"family.ged", "other.ged", "Smith Family.ged"}},
      {"D\\", {"family.ged", "other.ged", "Smith Family.ged"}},
      {"d\\F*.GED", {"family.ged"}},
      {"d\\SMITHF~1.GED", {"Smith Family.ged"}},
      {"d\\Smith*", {"Smith Family.ged"}},
      {"d\\*.OLD", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> hosts;
    for (const ListedFile& file : files_.ListGedFiles(c.pattern).files)
      hosts.push_back(file.host_name);
    EXPECT_EQ(hosts, c.hosts) << c.pattern;
  }
  EXPECT_EQ(testkit::FailureOf([&] { files_.ListGedFiles("nodir\\*.GED"); }), "Path not found");
}

TEST_F(FileSystemTest, ListingFileLivesOutsideTheCurrentDirectory) {
  testkit::WriteFile(cwd() / "DIRECT.DIR", "the user's own\r\n");
  testkit::WriteFile(cwd() / "sub" / "keep.txt", "k");
  const std::string listing_path = files_.HostPath("DIRECT.DIR");
  EXPECT_EQ(files_.HostPath("direct.dir"), listing_path);
  EXPECT_NE(fs::path(listing_path).parent_path(), cwd());
  EXPECT_EQ(files_.HostPath("sub\\DIRECT.DIR"), (cwd() / "sub" / "DIRECT.DIR").string());

  files_.WriteFile("DIRECT.DIR", "listing\r\n");
  EXPECT_EQ(testkit::ReadFile(listing_path), "listing\r\n");
  files_.Delete("DIRECT.DIR");
  EXPECT_FALSE(fs::exists(listing_path));
  // The second delete must not fall back to the user's DIRECT.DIR in the current directory.
  EXPECT_EQ(testkit::FailureOf([&] { files_.Delete("DIRECT.DIR"); }), "File not found");
  EXPECT_EQ(testkit::ReadFile(cwd() / "DIRECT.DIR"), "the user's own\r\n");
  EXPECT_EQ(testkit::NamesIn(cwd()), (std::vector<std::string>{"DIRECT.DIR", "sub"}));
}

TEST(FileSystemScratchTest, ScratchDirectoryIsRemovedWithWhatIsLeftInIt) {
  testkit::ScopedTempDir root;
  std::string listing_path;
  {
    // The inner block ends this object's life, so the destructor has run before the checks below.
    FileSystem files(disk, root.path(), root.path());
    files.WriteFile("DIRECT.DIR", "left behind");
    listing_path = files.HostPath("DIRECT.DIR");
    ASSERT_TRUE(fs::exists(listing_path));
  }
  EXPECT_FALSE(fs::exists(fs::path(listing_path).parent_path()));
  EXPECT_TRUE(testkit::NamesIn(root.path()).empty());
}

// A cleaner of /tmp may remove the scratch directory while the program runs,
// and someone else may then make a directory of that name.
TEST(FileSystemScratchTest, TheNextListingMakesAScratchDirectoryThatIsGoneAgain) {
  testkit::ScopedTempDir root;
  fs::create_directory(root / "tmp");
  std::string first;
  std::string third;
  {
    // With root/tmp as the only parent, the count at the end covers every scratch directory this
    // object made.
    FileSystem files(disk, root.path(), root.path(), {root / "tmp"});
    first = fs::path(files.HostPath("DIRECT.DIR")).parent_path();
    fs::remove_all(first);
    files.WriteFile("DIRECT.DIR", "listing\r\n");
    const std::string second = fs::path(files.HostPath("DIRECT.DIR")).parent_path();
    EXPECT_NE(second, first);
    EXPECT_EQ(testkit::ReadFile(second + "/DIRECT.DIR"), "listing\r\n");
    // Another directory under the name: not the program's to write into.
    fs::remove_all(second);
    fs::create_directory(second);
    testkit::WriteFile(second + "/theirs", "kept");
    files.WriteFile("DIRECT.DIR", "listing\r\n");
    third = fs::path(files.HostPath("DIRECT.DIR")).parent_path();
    EXPECT_NE(third, second);
    EXPECT_EQ(testkit::NamesIn(second), std::vector<std::string>{"theirs"});
  }
  // Only the program's own directory goes at the end.
  EXPECT_FALSE(fs::exists(third));
  // What remains is `second`, now the other party's directory; `first` was removed by hand and
  // `third` by the destructor.
  EXPECT_EQ(testkit::NamesIn(root / "tmp").size(), 1u);
}

TEST_F(FileSystemTest, DeleteRemovesOnlyTheNamedFile) {
  testkit::WriteFile(cwd() / "family.ged", "f");
  testkit::WriteFile(cwd() / "family.mod", "m");
  fs::create_directory(cwd() / "dir.ged");
  files_.Delete("FAMILY.MOD");
  EXPECT_EQ(testkit::NamesIn(cwd()), (std::vector<std::string>{"dir.ged", "family.ged"}));
  EXPECT_EQ(testkit::FailureOf([&] { files_.Delete("FAMILY.MOD"); }), "File not found");
  // The directory is found despite the other case, so the failure is an access error and not "File
  // not found".
  EXPECT_EQ(testkit::FailureOf([&] { files_.Delete("DIR.GED"); }), "Path/File access error");
  EXPECT_TRUE(fs::is_directory(cwd() / "dir.ged"));
}

TEST_F(FileSystemTest, WriteFileCreatesOrEmptiesTheFileInAnyCase) {
  testkit::WriteFile(cwd() / "Out.TXT", "a long old content");
  // The existing spelling Out.TXT is kept, and nothing of the longer old content may remain after
  // "new".
  files_.WriteFile("OUT.txt", "new");
  files_.WriteFile("fresh.txt", "");
  EXPECT_EQ(testkit::ReadFile(cwd() / "Out.TXT"), "new");
  EXPECT_EQ(testkit::NamesIn(cwd()), (std::vector<std::string>{"Out.TXT", "fresh.txt"}));
  EXPECT_EQ(testkit::FailureOf([&] { files_.WriteFile("nodir\\x.txt", "x"); }), "Path not found");
}

// A file the user names is on disk with its name when WriteFile returns;
// the listing, read back and removed at once, waits for no sync.
TEST(FileSystemSyncTest, OnlyTheListingIsWrittenWithoutASync) {
  using testkit::DiskCall;
  const struct {
    const char* name;
    std::int64_t syncs;  // the file's and its directory's
  } cases[] = {{"OUT.TXT", 2}, {"DIRECT.DIR", 0}, {"direct.dir", 0}, {"sub\\DIRECT.DIR", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScopedTempDir root;
    fs::create_directory(root / "sub");
    io::PosixDisk real;
    testkit::FaultyDisk faulty(real);
    FileSystem files(faulty, root.path(), root.path(), {root.path()});
    files.WriteFile(c.name, "contents\r\n");
    // The two kinds of sync are added up, so the test fixes how many there are but not which kind
    // serves the file or its directory. Calls made by the constructor count too.
    EXPECT_EQ(faulty.calls(DiskCall::kSync) + faulty.calls(DiskCall::kSyncData), c.syncs);
    EXPECT_EQ(testkit::ReadFile(files.HostPath(c.name)), "contents\r\n");
  }
}

// Sets TMPDIR for the life of the object, then puts it back.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

TEST(FileSystemScratchTest, AnUnusableTmpdirGivesWayToTmp) {
  testkit::ScopedTempDir root;
  testkit::WriteFile(root / "a-file", "not a directory");
  for (const std::string& tmpdir : {root / "missing", root / "a-file"}) {
    SCOPED_TRACE(tmpdir);
    // Must precede the FileSystem, whose default scratch parents are worked out when its
    // constructor is called.
    const ScopedTmpdir setting(tmpdir);
    const FileSystem files(disk, root.path(), root.path());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(files.HostPath("DIRECT.DIR").rfind("/tmp/placefix-listing-", 0), 0u);
  }
  // With no place at all, making the file system fails, saying where it tried.
  try {
    // Called directly with explicit parents, so /tmp is not there to fall back on.
    MakeScratchDirectory(disk, {root / "missing", root / "a-file"});
    ADD_FAILURE() << "a scratch directory was made";
  } catch (const base::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Path not found");
    EXPECT_EQ(failure.doing(),
              "making a scratch directory in " + root / "missing" + " or " + root / "a-file");
  }
  EXPECT_EQ(testkit::NamesIn(root.path()), std::vector<std::string>{"a-file"});
}

// Where the file system cannot rename without replacing, a hard link and
// a delete stand in; each step that fails leaves both names as they were.
TEST(FileSystemFaultTest, TheLinkAndDeleteFallbackNeverReplacesOrLoses) {
  using testkit::DiskCall;
  // In the EEXIST row no FAMILY.OLD is on disk, so the refusal must come from the link call
  // itself, as when a file appears at the last moment. In the kUnlink row the link FAMILY.OLD has
  // already been made and must be taken away again to leave FAMILY.GED alone.
  const struct {
    DiskCall call;  // fails after the rename without replacing, with EINVAL
    int error_number;
    std::string outcome;
    std::vector<std::string> names;
  } cases[] = {
      {DiskCall::kRenameNoReplace, EINVAL, "done", {"FAMILY.OLD"}},
      {DiskCall::kLink, EEXIST, "refused: A file named FAMILY.OLD already exists.", {"FAMILY.GED"}},
      {DiskCall::kLink,
       EPERM,
       "refused: The file system refused the rename: permission denied.",
       {"FAMILY.GED"}},
      {DiskCall::kUnlink,
       EIO,
       "refused: The file system refused the rename: a device error.",
       {"FAMILY.GED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::NameOf(c.call));
    testkit::ScopedTempDir dir;
    testkit::WriteFile(dir / "FAMILY.GED", "original");
    io::PosixDisk real;
    testkit::FaultyDisk faulty(real);
    const FileSystem files(faulty, dir.path(), dir.path());
    // Set after the constructor, so making the scratch directory is not disturbed. EINVAL is what
    // sends Rename to the link and delete; the first row injects nothing more, so there they
    // succeed.
    faulty.FailAt(DiskCall::kRenameNoReplace, 1, EINVAL);
    if (c.call != DiskCall::kRenameNoReplace) faulty.FailAt(c.call, 1, c.error_number);
    std::ostringstream outcome;
    outcome << files.Rename("FAMILY.GED", "FAMILY.OLD");
    EXPECT_EQ(outcome.str(), c.outcome);
    EXPECT_EQ(testkit::NamesIn(dir.path()), c.names);
    EXPECT_EQ(testkit::ReadFile(dir / c.names[0]), "original");
  }
}

}  // namespace
}  // namespace dos
