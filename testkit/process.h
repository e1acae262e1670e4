// Work done in a child process, for tests that need limits or identities
// that must not touch the test itself.
#ifndef PLACEFIX_TESTKIT_PROCESS_H_
#define PLACEFIX_TESTKIT_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace testkit {

// Runs `body` in a forked child process and returns the text it gave back.
std::string InChildProcess(const std::function<std::string()>& body);

// A file that process `pid` holds open in directory `dir` without a name
// (made with O_TMPFILE, or unlinked), as the /proc path that reaches it;
// nullopt when there is none.
std::optional<std::string> UnnamedFileOf(pid_t pid, const std::string& dir);

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_PROCESS_H_
