// Texts of the program's own that may be longer than the room on their row
// (refusal reasons, notices): printed from a column and broken at blanks onto
// the rows below, each at the same column, so that none runs past column 80
// or wraps to column 1.
#ifndef PLACEFIX_SCREENS_WRAPPED_TEXT_H_
#define PLACEFIX_SCREENS_WRAPPED_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace screens {

// The rows `text` takes from `column` (1-80) to column 80: each as long as
// fits, broken at its last blank that fits (the blanks there not shown); a
// word longer than the whole room is cut at the room. Characters are counted
// as the screen shows them (UTF-8). "" gives one empty row.
std::vector<std::string> WrapAtBlanks(std::string_view text, int column);

// `text` when it fits from `column` (1-80) to column 80; otherwise as much
// of its beginning as fits there with a "~" in column 80 for the rest.
// Characters are counted as the screen shows them (UTF-8).
std::string CutToRow(std::string_view text, int column);

// Prints the rows of WrapAtBlanks(text, column) at `column` of `row` and the
// rows below, each with a line end. Returns the row after the last.
int PrintWrapped(console::Console& console, int row, int column, std::string_view text);

}  // namespace screens

#endif  // PLACEFIX_SCREENS_WRAPPED_TEXT_H_
