// The calls the program makes to the file system, behind one small interface
// that whatever works on files is given: PosixDisk over the real system
// calls, and in tests a disk that fails or stops at a chosen call. Each call
// is one system call as the system makes it: it retries nothing (EINTR comes
// back like any other error) and reports errors as errno values, which the
// caller turns into the program's message (io/file_error.h).
#ifndef PLACEFIX_IO_DISK_H_
#define PLACEFIX_IO_DISK_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "base/mutex.h"

namespace io {

// What a call that gives a value gives back: the value when `error` is 0,
// else the errno value the call failed with.
template <typename T>
struct [[nodiscard]] Result {
  T value{};
  int error = 0;
  bool ok() const { return error == 0; }
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Files. The open descriptor, with open(2)'s `flags` and `mode`.
  virtual Result<int> Open(const std::string& path, int flags, mode_t mode) = 0;
  // Bytes read into `into`, at most `size`; 0 at the end of data.
  virtual Result<std::size_t> Read(int fd, char* into, std::size_t size) = 0;
  // The same from `offset`, leaving the descriptor's own offset alone.
  virtual Result<std::size_t> ReadAt(int fd, char* into, std::size_t size,
                                     std::uint64_t offset) = 0;
  // Bytes of `data` written, at most `size`.
  virtual Result<std::size_t> Write(int fd, const char* data, std::size_t size) = 0;
  // Asks the system to start writing `size` bytes from `offset` to the disk
  // (sync_file_range), without waiting.
  virtual int StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size) = 0;
  // Waits until the data of the file is on disk (fdatasync).
  virtual int SyncData(int fd) = 0;
  // Waits until the file, data and metadata, is on disk (fsync).
  virtual int Sync(int fd) = 0;
  virtual int Close(int fd) = 0;
  // Closes `fd`, whose file nothing more is to be written to or read from,
  // without waiting: the last close of a file that has lost its name frees
  // its data, tens of milliseconds for every hundred MB. A disk may do it
  // in the background, before it is destroyed; by default it closes at once.
  // Whatever fails is ignored.
  virtual void CloseInBackground(int fd) { (void)Close(fd); }
  // Takes O_NONBLOCK off the open file.
  virtual int MakeBlocking(int fd) = 0;
  // Takes or lets go of an advisory lock (flock(2)'s `operation`).
  virtual int Lock(int fd, int operation) = 0;

  // What a file is. Status follows symbolic links, LinkStatus does not.
  virtual Result<struct stat> Status(const std::string& path) = 0;
  virtual Result<struct stat> LinkStatus(const std::string& path) = 0;
  virtual Result<struct stat> StatusOf(int fd) = 0;
  // The group (fchown with the owner kept) and the permission bits of an
  // open file.
  virtual int ChangeGroup(int fd, gid_t group) = 0;
  virtual int ChangeMode(int fd, mode_t mode) = 0;
  // The owner and the group of an open file (fchown), which only a
  // privileged process may give.
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group) = 0;
  // The extended attributes of an open file (ACLs among them): their names,
  // the value of one, and setting one.
  virtual Result<std::vector<std::string>> AttributeNames(int fd) = 0;
  virtual Result<std::string> Attribute(int fd, const std::string& name) = 0;
  virtual int SetAttribute(int fd, const std::string& name, const std::string& value) = 0;

  // Names. Rename replaces whatever stands at `to`; RenameNoReplace fails
  // with EEXIST when something does (EINVAL, ENOSYS or ENOTSUP where the
  // file system cannot tell); Exchange swaps the two names in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual int Exchange(const std::string& one, const std::string& other) = 0;
  // A further name `to` for the file at `from` (link(2)).
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // A name `to` for the open file `fd`, such as one opened with O_TMPFILE
  // (linkat with AT_EMPTY_PATH).
  virtual int LinkOpenFile(int fd, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;

  // Names in the open directory `directory`, whatever becomes of its path:
  // opening (openat; "." with O_TMPFILE opens a new file without a name),
  // what a name is without following links, a rename that replaces
  // whatever stands at `to`, removing a name, and a name for the open file
  // `fd`, such as one without a name.
  virtual Result<int> OpenIn(int directory, const std::string& name, int flags, mode_t mode) = 0;
  virtual Result<struct stat> LinkStatusIn(int directory, const std::string& name) = 0;
  virtual int RenameIn(int directory, const std::string& from, const std::string& to) = 0;
  virtual int UnlinkIn(int directory, const std::string& name) = 0;
  virtual int LinkOpenFileIn(int fd, int directory, const std::string& name) = 0;

  // Directories. The names in `path`, "." and ".." left out, in the order
  // the system gives them.
  virtual Result<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  // A new private directory from `pattern`, which ends in "XXXXXX" (mkdtemp).
  virtual Result<std::string> MakeTemporaryDirectory(const std::string& pattern) = 0;
  virtual int RemoveDirectory(const std::string& path) = 0;
};

// The real file system.
class PosixDisk final : public Disk {
 public:
  PosixDisk() = default;
  // Waits for the closes it was given to do in the background.
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  Result<int> Open(const std::string& path, int flags, mode_t mode) override;
  Result<std::size_t> Read(int fd, char* into, std::size_t size) override;
  Result<std::size_t> ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset) override;
  Result<std::size_t> Write(int fd, const char* data, std::size_t size) override;
  int StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size) override;
  int SyncData(int fd) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int MakeBlocking(int fd) override;
  int Lock(int fd, int operation) override;
  Result<struct stat> Status(const std::string& path) override;
  Result<struct stat> LinkStatus(const std::string& path) override;
  Result<struct stat> StatusOf(int fd) override;
  int ChangeGroup(int fd, gid_t group) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  Result<std::vector<std::string>> AttributeNames(int fd) override;
  Result<std::string> Attribute(int fd, const std::string& name) override;
  int SetAttribute(int fd, const std::string& name, const std::string& value) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& one, const std::string& other) override;
  int Link(const std::string& from, const std::string& to) override;
  int LinkOpenFile(int fd, const std::string& to) override;
  int Unlink(const std::string& path) override;
  Result<int> OpenIn(int directory, const std::string& name, int flags, mode_t mode) override;
  Result<struct stat> LinkStatusIn(int directory, const std::string& name) override;
  int RenameIn(int directory, const std::string& from, const std::string& to) override;
  int UnlinkIn(int directory, const std::string& name) override;
  int LinkOpenFileIn(int fd, int directory, const std::string& name) override;
  Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  Result<std::string> MakeTemporaryDirectory(const std::string& pattern) override;
  int RemoveDirectory(const std::string& path) override;
  // In a thread of its own, started on the first call, for a file that
  // takes 16 MiB or more on disk; a smaller one at once.
  void CloseInBackground(int fd) override;

 private:
  void CloseQueued();

  base::Mutex mutex_;
  base::CondVar changed_;
  std::deque<int> to_close_ GUARDED_BY(mutex_);
  bool stop_ GUARDED_BY(mutex_) = false;
  std::thread closer_ GUARDED_BY(mutex_);
};

}  // namespace io

#endif  // PLACEFIX_IO_DISK_H_
