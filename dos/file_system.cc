// The POSIX side of the DOS file names: directory walks, case-insensitive
// matching, the scratch directory for the listing file, and renames that
// never replace a file.
#include "dos/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "base/failure.h"
#include "base/text.h"
#include "dos/directory_names.h"
#include "io/file_error.h"
#include "io/new_file.h"

namespace dos {
namespace {

constexpr std::string_view kListingName = "DIRECT.DIR";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// `name` inside host directory `dir`; `dir` itself when `name` is empty.
std::string Join(const std::string& dir, std::string_view name) {
  if (name.empty()) return dir;
  if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The names in host directory `dir` except "." and "..", sorted byte-wise;
// nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadDirectory(io::Disk& disk, const std::string& dir) {
  io::Result<std::vector<std::string>> names = disk.ListDirectory(dir);
  if (!names.ok()) return std::nullopt;
  std::sort(names.value.begin(), names.value.end());
  return std::move(names.value);
}

// The sorted names in `dir`, none when it cannot be read.
std::vector<std::string> NamesIn(io::Disk& disk, const std::string& dir) {
  return ReadDirectory(disk, dir).value_or(std::vector<std::string>());
}

bool IsDirectory(io::Disk& disk, const std::string& host_path) {
  const io::Result<struct stat> status = disk.Status(host_path);
  return status.ok() && S_ISDIR(status.value.st_mode);
}

// The name of the subdirectory of `dir` that `component` names: the exact
// spelling, else the first in byte order that differs only in case. Fails
// with "Path not found".
std::string MatchDirectory(io::Disk& disk, const std::string& dir, std::string_view component) {
  if (IsDirectory(disk, Join(dir, component))) return std::string(component);
  for (const std::string& name : NamesIn(disk, dir)) {
    if (EqualsIgnoringCase(name, component) && IsDirectory(disk, Join(dir, name))) return name;
  }
  throw base::Failure("Path not found", "finding the directory " + Join(dir, component));
}

// The directory `path` names, not following a link; nullopt when none is
// there.
std::optional<struct stat> DirectoryStatus(io::Disk& disk, const std::string& path) {
  const io::Result<struct stat> status = disk.LinkStatus(path);
  if (!status.ok() || !S_ISDIR(status.value.st_mode)) return std::nullopt;
  return status.value;
}

base::Outcome RenameFailed(int error_number) {
  return base::Outcome::Refused(
      "The file system refused the rename: " + io::RenameErrorWords(error_number) + ".");
}

// Renames `from` to `to` unless `to` exists.
base::Outcome RenameWithoutReplacing(io::Disk& disk, const std::string& from, const std::string& to,
                                     const base::Outcome& exists) {
  const int renamed = disk.RenameNoReplace(from, to);
  if (renamed == 0) return base::Outcome::Done();
  if (renamed == EEXIST) return exists;
  if (renamed != EINVAL && renamed != ENOSYS && renamed != ENOTSUP) return RenameFailed(renamed);
  // A file system that cannot rename without replacing: a hard link fails on
  // an existing name as well, and the old name is removed after it.
  if (const int linked = disk.Link(from, to))
    return linked == EEXIST ? exists : RenameFailed(linked);
  if (const int error_number = disk.Unlink(from)) {
    (void)disk.Unlink(to);
    return RenameFailed(error_number);
  }
  return base::Outcome::Done();
}

// Renames `from` to `name` in `directory` as RenameWithoutReplacing does,
// then syncs the directory so that the rename survives a power cut.
base::Outcome RenameInDirectory(io::Disk& disk, const std::string& from,
                                const std::string& directory, const std::string& name,
                                const base::Outcome& exists) {
  base::Outcome renamed = RenameWithoutReplacing(disk, from, Join(directory, name), exists);
  if (renamed.done()) io::SyncDirectory(disk, directory);
  return renamed;
}

std::string LastPart(std::string_view dos_name) {
  const std::size_t separator = dos_name.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? dos_name
                                                         : dos_name.substr(separator + 1));
}

}  // namespace

std::vector<std::string> DefaultScratchParents() {
  std::vector<std::string> parents;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') parents.emplace_back(tmpdir);
  parents.emplace_back("/tmp");
  return parents;
}

