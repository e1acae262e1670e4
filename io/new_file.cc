#include "io/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <random>

#include "base/failure.h"
#include "io/file_error.h"

namespace io {
namespace {

constexpr int kHiddenNameTries = 100;
// The written bytes handed to the disk at a time.
constexpr std::uint64_t kWriteBackSize = std::uint64_t{8} << 20;
// The most bytes one write() takes. In 1 MiB writes the kernel spent more
// than half of a 4 GiB run clearing the file's new page-cache pages; in
// 128 KiB writes the run took 0.48 of the time (kernel time 8.2 s down to
// 3.8 s), and no longer at 400 MiB.
constexpr std::size_t kLargestWrite = std::size_t{128} << 10;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The attribute that holds a file's access ACL.
constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// A short hidden name that is not likely taken, such as ".pfx7Qa2B": short,
// so that it fits wherever the final name fits.
std::string HiddenName(std::mt19937& random) {
  std::string name = ".pf";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  for (int i = 0; i < 6; ++i) name += kNameCharacters[pick(random)];
  return name;
}

// The permissions a new file gets from the user's file mode creation mask.
Permissions DefaultPermissions() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return Permissions{static_cast<mode_t>(0666 & ~mask), ::getegid(), std::nullopt, {}};
}

// Opens the directory of `final_path` for the names made in it. A directory
// that may be searched but not read is held by its path alone (O_PATH).
int OpenDirectory(Disk& disk, const std::string& final_path) {
  const std::string path = DirectoryOf(final_path);
  Result<int> opened = disk.Open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (opened.error == EACCES) opened = disk.Open(path, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  // Creating a file, a missing name is always a missing directory.
  if (!opened.ok())
    FailWithErrno(opened.error == ENOENT ? ENOTDIR : opened.error, "creating", final_path);
  return opened.value;
}

// Whether an open with O_TMPFILE that failed with `error_number` failed
// because the file system makes no files without a name.
bool NoUnnamedFiles(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// Gives `fd` its owner and group where the process may; false when the group
// stayed the process's own.
bool GiveOwner(Disk& disk, int fd, const Permissions& permissions, const std::string& path) {
  if (permissions.owner) {
    const int error_number = disk.ChangeOwner(fd, *permissions.owner, permissions.group);
    if (error_number == 0) return true;
    if (error_number != EPERM) FailWithErrno(error_number, "writing", path);
  }
  const int error_number = disk.ChangeGroup(fd, permissions.group);
  if (error_number == 0) return true;
  if (error_number != EPERM) FailWithErrno(error_number, "writing", path);
  return false;
}

// `name` in the directory `directory`.
std::string JoinedPath(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

}  // namespace

NewFile::NewFile(Disk& disk, std::string final_path, ExistingName existing)
    : disk_(disk), final_path_(std::move(final_path)), existing_(existing) {
  const std::size_t slash = final_path_.find_last_of('/');
  final_name_ = slash == std::string::npos ? final_path_ : final_path_.substr(slash + 1);
  directory_fd_ = OpenDirectory(disk_, final_path_);
  const Result<struct stat> status = disk_.LinkStatusIn(directory_fd_, final_name_);
  if (status.ok() && (S_ISDIR(status.value.st_mode) || existing_ == ExistingName::kRefused)) {
    (void)disk_.Close(directory_fd_);
    FailWithErrno(S_ISDIR(status.value.st_mode) ? EISDIR : EEXIST, "writing", final_path_);
  }
  int error_number = CreateUnnamed();
  if (fd_ < 0 && NoUnnamedFiles(error_number)) error_number = CreateHidden();
  if (fd_ >= 0) return;
  (void)disk_.Close(directory_fd_);
  FailWithErrno(error_number == ENOENT ? ENOTDIR : error_number, "creating", final_path_);
}

// An unnamed file, where the file system makes them and /proc is there to
// link it in by; EOPNOTSUPP when either is missing.
int NewFile::CreateUnnamed() {
  if (!disk_.Status("/proc/self/fd").ok()) return EOPNOTSUPP;
  const Result<int> opened =
      disk_.OpenIn(directory_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (opened.ok()) fd_ = opened.value;
  return opened.error;
}

int NewFile::CreateHidden() {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < kHiddenNameTries; ++attempt) {
    hidden_name_ = HiddenName(random);
    const Result<int> opened = disk_.OpenIn(
        directory_fd_, hidden_name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened.ok()) {
      fd_ = opened.value;
      return 0;
    }
    if (opened.error != EEXIST) {
      hidden_name_.clear();
      return opened.error;
    }
  }
  hidden_name_.clear();
  return EEXIST;
}

// Any name goes first, while the descriptor still holds the file, so that
// the unlink only takes the name; the close that frees the unfinished copy
// then goes on in the background, and a program that ends gives the
// terminal back without waiting for it.
NewFile::~NewFile() {
  // Whatever the disk does, nothing leaves a destructor.
  try {
    if (!committed_ && !hidden_name_.empty()) (void)disk_.UnlinkIn(directory_fd_, hidden_name_);
    if (fd_ >= 0) disk_.CloseInBackground(fd_);
    if (directory_fd_ >= 0) (void)disk_.Close(directory_fd_);
  } catch (...) {
  }
}

void NewFile::FailWriting(int error_number) const {
  FailWithErrno(error_number, "writing", final_path_);
}

// Writes kLargestWrite bytes at a time; a short write goes on with the
// rest, a write that makes no progress fails.
void NewFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) throw base::Failure("Bad file name or number", "writing " + final_path_);
  while (size > 0) {
    const Result<std::size_t> put = disk_.Write(fd_, data, std::min(size, kLargestWrite));
    if (put.error == EINTR) continue;
    if (!put.ok()) FailWriting(put.error);
    if (put.value == 0) FailWriting(ENOSPC);
    data += put.value;
    size -= put.value;
    written_ += put.value;
  }
  if (written_ - written_back_ >= kWriteBackSize) {
    // Only a request: the writing goes on meanwhile, and whatever fails
    // here the sync at the end reports.
    (void)disk_.StartWriteBack(fd_, written_back_, written_ - written_back_);
    written_back_ = written_;
  }
}

void NewFile::SyncData() {
  if (fd_ < 0) throw base::Failure("Bad file name or number", "writing " + final_path_);
  if (const int error_number = disk_.SyncData(fd_)) FailWriting(error_number);
}

AccessCopied NewFile::Commit(const std::optional<Permissions>& permissions, Durability durability) {
  if (fd_ < 0) throw base::Failure("Bad file name or number", "writing " + final_path_);
  const AccessCopied access =
      GiveAccess(disk_, fd_, permissions.value_or(DefaultPermissions()), final_path_);
  const bool on_disk = durability == Durability::kOnDisk;
  if (const int error_number = on_disk ? disk_.Sync(fd_) : 0) FailWriting(error_number);
  const Result<struct stat> status = disk_.StatusOf(fd_);
  if (!status.ok()) FailWriting(status.error);
  state_ = StateOf(status.value);
  LinkIn();
  committed_ = true;
  // The data is on disk: a close can only repeat what the sync would have
  // said, and lets go of the descriptor all the same.
  (void)disk_.Close(fd_);
  fd_ = -1;
  if (on_disk) SyncDirectory(disk_, directory_fd_, DirectoryOf(final_path_));
  const int directory = directory_fd_;
  directory_fd_ = -1;
  (void)disk_.Close(directory);
  return access;
}

// Gives the whole file its final name. An unnamed file takes it at once
// where it is free; else it is linked in under a hidden name first, which
// then replaces whatever stands at the final name.
void NewFile::LinkIn() {
  if (existing_ == ExistingName::kRefused) return LinkInWithoutReplacing();
  if (hidden_name_.empty()) {
    const int error_number = disk_.LinkOpenFileIn(fd_, directory_fd_, final_name_);
    if (error_number == 0) return;
    if (error_number != EEXIST)
      FailWithErrno(error_number, "renaming the new file to", final_path_);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kHiddenNameTries && hidden_name_.empty(); ++attempt) {
      const std::string name = HiddenName(random);
      const int linked = disk_.LinkOpenFileIn(fd_, directory_fd_, name);
      if (linked == 0) hidden_name_ = name;
      if (linked != 0 && linked != EEXIST)
        FailWithErrno(linked, "renaming the new file to", final_path_);
    }
    if (hidden_name_.empty()) FailWithErrno(EEXIST, "renaming the new file to", final_path_);
  }
  // Whatever stands at the final name is held across the rename (O_PATH
  // opens nothing for reading or writing, never waits on a FIFO or a
  // device), so that the rename only takes its name: freeing an old copy
  // of hundreds of MB goes on in the background. Where it cannot be held,
  // the rename frees it.
  const Result<int> replaced =
      disk_.OpenIn(directory_fd_, final_name_, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  const int error_number = disk_.RenameIn(directory_fd_, hidden_name_, final_name_);
  if (replaced.ok()) disk_.CloseInBackground(replaced.value);
  if (error_number != 0) FailWithErrno(error_number, "renaming the new file to", final_path_);
}

// Gives the file its final name only where that is free: a link fails on a
// taken name, and the hidden name, if any, goes after it.
void NewFile::LinkInWithoutReplacing() {
  const int error_number =
      hidden_name_.empty()
          ? disk_.LinkOpenFileIn(fd_, directory_fd_, final_name_)
          : disk_.Link(JoinedPath(DirectoryOf(final_path_), hidden_name_), final_path_);
  if (error_number != 0) FailWithErrno(error_number, "renaming the new file to", final_path_);
  if (hidden_name_.empty()) return;
  (void)disk_.UnlinkIn(directory_fd_, hidden_name_);
  hidden_name_.clear();
}

AccessCopied GiveAccess(Disk& disk, int fd, const Permissions& permissions,
                        const std::string& path) {
  const bool group_given = GiveOwner(disk, fd, permissions, path);
  bool acl_given = true;
  for (const ExtendedAttribute& attribute : permissions.extended) {
    // Another attribute that cannot be set (a security label the process
    // may not give, a file system without user attributes) widens nothing.
    if (disk.SetAttribute(fd, attribute.name, attribute.value) != 0 && attribute.name == kAccessAcl)
      acl_given = false;
  }
  mode_t mode = permissions.mode & 01777;  // never set-user-ID or set-group-ID
  // A group the copy could not be given must not get the original group's
  // rights; with an ACL these bits are its mask, so the named entries lose
  // theirs too.
  if (!group_given) mode &= ~static_cast<mode_t>(0070);
  if (!acl_given) mode &= 0700;
  if (const int error_number = disk.ChangeMode(fd, mode))
    FailWithErrno(error_number, "writing", path);
  return acl_given ? AccessCopied::kAll : AccessCopied::kOwnerOnly;
}

Permissions PermissionsOf(Disk& disk, int fd, const std::string& path) {
  const Result<struct stat> status = disk.StatusOf(fd);
  if (!status.ok()) FailWithErrno(status.error, "reading", path);
  Permissions permissions{static_cast<mode_t>(status.value.st_mode & 07777),
                          status.value.st_gid,
                          status.value.st_uid,
                          {}};
  const Result<std::vector<std::string>> names = disk.AttributeNames(fd);
  // A file system that keeps no attributes has none to copy.
  if (names.error == ENOTSUP || names.error == ENOSYS) return permissions;
  if (!names.ok()) FailWithErrno(names.error, "reading", path);
  for (const std::string& name : names.value) {
    const Result<std::string> value = disk.Attribute(fd, name);
    if (value.error == ENODATA) continue;  // gone meanwhile
    if (!value.ok()) FailWithErrno(value.error, "reading", path);
    permissions.extended.push_back({name, value.value});
  }
  return permissions;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void SyncDirectory(Disk& disk, const std::string& host_directory) {
  const Result<int> opened = disk.Open(host_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (!opened.ok()) FailWithErrno(opened.error, "syncing the directory", host_directory);
  try {
    SyncDirectory(disk, opened.value, host_directory);
  } catch (...) {
    (void)disk.Close(opened.value);
    throw;
  }
  (void)disk.Close(opened.value);
}

void SyncDirectory(Disk& disk, int fd, const std::string& host_directory) {
  // Some file systems cannot sync a directory, and a directory held by its
  // path alone cannot be synced; their renames are as durable as they get.
  const int error_number = disk.Sync(fd);
  if (error_number == 0 || error_number == EINVAL || error_number == ENOTSUP ||
      error_number == EBADF)
    return;
  FailWithErrno(error_number, "syncing the directory", host_directory);
}

}  // namespace io
