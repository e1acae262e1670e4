// End-to-end tests of the built placefix's command line without a terminal:
// --help and --version print and end, an unknown option is refused, and
// with none the program goes on to its terminal, as it always has.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "program_run.h"

namespace e2e {
namespace {

TEST(CommandLine, Table) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output_starts;  // standard output begins with this
    std::string error;          // standard error, whole
  } cases[] = {
      {{},
       2,
       "",
       "placefix: PLACEFIX needs a terminal: standard input and output must not be redirected\n"},
      {{"--help"}, 0, "Usage: placefix [-h | --help | -V | --version]\n", ""},
      {{"-V"}, 0, "placefix " PLACEFIX_VERSION "\n", ""},
      {{"--frobnicate"},
       2,
       "",
       "placefix: unknown option '--frobnicate' (placefix --help shows the usage)\n"},
  };
  for (const auto& c : cases) {
    testkit::ScopedTempDir directory;
    std::vector<std::string> command = {PLACEFIX_BINARY};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunWithoutTerminal(command, directory.path() + "/output");
    const std::string shown = c.arguments.empty() ? "no argument" : c.arguments[0];
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_TRUE(run.standard_output.starts_with(c.output_starts)) << shown << ":\n"
                                                                  << run.standard_output;
    if (c.output_starts.empty()) {
      EXPECT_EQ(run.standard_output, "") << shown;
    }
    EXPECT_EQ(run.standard_error, c.error) << shown;
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenEndsWithStatusOne) {
  testkit::ScopedTempDir directory;
  const ProgramRun run = RunWithoutTerminal(
      {"sh", "-c", "exec \"$0\" --help >/dev/full", PLACEFIX_BINARY}, directory.path() + "/output");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standard_error, "placefix: cannot write to standard output\n");
}

}  // namespace
}  // namespace e2e
