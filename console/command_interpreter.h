// The program's own command interpreter: carries out the DIR and REN command
// lines the program gives it, in-process. No shell is ever started.
#ifndef PLACEFIX_CONSOLE_COMMAND_INTERPRETER_H_
#define PLACEFIX_CONSOLE_COMMAND_INTERPRETER_H_

#include <string>
#include <string_view>

#include "console/file_system.h"

namespace console {

// What became of one command line.
struct CommandOutcome {
  bool done = false;     // the command did what it was asked
  std::string message;   // why not, in plain words, when `done` is false
};

class CommandInterpreter {
 public:
  explicit CommandInterpreter(FileSystem& files);

  // Runs `command_line` to its end: "DIR <pattern> > <file>" or
  // "ren <file> <new name>". A command line of more than 124 characters fails
  // with "Illegal function call"; any other command is refused in the outcome.
  CommandOutcome Run(std::string_view command_line);
};

// `argument` as one argument of a command line: quoted when it holds blanks
// or characters the interpreter would take as a redirection, pipe, separator
// or quote, unchanged otherwise.
std::string QuoteArgument(std::string_view argument);

}  // namespace console

#endif  // PLACEFIX_CONSOLE_COMMAND_INTERPRETER_H_
