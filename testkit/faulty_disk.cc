/*
 * Wraps another disk so that a test can make a chosen call fail or bring the whole disk to a stop.
 * A disk call goes first to Admit, which counts it under its kind and decides its fate under the
 * mutex; Pass and PassError then return the error or run the lambda that makes the real call.
 * FailAt and StopAt write the plans that Admit reads, and count from the calls already made, so a
 * test can set them midway. Close calls Admit itself, because it has to release the descriptor
 * whatever the decision.
 */
#include "testkit/faulty_disk.h"

#include <cerrno>

namespace testkit {
namespace {

// Indexed by the value of DiskCall, so the order here must be that of the enum. The array size is
// fixed by kDiskCalls: a name too many does not compile, but one too few leaves a null pointer at
// the end.
constexpr const char* kNames[kDiskCalls] = {
    "Open",
    "Read",
    "ReadAt",
    "Write",
    "StartWriteBack",
    "SyncData",
    "Sync",
    "Close",
    "MakeBlocking",
    "Lock",
    "Status",
    "LinkStatus",
    "StatusOf",
    "ChangeGroup",
    "ChangeMode",
    "ChangeOwner",
    "AttributeNames",
    "Attribute",
    "SetAttribute",
    "Rename",
    "RenameNoReplace",
    "Exchange",
    "Link",
    "LinkOpenFile",
    "Unlink",
    "OpenIn",
    "LinkStatusIn",
    "RenameIn",
    "UnlinkIn",
    "LinkOpenFileIn",
    "ListDirectory",
    "MakeTemporaryDirectory",
    "RemoveDirectory",
};

std::size_t IndexOf(DiskCall call) { return static_cast<std::size_t>(call); }

}  // namespace

const char* NameOf(DiskCall call) { return kNames[IndexOf(call)]; }

// Replaces an earlier failure plan for this kind and leaves its stop alone. `nth` must be at least
// 1, as smaller values name calls already made, and `error_number` must not be 0, which Admit uses
// for "go ahead".
void FaultyDisk::FailAt(DiskCall call, std::int64_t nth, int error_number, bool from_then_on) {
  const base::MutexLock lock(mutex_);
  Plan& plan = plans_[IndexOf(call)];
  // Kept as an absolute call number: after 3 calls, an `nth` of 2 gives 5, and Admit compares it
  // with the running count.
  plan.fail_at = plan.calls + nth;
  plan.error_number = error_number;
  plan.from_then_on = from_then_on;
}

// Leaves a failure plan for the same kind in place; if both fall on one call, the stop wins,
// because Admit looks at it first.
void FaultyDisk::StopAt(DiskCall call, std::int64_t nth) {
  const base::MutexLock lock(mutex_);
  Plan& plan = plans_[IndexOf(call)];
  plan.stop_at = plan.calls + nth;
}

std::int64_t FaultyDisk::calls(DiskCall call) const {
  const base::MutexLock lock(mutex_);
  return plans_[IndexOf(call)].calls;
}

bool FaultyDisk::stopped() const {
  const base::MutexLock lock(mutex_);
  return stopped_;
}

// Counting and deciding happen under one lock, so two threads can't get the same number. The lock
// is gone before the real call is made, so a slow or blocking disk call doesn't hold up the other
// threads.
int FaultyDisk::Admit(DiskCall call) {
  const base::MutexLock lock(mutex_);
  Plan& plan = plans_[IndexOf(call)];
  // Counted before any decision, so refused calls show up in calls() too. The first call is number
  // 1, which lets 0 stand for "none" in the plans.
  const std::int64_t number = ++plan.calls;
  // Comes before the test for a stop, so DiskStopped is thrown only once: later calls get EIO,
  // even where another kind has a stop of its own planned.
  if (stopped_) return EIO;
  if (number == plan.stop_at) {
    stopped_ = true;
    throw DiskStopped();
  }
  // With fail_at 4, call 4 fails and call 5 passes again; with from_then_on, 5 and the later ones
  // fail as well.
  const bool fails =
      plan.fail_at != 0 && (number == plan.fail_at || (plan.from_then_on && number > plan.fail_at));
  return fails ? plan.error_number : 0;
}

// T is named by the caller, since it can't be deduced from the arguments. On a refusal the value
// is an empty T{}, and only the error tells it from a real result. `forward` runs before Pass
// returns, so the lambdas may capture their arguments by reference.
template <typename T, typename Forward>
io::Result<T> FaultyDisk::Pass(DiskCall call, Forward forward) {
  if (const int error_number = Admit(call)) return {T{}, error_number};
  return forward();
}

// The same for calls whose whole result is an errno value, where 0 means success.
template <typename Forward>
int FaultyDisk::PassError(DiskCall call, Forward forward) {
  if (const int error_number = Admit(call)) return error_number;
  return forward();
}

io::Result<int> FaultyDisk::Open(const std::string& path, int flags, mode_t mode) {
  return Pass<int>(DiskCall::kOpen, [&] { return disk_.Open(path, flags, mode); });
}

// A refused read leaves `into` untouched and gives size 0, so the error must be checked before 0
// is taken for the end of the file.
io::Result<std::size_t> FaultyDisk::Read(int fd, char* into, std::size_t size) {
  return Pass<std::size_t>(DiskCall::kRead, [&] { return disk_.Read(fd, into, size); });
}

io::Result<std::size_t> FaultyDisk::ReadAt(int fd, char* into, std::size_t size,
                                           std::uint64_t offset) {
  return Pass<std::size_t>(DiskCall::kReadAt, [&] { return disk_.ReadAt(fd, into, size, offset); });
}

// A refused write puts none of its bytes on the disk; there is no partial write.
io::Result<std::size_t> FaultyDisk::Write(int fd, const char* data, std::size_t size) {
  return Pass<std::size_t>(DiskCall::kWrite, [&] { return disk_.Write(fd, data, size); });
}

int FaultyDisk::StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size) {
  return PassError(DiskCall::kStartWriteBack,
                   [&] { return disk_.StartWriteBack(fd, offset, size); });
}

