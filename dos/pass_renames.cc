#include "dos/pass_renames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "dos/directory_names.h"
#include "io/file_error.h"
#include "io/new_file.h"

namespace dos {
namespace {

using base::Outcome;

// The calls on the names of the pass's directory.
class Directory {
 public:
  Directory(io::Disk& disk, const std::string& path) : disk_(disk), path_(path) {}

  // The state of the file `name` stands for (links followed); nullopt with
  // why not in `error` when there is none.
  std::optional<io::FileState> StateAt(const std::string& name, int* error = nullptr) const {
    const io::Result<struct stat> status = disk_.Status(PathOf(name));
    if (error != nullptr) *error = status.error;
    if (!status.ok()) return std::nullopt;
    return io::StateOf(status.value);
  }
  // The names of the directory, sorted byte-wise; empty when unreadable.
  std::vector<std::string> Names() const {
    io::Result<std::vector<std::string>> names = disk_.ListDirectory(path_);
    std::sort(names.value.begin(), names.value.end());
    return names.value;
  }
  int Link(const std::string& from, const std::string& to) const {
    return disk_.Link(PathOf(from), PathOf(to));
  }
  int Exchange(const std::string& a, const std::string& b) const {
    return disk_.Exchange(PathOf(a), PathOf(b));
  }
  int Replace(const std::string& from, const std::string& to) const {
    return disk_.Rename(PathOf(from), PathOf(to));
  }
  int Unlink(const std::string& name) const { return disk_.Unlink(PathOf(name)); }
  // Renames `from` to `to` unless `to` exists (EEXIST). A file system that
  // cannot refuse to replace in the rename itself is asked whether `to`
  // exists first.
  int RenameWithoutReplacing(const std::string& from, const std::string& to) const {
    const int error_number = disk_.RenameNoReplace(PathOf(from), PathOf(to));
    if (error_number != EINVAL && error_number != ENOSYS && error_number != ENOTSUP)
      return error_number;
    if (const int linked = Link(from, to); linked != 0) {
      if (linked == EEXIST || !NoHardLinks(linked)) return linked;
      if (disk_.LinkStatus(PathOf(to)).ok()) return EEXIST;
      return Replace(from, to);
    }
    const int unlinked = Unlink(from);
    if (unlinked != 0) (void)Unlink(to);
    return unlinked;
  }
  // Syncs the directory, so that its renames survive a power cut.
  void Sync() const { io::SyncDirectory(disk_, path_); }

  // Whether a link that failed with `error_number` failed for want of hard
  // links on the file system.
  static bool NoHardLinks(int error_number) {
    return error_number == EPERM || error_number == EMLINK || error_number == ENOTSUP ||
           error_number == ENOSYS;
  }

 private:
  std::string PathOf(const std::string& name) const {
    return path_.ends_with('/') ? path_ + name : path_ + "/" + name;
  }

