#include "dialogue/command_line.h"

#include <utility>

namespace dialogue {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: placefix [--help | --version]

PLACEFIX rewrites the place lines of a GEDCOM file for PAF. ADD puts commas in
front of every place until it holds three, so that its last part lands in
PAF's level 4; DELETE takes the leading commas away again. On request it first
splits place parts longer than 16 characters at a blank. In either mode the
date qualifiers PRE- and PRE become BEF, and CIRCA becomes ABT.

It is interactive: start it without arguments in a terminal of at least
80 x 24 and answer its questions.

Options:
  --help     print this text and exit
  --version  print the name and version and exit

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
ever written through it, and renames never replace a file.

Exit status: 0 when ended by N, F10 or Escape 0; 1 when an operation failed;
2 when not started in a terminal of at least 80 x 24, when no scratch directory
can be made, or when given any other argument; 130 on Ctrl-C, 143 on SIGTERM,
129 on SIGHUP or a lost terminal, 128 + n on any other signal n that ends it.
)";

CommandLineReply Printed(std::string text) {
  CommandLineReply reply;
  reply.standard_output = std::move(text);
  return reply;
}

CommandLineReply Refusal(std::string_view argument) {
  CommandLineReply reply;
  reply.status = kStatusUsage;
  reply.standard_error = "placefix: unexpected argument '" + std::string(argument) +
                         "' (placefix --help shows the usage)\n";
  return reply;
}

}  // namespace

CommandLineReply ReadCommandLine(const std::vector<std::string_view>& arguments,
                                 std::string_view version) {
  if (arguments.empty()) {
    CommandLineReply start;
    start.start_program = true;
    return start;
  }
  const bool help = arguments[0] == "--help";
  const bool version_asked = arguments[0] == "--version";
  if (!help && !version_asked) return Refusal(arguments[0]);
  if (arguments.size() > 1) return Refusal(arguments[1]);
  if (help) return Printed(std::string(kUsage));
  return Printed("placefix " + std::string(version) + "\n");
}

std::string_view UsageText() { return kUsage; }

}  // namespace dialogue
