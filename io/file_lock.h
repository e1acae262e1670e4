// An advisory lock on the file a pass works on, so that two PLACEFIX
// processes never convert and rename the same file at once. Other programs
// do not look at it; the checks of the renames catch what they do.
#ifndef PLACEFIX_IO_FILE_LOCK_H_
#define PLACEFIX_IO_FILE_LOCK_H_

#include <string>

#include "io/disk.h"

namespace io {

class FileLock {
 public:
  // Locks the regular file at `host_path` (a FIFO or a device is never
  // waited on), without waiting. Fails with "<name> is in use by another
  // PLACEFIX; nothing was converted." when another process holds it, the
  // name being the file's host name. A file that cannot be opened or
  // locked (a file system without locks) is left unlocked: the run that
  // reads it says what is wrong with it.
  FileLock(Disk& disk, const std::string& host_path);
  // Lets go of the lock.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  Disk& disk_;
  int fd_ = -1;
};

}  // namespace io

#endif  // PLACEFIX_IO_FILE_LOCK_H_
