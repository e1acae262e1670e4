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
// table.position on. Returns the number of selectable items: the entries
// shown, plus the next-group item when a further entry exists.
int ShowPage(console::Console& console, const screens::Heading& heading, const FileTable& table,
             std::string_view path);

// Shows the prompt and polls keys, echoing each key's value, until a digit
// from 1 to `item_count` comes; sets table.chosen for it and returns it.
int EnterNumber(console::Console& console, FileTable& table, int item_count);

// Captures the listing that `request` asks for into `table` and shows its
// pages under `heading` until the user picks an entry; table.chosen then
// names it. Only the exit key leaves a table without entries.
void ChooseFile(console::Console& console, const screens::Heading& heading,
                dos::CommandInterpreter& interpreter, const ListingRequest& request,
                FileTable& table);

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_CHOOSER_H_
