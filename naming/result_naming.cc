#include "naming/result_naming.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"
#include "console/screen.h"
#include "dos/dos_names.h"
#include "screens/key_question.h"
#include "screens/wrapped_text.h"

namespace naming {
namespace {

constexpr int kTextColumn = 6;
constexpr char kAnotherFileQuestion[] = "Do you want to process another GEDCOM file ? (Y/N)";

void PrintAt(console::Console& console, int row, std::string_view text) {
  console.Locate(row, kTextColumn);
  console.PrintLine(text);
}

// The rows from `row` on that say a rename was refused, why, and under which
// names the two files stand now, each broken at blanks where it is longer
// than its row. Returns the row after the last.
int ReportRefusal(console::Console& console, int row, std::string_view name,
                  const base::Outcome& outcome, std::string_view original, std::string_view copy) {
  row = screens::PrintWrapped(
      console, row, kTextColumn,
      "GEDCOM file " + std::string(name) + ".GED has been converted, but a rename was refused:");
  row = screens::PrintWrapped(console, row, kTextColumn, outcome.reason());
  return screens::PrintWrapped(console, row, kTextColumn,
                               "The original is " + std::string(original) +
                                   ", the converted copy is " + std::string(copy) + ".");
}

// The row of the last question: `row`, or lower when the refusal above
// reached it, with one free row between.
int QuestionRow(int row, int after_refusal) { return std::max(row, after_refusal + 1); }

// Where the changed lines themselves begin on their rows.
constexpr int kChangedLineColumn = 22;

// `count` and "line", or "lines" unless it is exactly one.
std::string Lines(std::int64_t count, std::string_view what) {
  return std::to_string(count) + std::string(what) + (count == 1 ? " line" : " lines");
}

// The row that counts what the run changed.
std::string ChangedCounts(const conversion::RunSummary& changes) {
  if (changes.places_changed == 0 && changes.dates_changed == 0)
    return "No place or date line was changed.";
  return "Changed: " + Lines(changes.places_changed, " place") + " and " +
         Lines(changes.dates_changed, " date") + " of " + Lines(changes.lines, "") + ".";
}

// `text` as it fits from `column` to the end of the row: a longer text is
// cut, with "~" in the last column. Characters count as the screen shows
// them (UTF-8).
std::string FitToRow(std::string_view text, int column) {
  const std::size_t room = static_cast<std::size_t>(console::Screen::kColumns - column + 1);
  const std::u32string chars = console::DecodeUtf8(text);
  if (chars.size() <= room) return std::string(text);
  std::string fitted;
  for (std::size_t i = 0; i + 1 < room; ++i) fitted += console::EncodeUtf8(chars[i]);
  return fitted + "~";
}

// The counts on row 11, then each kept changed line on two rows from row
// 13: its number, the line as read and below it the line as written.
void ShowChanges(console::Console& console, const conversion::RunSummary& changes) {
  PrintAt(console, 11, ChangedCounts(changes));
  int row = 13;
  for (const conversion::ChangedLine& line : changes.first_changed) {
    console.Locate(row, kTextColumn);
    console.Print("Line " + std::to_string(line.number) + ":");
    console.Locate(row, kChangedLineColumn);
    console.PrintLine(FitToRow(line.read, kChangedLineColumn));
    console.Locate(row + 1, kChangedLineColumn);
    console.PrintLine(FitToRow(line.written, kChangedLineColumn));
    row += 2;
  }
}

void AskRenameQuestion(console::Console& console, std::string_view name,
                       const conversion::RunSummary& changes) {
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  PrintAt(console, 7, "If you do not choose to rename the file, the original GEDCOM file will");
  PrintAt(console, 8,
          "be renamed to " + std::string(name) + ".OLD and the modified file will have the name");
  PrintAt(console, 9, std::string(name) + ".GED");
  ShowChanges(console, changes);
}

std::string AskAnotherFile(console::Console& console, int row) {
  PrintAt(console, row, kAnotherFileQuestion);
  return screens::AskKey(console, row, 58, "Y", "N");
}

std::string KeepTheName(console::Console& console, const screens::Heading& heading,
                        const dos::FileSystem& files, const dos::HostFile& chosen,
                        std::string_view name) {
  const std::string stem(name);
  const base::Outcome original = files.RenameHostFile(
      chosen.directory, chosen.name, dos::WithExtension(chosen.name, dos::kKeptOriginalExtension),
      chosen.identity);
  // The copy takes the original's name only once the original is out of
  // the way.
  base::Outcome copy;
  if (original.done())
    copy = files.RenameHostFile(chosen.directory, dos::CopyName(chosen.name), chosen.name,
                                std::nullopt);
  screens::DrawFrame(console, heading);
  int after = 0;
  if (!original.done()) {
    after = ReportRefusal(console, 4, name, original, stem + ".GED", stem + ".MOD");
  } else if (!copy.done()) {
    after = ReportRefusal(console, 4, name, copy, stem + ".OLD", stem + ".MOD");
  } else {
    PrintAt(console, 4, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 5, "The original GEDCOM file has been saved as " + stem + ".OLD");
  }
  return AskAnotherFile(console, QuestionRow(8, after));
}

// The typed new name `new_name` and ".ged" as the copy's new host name, or
// why it cannot be one.
base::Outcome RenameCopy(const dos::FileSystem& files, const dos::HostFile& chosen,
                         const std::string& new_name) {
  // Nothing typed is refused as empty, not as the name ".ged" would be.
  if (new_name.empty()) return dos::CheckNewName(new_name);
  const std::string target = new_name + ".ged";
  if (base::Outcome checked = dos::CheckNewName(target); checked.refused()) return checked;
  return files.RenameHostFile(chosen.directory, dos::CopyName(chosen.name), target, std::nullopt);
}

std::string GiveNewName(console::Console& console, const screens::Heading& heading,
                        const dos::FileSystem& files, const dos::HostFile& chosen,
                        std::string_view name, std::string_view answer) {
  const std::string stem(name);
  screens::DrawFrame(console, heading);
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  console.Locate(4, 55);
  console.PrintLine(answer);
  PrintAt(console, 8, "Please enter the name you wish to use for the modified file");
  console.Locate(9, kTextColumn);
  const std::string new_name = base::RemoveTrailingBlanks(NormaliseNewName(console.LineEntry()));
  const base::Outcome outcome = RenameCopy(files, chosen, new_name);
  int after = 0;
  if (outcome.done()) {
    PrintAt(console, 11, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 12, "The modified GEDCOM file has been saved as " + new_name + ".GED");
  } else {
    after = ReportRefusal(console, 11, name, outcome, stem + ".GED", stem + ".MOD");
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
                       const dos::FileSystem& files, const dos::HostFile& chosen,
                       std::string_view name, const conversion::RunSummary& changes) {
  screens::DrawFrame(console, heading);
  AskRenameQuestion(console, name, changes);
  const std::string answer = screens::AskKey(console, 4, 55, "Y", "N");
  if (answer == "N") return KeepTheName(console, heading, files, chosen, name);
  return GiveNewName(console, heading, files, chosen, name, answer);
}

}  // namespace naming
