/*
 * Runs the two renames that end a pass on real files in a temporary directory and compares the
 * whole directory afterwards, names and contents together. Each test lays down an original and its
 * copy, records their states as a conversion would, may then disturb the directory, and calls the
 * renames with the recorded states. The order matters: a change made before the states are
 * recorded would count as part of the pass and not be noticed.
 */
#include "dos/pass_renames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "testkit/files.h"

namespace dos {
namespace {

using Tree = std::map<std::string, std::string>;

// The two contents differ in the PLAC line, so a directory listing with contents shows which file
// ended up under which name.
constexpr char kOriginal[] = "0 HEAD\r\n2 PLAC London\r\n0 TRLR\r\n";
constexpr char kCopy[] = "0 HEAD\r\n2 PLAC ,,,London\r\n0 TRLR\r\n";

io::FileState StateAt(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return io::StateOf(status);
}

class PassRenamesTest : public ::testing::Test {
 protected:
  // The pass's two files, as a run leaves them: `original` and its copy.
  PassFiles Pass(const std::string& original = "FAMILY.GED") {
    // Both files are written before either state is read, so the states describe the finished
    // files. Calling this again in the same test resets the contents and gives fresh states.
    testkit::WriteFile(dir_ / original, kOriginal);
    testkit::WriteFile(dir_ / CopyName(original), kCopy);
    return {dir_.path(), original, StateAt(dir_ / original), StateAt(dir_ / CopyName(original))};
  }
  Tree Files() const { return testkit::DirectoryTree(dir_.path()); }

