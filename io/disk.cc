/*
 * Passes file operations to the system and turns its convention of -1 and errno into plain error
 * values or a Result. Small helpers do that conversion, and two of them also fill a stat structure
 * or a buffer of unknown size. Slow closes take another path: CloseInBackground queues the
 * descriptor under a mutex, and one lazily started thread takes it off and closes it. The
 * destructor asks that thread to stop and joins it after the queue has drained.
 */
#include "io/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "io/threads.h"

namespace io {
namespace {

// 0 when a call that returns -1 on failure succeeded, else its errno.
int ErrorOf(int returned) { return returned == -1 ? errno : 0; }

// The size a call that returns -1 on failure gave back.
Result<std::size_t> SizeOf(ssize_t returned) {
  if (returned < 0) return {0, errno};
  return {static_cast<std::size_t>(returned), 0};
}

// The call writes straight into the result's value, so that value means something only when the
// error is 0.
template <typename Call>
Result<struct stat> StatusBy(Call call) {
  Result<struct stat> status;
  status.error = ErrorOf(call(&status.value));
  return status;
}

// The names in a list of NUL-terminated names as listxattr gives it.
std::vector<std::string> NamesIn(const std::string& list) {
  std::vector<std::string> names;
  // For "user.a", NUL, "user.b", NUL the ends are 6 and 13, so the search starts at 0, then 7, and
  // stops at 14, the size. An empty list gives no names.
  for (std::size_t from = 0; from < list.size();) {
    const std::size_t end = list.find('\0', from);
    names.push_back(list.substr(from, end - from));
    from = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// What a call of the getxattr kind puts into a buffer it is asked to fill,
// with the buffer grown as long as the value grows meanwhile.
template <typename Call>
Result<std::string> Filled(Call call) {
  for (;;) {
    // A null buffer of size 0 asks only for the present size of the value.
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return {{}, errno};
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = call(value.data(), value.size());
    if (got >= 0) {
      // The value may have shrunk since its size was asked, so the unused tail is cut off.
      value.resize(static_cast<std::size_t>(got));
      return {value, 0};
    }
    // ERANGE means the value outgrew the buffer between the two calls, so the size is asked again.
    // Other errors end the loop.
    if (errno != ERANGE) return {{}, errno};
  }
}

}  // namespace

Result<int> PosixDisk::Open(const std::string& path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), flags, mode);
  return {fd, ErrorOf(fd)};
}

Result<std::size_t> PosixDisk::Read(int fd, char* into, std::size_t size) {
  // Fewer bytes than asked for is a success, so a caller that needs them all has to call again.
  return SizeOf(::read(fd, into, size));
}

Result<std::size_t> PosixDisk::ReadAt(int fd, char* into, std::size_t size, std::uint64_t offset) {
  return SizeOf(::pread(fd, into, size, static_cast<off_t>(offset)));
}

Result<std::size_t> PosixDisk::Write(int fd, const char* data, std::size_t size) {
  return SizeOf(::write(fd, data, size));
}

int PosixDisk::StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size) {
  // This flag only starts the writing and promises nothing about what survives a crash; SyncData
  // or Sync is still needed for that. A size of 0 means up to the end of the file.
  return ErrorOf(::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size),
                                   SYNC_FILE_RANGE_WRITE));
}

int PosixDisk::SyncData(int fd) { return ErrorOf(::fdatasync(fd)); }
int PosixDisk::Sync(int fd) { return ErrorOf(::fsync(fd)); }
int PosixDisk::Close(int fd) { return ErrorOf(::close(fd)); }

int PosixDisk::MakeBlocking(int fd) {
  // The present flags are read first so that others, such as O_APPEND, survive. They belong to the
  // open file description, so duplicates of the descriptor change too.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1) return errno;
  return ErrorOf(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
}

int PosixDisk::Lock(int fd, int operation) { return ErrorOf(::flock(fd, operation)); }

Result<struct stat> PosixDisk::Status(const std::string& path) {
  return StatusBy([&](struct stat* status) { return ::stat(path.c_str(), status); });
}

Result<struct stat> PosixDisk::LinkStatus(const std::string& path) {
  return StatusBy([&](struct stat* status) { return ::lstat(path.c_str(), status); });
}

Result<struct stat> PosixDisk::StatusOf(int fd) {
  return StatusBy([&](struct stat* status) { return ::fstat(fd, status); });
}

int PosixDisk::ChangeGroup(int fd, gid_t group) {
  // An owner of -1 tells fchown to leave the owner as it is.
  return ErrorOf(::fchown(fd, static_cast<uid_t>(-1), group));
}

int PosixDisk::ChangeMode(int fd, mode_t mode) { return ErrorOf(::fchmod(fd, mode)); }

Result<std::vector<std::string>> PosixDisk::AttributeNames(int fd) {
  const Result<std::string> list =
      Filled([fd](char* into, std::size_t size) { return ::flistxattr(fd, into, size); });
  return {NamesIn(list.value), list.error};
}

Result<std::string> PosixDisk::Attribute(int fd, const std::string& name) {
  return Filled(
      [&](char* into, std::size_t size) { return ::fgetxattr(fd, name.c_str(), into, size); });
}

int PosixDisk::SetAttribute(int fd, const std::string& name, const std::string& value) {
  // Flags of 0 create the attribute or replace one that exists. The size is passed along, so NUL
  // bytes in the value are kept.
  return ErrorOf(::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0));
}

int PosixDisk::Rename(const std::string& from, const std::string& to) {
  return ErrorOf(::rename(from.c_str(), to.c_str()));
}

