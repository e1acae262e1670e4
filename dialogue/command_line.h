// The command line of placefix: no arguments start the interactive program;
// --help (-h) and --version (-V) only print; a mode and files run it as a command
// (batch::Request); anything else is refused with a line that points to
// --help.
#ifndef PLACEFIX_DIALOGUE_COMMAND_LINE_H_
#define PLACEFIX_DIALOGUE_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "batch/request.h"

namespace dialogue {

// The exit status of a refused argument.
inline constexpr int kStatusUsage = batch::kStatusUsage;

// What the command line asks for.
enum class CommandLineAction {
  kPrint,         // print `standard_output` and `standard_error`, exit with `status`
  kStartProgram,  // the interactive program
  kRunCommand,    // `request`, without a terminal
};

struct CommandLineReply {
  CommandLineAction action = CommandLineAction::kPrint;
  int status = 0;
  std::string standard_output;
  std::string standard_error;
  batch::Request request;
};

// The reply to `arguments`, the program name left out. `version` is what
// --version shows after the name. --help and --version, or their short forms
// -h and -V, must stand alone.
// Options and files may come in any order; "--" ends the options, and
// short options may be joined ("-as").
CommandLineReply ReadCommandLine(const std::vector<std::string_view>& arguments,
                                 std::string_view version);

// The usage text that --help prints.
std::string_view UsageText();

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_COMMAND_LINE_H_
