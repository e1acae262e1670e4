// The file chooser: lists the GEDCOM files of a directory eight to a page and
// lets the user pick one with a digit key.
#ifndef PLACEFIX_CHOOSER_CHOOSER_H_
#define PLACEFIX_CHOOSER_CHOOSER_H_

#include <functional>
#include <string_view>

#include "chooser/file_table.h"
#include "console/console.h"
#include "dos/command_interpreter.h"
#include "dos/file_system.h"

namespace chooser {

inline constexpr int kEntriesPerPage = 8;
inline constexpr int kNextGroupItem = 9;

// Draws one page of `table` from table.position on, after `draw_frame` has
// drawn the screen's frame. Returns the number of selectable items: the
// entries shown, plus the next-group item when a further entry exists.
int ShowPage(console::Console& console, const FileTable& table, std::string_view path,
             const std::function<void()>& draw_frame);

// Shows the prompt and polls keys, echoing each key's value, until a digit
// from 1 to `item_count` comes; sets table.chosen for it and returns it.
int EnterNumber(console::Console& console, FileTable& table, int item_count);

// Captures the listing of `path` into `table` and shows its pages until the
// user picks an entry; table.chosen then names it. Only the exit key leaves
// a table without entries.
void ChooseFile(console::Console& console, FileTable& table, std::string_view path,
                std::string_view prefix, int prefix_column, dos::FileSystem& files,
                dos::CommandInterpreter& interpreter, const std::function<void()>& draw_frame);

}  // namespace chooser

#endif  // PLACEFIX_CHOOSER_CHOOSER_H_