int PosixDisk::RenameNoReplace(const std::string& from, const std::string& to) {
  return ErrorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

int PosixDisk::Exchange(const std::string& one, const std::string& other) {
  // Both names must exist already; the exchange creates neither.
  return ErrorOf(::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE));
}

int PosixDisk::Link(const std::string& from, const std::string& to) {
  return ErrorOf(::link(from.c_str(), to.c_str()));
}

int PosixDisk::LinkOpenFile(int fd, const std::string& to) {
  // The empty path with AT_EMPTY_PATH makes the descriptor itself the source of the link.
  return ErrorOf(::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH));
}

int PosixDisk::Unlink(const std::string& path) { return ErrorOf(::unlink(path.c_str())); }

int PosixDisk::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return ErrorOf(::fchown(fd, owner, group));
}

Result<int> PosixDisk::OpenIn(int directory, const std::string& name, int flags, mode_t mode) {
  const int fd = ::openat(directory, name.c_str(), flags, mode);
  return {fd, fd < 0 ? errno : 0};
}

Result<struct stat> PosixDisk::LinkStatusIn(int directory, const std::string& name) {
  return StatusBy([&](struct stat* status) {
    return ::fstatat(directory, name.c_str(), status, AT_SYMLINK_NOFOLLOW);
  });
}

int PosixDisk::RenameIn(int directory, const std::string& from, const std::string& to) {
  return ErrorOf(::renameat(directory, from.c_str(), directory, to.c_str()));
}

int PosixDisk::UnlinkIn(int directory, const std::string& name) {
  // With flags of 0 a directory is refused.
  return ErrorOf(::unlinkat(directory, name.c_str(), 0));
}

// Through /proc, which any process may use; where there is no /proc, by
// the descriptor itself, which needs CAP_DAC_READ_SEARCH.
int PosixDisk::LinkOpenFileIn(int fd, int directory, const std::string& name) {
  const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  // For descriptor 7 the path is /proc/self/fd/7, a symbolic link. AT_SYMLINK_FOLLOW makes the new
  // name point to the open file and not to that link.
  if (::linkat(AT_FDCWD, proc_path.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  // Only ENOENT leads to the second way; an error such as EEXIST goes straight back to the caller.
  if (errno != ENOENT) return errno;
  return ErrorOf(::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH));
}

Result<std::vector<std::string>> PosixDisk::ListDirectory(const std::string& path) {
  DIR* stream = ::opendir(path.c_str());
  if (stream == nullptr) return {{}, errno};
  Result<std::vector<std::string>> names;
  while (const dirent* entry = ::readdir(stream)) {
    // The view points into the entry, which the next readdir may overwrite, so the name is copied
    // into the list before that.
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.value.emplace_back(name);
  }
  ::closedir(stream);
  return names;
}

Result<std::string> PosixDisk::MakeTemporaryDirectory(const std::string& pattern) {
  // mkdtemp writes the chosen name over the pattern, so it works on a copy.
  std::string path = pattern;
  if (::mkdtemp(path.data()) == nullptr) return {{}, errno};
  return {path, 0};
}

int PosixDisk::RemoveDirectory(const std::string& path) { return ErrorOf(::rmdir(path.c_str())); }

PosixDisk::~PosixDisk() {
  std::thread closer;
  {
    const base::MutexLock lock(mutex_);
    stop_ = true;
    // The thread is moved out under the lock but joined without it: the closer needs the mutex to
    // empty the queue, and joining while holding it would deadlock.
    closer.swap(closer_);
  }
  changed_.NotifyAll();
  // Not joinable when no close ever went to the background.
  if (closer.joinable()) closer.join();
}

// A file whose data takes less room than this is freed in a few
// milliseconds at most, and closed at once: a thread of its own would cost
// more, and a process with no threads to spare stays so.
constexpr blkcnt_t kSmallFileBlocks = (std::int64_t{16} << 20) / 512;

void PosixDisk::CloseInBackground(int fd) {
  struct stat status;
  // st_blocks counts units of 512 bytes, so 16 MiB is 32768 blocks and a file with 32767 is closed
  // here. So is one whose status cannot be read.
  if (::fstat(fd, &status) != 0 || status.st_blocks < kSmallFileBlocks) {
    (void)Close(fd);
    return;
  }
  {
    const base::MutexLock lock(mutex_);
    try {
      // Started before the descriptor is queued: if this throws, the queue holds nothing that no
      // thread would close. The new thread waits for the mutex until this block ends.
      if (!closer_.joinable()) closer_ = ThreadWithoutSignals([this] { CloseQueued(); });
      to_close_.push_back(fd);
      // Marks the descriptor as handed over. If starting the thread or queueing threw, it is still
      // set and gets closed below.
      fd = -1;
    } catch (...) {
      // No thread or no room: the close is waited for.
    }
  }
  changed_.NotifyAll();
  if (fd >= 0) (void)Close(fd);
}

// Closes what is queued, in order, until the disk is destroyed and nothing
// is left.
void PosixDisk::CloseQueued() {
  for (;;) {
    int fd;
    {
      const base::MutexLock lock(mutex_);
      while (!stop_ && to_close_.empty()) changed_.Wait(mutex_);
      // The wait ends with an empty queue only after stop_ is set, so whatever was queued before
      // the stop is still closed.
      if (to_close_.empty()) return;
      // Taken out under the lock but closed after it is released, so a slow close does not hold up
      // callers that queue more.
      fd = to_close_.front();
      to_close_.pop_front();
    }
    (void)Close(fd);
  }
}

}  // namespace io
