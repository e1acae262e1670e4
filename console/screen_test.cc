/*
 * Checks the printing, scrolling, clearing and decoding rules on the plain Screen value, with no
 * terminal involved. Each screen test builds its own Screen, sets the cursor or colours, prints or
 * clears, then reads back the cells and cursor, so the tests share no state. Wrapping and
 * scrolling run from one table of start and end positions.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace console {
namespace {

std::string Row(const Screen& screen, int row) { return screen.TrimmedText(row); }

struct PrintCase {
  const char* name;
  int row, column;
  std::string text;
  bool line_end;
  // Column 81 means waiting past the row's end: six characters from column 75 fill 75 to 80
  // without wrapping.
  int want_row, want_column;  // cursor afterwards
  // Given as found after any scroll: text printed on row 24 with a line end is looked up on row
  // 23.
  int text_row, text_column;  // where the text's first character lands
};

TEST(ScreenTest, PrintingRules) {
  const std::string eighty(80, 'x');
  const PrintCase cases[] = {
      {"fits the row", 5, 10, "abc", false, 5, 13, 5, 10},
      {"line end moves to the next row", 5, 10, "abc", true, 6, 1, 5, 10},
      {"too long for the rest of the row starts on the next", 5, 75, "abcdefg", false, 6, 8, 6, 1},
      {"exactly the room left stays", 5, 75, "abcdef", false, 5, 81, 5, 75},
      {"80 characters and a line end advance one row", 5, 1, eighty, true, 6, 1, 5, 1},
      {"longer than a row at column 1 wraps inside", 5, 1, eighty + "yz", false, 6, 3, 5, 1},
      {"line end on row 24 scrolls", 24, 1, "abc", true, 24, 1, 23, 1},
      {"wrap on row 24 scrolls", 24, 78, "abcdef", false, 24, 7, 24, 1},
      {"row 25 never scrolls", 25, 1, "abc", true, 25, 1, 25, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.Locate(c.row, c.column);
    if (c.line_end) {
      screen.PrintLine(c.text);
    } else {
      screen.Print(c.text);
    }
    EXPECT_EQ(screen.cursor_row(), c.want_row);
    EXPECT_EQ(screen.cursor_column(), c.want_column);
    EXPECT_EQ(screen.TextAt(c.text_row, c.text_column, 1), c.text.substr(0, 1));
  }
}

TEST(ScreenTest, ScrollMovesRowsUpAndBlanksRow24InCurrentColours) {
  Screen screen;
  screen.Locate(2, 1);
  screen.Print("second");
  screen.Locate(25, 1);
  screen.Print("bottom");
  screen.SetColours(kLightGrey, kBlue);
  screen.Locate(24, 1);
  // Eighty characters fill row 24 without wrapping, so the line end scrolls just once; a second
  // scroll would push "second" off the top.
  screen.PrintLine(std::string(80, '='));
  EXPECT_EQ(Row(screen, 1), "second");
  EXPECT_EQ(Row(screen, 23), std::string(80, '='));
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.at(24, 40).bg, kBlue);
  EXPECT_EQ(Row(screen, 25), "bottom");
}

TEST(ScreenTest, ClearUsesCurrentColoursOnAllRows) {
  Screen screen;
  screen.SetColours(kBlack, kLightGrey);
  screen.Locate(10, 10);
  screen.Clear();
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  for (int row : {1, 24, 25}) EXPECT_EQ(screen.at(row, 80), (Cell{U' ', kBlack, kLightGrey}));
}

TEST(ScreenTest, NumbersAndTwoColumnField) {
  Screen screen;
  screen.Locate(1, 1);
  screen.PrintNumber(7);
  screen.PrintNumber(-12);
  screen.PrintField2(3);
  screen.PrintField2(42);
  // The pieces are " 7 ", "-12 ", " 3" and "42", eleven cells; the twelfth is still blank.
  EXPECT_EQ(screen.TextAt(1, 1, 12), " 7 -12  342 ");
}

TEST(ScreenTest, Utf8TakesOneCellPerCharacterAndControlsShowBlank) {
  Screen screen;
  screen.Locate(3, 1);
  screen.Print("/home/j\xC3\xBCrgen");
  // Thirteen bytes but twelve characters, so the cursor stops at column 13.
  EXPECT_EQ(screen.cursor_column(), 13);
  EXPECT_EQ(screen.TextAt(3, 8, 1), "\xC3\xBC");
  screen.Locate(4, 1);
  screen.Print("a\x1b[2Jb\xFF");
  EXPECT_EQ(screen.TextAt(4, 1, 5), "a [2J");
  EXPECT_EQ(screen.at(4, 7).ch, U'\uFFFD');
  // Overlong, surrogate and truncated encodings are one U+FFFD per byte.
  EXPECT_EQ(DecodeUtf8("\xC0\xAF\xED\xA0\x80x\xC3"), U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx\uFFFD");
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
}

TEST(ScreenTest, LocateOutsideTheScreenFails) {
  Screen screen;
  EXPECT_THROW(screen.Locate(0, 1), base::Failure);
  EXPECT_THROW(screen.Locate(26, 1), base::Failure);
  // Printing can leave the cursor at column 81, but Locate may not put it there.
  EXPECT_THROW(screen.Locate(1, 81), base::Failure);
}

}  // namespace
}  // namespace console
