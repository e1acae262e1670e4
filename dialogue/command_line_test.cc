/*
 * Checks the reading of the command line by tables: each row gives the arguments and the complete
 * reply or request expected from them. One table holds what prints, is refused or starts the
 * interactive program, the other what becomes a command. A last test checks the shape of the usage
 * text. No file is opened, so the names in the rows need not exist.
 */
#include "dialogue/command_line.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace dialogue {
namespace {

using batch::Action;
using conversion::Mode;

// Spells out the whole line again instead of sharing the code's own function, so that a change of
// its wording or its line end makes the tests fail.
std::string Refusal(const std::string& problem) {
  return "placefix: " + problem + " (placefix --help shows the usage)\n";
}

// Quotes each argument, so that an empty one can be seen in a failure message; no arguments at all
// give an empty text.
std::string Shown(const std::vector<std::string_view>& arguments) {
  std::string shown;
  for (std::string_view argument : arguments) shown += " '" + std::string(argument) + "'";
  return shown;
}

// The rows also fix which rule answers first. "-hV" is not exactly "-h", so it is read as joined
// letters and refused at the 'h', while "-h" followed by "-V" is refused for the extra argument.
// Names must match in full and in case, as "--vers" and "--HELP" show.
TEST(ReadCommandLineTest, WhatOnlyPrintsOrStartsTheProgram) {
  const std::string usage(UsageText());
  const struct {
    std::vector<std::string_view> arguments;
    CommandLineAction action;
    int status;
    std::string standard_output;
    std::string standard_error;
  } cases[] = {
      {{}, CommandLineAction::kStartProgram, 0, "", ""},
      {{"--help"}, CommandLineAction::kPrint, 0, usage, ""},
      {{"--version"}, CommandLineAction::kPrint, 0, "placefix 9.8.7\n", ""},
      {{"-h"}, CommandLineAction::kPrint, 0, usage, ""},
      {{"-V"}, CommandLineAction::kPrint, 0, "placefix 9.8.7\n", ""},
      {{"-v"}, CommandLineAction::kPrint, 2, "", Refusal("unknown option '-v'")},
      {{"-hV"}, CommandLineAction::kPrint, 2, "", Refusal("-h must stand alone")},
      {{"-h", "-V"}, CommandLineAction::kPrint, 2, "", Refusal("unexpected argument '-V'")},
      {{"-a", "x", "-V"}, CommandLineAction::kPrint, 2, "", Refusal("-V must stand alone")},
      {{"family.ged"},
       CommandLineAction::kPrint,
       2,
       "",
       Refusal("no mode: give --add or --delete")},
      {{"--HELP"}, CommandLineAction::kPrint, 2, "", Refusal("unknown option '--HELP'")},
      {{"--vers"}, CommandLineAction::kPrint, 2, "", Refusal("unknown option '--vers'")},
      {{"--help=all"}, CommandLineAction::kPrint, 2, "", Refusal("--help must stand alone")},
      {{""}, CommandLineAction::kPrint, 2, "", Refusal("no mode: give --add or --delete")},
      {{"--help", "--version"},
       CommandLineAction::kPrint,
       2,
       "",
       Refusal("unexpected argument '--version'")},
      {{"--version", "x"}, CommandLineAction::kPrint, 2, "", Refusal("unexpected argument 'x'")},
      {{"-a", "x", "--version"},
       CommandLineAction::kPrint,
       2,
       "",
       Refusal("--version must stand alone")},
  };
  for (const auto& c : cases) {
    // The version is passed in, so a made-up one shows that the output carries the argument.
    const CommandLineReply reply = ReadCommandLine(c.arguments, "9.8.7");
    EXPECT_EQ(reply.action, c.action) << Shown(c.arguments);
    EXPECT_EQ(reply.status, c.status) << Shown(c.arguments);
    EXPECT_EQ(reply.standard_output, c.standard_output) << Shown(c.arguments);
    EXPECT_EQ(reply.standard_error, c.standard_error) << Shown(c.arguments);
  }
}

// The rows cover both orders of files and options, joined letters and the three ways to give
// --output. In "-dsn" the letters set delete, split and dry run in turn. "--output=-n" shows that
// a value may begin with a dash, and the row with "--" that options after it become file names.
TEST(ReadCommandLineTest, ACommandNamesItsModeActionAndFiles) {
  const struct {
    std::vector<std::string_view> arguments;
    Action action;
    Mode mode;
    bool split;
    std::vector<std::string> files;
    std::string output = "";
  } cases[] = {
      {{"--add", "a.ged", "b.ged"},
       Action::kConvert,
       Mode::kInsertCommas,
       false,
       {"a.ged", "b.ged"}},
      {{"b.ged", "-d"}, Action::kConvert, Mode::kDeleteCommas, false, {"b.ged"}},
      {{"-a", "-a", "--split", "a.ged"}, Action::kConvert, Mode::kInsertCommas, true, {"a.ged"}},
      {{"-dsn", "a.ged"}, Action::kDryRun, Mode::kDeleteCommas, true, {"a.ged"}},
      {{"-a", "--diff", "a.ged"}, Action::kDiff, Mode::kInsertCommas, false, {"a.ged"}},
      {{"-dsc", "a.ged", "b.ged"}, Action::kCheck, Mode::kDeleteCommas, true, {"a.ged", "b.ged"}},
      {{"-dsc", "a.ged", "b.ged"}, Action::kCheck, Mode::kDeleteCommas, true, {"a.ged", "b.ged"}},
      {{"-a", "-o", "new.ged", "a.ged"},
       Action::kOutput,
       Mode::kInsertCommas,
       false,
       {"a.ged"},
       "new.ged"},
      {{"-aonew.ged", "a.ged"}, Action::kOutput, Mode::kInsertCommas, false, {"a.ged"}, "new.ged"},
      {{"--output=-n", "-a", "a.ged"},
       Action::kOutput,
       Mode::kInsertCommas,
       false,
       {"a.ged"},
       "-n"},
      {{"-a", "--", "-n", "--diff"},
       Action::kConvert,
       Mode::kInsertCommas,
       false,
       {"-n", "--diff"}},
      {{"-d", "-"}, Action::kFilter, Mode::kDeleteCommas, false, {"-"}},
  };
  for (const auto& c : cases) {
    const CommandLineReply reply = ReadCommandLine(c.arguments, "9.8.7");
    // The request means something only for this action, so a refused row ends the test here and
    // shows its message instead of failing on each field below.
    ASSERT_EQ(reply.action, CommandLineAction::kRunCommand)
        << Shown(c.arguments) << ": " << reply.standard_error;
    EXPECT_EQ(reply.request.action, c.action) << Shown(c.arguments);
    EXPECT_EQ(reply.request.settings.mode, c.mode) << Shown(c.arguments);
    EXPECT_EQ(reply.request.settings.split, c.split) << Shown(c.arguments);
    EXPECT_EQ(reply.request.files, c.files) << Shown(c.arguments);
    EXPECT_EQ(reply.request.output, c.output) << Shown(c.arguments);
  }
}

// The usage text is read in an 80-column terminal: no line may wrap.
TEST(UsageTextTest, EveryLineFitsAnEightyColumnTerminal) {
  // The braces matter: with parentheses this line would declare a function instead of a stream.
  std::istringstream text{std::string(UsageText())};
  int lines = 0;
  for (std::string line; std::getline(text, line); ++lines) {
    // The line end is not counted, so the longest line allowed has 79 characters.
    EXPECT_LT(line.size(), 80u) << line;
  }
  // An empty text would pass the loop without a single check.
  EXPECT_GT(lines, 1);
  EXPECT_TRUE(UsageText().ends_with('\n'));
}

}  // namespace
}  // namespace dialogue
