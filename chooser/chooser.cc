#include "chooser/chooser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text.h"
#include "chooser/listing_capture.h"
#include "screens/wrapped_text.h"

namespace chooser {
namespace {

using console::kBlack;
using console::kBlue;
using console::kLightGrey;
using console::kYellow;

const std::string kGap(5, ' ');
constexpr int kHostNameColumn = 58;

// The host file's own name as the screen shows it, when the entry shows it
// otherwise: as an alias (SMITHF~1 for Smith Family.ged) or in another case
// (FAMILY for family.ged).
std::optional<std::string> HostNameToShow(const FileEntry& entry) {
  if (!entry.host || entry.host->name == base::RemoveTrailingBlanks(entry.name) + ".GED")
    return std::nullopt;
  return base::ShownName(entry.host->name);
}

void ShowEntry(console::Console& console, const FileEntry& entry, int item) {
  console.SetColours(kBlue, kLightGrey);
  const int row = console.screen().cursor_row();
  console.PrintField2(item);
  console.Print(kGap + entry.name + kGap + entry.size + kGap + entry.date + kGap + entry.time);
  if (const std::optional<std::string> host_name = HostNameToShow(entry)) {
    console.Locate(row, kHostNameColumn);
    console.Print(screens::CutToRow(*host_name, kHostNameColumn));
  }
  console.PrintLine("");
  console.PrintLine("");
}

// Why a directory shows no entry.
std::string_view EmptyReason(dos::DirectoryAccess access) {
  switch (access) {
    case dos::DirectoryAccess::kMissing:
      return "This directory does not exist.";
    case dos::DirectoryAccess::kUnreadable:
      return "This directory cannot be read.";
    case dos::DirectoryAccess::kOnlyEmptyGed:
      return "The GEDCOM files of this directory are all empty.";
    case dos::DirectoryAccess::kReadable:
      break;
  }
  return "This directory holds no GEDCOM files (files ending in .ged).";
}

}  // namespace

void ShowNotices(console::Console& console, const dos::FileSystem& files, std::string_view path,
                 const FileTable& table, int item_count, const CaptureNotes& notes) {
  console.SetColours(kBlack, kLightGrey);
  if (item_count == 0) {
    const std::string reason = notes.unmade.empty()
                                   ? std::string(EmptyReason(files.AccessOf(path)))
                                   : "PLACEFIX could not make its listing: " + notes.unmade + ".";
    const int after = screens::PrintWrapped(console, 4, 10, base::ShownName(reason));
    screens::PrintWrapped(console, std::max(6, after + 1), 10,
                          "Press F10, or Escape then 0, to end the program.");
  } else if (notes.more_than_shown && table.at(table.position + kEntriesPerPage).name.empty()) {
    screens::PrintWrapped(console, 20, 10,
                          "Only the first 50 GEDCOM files of this directory are shown.");
  }
}

int ShowPage(console::Console& console, const screens::Heading& heading, const FileTable& table,
             std::string_view path) {
  screens::DrawFrame(console, heading);
  console.Locate(2, 10);
  console.Print("GEDCOM files found in path ");
  // A path too long for its own row is cut there rather than run into the
  // entries below it.
  console.PrintLine(screens::CutToRow(path, 1));
  console.Locate(4, 1);
  int item_count = 1;
  const int first = table.position;
  for (int index = first; index <= first + kEntriesPerPage - 1; ++index) {
    if (table.at(index).name.empty()) continue;
    ShowEntry(console, table.at(index), item_count);
    ++item_count;
  }
  --item_count;
  if (!table.at(first + kEntriesPerPage).name.empty()) {
    console.SetColours(kBlack, kLightGrey);
    ++item_count;
    console.PrintLine("");
    console.PrintField2(item_count);
    console.PrintLine(kGap + "Show next group of GEDCOM files");
  }
  return item_count;
}

int EnterNumber(console::Console& console, FileTable& table, int item_count) {
  console.SetColours(kYellow, kLightGrey);
  console.Locate(22, 5);
  console.PrintLine("Enter the number beside the desired file to process that file:");
  int choice = 0;
  do {
    choice = console::KeyValue(console.PollKey());
    // The echo is rewritten after every poll: 0 while no key comes.
    console.Locate(22, 70);
    console.PrintNumber(choice);
    console.PrintLine("");
  } while (choice <= 0 || choice > item_count);
  table.chosen = static_cast<std::int16_t>(choice + table.position - 1);
  return choice;
}

namespace {

// Captures the listing into `table`. Everything that can fail in it is the
// program's own scratch file, never the user's directory: a failure leaves
// the table empty and says why, for the page.
CaptureNotes Capture(dos::CommandInterpreter& interpreter, const ListingRequest& request,
                     FileTable& table) {
  CaptureNotes notes;
  try {
    notes.more_than_shown = CaptureListing(interpreter, request, table);
  } catch (const base::Failure& failure) {
    table.Clear();
    notes.unmade = failure.what();
    if (!failure.doing().empty()) notes.unmade += " while " + failure.doing();
  }
  return notes;
}

}  // namespace

void ChooseFile(console::Console& console, const screens::Heading& heading,
                dos::CommandInterpreter& interpreter, const ListingRequest& request,
                FileTable& table) {
  const CaptureNotes notes = Capture(interpreter, request, table);
  table.position = 1;
  int choice = 0;
  while (choice < 1 || choice > kEntriesPerPage) {
    const int item_count = ShowPage(console, heading, table, request.path);
    ShowNotices(console, interpreter.files(), request.path, table, item_count, notes);
    choice = EnterNumber(console, table, item_count);
    if (choice == kNextGroupItem)
      table.position = static_cast<std::int16_t>(table.position + kEntriesPerPage);
  }
}

}  // namespace chooser