int FaultyDisk::SyncData(int fd) {
  return PassError(DiskCall::kSyncData, [&] { return disk_.SyncData(fd); });
}

int FaultyDisk::Sync(int fd) {
  return PassError(DiskCall::kSync, [&] { return disk_.Sync(fd); });
}

// A close lets go of the descriptor whatever becomes of the call, as
// close(2) on Linux does when it fails: nothing on disk hangs on it, and a
// test leaves no descriptor open.
int FaultyDisk::Close(int fd) {
  int error_number;
  // PassError would skip the real close when Admit refuses the call or throws, and the descriptor
  // would leak. Admit is therefore called directly, and a close follows on both paths.
  try {
    error_number = Admit(DiskCall::kClose);
  } catch (const DiskStopped&) {
    (void)disk_.Close(fd);
    // Thrown on after the close, so the caller still sees the stop.
    throw;
  }
  const int closed = disk_.Close(fd);
  // The planned error outranks what the real close returned.
  return error_number != 0 ? error_number : closed;
}

int FaultyDisk::MakeBlocking(int fd) {
  return PassError(DiskCall::kMakeBlocking, [&] { return disk_.MakeBlocking(fd); });
}

int FaultyDisk::Lock(int fd, int operation) {
  return PassError(DiskCall::kLock, [&] { return disk_.Lock(fd, operation); });
}

// The word `struct` is needed here: stat is also the name of a function, which hides the type.
io::Result<struct stat> FaultyDisk::Status(const std::string& path) {
  return Pass<struct stat>(DiskCall::kStatus, [&] { return disk_.Status(path); });
}

io::Result<struct stat> FaultyDisk::LinkStatus(const std::string& path) {
  return Pass<struct stat>(DiskCall::kLinkStatus, [&] { return disk_.LinkStatus(path); });
}

io::Result<struct stat> FaultyDisk::StatusOf(int fd) {
  return Pass<struct stat>(DiskCall::kStatusOf, [&] { return disk_.StatusOf(fd); });
}

int FaultyDisk::ChangeGroup(int fd, gid_t group) {
  return PassError(DiskCall::kChangeGroup, [&] { return disk_.ChangeGroup(fd, group); });
}

