// A file the program writes, such as the converted copy: always a new file,
// written where no name leads to it until it is complete and on disk, then
// given its final name. So whatever stood at the final name (an earlier
// copy, a hard or symbolic link to another file, a FIFO, a device) is
// replaced as a name and never written through, opened or waited on.
//
// The file is made in its directory, held open from start to end, as an
// unnamed file (O_TMPFILE) that is linked in under its final name; where
// the file system has no unnamed files, under a short hidden name (".pf"
// and six letters or digits) that is renamed. A crash before the end then
// leaves nothing, or at most that hidden file, behind; a directory renamed
// meanwhile keeps no copy either.
#ifndef PLACEFIX_IO_NEW_FILE_H_
#define PLACEFIX_IO_NEW_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "io/disk.h"
#include "io/host_file.h"

namespace io {

// Where a WriteBehind writes: a new file, or a stream such as standard
// output.
class WriteTarget {
 public:
  virtual ~WriteTarget() = default;
  // Writes all `size` bytes or throws.
  virtual void Write(const char* data, std::size_t size) = 0;
  // Waits until the data written is where it goes (on disk, for a file).
  virtual void SyncData() = 0;
};

// What a NewFile's Commit does when a file stands at its final name.
enum class ExistingName { kReplaced, kRefused };

// Whether a NewFile's Commit puts the file and its name on disk before it
// returns. A scratch file, read back and removed at once in a private
// directory, serves nothing after a power cut, synced or not, and waits
// for no disk.
enum class Durability { kOnDisk, kScratch };

class NewFile : public WriteTarget {
 public:
  // Creates the file, readable and writable by the owner only. Fails, with
  // nothing created, with "Path/File access error" when a directory stands
  // at `final_path`, "Path not found" when its directory does not exist,
  // "Permission denied", ...
  // With ExistingName::kRefused, a file that stands at `final_path` fails
  // the creation, and one put there meanwhile fails Commit ("Path/File
  // access error").
  NewFile(Disk& disk, std::string final_path, ExistingName existing = ExistingName::kReplaced);
  // Removes the file unless Commit put it in place.
  ~NewFile() override;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all `size` bytes, and every few MiB has the system start writing
  // them to the disk, so that a sync at the end finds little left to do.
  // Fails with "Disk full", ...
  void Write(const char* data, std::size_t size) override;
  // Waits until the data written is on disk.
  void SyncData() override;
  // Gives the file `permissions`, or else those a new file gets, as far as
  // the process may set them (see GiveAccess); syncs it to disk and gives it
  // the final name, then syncs the directory (neither with
  // Durability::kScratch). Says how much of the access it took.
  AccessCopied Commit(const std::optional<Permissions>& permissions,
                      Durability durability = Durability::kOnDisk);

  const std::string& final_path() const { return final_path_; }
  // The file as Commit put it in place.
  const FileState& state() const { return state_; }

 private:
  int CreateUnnamed();
  int CreateHidden();
  void LinkIn();
  void LinkInWithoutReplacing();
  void FailWriting(int error_number) const;

  Disk& disk_;
  std::string final_path_;
  ExistingName existing_;
  std::string final_name_;  // in the directory
  int directory_fd_ = -1;
  std::string hidden_name_;  // empty while the file has no name
  int fd_ = -1;
  bool committed_ = false;
  std::uint64_t written_ = 0;       // bytes written so far
  std::uint64_t written_back_ = 0;  // of which the disk was asked to take
  FileState state_;
};

// Gives the open file `fd` the access `permissions` describe, never wider:
// its owner where the process may set it (root, CAP_CHOWN); its group where
// it may, else no group bits; its extended attributes, the ACL among them;
// its permission bits but for set-user-ID and set-group-ID. When the ACL
// cannot be set the file gets its owner's bits only. Fails with the
// program's message for `path` on any other error.
AccessCopied GiveAccess(Disk& disk, int fd, const Permissions& permissions,
                        const std::string& path);

// The permissions of the open file `fd`, its extended attributes included.
// Fails with the program's message for `path`.
Permissions PermissionsOf(Disk& disk, int fd, const std::string& path);

// Makes a write past the process's file-size limit fail with EFBIG ("Disk
// full") rather than end the program by SIGXFSZ, with the terminal left in
// the program's modes: the signal is ignored from then on.
void IgnoreFileSizeSignal();

// Syncs the directory `host_directory`, so that renames in it survive a
// power cut. Fails with the program's message for the error.
void SyncDirectory(Disk& disk, const std::string& host_directory);

// The same for the open directory `fd`, named `host_directory` in messages.
void SyncDirectory(Disk& disk, int fd, const std::string& host_directory);

}  // namespace io

#endif  // PLACEFIX_IO_NEW_FILE_H_