std::string MakeScratchDirectory(io::Disk& disk, const std::vector<std::string>& parents) {
  int error_number = ENOENT;
  std::string tried;
  for (const std::string& parent : parents) {
    io::Result<std::string> made =
        disk.MakeTemporaryDirectory(Join(parent, "placefix-listing-XXXXXX"));
    if (made.ok()) return std::move(made.value);
    error_number = made.error;
    tried += (tried.empty() ? "" : " or ") + parent;
  }
  // The one name mkdtemp looks up is the parent's: missing, it is a path not found.
  throw base::Failure(
      error_number == ENOENT ? "Path not found" : io::FileErrorMessage(error_number),
      "making a scratch directory in " + tried);
}

struct FileSystem::Place {
  std::string directory;
  std::string name;
};

FileSystem::FileSystem(io::Disk& disk, std::string current_dir, std::string home_dir,
                       std::vector<std::string> scratch_parents)
    : disk_(disk),
      current_dir_(std::move(current_dir)),
      home_dir_(std::move(home_dir)),
      scratch_parents_(std::move(scratch_parents)) {
  KeepScratchDirectory();
}

FileSystem::~FileSystem() {
  // Whatever took the name meanwhile is not the program's to remove.
  if (!ScratchDirectoryStands()) return;
  for (const std::string& name : NamesIn(disk_, scratch_dir_))
    (void)disk_.Unlink(Join(scratch_dir_, name));
  (void)disk_.RemoveDirectory(scratch_dir_);
}

FileSystem::Place FileSystem::Locate(std::string_view dos_name) const {
  if (EqualsIgnoringCase(dos_name, kListingName)) return {scratch_dir_, std::string(kListingName)};
  // 1. Where the path starts.
  std::string dir = current_dir_;
  if (dos_name.size() >= 2 && IsAsciiLetter(dos_name[0]) && dos_name[1] == ':') {
    dir = "/";
    dos_name.remove_prefix(2);
  } else if (!dos_name.empty() && dos_name[0] == '~' &&
             (dos_name.size() == 1 || IsSeparator(dos_name[1]))) {
    dir = home_dir_;
    dos_name.remove_prefix(1);
  } else if (!dos_name.empty() && IsSeparator(dos_name[0])) {
    dir = "/";
  }
  // 2. Each directory of the path, matched in any case; the last part is the name.
  std::size_t separator;
  while ((separator = dos_name.find_first_of("\\/")) != std::string_view::npos) {
    const std::string_view component = dos_name.substr(0, separator);
    dos_name.remove_prefix(separator + 1);
    if (component.empty() || component == ".") continue;
    dir = Join(dir, component == ".." ? std::string("..") : MatchDirectory(disk_, dir, component));
  }
  return {dir, std::string(dos_name)};
}

std::string FileSystem::HostPath(std::string_view dos_name) const {
  const Place place = Locate(dos_name);
  if (place.name.empty()) return place.directory;
  const DirectoryNames names(NamesIn(disk_, place.directory));
  return Join(place.directory, names.Resolve(place.name));
}

void FileSystem::Delete(std::string_view dos_name) const {
  const std::string host_path = HostPath(dos_name);
  if (const int error_number = disk_.Unlink(host_path))
    throw base::Failure(io::DeleteErrorMessage(error_number), "deleting " + host_path);
}

Listing FileSystem::ListGedFiles(std::string_view dos_pattern) const {
  const Place place = Locate(dos_pattern);
  const std::string pattern = place.name.empty() ? "*" : place.name;
  const std::optional<std::vector<std::string>> entries = ReadDirectory(disk_, place.directory);
  if (!entries) throw base::Failure("Path not found", "listing " + place.directory);
  const DirectoryNames names(*entries);
  Listing listing{place.directory, {}};
  for (const std::string& name : *entries) {
    if (!HasExtension(name, "ged")) continue;
    const DosName dos_name = names.ListedName(name);
    if (!MatchesWildcard(pattern, dos_name.Text()) && !MatchesWildcard(pattern, name)) continue;
    const io::Result<struct stat> listed = disk_.Status(Join(place.directory, name));
    if (!listed.ok()) continue;  // e.g. a dangling link
    const struct stat& status = listed.value;
    const bool is_directory = S_ISDIR(status.st_mode);
    listing.files.push_back(
        ListedFile{name, dos_name, is_directory,
                   is_directory ? 0 : static_cast<std::uintmax_t>(status.st_size), status.st_mtime,
                   io::FileIdentity{status.st_dev, status.st_ino}});
  }
  std::sort(listing.files.begin(), listing.files.end(),
            [](const ListedFile& a, const ListedFile& b) {
              return a.dos_name.Text() < b.dos_name.Text();
            });
  return listing;
}

