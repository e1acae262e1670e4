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

// The four rows from `row` on that say a rename was refused, why, and under
// which names the two files stand now.
void ReportRefusal(console::Console& console, int row, std::string_view name,
                   const base::Outcome& outcome, const NamedFile& original, const NamedFile& copy) {
  PrintRow(
      console, row,
      "GEDCOM file " + std::string(name) + ".GED has been converted, but a rename was refused:");
  PrintRow(console, row + 1, outcome.reason());
  PrintRow(console, row + 2,
           "The original is " + original.shown + ", the converted copy is " + copy.shown + ".");
  ReportOnDisk(console, row + 3, original, copy);
}

// The pass's files as the screens name them (`name` and ".OLD", ".GED" or
// ".MOD") and on disk: the original kept as ".old", the original (or the
// copy that took its name), and the copy.
NamedFile KeptOriginal(const io::HostFile& chosen, std::string_view name) {
  return {std::string(name) + ".OLD", dos::KeptOriginalName(chosen.name)};
}
NamedFile Original(const io::HostFile& chosen, std::string_view name) {
  return {std::string(name) + ".GED", chosen.name};
}
NamedFile Copy(const io::HostFile& chosen, std::string_view name) {
  return {std::string(name) + ".MOD", dos::CopyName(chosen.name)};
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

// The counts on row 11, then each kept changed line on two rows from row
// 13: its number, the line as read and below it the line as written, the
// blanks at their ends marked.
void ShowChanges(console::Console& console, const conversion::RunSummary& changes) {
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

void AskRenameQuestion(console::Console& console, const io::HostFile& chosen, std::string_view name,
                       const conversion::RunSummary& changes) {
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  PrintAt(console, 7, "If you do not choose to rename the file, the original GEDCOM file will");
  PrintAt(console, 8,
          "be renamed to " + std::string(name) + ".OLD and the modified file will have the name");
  PrintAt(console, 9, std::string(name) + ".GED");
  ReportOnDisk(console, 10, KeptOriginal(chosen, name), Original(chosen, name));
  ShowChanges(console, changes);
}

bool AskAnotherFile(console::Console& console, int row) {
  PrintAt(console, row, kAnotherFileQuestion);
  return screens::AskYesOrNo(console, row, 58);
}

bool KeepTheName(console::Console& console, const screens::Heading& heading,
                 const dos::FileSystem& files, const io::HostFile& chosen, std::string_view name) {
  const std::string stem(name);
  const base::Outcome original = files.RenameHostFile(
      chosen.directory, chosen.name, dos::KeptOriginalName(chosen.name), chosen.identity);
  // The copy takes the original's name only once the original is out of
  // the way.
  base::Outcome copy;
  if (original.done())
    copy = files.RenameHostFile(chosen.directory, dos::CopyName(chosen.name), chosen.name,
                                std::nullopt);
  screens::DrawFrame(console, heading);
  if (!original.done()) {
    ReportRefusal(console, 4, name, original, Original(chosen, name), Copy(chosen, name));
  } else if (!copy.done()) {
    ReportRefusal(console, 4, name, copy, KeptOriginal(chosen, name), Copy(chosen, name));
  } else {
    PrintAt(console, 4, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 5, "The original GEDCOM file has been saved as " + stem + ".OLD");
    ReportOnDisk(console, 6, KeptOriginal(chosen, name), Original(chosen, name));
  }
  return AskAnotherFile(console, 8);
}

// The typed new name `new_name` and ".ged" (in the case of the original's)
// as the copy's new host name, or why it cannot be one.
base::Outcome RenameCopy(const dos::FileSystem& files, const io::HostFile& chosen,
                         const std::string& new_name) {
  // Nothing typed is refused as empty, not as the name ".ged" would be.
  if (new_name.empty()) return dos::CheckNewName(new_name);
  const std::string target = dos::NewGedName(new_name, chosen.name);
  if (base::Outcome checked = dos::CheckNewName(target); checked.refused()) return checked;
  return files.RenameHostFile(chosen.directory, dos::CopyName(chosen.name), target, std::nullopt);
}

bool GiveNewName(console::Console& console, const screens::Heading& heading,
                 const dos::FileSystem& files, const io::HostFile& chosen, std::string_view name) {
  const std::string stem(name);
  screens::DrawFrame(console, heading);
  PrintAt(console, 4, "Do you want to rename the converted file? (Y/N)");
  console.Locate(4, 55);
  console.PrintLine("Y");  // the answer that led here
  PrintAt(console, 8, "Please enter the name you wish to use for the modified file");
  console.Locate(9, kTextColumn);
  const std::string new_name = base::RemoveTrailingBlanks(NormaliseNewName(console.LineEntry()));
  const base::Outcome outcome = RenameCopy(files, chosen, new_name);
  if (outcome.done()) {
    PrintAt(console, 11, "GEDCOM file " + stem + ".GED has been successfully converted.");
    PrintAt(console, 12, "The modified GEDCOM file has been saved as " + new_name + ".GED");
    ReportOnDisk(console, 13, Original(chosen, name),
                 {new_name + ".GED", dos::NewGedName(new_name, chosen.name)});
  } else {
    ReportRefusal(console, 11, name, outcome, Original(chosen, name), Copy(chosen, name));
  }
  return AskAnotherFile(console, 15);
}

}  // namespace

std::string NormaliseNewName(std::string_view typed) {
  std::string name = base::Left(base::UpperCase(typed), 8);
  if (const long dot = base::Instr(2, name, "."); dot > 0) name = base::Left(name, dot - 1);
  return name;
}

bool NameResult(console::Console& console, const screens::Heading& heading,
                const dos::FileSystem& files, const io::HostFile& chosen, std::string_view name,
                const conversion::RunSummary& changes) {
  screens::DrawFrame(console, heading);
  AskRenameQuestion(console, chosen, name, changes);
  if (!screens::AskYesOrNo(console, 4, 55))
    return KeepTheName(console, heading, files, chosen, name);
  return GiveNewName(console, heading, files, chosen, name);
}

}  // namespace naming
