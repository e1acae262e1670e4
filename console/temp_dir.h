// A directory of its own for a test, removed with everything in it when the
// test ends, and small helpers to put files in it and read them back.
#ifndef PLACEFIX_CONSOLE_TEMP_DIR_H_
#define PLACEFIX_CONSOLE_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace console {

class ScopedTempDir {
 public:
  // Creates a new directory under $TMPDIR (or /tmp).
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Writes `contents` to `path`, replacing the file.
void WriteFile(const std::string& path, std::string_view contents);
// The whole contents of `path`; throws std::runtime_error if it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace console

#endif  // PLACEFIX_CONSOLE_TEMP_DIR_H_
