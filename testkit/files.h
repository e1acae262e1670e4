// Files for tests: a directory of their own under $TMPDIR, removed with
// everything in it when the test ends; files put in it and read back; the
// names and the whole tree of a directory, to compare before and after.
#ifndef PLACEFIX_TESTKIT_FILES_H_
#define PLACEFIX_TESTKIT_FILES_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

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

// Writes `contents` to `path`, replacing the file and creating the
// directories it needs.
void WriteFile(const std::string& path, std::string_view contents);
// The whole contents of `path`; throws std::runtime_error if it cannot be read.
std::string ReadFile(const std::string& path);
// True when something (even a dangling link) stands at `path`.
bool FileExists(const std::string& path);

// Sets or clears the immutable flag of `path`: a file with it cannot be
// renamed, linked, written or removed, even by root. False where the
// process or the file system does not allow it.
bool SetImmutable(const std::string& path, bool immutable);

// The names in directory `dir`, sorted.
std::vector<std::string> NamesIn(const std::string& dir);

// Every file and directory under `root` by its path relative to `root`, with
// its contents ("<dir>" for a directory): to show that nothing changed, or
// exactly what did.
std::map<std::string, std::string> DirectoryTree(const std::string& root);

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_FILES_H_
