#include "io/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <random>

#include "base/failure.h"
#include "io/file_error.h"

namespace io {
namespace {

constexpr int kTemporaryNameTries = 100;
// The written bytes handed to the disk at a time.
constexpr std::uint64_t kWriteBackSize = std::uint64_t{8} << 20;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A hidden name beside `final_path` that is not likely taken:
// ".FAMILY.mod.x7Qa2B" for FAMILY.mod.
std::string TemporaryPathFor(const std::string& final_path, std::mt19937& random) {
  const std::size_t slash = final_path.find_last_of('/');
  const std::size_t name_from = slash == std::string::npos ? 0 : slash + 1;
  std::string path = final_path.substr(0, name_from) + "." + final_path.substr(name_from) + ".";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  for (int i = 0; i < 6; ++i) path += kNameCharacters[pick(random)];
  return path;
}

// The permissions a new file gets from the user's file mode creation mask.
Permissions DefaultPermissions() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return Permissions{static_cast<mode_t>(0666 & ~mask), ::getegid()};
}

}  // namespace

NewFile::NewFile(Disk& disk, std::string final_path)
    : disk_(disk), final_path_(std::move(final_path)) {
  const Result<struct stat> status = disk_.LinkStatus(final_path_);
  if (status.ok() && S_ISDIR(status.value.st_mode)) FailWithErrno(EISDIR, "writing", final_path_);
  std::mt19937 random(std::random_device{}());
  int error_number = 0;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_path_ = TemporaryPathFor(final_path_, random);
    const Result<int> opened =
        disk_.Open(temporary_path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened.ok()) {
      fd_ = opened.value;
      return;
    }
    error_number = opened.error;
    if (error_number != EEXIST) break;
  }
  // Creating a file, a missing name is always a missing directory.
  FailWithErrno(error_number == ENOENT ? ENOTDIR : error_number, "creating", final_path_);
}

NewFile::~NewFile() {
  if (fd_ >= 0) (void)disk_.Close(fd_);
  if (!committed_) (void)disk_.Unlink(temporary_path_);
}

void NewFile::FailWriting(int error_number) const {
  FailWithErrno(error_number, "writing", final_path_);
}

// A short write goes on with the rest; a write that makes no progress fails.
void NewFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) throw base::Failure("Bad file name or number", "writing " + final_path_);
  while (size > 0) {
    const Result<std::size_t> put = disk_.Write(fd_, data, size);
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

void NewFile::Commit(const std::optional<Permissions>& permissions) {
  if (fd_ < 0) throw base::Failure("Bad file name or number", "writing " + final_path_);
  const Permissions wanted = permissions.value_or(DefaultPermissions());
  // The group first: changing it may clear the set-group-ID bit. A group
  // the user is not in stays the user's own.
  if (const int error_number = disk_.ChangeGroup(fd_, wanted.group);
      error_number != 0 && error_number != EPERM)
    FailWriting(error_number);
  if (const int error_number = disk_.ChangeMode(fd_, wanted.mode & 07777))
    FailWriting(error_number);
  if (const int error_number = disk_.Sync(fd_)) FailWriting(error_number);
  const int fd = fd_;
  fd_ = -1;
  if (const int error_number = disk_.Close(fd)) FailWriting(error_number);
  if (const int error_number = disk_.Rename(temporary_path_, final_path_))
    FailWithErrno(error_number, "renaming the new file to", final_path_);
  committed_ = true;
  SyncDirectory(disk_, DirectoryOf(final_path_));
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void SyncDirectory(Disk& disk, const std::string& host_directory) {
  const Result<int> opened = disk.Open(host_directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (!opened.ok()) FailWithErrno(opened.error, "syncing the directory", host_directory);
  // Some file systems cannot sync a directory; their renames are as durable
  // as they get.
  const int error_number = disk.Sync(opened.value);
  const bool synced = error_number == 0 || error_number == EINVAL || error_number == ENOTSUP;
  (void)disk.Close(opened.value);
  if (!synced) FailWithErrno(error_number, "syncing the directory", host_directory);
}

}  // namespace io
