#include "dialogue/command_line.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace dialogue {
namespace {

std::string Refusal(const std::string& argument) {
  return "placefix: unexpected argument '" + argument + "' (placefix --help shows the usage)\n";
}

TEST(ReadCommandLineTest, Table) {
  const std::string usage(UsageText());
  const struct {
    std::vector<std::string_view> arguments;
    bool start_program;
    int status;
    std::string standard_output;
    std::string standard_error;
  } cases[] = {
      {{}, true, 0, "", ""},
      {{"--help"}, false, 0, usage, ""},
      {{"--version"}, false, 0, "placefix 9.8.7\n", ""},
      {{"family.ged"}, false, 2, "", Refusal("family.ged")},
      {{"-h"}, false, 2, "", Refusal("-h")},
      {{"--HELP"}, false, 2, "", Refusal("--HELP")},
      {{"--vers"}, false, 2, "", Refusal("--vers")},
      {{"--help=all"}, false, 2, "", Refusal("--help=all")},
      {{""}, false, 2, "", Refusal("")},
      {{"--help", "--version"}, false, 2, "", Refusal("--version")},
      {{"--version", "x"}, false, 2, "", Refusal("x")},
      {{"x", "--help"}, false, 2, "", Refusal("x")},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += " '" + std::string(argument) + "'";
    const CommandLineReply reply = ReadCommandLine(c.arguments, "9.8.7");
    EXPECT_EQ(reply.action == CommandLineAction::kStartProgram, c.start_program) << shown;
    EXPECT_EQ(reply.status, c.status) << shown;
    EXPECT_EQ(reply.standard_output, c.standard_output) << shown;
    EXPECT_EQ(reply.standard_error, c.standard_error) << shown;
  }
}

// The usage text is read in an 80-column terminal: no line may wrap.
TEST(UsageTextTest, EveryLineFitsAnEightyColumnTerminal) {
  std::istringstream text{std::string(UsageText())};
  int lines = 0;
  for (std::string line; std::getline(text, line); ++lines) {
    EXPECT_LT(line.size(), 80u) << line;
  }
  EXPECT_GT(lines, 1);
  EXPECT_TRUE(UsageText().ends_with('\n'));
}

}  // namespace
}  // namespace dialogue
