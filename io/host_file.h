// What the program keeps of a host file it works on: which file it is (so
// that another file put under its name is never taken for it), the
// permissions a copy of it gets, and where it stands.
#ifndef PLACEFIX_IO_HOST_FILE_H_
#define PLACEFIX_IO_HOST_FILE_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// One file of the file system, whatever names it has.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What a file was when the program looked at it: which file, how long, and
// when its data and when its inode last changed (nanoseconds since 1970).
struct FileState {
  FileIdentity identity;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  // The same file holding the same data, as far as the system tells. The
  // change time is left aside: a rename or a new link of the file moves it.
  bool SameData(const FileState& other) const {
    return identity == other.identity && size == other.size && modified_ns == other.modified_ns;
  }
  bool operator==(const FileState&) const = default;
};

// The state `status` describes.
FileState StateOf(const struct stat& status);

// One extended attribute of a file, such as its ACL ("system.posix_acl_access").
struct ExtendedAttribute {
  std::string name;
  std::string value;
  bool operator==(const ExtendedAttribute&) const = default;
};

// What decides who may use a file: its permission bits, its group, its
// owner (none: the owner a new file gets) and its extended attributes.
struct Permissions {
  mode_t mode = 0;
  gid_t group = 0;
  std::optional<uid_t> owner;
  std::vector<ExtendedAttribute> extended;
  bool operator==(const Permissions&) const = default;
};

// How much of the original's access a copy took.
enum class AccessCopied {
  kAll,        // bits, group, ACL and attributes as the original's (owner where permitted)
  kOwnerOnly,  // the ACL could not be copied: the owner alone may use the copy
};

// The plain words for a file that another program changed while the
// program worked on it: "FAMILY.GED was changed by another program while
// PLACEFIX worked; nothing was renamed.", `name` being the file's name.
std::string ChangedByAnotherProgram(std::string_view name);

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
