/*
 * Turns stat results into comparable file states and splits host paths by their text alone,
 * without asking the disk.
 */
#include "io/host_file.h"

namespace io {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  // Widened before the multiplication, so that a narrower time_t cannot overflow: 2 s and 5 ns
  // give 2000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileState StateOf(const struct stat& status) {
  return FileState{FileIdentity{status.st_dev, status.st_ino},
                   static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim),
                   Nanoseconds(status.st_ctim)};
}

std::string ChangedByAnotherProgram(std::string_view name) {
  return std::string(name) +
         " was changed by another program while PLACEFIX worked; nothing was renamed.";
}

std::string DirectoryOf(const std::string& host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A file in the root keeps the slash: "/A.GED" gives "/", "/d/A.GED" gives "/d".
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

HostFile HostFileAt(const std::string& host_path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  return HostFile{DirectoryOf(host_path), host_path.substr(host_path.find_last_of('/') + 1),
                  std::nullopt};
}

}  // namespace io