  testkit::ScopedTempDir dir_;
  io::PosixDisk disk_;
};

TEST_F(PassRenamesTest, KeepTheNameLeavesTheOriginalAsOldAndTheCopyUnderItsName) {
  const RenameOutcome renamed = PutCopyInPlace(disk_, Pass());
  EXPECT_EQ(renamed.outcome, base::Outcome::Done());
  // The comparison is of the full tree, so it also proves that the original's spare link at
  // FAMILY.MOD was removed after the swap.
  EXPECT_EQ(Files(), (Tree{{"FAMILY.OLD", kOriginal}, {"FAMILY.GED", kCopy}}));
}

// A twin that differs only in case is another file: it stops neither rename.
TEST_F(PassRenamesTest, ACaseTwinOfTheOriginalStaysAndBothRenamesAreDone) {
  // Only the kept name FAMILY.OLD has to be free in every case here; family.ged does not clash
  // with it.
  testkit::WriteFile(dir_ / "family.ged", "the twin");
  EXPECT_EQ(PutCopyInPlace(disk_, Pass()).outcome, base::Outcome::Done());
  EXPECT_EQ(Files(),
            (Tree{{"FAMILY.OLD", kOriginal}, {"FAMILY.GED", kCopy}, {"family.ged", "the twin"}}));
}

// The copy cannot be renamed: the first step (the original's second name)
// is taken back, and both files stand as before, the twin untouched.
TEST_F(PassRenamesTest, WhenTheCopyCannotTakeTheNameNothingIsRenamed) {
  testkit::WriteFile(dir_ / "family.ged", "the twin");
  for (const bool keep_the_name : {true, false}) {
    SCOPED_TRACE(keep_the_name ? "keep the name" : "a new name");
    // The states must be taken anew in each round: making and removing the second name FAMILY.OLD
    // in the first round alters the original's change time, and the check of the original compares
    // that too.
    const PassFiles files = Pass();
    // The flag goes on after the states are recorded and leaves the original free to be linked. So
    // "keep the name" gets as far as the exchange, fails there and has to remove FAMILY.OLD again,
    // while the new name fails at its single rename.
    if (!testkit::SetImmutable(dir_ / "FAMILY.MOD", true))
      GTEST_SKIP() << "the file system or the process cannot make a file immutable";
    const RenameOutcome renamed =
        keep_the_name ? PutCopyInPlace(disk_, files) : GiveCopyNewName(disk_, files, "NEWFAM.GED");
    // Cleared before the checks, because the next round writes FAMILY.MOD again and an immutable
    // file can be neither written nor deleted.
    testkit::SetImmutable(dir_ / "FAMILY.MOD", false);
    EXPECT_EQ(renamed.outcome,
              base::Outcome::Refused("The file system refused the rename: permission denied."));
    EXPECT_EQ(renamed.standing, Standing::kAsBefore);
    EXPECT_EQ(Files(),
              (Tree{{"FAMILY.GED", kOriginal}, {"FAMILY.MOD", kCopy}, {"family.ged", "the twin"}}));
  }
}

TEST_F(PassRenamesTest, ATakenNameOrAMissingOriginalStopsTheRenameBeforeAnythingMoves) {
  const auto write_other = [](const std::string& path) { testkit::WriteFile(path, "x"); };
  const auto remove = [](const std::string& path) { std::remove(path.c_str()); };
  const struct {
    const char* why;
    bool keep_the_name;  // else the new name NEWFAM.GED
    const char* other;   // the file that `change` works on
    std::function<void(const std::string&)> change;
    const char* refusal;
  } cases[] = {
      {"the old name in another case", true, "family.Old", write_other,
       "A file named family.Old already exists."},
      {"the new name in another case", false, "newfam.ged", write_other,
       "A file named newfam.ged already exists."},
      {"the original gone, keep the name", true, "FAMILY.GED", remove,
       "The file FAMILY.GED is no longer there."},
      {"the original gone, a new name", false, "FAMILY.GED", remove,
       "The file FAMILY.GED is no longer there."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A file left by the case before, such as family.Old, would otherwise block the next one.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    const PassFiles files = Pass();
    c.change(dir_ / c.other);
    // Taken after the change, so the expected tree includes the added file or lacks the removed
    // one, and shows only what the rename itself did.
    const Tree before = Files();
    const RenameOutcome renamed = c.keep_the_name ? PutCopyInPlace(disk_, files)
                                                  : GiveCopyNewName(disk_, files, "NEWFAM.GED");
    // The refusal names the file as it is spelt in the directory: asking for FAMILY.OLD reports
    // family.Old.
    EXPECT_EQ(renamed.outcome, base::Outcome::Refused(c.refusal));
    EXPECT_EQ(Files(), before);
  }
}

// Another program that wrote to either file between the run and the
// answer stops both answers: nothing is renamed, and each file keeps the
// name it had.
TEST_F(PassRenamesTest, AFileChangedByAnotherProgramStopsBothAnswers) {
  // Puts a new file under the old name, as editors that save through a temporary file do, so the
  // file's identity changes along with its contents.
  const auto replace = [](const std::string& path, const std::string& contents) {
    testkit::WriteFile(path + ".new", contents);
    ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
  };
  // Keeps the same file and changes only its contents, size and times. Without O_CREAT the open
  // fails if the file is not there, so a misspelt path cannot pass unnoticed.
  const auto rewrite = [](const std::string& path, const std::string& contents) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ::close(fd);
  };
  const std::string edited = "0 HEAD\r\n2 PLAC Paris\r\n1 NOTE the user's edit\r\n0 TRLR\r\n";
  const struct {
    const char* why;
    std::function<void(const std::string& dir)> change;
    const char* refusal;
    Standing standing;
    Tree after;
  } cases[] = {
      {"the original edited in place", [&](auto& dir) { rewrite(dir + "/FAMILY.GED", edited); },
       "FAMILY.GED was changed by another program while PLACEFIX worked; nothing was renamed.",
       Standing::kAsBefore, Tree{{"FAMILY.GED", edited}, {"FAMILY.MOD", kCopy}}},
      {"the original saved by a rename", [&](auto& dir) { replace(dir + "/FAMILY.GED", edited); },
       "FAMILY.GED was changed by another program while PLACEFIX worked; nothing was renamed.",
       Standing::kAsBefore, Tree{{"FAMILY.GED", edited}, {"FAMILY.MOD", kCopy}}},
      {"the original cut short",
       [&](auto& dir) { ASSERT_EQ(::truncate((dir + "/FAMILY.GED").c_str(), 8), 0); },
       "FAMILY.GED was changed by another program while PLACEFIX worked; nothing was renamed.",
       Standing::kAsBefore, Tree{{"FAMILY.GED", "0 HEAD\r\n"}, {"FAMILY.MOD", kCopy}}},
      {"the copy's name given to another file",
       [&](auto& dir) { replace(dir + "/FAMILY.MOD", "another copy"); },
       "FAMILY.MOD was changed by another program while PLACEFIX worked; nothing was renamed.",
       Standing::kCopyChanged, Tree{{"FAMILY.GED", kOriginal}, {"FAMILY.MOD", "another copy"}}},
      {"the copy rewritten", [&](auto& dir) { rewrite(dir + "/FAMILY.MOD", "rewritten"); },
       "FAMILY.MOD was changed by another program while PLACEFIX worked; nothing was renamed.",
       Standing::kCopyChanged, Tree{{"FAMILY.GED", kOriginal}, {"FAMILY.MOD", "rewritten"}}},
  };
  // The truncated case cuts the 31-byte original to 8 bytes, which is exactly its first line with
  // the line end, "0 HEAD\r\n".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The states are recorded before the change, which is what makes them stale. No clearing of
    // the directory is needed between cases, since a refused rename leaves just these two names
    // and both are written again.
    const PassFiles files = Pass();
    c.change(dir_.path());
    // Both calls run, in this order, while the list is built and before the first check. The
    // second can use the same states because the first is refused before it renames anything.
    for (const RenameOutcome& renamed :
         {PutCopyInPlace(disk_, files), GiveCopyNewName(disk_, files, "NEWFAM.GED")}) {
      EXPECT_EQ(renamed.outcome, base::Outcome::Refused(c.refusal));
      // The standing tells the two kinds of change apart: an edited original still has its own
      // copy beside it, while a changed FAMILY.MOD is no longer the file the pass wrote.
      EXPECT_EQ(renamed.standing, c.standing);
    }
    EXPECT_EQ(Files(), c.after);
  }
}

}  // namespace
}  // namespace dos