  io::Disk& disk_;
  std::string path_;
};

Outcome RenameFailed(int error_number) {
  return Outcome::Refused(
      "The file system refused the rename: " + io::RenameErrorWords(error_number) + ".");
}

Outcome Taken(const std::string& name) {
  return Outcome::Refused("A file named " + name + " already exists.");
}

RenameOutcome Refused(Outcome outcome, Standing standing = Standing::kAsBefore) {
  return {std::move(outcome), standing};
}

// Refused because another program changed the file `name` since the
// conversion read or wrote it.
RenameOutcome Changed(const std::string& name, Standing standing = Standing::kAsBefore) {
  return {Outcome::Refused(io::ChangedByAnotherProgram(name)), standing, true};
}

// Refused unless the original and the copy are still the files the
// conversion read and wrote.
std::optional<RenameOutcome> CheckPassFiles(const Directory& directory, const PassFiles& files) {
  int error_number = 0;
  const std::optional<io::FileState> original = directory.StateAt(files.original, &error_number);
  if (error_number == ENOENT)
    return Refused(Outcome::Refused("The file " + files.original + " is no longer there."));
  if (!original) return Refused(RenameFailed(error_number));
  // Its change time too: a file rewritten in place within the same
  // timestamp tick changes that as well.
  if (*original != files.original_state) return Changed(files.original);
  const std::string copy_name = CopyName(files.original);
  const std::optional<io::FileState> copy = directory.StateAt(copy_name);
  if (!copy || !copy->SameData(files.copy_state)) return Changed(copy_name, Standing::kCopyChanged);
  return std::nullopt;
}

// Refused when `name`, or a name equal to it in any case, is taken, or
// when it is the alias of another file.
std::optional<RenameOutcome> CheckFree(const Directory& directory, const std::string& name) {
  const DirectoryNames names(directory.Names());
  std::optional<std::string> taken = names.FindIgnoringCase(name);
  if (!taken && names.Contains(names.Resolve(name))) taken = names.Resolve(name);
  if (taken) return Refused(Taken(*taken));
  return std::nullopt;
}

// The second name `kept` of the original is removed, as long as it is the
// original's.
void RemoveSecondName(const Directory& directory, const std::string& kept, const PassFiles& files) {
  const std::optional<io::FileState> state = directory.StateAt(kept);
  if (state && state->identity == files.original_state.identity) (void)directory.Unlink(kept);
}

// When the original's name went to another program's file between the
// check and the swap: that file goes back to it, and the original keeps
// its second name only when it lost its own.
RenameOutcome SwapBack(const Directory& directory, const PassFiles& files,
                       const std::string& kept) {
  (void)directory.Exchange(CopyName(files.original), files.original);
  const std::optional<io::FileState> back = directory.StateAt(files.original);
  if (!back || back->identity != files.original_state.identity)
    return Changed(files.original, Standing::kOriginalAsKept);
  RemoveSecondName(directory, kept, files);
  return Changed(files.original);
}

// With the original's second name `kept` made: the copy takes the
// original's name in one step, and the original's name at the copy's old
// name goes once it is known to be the original.
RenameOutcome SwapInCopy(const Directory& directory, const PassFiles& files,
                         const std::string& kept) {
  const std::string copy_name = CopyName(files.original);
  int error_number = directory.Exchange(copy_name, files.original);
  if (error_number == EINVAL || error_number == ENOSYS || error_number == ENOTSUP) {
    // No exchange on this file system: the copy replaces the original's
    // name in one step, which is as sound, only unchecked.
    error_number = directory.Replace(copy_name, files.original);
    if (error_number == 0) return {Outcome::Done()};
  }
  if (error_number != 0) {
    RemoveSecondName(directory, kept, files);
    return Refused(RenameFailed(error_number));
  }
  const std::optional<io::FileState> left = directory.StateAt(copy_name);
  if (!left || !left->SameData(files.original_state)) return SwapBack(directory, files, kept);
  (void)directory.Unlink(copy_name);
  return {Outcome::Done()};
}

// Where the file system has neither hard links nor exchanges: the original
// takes its kept name, then the copy the original's; the first is put back
// when the second fails. Between the two the original's name is missing.
RenameOutcome RenameOneAfterTheOther(const Directory& directory, const PassFiles& files,
                                     const std::string& kept) {
  if (const int error_number = directory.RenameWithoutReplacing(files.original, kept))
    return Refused(error_number == EEXIST ? Taken(kept) : RenameFailed(error_number));
  const int error_number =
      directory.RenameWithoutReplacing(CopyName(files.original), files.original);
  if (error_number == 0) return {Outcome::Done()};
  if (directory.RenameWithoutReplacing(kept, files.original) == 0)
    return Refused(RenameFailed(error_number));
  return Refused(RenameFailed(error_number), Standing::kOriginalAsKept);
}

// Where the file system has no hard links: the copy and the original swap
// their names in one step, so that the original's name always stands, then
// the original moves on to its kept name; the swap is undone when that fails.
RenameOutcome SwapThenKeep(const Directory& directory, const PassFiles& files,
                           const std::string& kept) {
  const std::string copy_name = CopyName(files.original);
  const int swapped = directory.Exchange(copy_name, files.original);
  if (swapped == EINVAL || swapped == ENOSYS || swapped == ENOTSUP)
    return RenameOneAfterTheOther(directory, files, kept);
  if (swapped != 0) return Refused(RenameFailed(swapped));
  const std::optional<io::FileState> left = directory.StateAt(copy_name);
  int error_number = 0;
  if (!left || !left->SameData(files.original_state)) {
    error_number = -1;  // another program's file had the original's name
  } else {
    error_number = directory.RenameWithoutReplacing(copy_name, kept);
    if (error_number == 0) return {Outcome::Done()};
  }
  if (directory.Exchange(copy_name, files.original) != 0) {
    if (error_number == -1) return Changed(files.original, Standing::kSwapped);
    return Refused(RenameFailed(error_number), Standing::kSwapped);
  }
  if (error_number == -1) return Changed(files.original);
  return Refused(error_number == EEXIST ? Taken(kept) : RenameFailed(error_number));
}

RenameOutcome SyncedWhenDone(const Directory& directory, RenameOutcome outcome) {
  if (outcome.outcome.done()) directory.Sync();
  return outcome;
}

}  // namespace

RenameOutcome PutCopyInPlace(io::Disk& disk, const PassFiles& files) {
  const Directory directory(disk, files.directory);
  if (auto refused = CheckPassFiles(directory, files)) return *refused;
  const std::string kept = KeptOriginalName(files.original);
  if (auto refused = CheckFree(directory, kept)) return *refused;
  if (const int error_number = directory.Link(files.original, kept)) {
    if (error_number == EEXIST) return Refused(Taken(kept));
    if (!Directory::NoHardLinks(error_number)) return Refused(RenameFailed(error_number));
    return SyncedWhenDone(directory, SwapThenKeep(directory, files, kept));
  }
  // The name linked may have been given to another file since the check.
  const std::optional<io::FileState> linked = directory.StateAt(kept);
  if (!linked || !linked->SameData(files.original_state)) {
    if (linked) (void)directory.Unlink(kept);
    return Changed(files.original);
  }
  return SyncedWhenDone(directory, SwapInCopy(directory, files, kept));
}

RenameOutcome GiveCopyNewName(io::Disk& disk, const PassFiles& files, const std::string& new_name) {
  const Directory directory(disk, files.directory);
  if (auto refused = CheckPassFiles(directory, files)) return *refused;
  if (auto refused = CheckFree(directory, new_name)) return *refused;
  const std::string copy_name = CopyName(files.original);
  if (const int error_number = directory.RenameWithoutReplacing(copy_name, new_name))
    return Refused(error_number == EEXIST ? Taken(new_name) : RenameFailed(error_number));
  const std::optional<io::FileState> renamed = directory.StateAt(new_name);
  if (!renamed || !renamed->SameData(files.copy_state)) {
    // Another program's file took the copy's name just before the rename.
    (void)directory.RenameWithoutReplacing(new_name, copy_name);
    return Changed(copy_name, Standing::kCopyChanged);
  }
  directory.Sync();
  return {Outcome::Done()};
}

}  // namespace dos
