#include "io/file_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testkit/checks.h"
#include "testkit/files.h"
#include "testkit/process.h"

namespace io {
namespace {

PosixDisk disk;

// What a second process gets that locks `path`: "" when it may work on it.
std::string LockInAnotherProcess(const std::string& path) {
  return testkit::InChildProcess(
      [&] { return testkit::FailureOf([&] { FileLock lock(disk, path); }); });
}

TEST(FileLockTest, ASecondProcessFindsTheFileInUseUntilTheFirstLetsGo) {
  testkit::ScopedTempDir dir;
  testkit::WriteFile(dir / "FAMILY.GED", "0 HEAD\r\n");
  std::optional<FileLock> lock(std::in_place, disk, dir / "FAMILY.GED");
  EXPECT_EQ(LockInAnotherProcess(dir / "FAMILY.GED"),
            "FAMILY.GED is in use by another PLACEFIX; nothing was converted.");
  // Another file of the same directory is free.
  testkit::WriteFile(dir / "OTHER.GED", "0 HEAD\r\n");
  EXPECT_EQ(LockInAnotherProcess(dir / "OTHER.GED"), "");
  lock.reset();
  EXPECT_EQ(LockInAnotherProcess(dir / "FAMILY.GED"), "");
}

// What cannot be locked is left to the run that reads it to refuse.
TEST(FileLockTest, AMissingFileOrAFifoIsNeitherLockedNorRefused) {
  testkit::ScopedTempDir dir;
  EXPECT_EQ(testkit::FailureOf([&] { FileLock lock(disk, dir / "GONE.GED"); }), "");
  ASSERT_EQ(::mkfifo((dir / "FIFO.GED").c_str(), 0600), 0);
  EXPECT_EQ(testkit::FailureOf([&] { FileLock lock(disk, dir / "FIFO.GED"); }), "");
}

}  // namespace
}  // namespace io
