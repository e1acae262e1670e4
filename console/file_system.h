// DOS-style file names over a Linux directory tree: the program names files
// as a path ending in "\", a base name of at most 8 characters and an
// extension; this layer finds the host file each name stands for.
#ifndef PLACEFIX_CONSOLE_FILE_SYSTEM_H_
#define PLACEFIX_CONSOLE_FILE_SYSTEM_H_

#include <string>
#include <string_view>

namespace console {

class FileSystem {
 public:
  // `current_dir`: the host directory that the empty path and bare names
  // refer to. `home_dir`: what "~" at the start of a path stands for.
  FileSystem(std::string current_dir, std::string home_dir);
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // The host path of the file that `dos_name` names, existing or to be
  // created. Fails with "Path not found" when its directory does not exist.
  std::string HostPath(std::string_view dos_name) const;

  // Deletes the file `dos_name` names. Fails with "File not found" or
  // "Path/File access error".
  void Delete(std::string_view dos_name) const;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_FILE_SYSTEM_H_
