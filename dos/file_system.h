// DOS-style file names over a Linux directory tree: the program names files
// as a path ending in "\", a base name of at most 8 characters and an
// extension; this layer finds the host file each name stands for.
//
// A DOS name is taken apart like this:
// - "\" and "/" both separate directories; "C:" (any letter) at the start
//   stands for the root "/", "~" at the start for the home directory, a
//   leading separator for the root; any other path is relative to the
//   current directory given to the constructor (the process's own working
//   directory is never used or changed). The empty path is the current
//   directory.
// - Directories and files are matched without regard to case when no entry
//   of the exact spelling exists ("FAMILY.ged" opens family.GED).
// - The files of one pass (".ged", ".mod", ".old") are known by DOS base
//   names: a base that fits 8 characters by its upper-cased spelling, any
//   other by an alias such as SMITHF~1 (see DirectoryNames). A requested base
//   that is such a DOS base stands for the host base behind it, with the
//   requested extension: SMITHF~1.mod is "Smith Family.mod", FAMILY.old is
//   "family.old" next to family.ged. A new extension keeps the program's
//   spelling unless a file of that name exists in another case.
// - The listing file: the bare name "DIRECT.DIR" (any case, no path) is not
//   a file of the current directory but one in a private scratch directory
//   that the FileSystem makes under $TMPDIR (or /tmp, when $TMPDIR is not
//   set, missing or cannot be written) and removes again, so
//   that a DIRECT.DIR of the user's is never replaced or deleted and a
//   read-only current directory does not stop the listing.
#ifndef PLACEFIX_DOS_FILE_SYSTEM_H_
#define PLACEFIX_DOS_FILE_SYSTEM_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/outcome.h"
#include "dos/dos_names.h"
#include "io/disk.h"
#include "io/host_file.h"

namespace dos {

// One entry of a directory listing: a host directory entry whose name ends
// in ".ged" in any case.
struct ListedFile {
  std::string host_name;
  DosName dos_name;  // what the listing shows, such as FAMILY / GED
  bool is_directory = false;
  std::uintmax_t size = 0;    // in bytes; 0 for a directory
  std::time_t modified = 0;   // time of the last modification
  io::FileIdentity identity;  // the file the name stood for when listed
};

// The entries one DIR pattern selects.
struct Listing {
  std::string host_directory;
  std::vector<ListedFile> files;  // sorted by DOS name
};

// Makes a new private directory in the first of `parents` where that
// works; fails with the program's message for the last error, saying where
// it tried.
std::string MakeScratchDirectory(io::Disk& disk, const std::vector<std::string>& parents);

// Where the scratch directory goes: $TMPDIR when it is set, then /tmp.
std::vector<std::string> DefaultScratchParents();

// Whether a directory can be listed, and if not, why not.
enum class DirectoryAccess {
  kReadable,
  kMissing,
  kUnreadable,    // it cannot be listed, or its files cannot be looked at (no search right)
  kOnlyEmptyGed,  // readable, and every ".ged" file in it is empty
};

class FileSystem {
 public:
  // `disk`: where every file-system call goes, kept for the life of this
  // object. `current_dir`: the host directory that the empty path and bare names
  // refer to. `home_dir`: what "~" at the start of a path stands for.
  // Makes the scratch directory for the listing file in the first of
  // `scratch_parents` where that works; fails with the program's message for
  // the error when it cannot.
  FileSystem(io::Disk& disk, std::string current_dir, std::string home_dir,
             std::vector<std::string> scratch_parents = DefaultScratchParents());
  // Removes the scratch directory with whatever is left in it, unless what
  // stands under its name is no longer the directory it made.
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // The disk under these files, for whoever reads and writes them.
  io::Disk& disk() const { return disk_; }
  // The private scratch directory, for files no one else is to see.
  const std::string& scratch_directory() const { return scratch_dir_; }

  // The host path of the file that `dos_name` names, existing or to be
  // created. Fails with "Path not found" when its directory does not exist.
  std::string HostPath(std::string_view dos_name) const;

  // Deletes the file `dos_name` names. Fails with "Path not found", "File
  // not found" or "Path/File access error".
  void Delete(std::string_view dos_name) const;

  // The ".ged" entries of the directory that the directory part of
  // `dos_pattern` names whose DOS names or host names match the wildcard of
  // its last part ("*" when that is empty). Fails with "Path not found" when
  // the directory does not exist or cannot be read.
  Listing ListGedFiles(std::string_view dos_pattern) const;

  // Whether the directory that `dos_path` ("" or ending in a separator)
  // names exists and can be read, and whether its ".ged" files are all
  // empty.
  DirectoryAccess AccessOf(std::string_view dos_path) const;

  // Writes `contents` into a new file that then takes the name `dos_name`
  // names (see io::NewFile). Fails with "Path not found", "Permission denied",
  // "Disk full", ... For the listing file, a scratch directory that is gone
  // (a cleaner of /tmp removed it) or that is no longer the private one made
  // is replaced by a new one first; that fails as the constructor does.
  void WriteFile(std::string_view dos_name, std::string_view contents);

  // Renames the file `dos_source` names to `new_name` within the same
  // directory, in one step that never replaces a file: a file whose name
  // matches `new_name` (or the host name it stands for) in any case stops
  // it. `new_name` must be a bare DOS name (see CheckNewName). Done when the
  // file was renamed; otherwise refused with why not, in plain words, such
  // as "A file named FAMILY.OLD already exists.". Never throws for a refusal.
  base::Outcome Rename(std::string_view dos_source, std::string_view new_name) const;

 private:
  struct Place;
  // The host directory and the host name in it that `dos_name` stands for;
  // the name is empty when `dos_name` ends in a separator. Fails with "Path
  // not found".
  Place Locate(std::string_view dos_name) const;

  // Whether the scratch directory still stands as made: the same
  // directory, the user's own and private.
  bool ScratchDirectoryStands() const;
  // Makes a new scratch directory unless the one made still stands.
  void KeepScratchDirectory();

  io::Disk& disk_;
  std::string current_dir_;
  std::string home_dir_;
  std::vector<std::string> scratch_parents_;
  std::string scratch_dir_;
  io::FileIdentity scratch_identity_;
};

}  // namespace dos

#endif  // PLACEFIX_DOS_FILE_SYSTEM_H_
