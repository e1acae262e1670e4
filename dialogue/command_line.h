// The command line of placefix: no arguments start the interactive program;
// --help and --version only print, and any other argument is refused.
#ifndef PLACEFIX_DIALOGUE_COMMAND_LINE_H_
#define PLACEFIX_DIALOGUE_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace dialogue {

// The exit status of a refused argument.
inline constexpr int kStatusUsage = 2;

// What the command line asks for. When `start_program` is false the program
// prints `standard_output` and `standard_error` and exits with `status`,
// without touching the terminal.
struct CommandLineReply {
  bool start_program = false;
  int status = 0;
  std::string standard_output;
  std::string standard_error;
};

// The reply to `arguments`, the program name left out. `version` is what
// --version shows after the name. --help and --version must stand alone; the
// first argument that is neither, or follows one of them, is named in a
// one-line refusal.
CommandLineReply ReadCommandLine(const std::vector<std::string_view>& arguments,
                                 std::string_view version);

// The usage text that --help prints.
std::string_view UsageText();

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_COMMAND_LINE_H_