DirectoryAccess FileSystem::AccessOf(std::string_view dos_path) const {
  Place place;
  try {
    place = Locate(dos_path);
  } catch (const base::Failure&) {
    return DirectoryAccess::kMissing;
  }
  const std::string directory = Join(place.directory, place.name);
  const io::Result<std::vector<std::string>> names = disk_.ListDirectory(directory);
  if (!names.ok()) {
    return names.error == ENOENT || names.error == ENOTDIR ? DirectoryAccess::kMissing
                                                           : DirectoryAccess::kUnreadable;
  }
  bool empty_ged = false;
  for (const std::string& name : names.value) {
    if (!HasExtension(name, "ged")) continue;
    const io::Result<struct stat> status = disk_.Status(Join(directory, name));
    // Names that can be read but not looked up: no right to search it.
    if (status.error == EACCES) return DirectoryAccess::kUnreadable;
    if (status.ok() && S_ISREG(status.value.st_mode) && status.value.st_size == 0) empty_ged = true;
  }
  return empty_ged ? DirectoryAccess::kOnlyEmptyGed : DirectoryAccess::kReadable;
}

bool FileSystem::ScratchDirectoryStands() const {
  if (scratch_dir_.empty()) return false;
  const std::optional<struct stat> status = DirectoryStatus(disk_, scratch_dir_);
  return status && io::FileIdentity{status->st_dev, status->st_ino} == scratch_identity_ &&
         status->st_uid == geteuid() && (status->st_mode & 077) == 0;
}

void FileSystem::KeepScratchDirectory() {
  if (ScratchDirectoryStands()) return;
  std::string made = MakeScratchDirectory(disk_, scratch_parents_);
  const std::optional<struct stat> status = DirectoryStatus(disk_, made);
  if (!status) throw base::Failure("Path not found", "making a scratch directory in " + made);
  scratch_dir_ = std::move(made);
  scratch_identity_ = io::FileIdentity{status->st_dev, status->st_ino};
}

void FileSystem::WriteFile(std::string_view dos_name, std::string_view contents) {
  const bool listing = EqualsIgnoringCase(dos_name, kListingName);
  if (listing) KeepScratchDirectory();
  io::NewFile file(disk_, HostPath(dos_name));
  file.Write(contents.data(), contents.size());
  // The listing is read back and removed at once; nothing waits for a
  // disk on its account.
  static_cast<void>(
      file.Commit(std::nullopt, listing ? io::Durability::kScratch : io::Durability::kOnDisk));
}

base::Outcome FileSystem::Rename(std::string_view dos_source, std::string_view new_name) const {
  if (base::Outcome checked = CheckNewName(new_name); checked.refused()) return checked;
  using base::Outcome;
  const std::string shown_source = base::UpperCase(LastPart(dos_source));
  const Outcome exists =
      Outcome::Refused("A file named " + base::UpperCase(new_name) + " already exists.");
  Place place;
  try {
    place = Locate(dos_source);
  } catch (const base::Failure&) {
    return Outcome::Refused("The directory of " + shown_source + " was not found.");
  }
  const DirectoryNames names(NamesIn(disk_, place.directory));
  const std::string source = Join(place.directory, names.Resolve(place.name));
  const io::Result<struct stat> status =
      place.name.empty() ? io::Result<struct stat>{{}, ENOENT} : disk_.LinkStatus(source);
  if (!status.ok()) {
    if (status.error != ENOENT) return RenameFailed(status.error);
    return Outcome::Refused("The file " + shown_source + " was not found.");
  }
  if (S_ISDIR(status.value.st_mode))
    return Outcome::Refused(shown_source + " is a directory, not a file.");
  const std::string target = names.Resolve(new_name);
  if (names.Contains(target) || names.FindIgnoringCase(new_name)) return exists;
  return RenameInDirectory(disk_, source, place.directory, target, exists);
}

}  // namespace dos
