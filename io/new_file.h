// A file the program writes, such as the converted copy: always a new file,
// created exclusively under a temporary name in the directory of its final
// name and given that name by a rename once it is complete and on disk. So
// whatever stood at the final name (an earlier copy, a hard or symbolic link
// to another file, a FIFO, a device) is replaced as a name and never written
// through, opened or waited on.
#ifndef PLACEFIX_IO_NEW_FILE_H_
#define PLACEFIX_IO_NEW_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "io/disk.h"
#include "io/host_file.h"

namespace io {

class NewFile {
 public:
  // Creates the temporary file, readable and writable by the owner only.
  // Fails, with nothing created, with "Path/File access error" when a
  // directory stands at `final_path`, "Path not found" when its directory
  // does not exist, "Permission denied", ...
  NewFile(Disk& disk, std::string final_path);
  // Removes the temporary file unless Commit put it in place.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all `size` bytes, and every few MiB has the system start writing
  // them to the disk, so that a sync at the end finds little left to do.
  // Fails with "Disk full", ...
  void Write(const char* data, std::size_t size);
  // Waits until the data written is on disk.
  void SyncData();
  // Gives the file `permissions` (its group only where the user may set
  // it), or else those a new file gets; syncs it to disk, closes it and
  // renames it to the final name, then syncs the directory.
  void Commit(const std::optional<Permissions>& permissions);

  const std::string& final_path() const { return final_path_; }
  // The name the file has until Commit.
  const std::string& temporary_path() const { return temporary_path_; }

 private:
  void FailWriting(int error_number) const;

  Disk& disk_;
  std::string final_path_;
  std::string temporary_path_;
  int fd_ = -1;
  bool committed_ = false;
  std::uint64_t written_ = 0;       // bytes written so far
  std::uint64_t written_back_ = 0;  // of which the disk was asked to take
};

// Makes a write past the process's file-size limit fail with EFBIG ("Disk
// full") rather than end the program by SIGXFSZ, with the terminal left in
// the program's modes: the signal is ignored from then on.
void IgnoreFileSizeSignal();

// Syncs the directory `host_directory`, so that renames in it survive a
// power cut. Fails with the program's message for the error.
void SyncDirectory(Disk& disk, const std::string& host_directory);

}  // namespace io

#endif  // PLACEFIX_IO_NEW_FILE_H_
