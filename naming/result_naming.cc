#include "naming/result_naming.h"

#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"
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

// A file as a screen names it (its DOS name) and its name on disk.
struct NamedFile {
  std::string shown;
  std::string on_disk;
};

// How the two files stand on disk ("On disk: Smith Family.old and Smith
// Family.ged"), or nothing when the screen names both as the disk does.
std::optional<std::string> OnDisk(const NamedFile& first, const NamedFile& second) {
  if (first.shown == first.on_disk && second.shown == second.on_disk) return std::nullopt;
  return "On disk: " + first.on_disk + " and " + second.on_disk;
}

// Prints `text`, which may hold host names, on the one row `row` from column
// 6: its control characters as "?", and cut with a "~" at column 80 when it
// is longer, so that the rows below keep their places.
void PrintRow(console::Console& console, int row, std::string_view text) {
  PrintAt(console, row, screens::CutToRow(base::ShownName(text), kTextColumn));
}

// Says at `row` how the two files stand on disk, when the screen names one
// otherwise.
void ReportOnDisk(console::Console& console, int row, const NamedFile& first,
                  const NamedFile& second) {
  if (const std::optional<std::string> text = OnDisk(first, second)) PrintRow(console, row, *text);
}

// The first two rows of a refusal: that a rename was refused, and why. A
// file changed by another program says both in its own words, on both rows.
void ReportWhyRefused(console::Console& console, int row, std::string_view name,
                      const base::Outcome& outcome, bool changed_by_another_program) {
  const std::string& reason = outcome.reason();
  const std::size_t end_of_first = reason.find("; ");
  if (changed_by_another_program && end_of_first != std::string::npos) {
    PrintRow(console, row, reason.substr(0, end_of_first + 1));
    PrintRow(console, row + 1, reason.substr(end_of_first + 2));
    return;
  }
  PrintRow(
      console, row,
      "GEDCOM file " + std::string(name) + ".GED has been converted, but a rename was refused:");
  PrintRow(console, row + 1, reason);
}

// The four rows from `row` on that say a rename was refused, why, and under
// which names the two files stand now.
void ReportRefusal(console::Console& console, int row, std::string_view name,
                   const dos::RenameOutcome& refused, const NamedFile& original,
                   const NamedFile& copy) {
  ReportWhyRefused(console, row, name, refused.outcome, refused.changed_by_another_program);
  PrintRow(console, row + 2,
           "The original is " + original.shown + ", the converted copy is " + copy.shown + ".");
  ReportOnDisk(console, row + 3, original, copy);
}

// The same when the copy's name holds another file than the copy written.
void ReportChangedCopy(console::Console& console, int row, std::string_view name,
                       const dos::RenameOutcome& refused, const NamedFile& original,
                       const NamedFile& copy) {
  ReportWhyRefused(console, row, name, refused.outcome, refused.changed_by_another_program);
  PrintRow(console, row + 2,
           "The original is " + original.shown + "; " + copy.shown + " is not the converted copy.");
}

// The pass's files as the screens name them (`name` and ".OLD", ".GED" or
// ".MOD") and on disk: the original kept as ".old", the original (or the
// copy that took its name), and the copy.
NamedFile KeptOriginal(const dos::PassFiles& files, std::string_view name) {
  return {std::string(name) + ".OLD", dos::KeptOriginalName(files.original)};
}
NamedFile Original(const dos::PassFiles& files, std::string_view name) {
  return {std::string(name) + ".GED", files.original};
}
NamedFile Copy(const dos::PassFiles& files, std::string_view name) {
  return {std::string(name) + ".MOD", dos::CopyName(files.original)};
}

// The rows that say a rename was refused, from `row` on, by where it left
// the files.
void ReportRefused(console::Console& console, int row, const dos::PassFiles& files,
                   std::string_view name, const dos::RenameOutcome& refused) {
  switch (refused.standing) {
    case dos::Standing::kOriginalAsKept:
      return ReportRefusal(console, row, name, refused, KeptOriginal(files, name),
                           Copy(files, name));
    case dos::Standing::kSwapped:
      return ReportRefusal(console, row, name, refused,
                           {std::string(name) + ".MOD", dos::CopyName(files.original)},
                           {std::string(name) + ".GED", files.original});
    case dos::Standing::kCopyChanged:
      return ReportChangedCopy(console, row, name, refused, Original(files, name),
                               Copy(files, name));
    case dos::Standing::kAsBefore:
      break;
  }
  ReportRefusal(console, row, name, refused, Original(files, name), Copy(files, name));
}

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

// `line` with each blank of the run that ends it as a middle dot, so that a
// change in them shows.
std::string MarkTrailingBlanks(std::string_view line) {
  const std::string kept = base::RemoveTrailingBlanks(line);
  std::string marked = kept;
  for (std::size_t i = kept.size(); i < line.size(); ++i)
    marked += "\xC2\xB7";  // a middle dot in UTF-8
  return marked;
}

// The row that says whether every place fits PAF as written.
std::string FitCount(const conversion::RunSummary& changes) {
  if (changes.places_too_long == 0) return "Every place fits PAF's four levels of 16 characters.";
  return "Too long for PAF: " + Lines(changes.places_too_long, " place") + "; the first is line " +
         std::to_string(changes.first_too_long) + ".";
}

