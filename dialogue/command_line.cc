/*
 * Turns the arguments into a reply and leaves printing and converting to the caller. An empty
 * command line and a leading help or version option are answered directly; the rest goes through a
 * CommandReader, which first reads all arguments into a request and then checks whether they fit
 * together. So a misspelt option is reported before a missing mode or file. Long and short options
 * meet in the same setters, which keeps their rules alike.
 */
#include "dialogue/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace dialogue {
namespace {

// Printed as it stands: each line must stay under 80 characters and the last must end with a line
// end, which the tests check.
constexpr std::string_view kUsage =
    R"(Usage: placefix [-h | --help | -V | --version]
       placefix -a | -d [--split] [--dry-run | --diff | --check] FILE...
       placefix -a | -d [--split] --output NEW FILE
       placefix -a | -d [--split] -

PLACEFIX rewrites the place lines of a GEDCOM file for PAF. ADD puts commas in
front of every place until it holds three, so that its last part lands in
PAF's level 4; DELETE takes the leading commas away again. On request it first
splits place parts longer than 16 characters at a blank. In either mode the
date qualifiers PRE- and PRE become BEF, and CIRCA becomes ABT.

Without arguments it is interactive: start it in a terminal of at least
80 x 24 and answer its questions. Given a mode and files, it converts them
without a terminal, exactly as the interactive program does.

Options:
  -a, --add         put leading commas in front of every place
  -d, --delete      take the leading commas away
  -s, --split       first split place parts longer than 16 characters
  -o, --output NEW  write the converted copy of the one FILE as NEW, a name
                    that must not exist; FILE stays as it is
  -n, --dry-run     write nothing; say what would change in each FILE
      --diff        write nothing; print the changes as a unified diff,
                    which patch applies to give the converted file
  -c, --check       write nothing; print each place that would still not fit
                    PAF's four levels of 16 characters (status 1 if any)
  -h, --help        print this text and exit
  -V, --version     print the name and version and exit
A FILE of - alone converts standard input to standard output.

Keys:
  F10        ends the program from every screen
  Escape, 0  the same, when 0 follows Escape within one second (or Alt-0)
  Ctrl-C     ends the program at once

Files: it lists the .ged files of the directory you type and converts the one
you choose, NAME.ged, into a new file NAME.mod beside it. Then NAME.ged
becomes NAME.old and NAME.mod becomes NAME.ged, or the copy takes a new name
that you type. The extensions take the case of the original's: FAMILY.GED
gives FAMILY.MOD and FAMILY.OLD. The copy keeps the original's permissions.
Only a NAME.mod left by an earlier run is replaced, as a name; no file is
ever written through it, and renames never replace a file. Each FILE given
on the command line takes the same steps, as if answered N, and one line
says what was done.

Exit status: 0 when ended by N, F10 or Escape 0, or when every FILE was done;
1 when an operation or any FILE failed; 2 when not started in a terminal of
at least 80 x 24, when no scratch directory can be made, or for a command
line it cannot use; 130 on Ctrl-C, 143 on SIGTERM, 129 on SIGHUP or a lost
terminal, 128 + n on any other signal n that ends it. With --check, as grep:
0 when every place fits, 1 when some place does not, 2 when a FILE cannot be
read.
)";

CommandLineReply Printed(std::string text) {
  CommandLineReply reply;
  reply.standard_output = std::move(text);
  return reply;
}

// The action keeps its default, kPrint, so the caller prints the problem and exits with the usage
// status.
CommandLineReply Refusal(const std::string& problem) {
  CommandLineReply reply;
  reply.status = kStatusUsage;
  reply.standard_error = "placefix: " + problem + " (placefix --help shows the usage)\n";
  return reply;
}

