// Helpers for tests: a directory of their own, removed with everything in it
// when the test ends; files put in it and read back; work done in a child
// process; lines written with visible blanks.
#ifndef PLACEFIX_CONSOLE_TEST_UTIL_H_
#define PLACEFIX_CONSOLE_TEST_UTIL_H_

#include <functional>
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

// Writes `contents` to `path`, replacing the file and creating the
// directories it needs.
void WriteFile(const std::string& path, std::string_view contents);
// The whole contents of `path`; throws std::runtime_error if it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Runs `body` in a forked child process (for limits or identities that must
// not touch the test itself) and returns the text it gave back.
std::string InChildProcess(const std::function<std::string()>& body);

// `text` with every '_' turned into a blank, so that test lines can show
// their trailing blanks.
std::string WithBlanks(std::string text);

}  // namespace console

#endif  // PLACEFIX_CONSOLE_TEST_UTIL_H_
