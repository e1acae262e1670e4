// What the program keeps of a host file it works on: which file it is (so
// that another file put under its name is never taken for it) and the
// permissions a copy of it gets.
#ifndef PLACEFIX_DOS_HOST_FILE_H_
#define PLACEFIX_DOS_HOST_FILE_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace dos {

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

// The extensions of the pass's other files: the converted copy, and the
// original kept beside the copy that takes its name.
inline constexpr std::string_view kCopyExtension = ".mod";
inline constexpr std::string_view kKeptOriginalExtension = ".old";

// `ged_name`, a host name that ends in ".ged" in any case ("Smith
// Family.GED"), with `extension` in place of that ending.
inline std::string WithExtension(std::string_view ged_name, std::string_view extension) {
  constexpr std::size_t kGedLength = 4;  // ".ged"
  const std::size_t base = ged_name.size() >= kGedLength ? ged_name.size() - kGedLength : 0;
  return std::string(ged_name.substr(0, base)) + std::string(extension);
}

// The name of the converted copy of `ged_name`: its exact host base and
// the copy's extension.
inline std::string CopyName(std::string_view ged_name) {
  return WithExtension(ged_name, kCopyExtension);
}

}  // namespace dos

#endif  // PLACEFIX_DOS_HOST_FILE_H_
