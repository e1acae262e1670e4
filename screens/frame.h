// The frame every screen begins with: the cleared text area, the header bar
// with date, title, time and program name, and the function-key bar.
#ifndef PLACEFIX_SCREENS_FRAME_H_
#define PLACEFIX_SCREENS_FRAME_H_

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"

namespace screens {

// The labels of function keys 1 to 10; a label shows in at most 6 columns.
using KeyLabels = std::array<std::string, 10>;

// Nine empty labels and "Exit" for key 10: what every screen shows.
KeyLabels ExitOnlyLabels();

// Overwrites `line` from `column` (1-80) with the first n characters of
// `text`, n being the least of `width`, 81 - column and the text's length.
// The line keeps its length.
void PlaceText(std::string& line, std::string_view text, int column, int width);

// The three-letter month name for the month digits "01" to "12"; "" for any
// other text.
std::string MonthName(std::string_view digits);

// First column of `title` centred in columns 13 to 64 (halfway rounds to the
// even column).
int TitleStartColumn(std::string_view title);

// The 80 columns of the header bar for the clock texts "mm-dd-yyyy" and
// "hh:mm:ss".
std::string HeaderBar(std::string_view date_text, std::string_view time_text,
                      std::string_view title, std::string_view marker);

// The 80 columns of the key bar.
std::string KeyBar(const KeyLabels& labels);

// What the header bar of a screen shows besides the clock: the title and
// the marker at its right end.
struct Heading {
  std::string_view title;
  std::string_view marker;
};

// Draws the frame: header bar on row 1, key bar on row 23, a blank blue row
// 24, rows 2-22 and 25 blank in black on light grey. Leaves the colours
// black on light grey and the cursor at row 24, column 1.
void DrawFrame(console::Console& console, const KeyLabels& labels, std::string_view title,
               std::string_view marker);

// The frame of every screen of the program: ExitOnlyLabels() and `heading`.
void DrawFrame(console::Console& console, const Heading& heading);

}  // namespace screens

#endif  // PLACEFIX_SCREENS_FRAME_H_
