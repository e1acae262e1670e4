// Runs a program to its end with no terminal at all, for the end-to-end tests
// of what placefix does before it needs one and of its installation.
#ifndef PLACEFIX_TESTS_PROGRAM_RUN_H_
#define PLACEFIX_TESTS_PROGRAM_RUN_H_

#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string standard_output;
  std::string standard_error;
};

// Runs `arguments` (the program found on PATH unless it has a slash) in a
// session of its own, without a controlling terminal: standard input is
// /dev/null, standard output goes to `output_path`, standard error (and
// nothing else) to a file beside it. It runs in `directory` when one is
// given. Throws std::runtime_error when the program cannot be started.
ProgramRun RunWithoutTerminal(const std::vector<std::string>& arguments,
                              const std::string& output_path, const std::string& directory = "");

}  // namespace e2e

#endif  // PLACEFIX_TESTS_PROGRAM_RUN_H_
