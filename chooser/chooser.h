// The file chooser: lists the GEDCOM files of a directory eight to a page and
// lets the user pick one with a digit key.
#ifndef PLACEFIX_CHOOSER_CHOOSER_H_
#define PLACEFIX_CHOOSER_CHOOSER_H_

#include <string_view>

#include "chooser/file_table.h"
#include "chooser/listing_capture.h"
#include "console/console.h"
#include "dos/command_interpreter.h"
#include "screens/frame.h"

namespace chooser {

inline constexpr int kEntriesPerPage = 8;
inline constexpr int kNextGroupItem = 9;

// Draws the frame with `heading`, then one page of `table` from
// table.position on; an entry whose DOS name is not its host file's own
// name shows that name from column 58. Returns the number of selectable items: the entries
// shown, plus the next-group item when a further entry exists.
int ShowPage(console::Console& console, const screens::Heading& heading, const FileTable& table,
             std::string_view path);

// What a listing capture gave beside the entries.
struct CaptureNotes {
  // The listing held more than the table's 50 entries.
  bool more_than_shown = false;
  // Why no listing could be made (its scratch file could not be made,
  // written or read), or "" when one was.
  std::string unmade;
};

// What the page drawn by ShowPage does not tell by itself, in black on light
// grey: on a page without entries (`item_count` 0), from row 4 why the
// directory `path` shows none (or why no listing could be made) and below
// it, at row 6 at the earliest, how to end the program; on the page that
// ends the list, when the listing held more than the table's 50 entries, at
// row 20 that only the first 50 are shown.
void ShowNotices(console::Console& console, const dos::FileSystem& files, std::string_view path,
                 const FileTable& table, int item_count, const CaptureNotes& notes);

// Shows the prompt and polls keys, echoing each key's value, until a digit
// from 1 to `item_count` comes; sets table.chosen for it and returns it.
int EnterNumber(console::Console& console, FileTable& table, int item_count);

// Captures the listing that `request` asks for into `table` and shows its
// pages under `heading` until the user picks an entry; table.chosen then
// names it. Only the exit key leaves a table without entries. A listing
// that cannot be made leaves the table empty and its page says why.
void ChooseFile(console::Console& console, const screens::Heading& heading,
                dos::CommandInterpreter& interpreter, const ListingRequest& request,
                FileTable& table);

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_CHOOSER_H_
