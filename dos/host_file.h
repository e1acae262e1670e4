// What the program keeps of a host file it works on: which file it is (so
// that another file put under its name is never taken for it), the
// permissions a copy of it gets, and the names its copy and the kept
// original take beside it.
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

// The directory part of a host path ("." when it has none).
std::string DirectoryOf(const std::string& host_path);

// The file at `host_path`, its identity not known.
HostFile HostFileAt(const std::string& host_path);

// The extensions of the pass's other files: the converted copy, and the
// original kept beside the copy that takes its name.
inline constexpr std::string_view kCopyExtension = ".mod";
inline constexpr std::string_view kKeptOriginalExtension = ".old";

// `extension` (".mod") spelt in the case of `original` (".GED", ".ged",
// ".Ged"), letter by letter: a letter takes the case of the letter at its
// place in `original`, so FAMILY.GED goes with FAMILY.MOD, family.ged with
// family.mod and Family.Ged with Family.Mod. A character with no letter at
// its place in `original` stays as it is.
std::string InCaseOf(std::string_view extension, std::string_view original);

// `ged_name`, a host name that ends in ".ged" in any case ("Smith
// Family.GED"), with `extension` in place of that ending, spelt in the case
// of that ending ("Smith Family.MOD").
std::string WithExtension(std::string_view ged_name, std::string_view extension);

// The name of the converted copy of `ged_name`: its exact host base and
// the copy's extension in the case of its own.
inline std::string CopyName(std::string_view ged_name) {
  return WithExtension(ged_name, kCopyExtension);
}

// The name `ged_name` is kept under when its copy takes its place.
inline std::string KeptOriginalName(std::string_view ged_name) {
  return WithExtension(ged_name, kKeptOriginalExtension);
}

// The name of the converted copy of `ged_name` when it takes the typed base
// `new_base`: NEWFAM.GED next to FAMILY.GED, NEWFAM.ged next to family.ged.
std::string NewGedName(std::string_view new_base, std::string_view ged_name);

}  // namespace dos

#endif  // PLACEFIX_DOS_HOST_FILE_H_