int FaultyDisk::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return PassError(DiskCall::kChangeOwner, [&] { return disk_.ChangeOwner(fd, owner, group); });
}

io::Result<int> FaultyDisk::OpenIn(int directory, const std::string& name, int flags, mode_t mode) {
  return Pass<int>(DiskCall::kOpenIn, [&] { return disk_.OpenIn(directory, name, flags, mode); });
}

io::Result<struct stat> FaultyDisk::LinkStatusIn(int directory, const std::string& name) {
  return Pass<struct stat>(DiskCall::kLinkStatusIn,
                           [&] { return disk_.LinkStatusIn(directory, name); });
}

int FaultyDisk::RenameIn(int directory, const std::string& from, const std::string& to) {
  return PassError(DiskCall::kRenameIn, [&] { return disk_.RenameIn(directory, from, to); });
}

int FaultyDisk::UnlinkIn(int directory, const std::string& name) {
  return PassError(DiskCall::kUnlinkIn, [&] { return disk_.UnlinkIn(directory, name); });
}

int FaultyDisk::LinkOpenFileIn(int fd, int directory, const std::string& name) {
  return PassError(DiskCall::kLinkOpenFileIn,
                   [&] { return disk_.LinkOpenFileIn(fd, directory, name); });
}

int FaultyDisk::ChangeMode(int fd, mode_t mode) {
  return PassError(DiskCall::kChangeMode, [&] { return disk_.ChangeMode(fd, mode); });
}

io::Result<std::vector<std::string>> FaultyDisk::AttributeNames(int fd) {
  return Pass<std::vector<std::string>>(DiskCall::kAttributeNames,
                                        [&] { return disk_.AttributeNames(fd); });
}

io::Result<std::string> FaultyDisk::Attribute(int fd, const std::string& name) {
  return Pass<std::string>(DiskCall::kAttribute, [&] { return disk_.Attribute(fd, name); });
}

int FaultyDisk::SetAttribute(int fd, const std::string& name, const std::string& value) {
  return PassError(DiskCall::kSetAttribute, [&] { return disk_.SetAttribute(fd, name, value); });
}

int FaultyDisk::Rename(const std::string& from, const std::string& to) {
  return PassError(DiskCall::kRename, [&] { return disk_.Rename(from, to); });
}

int FaultyDisk::RenameNoReplace(const std::string& from, const std::string& to) {
  return PassError(DiskCall::kRenameNoReplace, [&] { return disk_.RenameNoReplace(from, to); });
}

int FaultyDisk::Exchange(const std::string& one, const std::string& other) {
  return PassError(DiskCall::kExchange, [&] { return disk_.Exchange(one, other); });
}

int FaultyDisk::Link(const std::string& from, const std::string& to) {
  return PassError(DiskCall::kLink, [&] { return disk_.Link(from, to); });
}

int FaultyDisk::LinkOpenFile(int fd, const std::string& to) {
  return PassError(DiskCall::kLinkOpenFile, [&] { return disk_.LinkOpenFile(fd, to); });
}

int FaultyDisk::Unlink(const std::string& path) {
  return PassError(DiskCall::kUnlink, [&] { return disk_.Unlink(path); });
}

// A refusal gives an empty list, which looks like an empty directory until the error is checked.
io::Result<std::vector<std::string>> FaultyDisk::ListDirectory(const std::string& path) {
  return Pass<std::vector<std::string>>(DiskCall::kListDirectory,
                                        [&] { return disk_.ListDirectory(path); });
}

// When refused, no directory is made and the returned name is empty.
io::Result<std::string> FaultyDisk::MakeTemporaryDirectory(const std::string& pattern) {
  return Pass<std::string>(DiskCall::kMakeTemporaryDirectory,
                           [&] { return disk_.MakeTemporaryDirectory(pattern); });
}

int FaultyDisk::RemoveDirectory(const std::string& path) {
  return PassError(DiskCall::kRemoveDirectory, [&] { return disk_.RemoveDirectory(path); });
}

}  // namespace testkit
