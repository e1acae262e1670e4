#include "io/new_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/process.h"

namespace io {
namespace {

PosixDisk disk;

// Until Commit the file has no name in its directory, hidden or not; then
// it has its final name, whatever its length.
TEST(NewFileTest, TheFileHasNoNameUntilItIsWholeThenItsOwnOfAnyLength) {
  testkit::ScopedTempDir dir;
  const std::string longest(255 - 4, 'n');  // the longest name the system takes, with ".mod"
  for (const std::string& name : {std::string("FAMILY.MOD"), longest + ".mod"}) {
    SCOPED_TRACE(name.size());
    NewFile file(disk, dir / name);
    file.Write("0 TRLR\r\n", 8);
    EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{});
    EXPECT_TRUE(testkit::UnnamedFileOf(::getpid(), dir.path()).has_value());
    EXPECT_EQ(file.Commit(std::nullopt), AccessCopied::kAll);
    EXPECT_EQ(testkit::ReadFile(dir / name), "0 TRLR\r\n");
    std::remove((dir / name).c_str());
  }
}

// Whatever happens to the directory's path meanwhile, a file let go before
// Commit leaves nothing behind.
TEST(NewFileTest, AFileNotCommittedLeavesNothingEvenWhenItsDirectoryMoved) {
  testkit::ScopedTempDir dir;
  ASSERT_EQ(::mkdir((dir / "gen").c_str(), 0700), 0);
  {
    NewFile file(disk, dir / "gen/FAMILY.MOD");
    file.Write("0 HEAD\r\n", 8);
    ASSERT_EQ(::rename((dir / "gen").c_str(), (dir / "moved").c_str()), 0);
  }
  EXPECT_EQ(testkit::NamesIn(dir / "moved"), std::vector<std::string>{});
  EXPECT_EQ(testkit::NamesIn(dir.path()), std::vector<std::string>{"moved"});
}

// The mode bits a file at `path` was given by GiveAccess with `permissions`,
// and what GiveAccess said, as "0600 owner-only".
std::string AccessGiven(const std::string& path, const Permissions& permissions) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create";
  const AccessCopied access = GiveAccess(disk, fd, permissions, path);
  struct stat status;
  ::fstat(fd, &status);
  ::close(fd);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
  return std::string(mode) + (access == AccessCopied::kAll ? " all" : " owner-only");
}

TEST(NewFileTest, AccessThatCannotBeCopiedWhollyIsNarrowedNeverWidened) {
  testkit::ScopedTempDir dir;
  // An ACL the file system refuses: the owner alone may use the file.
  EXPECT_EQ(AccessGiven(
                dir / "acl.mod",
                Permissions{
                    0664, ::getegid(), std::nullopt, {{"system.posix_acl_access", "not an ACL"}}}),
            "0600 owner-only");
  // A group the process may not give keeps no group bits; a user that only
  // root may set stays the process's own.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string given = testkit::InChildProcess([&] {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      return std::string("cannot leave root");
    return AccessGiven(dir / "group.mod", Permissions{06664, 0, 0, {}});
  });
  EXPECT_EQ(given, "0604 all");
}

}  // namespace
}  // namespace io