// The counts on row 11, then each kept changed line on two rows from row
// 13: its number, the line as read and below it the line as written, the
// blanks at their ends marked; on row 22 whether the places fit PAF.
void ShowChanges(console::Console& console, const conversion::RunSummary& changes) {
  PrintAt(console, 22, FitCount(changes));
  PrintAt(console, 11, ChangedCounts(changes));
  int row = 13;
  for (const conversion::ChangedLine& line : changes.first_changed) {
    console.Locate(row, kTextColumn);
    console.Print("Line " + std::to_string(line.number) + ":");
    console.Locate(row, kChangedLineColumn);
    console.PrintLine(screens::CutToRow(MarkTrailingBlanks(line.read), kChangedLineColumn));
    console.Locate(row + 1, kChangedLineColumn);
    console.PrintLine(screens::CutToRow(MarkTrailingBlanks(line.written), kChangedLineColumn));
    row += 2;
  }
}

// The row that says the copy is its owner's alone, when it could not take
// the original's ACL.
constexpr int kAccessRow = 22;

void AskRenameQuestion(console::Console& console, const dos::PassFiles& files,
                       std::string_view name, const conversion::RunSummary& changes,
                       io::AccessCopied access) {
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  PrintAt(console, 7, "If you do not choose to rename the file, the original GEDCOM file will");
  PrintAt(console, 8,
          "be renamed to " + std::string(name) + ".OLD and the modified file will have the name");
  PrintAt(console, 9, std::string(name) + ".GED");
  ReportOnDisk(console, 10, KeptOriginal(files, name), Original(files, name));
  ShowChanges(console, changes);
  if (access == io::AccessCopied::kOwnerOnly)
    PrintRow(console, kAccessRow,
             "The original's ACL could not be copied: only the owner may use " + std::string(name) +
                 ".MOD.");
}

bool AskAnotherFile(console::Console& console, int row) {
  PrintAt(console, row, kAnotherFileQuestion);
  return screens::AskYesOrNo(console, row, 58);
}

bool KeepTheName(console::Console& console, const screens::Heading& heading, io::Disk& disk,
                 const dos::PassFiles& files, std::string_view name) {
  const std::string stem(name);
  const dos::RenameOutcome renamed = dos::PutCopyInPlace(disk, files);
  screens::DrawFrame(console, heading);
  if (renamed.outcome.refused()) {
    ReportRefused(console, 4, files, name, renamed);
  } else {
    PrintAt(console, 4, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 5, "The original GEDCOM file has been saved as " + stem + ".OLD");
    ReportOnDisk(console, 6, KeptOriginal(files, name), Original(files, name));
  }
  return AskAnotherFile(console, 8);
}

// The typed new name `new_name` and ".ged" (in the case of the original's)
// as the copy's new host name, or why it cannot be one.
dos::RenameOutcome RenameCopy(io::Disk& disk, const dos::PassFiles& files,
                              const std::string& new_name) {
  // Nothing typed is refused as empty, not as the name ".ged" would be.
  if (new_name.empty()) return {dos::CheckNewName(new_name)};
  const std::string target = dos::NewGedName(new_name, files.original);
  if (base::Outcome checked = dos::CheckNewName(target); checked.refused()) return {checked};
  return dos::GiveCopyNewName(disk, files, target);
}

bool GiveNewName(console::Console& console, const screens::Heading& heading, io::Disk& disk,
                 const dos::PassFiles& files, std::string_view name) {
  const std::string stem(name);
  screens::DrawFrame(console, heading);
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  console.Locate(4, 55);
  console.PrintLine("Y");  // the answer that led here
  PrintAt(console, 8, "Please enter the name you wish to use for the modified file");
  console.Locate(9, kTextColumn);
  const std::string new_name = base::RemoveTrailingBlanks(NormaliseNewName(console.LineEntry()));
  const dos::RenameOutcome renamed = RenameCopy(disk, files, new_name);
  if (renamed.outcome.done()) {
    PrintAt(console, 11, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 12, "The modified GEDCOM file has been saved as " + new_name + ".GED");
    ReportOnDisk(console, 13, Original(files, name),
                 {new_name + ".GED", dos::NewGedName(new_name, files.original)});
  } else {
    ReportRefused(console, 11, files, name, renamed);
  }
  return AskAnotherFile(console, 15);
}

}  // namespace

std::string NormaliseNewName(std::string_view typed) {
  std::string name = base::Left(base::UpperCase(typed), 8);
  if (const long dot = base::Instr(2, name, "."); dot > 0) name = base::Left(name, dot - 1);
  return name;
}

bool NameResult(console::Console& console, const screens::Heading& heading, io::Disk& disk,
                const dos::PassFiles& files, std::string_view name,
                const conversion::RunSummary& changes, io::AccessCopied access) {
  screens::DrawFrame(console, heading);
  AskRenameQuestion(console, files, name, changes, access);
  if (!screens::AskYesOrNo(console, 4, 55)) return KeepTheName(console, heading, disk, files, name);
  return GiveNewName(console, heading, disk, files, name);
}

}  // namespace naming
