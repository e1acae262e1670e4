// A disk for tests that passes every call to another disk (the real one,
// usually) until a chosen call of a chosen kind, which it fails with a chosen
// error, or where it stops as a machine would stop at a power cut: that call
// and every later one never reach the disk (a close still lets go of its
// descriptor, which changes nothing on disk).
#ifndef PLACEFIX_TESTKIT_FAULTY_DISK_H_
#define PLACEFIX_TESTKIT_FAULTY_DISK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/mutex.h"
#include "io/disk.h"

namespace testkit {

// The kinds of call, one for each method of io::Disk.
enum class DiskCall {
  kOpen,
  kRead,
  kReadAt,
  kWrite,
  kStartWriteBack,
  kSyncData,
  kSync,
  kClose,
  kMakeBlocking,
  kLock,
  kStatus,
  kLinkStatus,
  kStatusOf,
  kChangeGroup,
  kChangeMode,
  kChangeOwner,
  kAttributeNames,
  kAttribute,
  kSetAttribute,
  kRename,
  kRenameNoReplace,
  kExchange,
  kLink,
  kLinkOpenFile,
  kUnlink,
  kOpenIn,
  kLinkStatusIn,
  kRenameIn,
  kUnlinkIn,
  kLinkOpenFileIn,
  kListDirectory,
  kMakeTemporaryDirectory,
  kRemoveDirectory,
};
inline constexpr std::size_t kDiskCalls = static_cast<std::size_t>(DiskCall::kRemoveDirectory) + 1;

// The name of a kind of call ("Write"), for test messages.
const char* NameOf(DiskCall call);

// What the call that stops the disk throws. Like a power cut, it ends what
// was going on; unlike one, the program's own cleanup runs, but none of it
// reaches the disk any more.
class DiskStopped : public std::runtime_error {
 public:
  DiskStopped() : std::runtime_error("the disk stopped") {}
};

// Safe to call from several threads at once, as the program's threads do.
class FaultyDisk final : public io::Disk {
 public:
  explicit FaultyDisk(io::Disk& disk) : disk_(disk) {}

  // The `nth` call of `call` from now on (1: the next) fails with
  // `error_number` without reaching the disk; with `from_then_on`, every
  // later call of that kind fails the same way.
  void FailAt(DiskCall call, std::int64_t nth, int error_number, bool from_then_on = false)
      EXCLUDES(mutex_);
  // The `nth` call of `call` from now on throws DiskStopped without
  // reaching the disk, and every later call of any kind fails with EIO
  // without reaching it.
  void StopAt(DiskCall call, std::int64_t nth) EXCLUDES(mutex_);

  // How many calls of `call` were made so far, those failed included.
  std::int64_t calls(DiskCall call) const EXCLUDES(mutex_);
  // Whether the disk has stopped.
  bool stopped() const EXCLUDES(mutex_);

  io::Result<int> Open(const std::string& path, int flags, mode_t mode) override;
  io::Result<std::size_t> Read(int fd, char* into, std::size_t size) override;
  io::Result<std::size_t> ReadAt(int fd, char* into, std::size_t size,
                                 std::uint64_t offset) override;
  io::Result<std::size_t> Write(int fd, const char* data, std::size_t size) override;
  int StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size) override;
  int SyncData(int fd) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int MakeBlocking(int fd) override;
  int Lock(int fd, int operation) override;
  io::Result<struct stat> Status(const std::string& path) override;
  io::Result<struct stat> LinkStatus(const std::string& path) override;
  io::Result<struct stat> StatusOf(int fd) override;
  int ChangeGroup(int fd, gid_t group) override;
  int ChangeMode(int fd, mode_t mode) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  io::Result<std::vector<std::string>> AttributeNames(int fd) override;
  io::Result<std::string> Attribute(int fd, const std::string& name) override;
  int SetAttribute(int fd, const std::string& name, const std::string& value) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& one, const std::string& other) override;
  int Link(const std::string& from, const std::string& to) override;
  int LinkOpenFile(int fd, const std::string& to) override;
  int Unlink(const std::string& path) override;
  io::Result<int> OpenIn(int directory, const std::string& name, int flags, mode_t mode) override;
  io::Result<struct stat> LinkStatusIn(int directory, const std::string& name) override;
  int RenameIn(int directory, const std::string& from, const std::string& to) override;
  int UnlinkIn(int directory, const std::string& name) override;
  int LinkOpenFileIn(int fd, int directory, const std::string& name) override;
  io::Result<std::vector<std::string>> ListDirectory(const std::string& path) override;
  io::Result<std::string> MakeTemporaryDirectory(const std::string& pattern) override;
  int RemoveDirectory(const std::string& path) override;

 private:
  // What is set up for one kind of call.
  struct Plan {
    std::int64_t calls = 0;
    std::int64_t fail_at = 0;  // 0: none
    int error_number = 0;
    bool from_then_on = false;
    std::int64_t stop_at = 0;  // 0: none
  };
  // Counts a call of `call`: 0 when it may go to the disk, else the errno
  // value it fails with. Throws DiskStopped at the stop.
  int Admit(DiskCall call) EXCLUDES(mutex_);
  // Has `call` made on the disk unless it is to fail.
  template <typename T, typename Forward>
  io::Result<T> Pass(DiskCall call, Forward forward);
  template <typename Forward>
  int PassError(DiskCall call, Forward forward);

  io::Disk& disk_;
  mutable base::Mutex mutex_;
  std::array<Plan, kDiskCalls> plans_ GUARDED_BY(mutex_){};
  bool stopped_ GUARDED_BY(mutex_) = false;
};

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_FAULTY_DISK_H_
