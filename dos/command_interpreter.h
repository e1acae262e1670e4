// The program's own command interpreter: carries out the DIR and REN command
// lines the program gives it, in-process. No shell is ever started.
//
// A command line is split into words at blanks and tabs. A double quote
// starts or ends a quoted run inside a word, in which blanks and every other
// character count as themselves and "" stands for one double quote. Outside
// quotes ">" redirects the output into the file named by the next word;
// "<", "|", "&", ">>" and control characters are refused. The first word is
// the command, in any case.
#ifndef PLACEFIX_DOS_COMMAND_INTERPRETER_H_
#define PLACEFIX_DOS_COMMAND_INTERPRETER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/outcome.h"
#include "dos/file_system.h"

namespace dos {

// A command line taken apart: the command, its arguments and the file its
// output goes to; refused, with why, when it cannot be taken apart.
struct Command {
  std::string verb;  // upper case
  std::vector<std::string> arguments;
  std::optional<std::string> output;
  base::Outcome outcome;
};

// Takes `command_line` apart by the rules above, without running it and
// without the limit on its length.
Command ParseCommandLine(std::string_view command_line);

class CommandInterpreter {
 public:
  explicit CommandInterpreter(FileSystem& files);

  // Runs `command_line` to its end: "DIR <pattern> > <file>" or
  // "ren <file> <new name>", of any length. Any other command, or a line
  // that cannot be taken apart, is refused, with the reason, and nothing is
  // done.
  //
  // DIR writes the listing of the ".ged" entries that match the pattern (its
  // directory part names the directory, its last part is a wildcard) into
  // the file: headings and totals begin with a blank, each entry is one line
  // in fixed columns (base 1-8, extension 10-12, size ending at column 22 or
  // "<DIR>" at 14-18, date m-d-yy at 24-31, time h:mm and "a" or "p" at
  // 34-39). A directory that does not exist, or one without a match, gives a
  // message line beginning with a blank; the file is written all the same,
  // and the command is refused with the reason. A file that cannot be written
  // fails with base::Failure ("Disk full", ...), as any file operation does.
  //
  // REN renames its first argument within its own directory to the bare
  // name of its second, never replacing a file (FileSystem::Rename).
  base::Outcome Run(std::string_view command_line);

  // The file system the commands work on.
  FileSystem& files() const { return files_; }

  // The host files behind the lines of the listing the last DIR wrote; none
  // when its directory was not found.
  const std::optional<Listing>& last_listing() const { return last_listing_; }

 private:
  FileSystem& files_;
  std::optional<Listing> last_listing_;
};

// `argument` as one argument of a command line: quoted when it is empty or
// holds anything but letters, digits and \ / : . _ - ~ * ? (blanks, quotes
// and the characters of redirections, pipes and separators among them), an
// embedded double quote doubled; unchanged otherwise.
std::string QuoteArgument(std::string_view argument);

}  // namespace dos

#endif  // PLACEFIX_DOS_COMMAND_INTERPRETER_H_