// The options of a command as they are read, before they are checked.
class CommandReader {
 public:
  // Reads every argument; false, with the problem, at the first that
  // cannot be used.
  bool Read(const std::vector<std::string_view>& arguments) {
    // Stops after the argument that raised a problem, so later arguments cannot replace its
    // message.
    for (std::size_t i = 0; i < arguments.size() && problem_.empty(); ++i) {
      const std::string_view argument = arguments[i];
      // Without a value when this is the last argument, which differs from a next argument that is
      // empty.
      std::optional<std::string_view> next;
      if (i + 1 < arguments.size()) next = arguments[i + 1];
      // An empty argument and a lone "-" count as files too. After "--" everything does, even
      // another "--".
      if (options_ended_ || argument == "-" || !argument.starts_with("-")) {
        request_.files.emplace_back(argument);
      } else if (argument == "--") {
        options_ended_ = true;
      } else if (argument.starts_with("--")) {
        // Passes over the value the option took: in "--output new.ged a.ged" the loop goes on at
        // a.ged, the only file.
        if (ReadLong(argument.substr(2), next)) ++i;
      } else {
        if (ReadShort(argument.substr(1), next)) ++i;
      }
    }
    return problem_.empty();
  }

  // The request, or the problem that stops it.
  CommandLineReply Reply() {
    if (!problem_.empty()) return Refusal(problem_);
    if (const std::string problem = Check(); !problem.empty()) return Refusal(problem);
    // Check has already refused "-" beside other files or with an action option, so this replaces
    // only the default action.
    if (request_.files == std::vector<std::string>{"-"}) request_.action = batch::Action::kFilter;
    CommandLineReply reply;
    reply.action = CommandLineAction::kRunCommand;
    // The request is moved out, so Reply can be called only once for a reader.
    reply.request = std::move(request_);
    return reply;
  }

 private:
  // Reads the long option `name` ("add", "output=NEW"); true when it took
  // `next` as its value.
  bool ReadLong(std::string_view name, std::optional<std::string_view> next) {
    // For "output=a=b" the first '=' is at 6, which gives the option "output" and the value "a=b".
    // Without '=' the position is npos, and substr then yields the whole name.
    const std::size_t equals = name.find('=');
    const std::string_view option = name.substr(0, equals);
    if (option == "output") {
      // A value after '=' is final even when empty: "--output=" is refused and does not take the
      // next argument.
      if (equals != std::string_view::npos) return SetOutput(name.substr(equals + 1), false);
      return SetOutput(next, true);
    }
    // Reached when the option is not the first argument, or has a value attached as in
    // "--help=all".
    if (option == "help" || option == "version") {
      problem_ = "--" + std::string(option) + " must stand alone";
    } else if (equals != std::string_view::npos) {
      problem_ = "option '--" + std::string(option) + "' takes no value";
    } else if (!SetFlag(option)) {
      problem_ = "unknown option '--" + std::string(name) + "'";
    }
    return false;
  }

  // Reads the short options `letters` ("as", "o", "oNEW"); true when it
  // took `next` as a value.
  bool ReadShort(std::string_view letters, std::optional<std::string_view> next) {
    // An 'o' ends the letters, since what follows it is its value: in "-aonew.ged" the 'a' sets
    // the mode and the 'o' at k = 1 takes "new.ged". As the last letter it takes the next
    // argument.
    for (std::size_t k = 0; k < letters.size(); ++k) {
      if (letters[k] == 'o') {
        if (k + 1 < letters.size()) return SetOutput(letters.substr(k + 1), false);
        return SetOutput(next, true);
      }
      if (letters[k] == 'h' || letters[k] == 'V') {
        problem_ = "-" + std::string(1, letters[k]) + " must stand alone";
        return false;
      }
      if (!SetFlag(LongName(letters[k]))) {
        problem_ = "unknown option '-" + std::string(1, letters[k]) + "'";
        return false;
      }
    }
    return false;
  }

  // The empty name for an unknown letter matches no flag, so SetFlag returns false and ReadShort
  // reports the letter. A new short option needs its case here and its long name in SetFlag.
  static std::string_view LongName(char letter) {
    switch (letter) {
      case 'a':
        return "add";
      case 'd':
        return "delete";
      case 's':
        return "split";
      case 'n':
        return "dry-run";
      case 'c':
        return "check";
      default:
        return "";
    }
  }

