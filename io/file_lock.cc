#include "io/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "io/host_file.h"

namespace io {

FileLock::FileLock(Disk& disk, const std::string& host_path) : disk_(disk) {
  // A device is not even opened. What cannot be opened here, the run that
  // reads it reports.
  const Result<struct stat> named = disk_.Status(host_path);
  if (!named.ok() || !S_ISREG(named.value.st_mode)) return;
  const Result<int> opened = disk_.Open(host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (!opened.ok()) return;
  fd_ = opened.value;
  const Result<struct stat> open = disk_.StatusOf(fd_);
  const bool regular = open.ok() && S_ISREG(open.value.st_mode);
  if (regular && disk_.Lock(fd_, LOCK_EX | LOCK_NB) == EWOULDBLOCK) {
    (void)disk_.Close(fd_);
    fd_ = -1;
    throw base::Failure(
        HostFileAt(host_path).name + " is in use by another PLACEFIX; nothing was converted.",
        "locking " + host_path);
  }
  // Any other failure of the lock (ENOLCK, a file system without locks)
  // leaves the file unlocked, as other programs leave it.
}

FileLock::~FileLock() {
  // Whatever the disk does, nothing leaves a destructor.
  try {
    if (fd_ >= 0) (void)disk_.Close(fd_);
  } catch (...) {
  }
}

}  // namespace io
