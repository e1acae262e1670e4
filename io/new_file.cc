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

NewFile::NewFile(std::string final_path) : final_path_(std::move(final_path)) {
  struct stat status;
  if (::lstat(final_path_.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    FailWithErrno(EISDIR, "writing", final_path_);
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_path_ = TemporaryPathFor(final_path_, random);
    fd_ =
        ::open(temporary_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  // Creating a file, a missing name is always a missing directory.
  FailWithErrno(errno == ENOENT ? ENOTDIR : errno, "creating", final_path_);
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_path_.c_str());
}

void NewFile::FailWriting(int error_number) const {
  FailWithErrno(error_number, "writing", final_path_);
}

// A short write goes on with the rest; a write that makes no progress fails.
void NewFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) throw base::Failure("Bad file name or number");
  while (size > 0) {
    const ssize_t put = ::write(fd_, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailWriting(errno);
    if (put == 0) FailWriting(ENOSPC);
    data += put;
    size -= static_cast<std::size_t>(put);
    written_ += static_cast<std::uint64_t>(put);
  }
  if (written_ - written_back_ >= kWriteBackSize) {
    // Only a request: the writing goes on meanwhile, and whatever fails
    // here the sync at the end reports.
    ::sync_file_range(fd_, static_cast<off_t>(written_back_),
                      static_cast<off_t>(written_ - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
}

void NewFile::SyncData() {
  if (fd_ < 0) throw base::Failure("Bad file name or number");
  if (::fdatasync(fd_) != 0) FailWriting(errno);
}

void NewFile::Commit(const std::optional<Permissions>& permissions) {
  if (fd_ < 0) throw base::Failure("Bad file name or number");
  const Permissions wanted = permissions.value_or(DefaultPermissions());
  // The group first: changing it may clear the set-group-ID bit. A group
  // the user is not in stays the user's own.
  if (::fchown(fd_, static_cast<uid_t>(-1), wanted.group) != 0 && errno != EPERM)
    FailWriting(errno);
  if (::fchmod(fd_, wanted.mode & 07777) != 0) FailWriting(errno);
  if (::fsync(fd_) != 0) FailWriting(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) FailWriting(errno);
  if (::rename(temporary_path_.c_str(), final_path_.c_str()) != 0)
    FailWithErrno(errno, "renaming the new file to", final_path_);
  committed_ = true;
  SyncDirectory(DirectoryOf(final_path_));
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void SyncDirectory(const std::string& host_directory) {
  const int fd = ::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno, "syncing the directory", host_directory);
  // Some file systems cannot sync a directory; their renames are as durable
  // as they get.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  const int error_number = errno;
  ::close(fd);
  if (!synced) FailWithErrno(error_number, "syncing the directory", host_directory);
}

}  // namespace io
