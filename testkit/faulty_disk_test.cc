/*
 * Tests FaultyDisk over a real disk in a temporary directory. A Scene supplies the directory, both
 * disks and a file path, and its file is opened through the faulty disk, so that open is counted
 * too. One test runs a table with a call of each kind; the others follow failures, a stop and the
 * counts through real files and several threads.
 */
#include "testkit/faulty_disk.h"

#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/files.h"

namespace testkit {
namespace {

// A file opened through `disk` for writing, and the directory it is in.
struct Scene {
  // The order of the members matters: `disk` keeps a reference to `real`, and `path` is built from
  // `dir`. Destruction runs backwards, so the directory is removed last.
  ScopedTempDir dir;
  io::PosixDisk real;
  FaultyDisk disk{real};
  std::string path = dir / "file";

  // Uses up one kOpen call of the faulty disk. The check is an EXPECT because ASSERT macros can't
  // be used in a function that returns a value. The caller has to close the descriptor.
  int OpenForWriting() {
    const io::Result<int> opened = disk.Open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_TRUE(opened.ok()) << opened.error;
    return opened.value;
  }
};

// One call of each kind, giving back its errno value.
struct CallCase {
  DiskCall call;
  std::function<int(Scene&, int fd)> make;
};

template <typename T>
int ErrorOf(const io::Result<T>& result) {
  return result.error;
}

// The table is made for calls that are refused, so the arguments need only compile and name
// plausible things: the descriptor given to Read is open for writing only, and Exchange pairs a
// file with its own directory.
std::vector<CallCase> EveryCall() {
  // Captured by value, as this local is gone when the lambdas run; `mutable` lets Read and ReadAt
  // write into their own copy.
  char byte = 'x';
  return {
      {DiskCall::kOpen, [](Scene& s, int) { return ErrorOf(s.disk.Open(s.path, O_RDONLY, 0)); }},
      {DiskCall::kRead,
       [byte](Scene& s, int fd) mutable { return ErrorOf(s.disk.Read(fd, &byte, 1)); }},
      {DiskCall::kReadAt,
       [byte](Scene& s, int fd) mutable { return ErrorOf(s.disk.ReadAt(fd, &byte, 1, 0)); }},
      {DiskCall::kWrite, [](Scene& s, int fd) { return ErrorOf(s.disk.Write(fd, "x", 1)); }},
      {DiskCall::kStartWriteBack, [](Scene& s, int fd) { return s.disk.StartWriteBack(fd, 0, 1); }},
      {DiskCall::kSyncData, [](Scene& s, int fd) { return s.disk.SyncData(fd); }},
      {DiskCall::kSync, [](Scene& s, int fd) { return s.disk.Sync(fd); }},
      {DiskCall::kClose, [](Scene& s, int fd) { return s.disk.Close(fd); }},
      {DiskCall::kMakeBlocking, [](Scene& s, int fd) { return s.disk.MakeBlocking(fd); }},
      {DiskCall::kLock, [](Scene& s, int fd) { return s.disk.Lock(fd, LOCK_SH); }},
      {DiskCall::kStatus, [](Scene& s, int) { return ErrorOf(s.disk.Status(s.path)); }},
      {DiskCall::kLinkStatus, [](Scene& s, int) { return ErrorOf(s.disk.LinkStatus(s.path)); }},
      {DiskCall::kStatusOf, [](Scene& s, int fd) { return ErrorOf(s.disk.StatusOf(fd)); }},
      {DiskCall::kChangeGroup, [](Scene& s, int fd) { return s.disk.ChangeGroup(fd, getegid()); }},
      {DiskCall::kChangeMode, [](Scene& s, int fd) { return s.disk.ChangeMode(fd, 0600); }},
      {DiskCall::kChangeOwner,
       [](Scene& s, int fd) { return s.disk.ChangeOwner(fd, geteuid(), getegid()); }},
      {DiskCall::kAttributeNames,
       [](Scene& s, int fd) { return ErrorOf(s.disk.AttributeNames(fd)); }},
      {DiskCall::kAttribute,
       [](Scene& s, int fd) { return ErrorOf(s.disk.Attribute(fd, "user.none")); }},
      {DiskCall::kSetAttribute,
       [](Scene& s, int fd) { return s.disk.SetAttribute(fd, "user.test", "1"); }},
      {DiskCall::kRename, [](Scene& s, int) { return s.disk.Rename(s.path, s.dir / "renamed"); }},
      {DiskCall::kRenameNoReplace,
       [](Scene& s, int) { return s.disk.RenameNoReplace(s.path, s.dir / "renamed"); }},
      {DiskCall::kExchange, [](Scene& s, int) { return s.disk.Exchange(s.path, s.dir.path()); }},
      {DiskCall::kLink, [](Scene& s, int) { return s.disk.Link(s.path, s.dir / "linked"); }},
      {DiskCall::kLinkOpenFile,
       [](Scene& s, int fd) { return s.disk.LinkOpenFile(fd, s.dir / "linked"); }},
      {DiskCall::kUnlink, [](Scene& s, int) { return s.disk.Unlink(s.path); }},
      {DiskCall::kOpenIn,
       [](Scene& s, int) { return ErrorOf(s.disk.OpenIn(AT_FDCWD, s.path, O_RDONLY, 0)); }},
      {DiskCall::kLinkStatusIn,
       [](Scene& s, int) { return ErrorOf(s.disk.LinkStatusIn(AT_FDCWD, s.path)); }},
      {DiskCall::kRenameIn,
       [](Scene& s, int) { return s.disk.RenameIn(AT_FDCWD, s.path, s.dir / "renamed"); }},
      {DiskCall::kUnlinkIn, [](Scene& s, int) { return s.disk.UnlinkIn(AT_FDCWD, s.path); }},
      {DiskCall::kLinkOpenFileIn,
       [](Scene& s, int fd) { return s.disk.LinkOpenFileIn(fd, AT_FDCWD, s.dir / "linked"); }},
      {DiskCall::kListDirectory,
       [](Scene& s, int) { return ErrorOf(s.disk.ListDirectory(s.dir.path())); }},
      {DiskCall::kMakeTemporaryDirectory,
       [](Scene& s, int) { return ErrorOf(s.disk.MakeTemporaryDirectory(s.dir / "t-XXXXXX")); }},
      {DiskCall::kRemoveDirectory,
       [](Scene& s, int) { return s.disk.RemoveDirectory(s.dir / "none"); }},
  };
}

TEST(FaultyDiskTest, EveryKindOfCallFailsWhereAskedAndIsCountedAsItsOwnKind) {
  const std::vector<CallCase> cases = EveryCall();
  // Catches a kind added to DiskCall without a case here.
  ASSERT_EQ(cases.size(), kDiskCalls);
  for (const CallCase& c : cases) {
    // A new scene for each case starts the counts at zero and leaves no plan from the case before.
    Scene scene;
    const int fd = scene.OpenForWriting();
    // Counts from now on: for kOpen, the scene's open was call 1, so call 2 is the one that fails.
    scene.disk.FailAt(c.call, 1, EXDEV);
    EXPECT_EQ(c.make(scene, fd), EXDEV) << NameOf(c.call);
    for (std::size_t kind = 0; kind < kDiskCalls; ++kind) {
      const auto other = static_cast<DiskCall>(kind);
      // The scene's own open counts as well.
      const std::int64_t want = (other == c.call) + (other == DiskCall::kOpen);
      EXPECT_EQ(scene.disk.calls(other), want) << NameOf(c.call) << " counted as " << NameOf(other);
    }
    // Close has let go of the descriptor even though it reported EXDEV, so closing again would
    // fail. The other cases close through the real disk, which no plan touches.
    if (c.call != DiskCall::kClose) {
      EXPECT_EQ(scene.real.Close(fd), 0) << NameOf(c.call);
    }
  }
}

TEST(FaultyDiskTest, PassesCallsOnUntilTheNthWhichFailsOnceOrFromThenOn) {
  Scene scene;
  const int fd = scene.OpenForWriting();
  scene.disk.FailAt(DiskCall::kWrite, 2, ENOSPC);
  // Braced initializers are evaluated from left to right, so the writes are made in the order a,
  // b, c.
  const std::vector<int> once = {ErrorOf(scene.disk.Write(fd, "a", 1)),
                                 ErrorOf(scene.disk.Write(fd, "b", 1)),
                                 ErrorOf(scene.disk.Write(fd, "c", 1))};
  EXPECT_EQ(once, (std::vector<int>{0, ENOSPC, 0}));
  // Three writes are counted by now, so the plan starts at call 4: "d" is call 4 and "e" call 5,
  // and both fail.
  scene.disk.FailAt(DiskCall::kWrite, 1, EIO, true);
  EXPECT_EQ(ErrorOf(scene.disk.Write(fd, "d", 1)), EIO);
  EXPECT_EQ(ErrorOf(scene.disk.Write(fd, "e", 1)), EIO);
  EXPECT_EQ(scene.disk.Close(fd), 0);
  // The failed writes never reached the file.
  EXPECT_EQ(ReadFile(scene.path), "ac");
  // Three writes before the second plan and two after it; the three refused ones are counted as
  // well.
  EXPECT_EQ(scene.disk.calls(DiskCall::kWrite), 5);
}

TEST(FaultyDiskTest, AStopThrowsAndNoLaterCallReachesTheDisk) {
  Scene scene;
  const int fd = scene.OpenForWriting();
  ASSERT_EQ(ErrorOf(scene.disk.Write(fd, "kept", 4)), 0);
  // Planned after the write of "kept", so the file has contents that must outlive the stop.
  scene.disk.StopAt(DiskCall::kRename, 1);
  EXPECT_THROW((void)scene.disk.Rename(scene.path, scene.dir / "renamed"), DiskStopped);
  EXPECT_TRUE(scene.disk.stopped());
  EXPECT_EQ(ErrorOf(scene.disk.Write(fd, "lost", 4)), EIO);
  EXPECT_EQ(scene.disk.Unlink(scene.path), EIO);
  // The same call that threw before now returns EIO, as the stop throws once.
  EXPECT_EQ(scene.disk.Rename(scene.path, scene.dir / "renamed"), EIO);
  EXPECT_EQ(NamesIn(scene.dir.path()), std::vector<std::string>{"file"});
  EXPECT_EQ(ReadFile(scene.path), "kept");
  // A close still lets go of the descriptor.
  EXPECT_EQ(scene.disk.Close(fd), EIO);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(FaultyDiskTest, CountsCallsFromSeveralThreadsExactly) {
  Scene scene;
  // Call 1000 falls somewhere in the middle of the 2000, in whichever thread happens to make it.
  scene.disk.FailAt(DiskCall::kStatus, 1000, ENOENT);
  std::vector<std::thread> threads;
  // Has its full size before the threads start, because they hold references to its elements. Each
  // thread adds to its own element, and the sums are read only after the joins.
  std::vector<int> failed(4, 0);
  for (int& count : failed) {
    threads.emplace_back([&scene, &count] {
      for (int i = 0; i < 500; ++i) count += !scene.disk.Status(scene.dir.path()).ok();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads with 500 calls each; a lost update in the count would give less.
  EXPECT_EQ(scene.disk.calls(DiskCall::kStatus), 2000);
  EXPECT_EQ(failed[0] + failed[1] + failed[2] + failed[3], 1);
}

}  // namespace
}  // namespace testkit
