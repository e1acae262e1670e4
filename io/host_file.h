// What the program keeps of a host file it works on: which file it is (so
// that another file put under its name is never taken for it), the
// permissions a copy of it gets, and where it stands.
#ifndef PLACEFIX_IO_HOST_FILE_H_
#define PLACEFIX_IO_HOST_FILE_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace io {

// One file of the file system, whatever names it has.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The permission bits and the group of a file.
struct Permissions {
  mode_t mode = 0;
  gid_t group = 0;
  bool operator==(const Permissions&) const = default;
};

// A listed file: its host directory, its exact host name there and the file
// the name stood for when it was listed (none when not known).
struct HostFile {
  std::string directory;
  std::string name;
  std::optional<FileIdentity> identity;
  // directory + "/" + name.
  std::string Path() const { return PathOf(name); }
  // The host path of `other_name` in the same directory.
  std::string PathOf(const std::string& other_name) const {
    return directory.ends_with('/') ? directory + other_name : directory + "/" + other_name;
  }
  bool operator==(const HostFile&) const = default;
};

// The directory part of a host path ("." when it has none).
std::string DirectoryOf(const std::string& host_path);

// The file at `host_path`, its identity not known.
HostFile HostFileAt(const std::string& host_path);

}  // namespace io

#endif  // PLACEFIX_IO_HOST_FILE_H_
