#include "naming/result_naming.h"

#include <algorithm>

#include "base/text.h"
#include "dos/dos_names.h"
#include "screens/key_question.h"
#include "screens/wrapped_text.h"

namespace naming {
namespace {

using dos::QuoteArgument;

constexpr int kTextColumn = 6;
constexpr char kAnotherFileQuestion[] = "Do you want to process another GEDCOM file ? (Y/N)";

void PrintAt(console::Console& console, int row, std::string_view text) {
  console.Locate(row, kTextColumn);
  console.PrintLine(text);
}

dos::CommandOutcome Rename(dos::CommandInterpreter& interpreter, std::string_view path,
                           std::string_view from, std::string_view to) {
  return interpreter.Run("ren " + QuoteArgument(std::string(path) + std::string(from)) + " " +
                         QuoteArgument(to));
}

// The rows from `row` on that say a rename was refused, why, and under which
// names the two files stand now, each broken at blanks where it is longer
// than its row. Returns the row after the last.
int ReportRefusal(console::Console& console, int row, std::string_view name,
                  const dos::CommandOutcome& outcome, std::string_view original,
                  std::string_view copy) {
  row = screens::PrintWrapped(
      console, row, kTextColumn,
      "GEDCOM file " + std::string(name) + ".GED has been converted, but a rename was refused:");
  row = screens::PrintWrapped(console, row, kTextColumn, outcome.message);
  return screens::PrintWrapped(console, row, kTextColumn,
                               "The original is " + std::string(original) +
                                   ", the converted copy is " + std::string(copy) + ".");
}

// The row of the last question: `row`, or lower when the refusal above
// reached it, with one free row between.
int QuestionRow(int row, int after_refusal) { return std::max(row, after_refusal + 1); }

void AskRenameQuestion(console::Console& console, std::string_view name) {
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  PrintAt(console, 7, "If you do not choose to rename the file, the original GEDCOM file will");
  PrintAt(console, 8,
          "be renamed to " + std::string(name) + ".OLD and the modified file will have the name");
  PrintAt(console, 9, std::string(name) + ".GED");
}

std::string AskAnotherFile(console::Console& console, int row) {
  PrintAt(console, row, kAnotherFileQuestion);
  return screens::AskKey(console, row, 58, "Y", "N");
}

std::string KeepTheName(console::Console& console, const screens::Heading& heading,
                        dos::CommandInterpreter& interpreter, std::string_view path,
                        std::string_view name) {
  const std::string base(name);
  const auto original = Rename(interpreter, path, base + ".ged", base + ".old");
  // The copy takes the original's name only once the original is out of
  // the way.
  dos::CommandOutcome copy;
  if (original.done) copy = Rename(interpreter, path, base + ".mod", base + ".ged");
  screens::DrawFrame(console, heading);
  int after = 0;
  if (!original.done) {
    after = ReportRefusal(console, 4, name, original, base + ".GED", base + ".MOD");
  } else if (!copy.done) {
    after = ReportRefusal(console, 4, name, copy, base + ".OLD", base + ".MOD");
  } else {
    PrintAt(console, 4, "GEDCOM file " + base + ".GED has been successfully converted.");
    PrintAt(console, 5, "The original GEDCOM file has been saved as " + base + ".OLD");
  }
  return AskAnotherFile(console, QuestionRow(8, after));
}

std::string GiveNewName(console::Console& console, const screens::Heading& heading,
                        dos::CommandInterpreter& interpreter, std::string_view path,
                        std::string_view name, std::string_view answer) {
  const std::string base(name);
  screens::DrawFrame(console, heading);
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  console.Locate(4, 55);
  console.PrintLine(answer);
  PrintAt(console, 8, "Please enter the name you wish to use for the modified file");
  console.Locate(9, kTextColumn);
  const std::string new_name = base::RemoveTrailingBlanks(NormaliseNewName(console.LineEntry()));
  // Nothing typed is refused as empty, not as the name ".ged" would be.
  const auto outcome = new_name.empty()
                           ? dos::CommandOutcome{false, dos::NewNameProblem(new_name)}
                           : Rename(interpreter, path, base + ".mod", new_name + ".ged");
  int after = 0;
  if (outcome.done) {
    PrintAt(console, 11, "GEDCOM file " + base + ".GED has been successfully converted.");
    PrintAt(console, 12, "The modified GEDCOM file has been saved as " + new_name + ".GED");
  } else {
    after = ReportRefusal(console, 11, name, outcome, base + ".GED", base + ".MOD");
  }
  return AskAnotherFile(console, QuestionRow(15, after));
}

}  // namespace

std::string NormaliseNewName(std::string_view typed) {
  std::string name = base::Left(base::UpperCase(typed), 8);
  if (const long dot = base::Instr(2, name, "."); dot > 0) name = base::Left(name, dot - 1);
  return name;
}

std::string NameResult(console::Console& console, const screens::Heading& heading,
                       dos::CommandInterpreter& interpreter, std::string_view path,
                       std::string_view name) {
  screens::DrawFrame(console, heading);
  AskRenameQuestion(console, name);
  const std::string answer = screens::AskKey(console, 4, 55, "Y", "N");
  if (answer == "N") return KeepTheName(console, heading, interpreter, path, name);
  return GiveNewName(console, heading, interpreter, path, name, answer);
}

}  // namespace naming
