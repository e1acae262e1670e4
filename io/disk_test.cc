#include "io/disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "testkit/files.h"

namespace io {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(PosixDiskTest, ClosesInTheBackgroundBeforeItIsDestroyed) {
  testkit::ScopedTempDir dir;
  std::optional<PosixDisk> disk(std::in_place);
  int fds[3];
  for (int& fd : fds) {
    fd = ::open((dir / "FILE").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
  }
  ASSERT_EQ(::unlink((dir / "FILE").c_str()), 0);
  for (const int fd : fds) disk->CloseInBackground(fd);
  disk.reset();
  for (const int fd : fds) EXPECT_FALSE(IsOpen(fd)) << fd;
}

}  // namespace
}  // namespace io
