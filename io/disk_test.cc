#include "io/disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "testkit/files.h"

namespace io {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int OpenForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
}

TEST(PosixDiskTest, ClosesInTheBackgroundBeforeItIsDestroyed) {
  testkit::ScopedTempDir dir;
  std::optional<PosixDisk> disk(std::in_place);
  // Two descriptors of a file large enough to be freed in the background,
  // and one of a small file, closed at once.
  const int fds[3] = {OpenForWriting(dir / "LARGE"), OpenForWriting(dir / "LARGE"),
                      OpenForWriting(dir / "SMALL")};
  for (const int fd : fds) ASSERT_GE(fd, 0);
  const std::string data(std::size_t{16} << 20, 'x');
  ASSERT_EQ(::write(fds[0], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ASSERT_EQ(::unlink((dir / "LARGE").c_str()), 0);
  for (const int fd : fds) disk->CloseInBackground(fd);
  EXPECT_FALSE(IsOpen(fds[2]));
  disk.reset();
  for (const int fd : fds) EXPECT_FALSE(IsOpen(fd)) << fd;
}

}  // namespace
}  // namespace io
