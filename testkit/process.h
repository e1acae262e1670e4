// Work done in a child process, for tests that need limits or identities
// that must not touch the test itself.
#ifndef PLACEFIX_TESTKIT_PROCESS_H_
#define PLACEFIX_TESTKIT_PROCESS_H_

#include <functional>
#include <string>

namespace testkit {

// Runs `body` in a forked child process and returns the text it gave back.
std::string InChildProcess(const std::function<std::string()>& body);

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_PROCESS_H_