  // Sets the option `name` that takes no value; false when there is none.
  bool SetFlag(std::string_view name) {
    if (name == "add" || name == "delete") {
      const auto mode =
          name == "add" ? conversion::Mode::kInsertCommas : conversion::Mode::kDeleteCommas;
      // Repeating the same mode is allowed, so "-a -a" passes while "-a -d" is a problem. The name
      // is still a known one, so the result stays true and the caller does not report an unknown
      // option over this message.
      if (mode_ && *mode_ != mode) problem_ = "--add and --delete exclude each other";
      mode_ = mode;
    } else if (name == "split") {
      request_.settings.split = true;
    } else if (name == "dry-run") {
      SetAction(batch::Action::kDryRun, "--dry-run");
    } else if (name == "diff") {
      SetAction(batch::Action::kDiff, "--diff");
    } else if (name == "check") {
      SetAction(batch::Action::kCheck, "--check");
    } else {
      return false;
    }
    return true;
  }

  // The value of --output, `value`; `taken`: whether it is the next
  // argument, which is then passed over.
  bool SetOutput(std::optional<std::string_view> value, bool taken) {
    // Covers both a missing argument and an empty one.
    if (!value || value->empty()) {
      problem_ = "--output needs the name of the new file";
      return false;
    }
    SetAction(batch::Action::kOutput, "--output");
    request_.output = std::string(*value);
    return taken;
  }

  // Only one kind of action may be asked for. The same option may come again: "-n -n" changes
  // nothing, and of two --output names the later one stands.
  void SetAction(batch::Action action, std::string_view option) {
    if (action_option_ && *action_option_ != option) {
      problem_ =
          std::string(*action_option_) + " and " + std::string(option) + " exclude each other";
    }
    action_option_ = option;
    request_.action = action;
  }

  // What stops the options read from being carried out, or "".
  std::string Check() {
    // The order decides which message is shown when several apply: a call without mode and files
    // is told about the mode.
    if (!mode_) return "no mode: give --add or --delete";
    request_.settings.mode = *mode_;
    const std::vector<std::string>& files = request_.files;
    if (files.empty()) return "no FILE given";
    // Looks at the files as collected, so "-" means standard input even after "--".
    const bool standard_input = std::find(files.begin(), files.end(), "-") != files.end();
    if (standard_input && files.size() > 1) return "- (standard input) must be the only FILE";
    if (standard_input && action_option_)
      return "- (standard input) cannot be used with " + std::string(*action_option_);
    if (request_.action == batch::Action::kOutput && files.size() > 1)
      return "--output takes one FILE only";
    return "";
  }

  batch::Request request_;
  // Empty until --add or --delete is read, so that a missing mode can be told from the default in
  // the request.
  std::optional<conversion::Mode> mode_;
  // The option that set the action, for the messages. The views kept here are of string literals
  // and so stay valid.
  std::optional<std::string_view> action_option_;
  bool options_ended_ = false;
  std::string problem_;
};

}  // namespace

CommandLineReply ReadCommandLine(const std::vector<std::string_view>& arguments,
                                 std::string_view version) {
  if (arguments.empty()) {
    CommandLineReply start;
    start.action = CommandLineAction::kStartProgram;
    return start;
  }
  // Only the first argument is looked at. Further on, these options reach the reader, which
  // refuses them.
  const bool help = arguments[0] == "--help" || arguments[0] == "-h";
  if (help || arguments[0] == "--version" || arguments[0] == "-V") {
    if (arguments.size() > 1)
      return Refusal("unexpected argument '" + std::string(arguments[1]) + "'");
    if (help) return Printed(std::string(kUsage));
    return Printed("placefix " + std::string(version) + "\n");
  }
  CommandReader reader;
  // The result can be ignored, since Reply looks at the recorded problem itself.
  reader.Read(arguments);
  return reader.Reply();
}

std::string_view UsageText() { return kUsage; }

}  // namespace dialogue
