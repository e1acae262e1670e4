/*
 * Checks the frame in two stages: first the strings that the bar builders return, column by
 * column, then the screen after DrawFrame has run on a scripted terminal with a fixed clock. The
 * screen tests compare rows with the builders' own output, so exact bar contents are pinned only
 * by the string tests. Substring offsets count from 0, screen rows and columns from 1.
 */
#include "screens/frame.h"

#include <gtest/gtest.h>

#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace screens {
namespace {

// Titles of the lengths the program shows.
constexpr char kStartTitle[] = "Insert/Delete Commas in Place Lines of GEDCOM File";
constexpr char kInsertTitle[] = "Insert Commas in Place Lines of GEDCOM File";
constexpr char kDeleteTitle[] = "Delete Commas in Place Lines of GEDCOM File";
constexpr char kRunningMarker[] = "PLACEFIX";

using console::kBlack;
using console::kBlue;
using console::kLightGrey;

TEST(FrameTest, TitlesAreCentredWithHalfwayGoingToEven) {
  // 50 characters leave 2 of the 52 columns, one on each side: 13 + 1 = 14.
  EXPECT_EQ(TitleStartColumn(kStartTitle), 14);
  EXPECT_EQ(TitleStartColumn(kInsertTitle), 18);
  EXPECT_EQ(TitleStartColumn(kDeleteTitle), 18);
  // With 43 characters the half rounds up (17.5 to 18), here it rounds down (16.5 to 16); together
  // they tell ties-to-even from plain rounding up.
  EXPECT_EQ(TitleStartColumn(std::string(45, 't')), 16);
  EXPECT_EQ(TitleStartColumn(std::string(52, 't')), 13);
}

TEST(FrameTest, MonthNames) {
  // The ends of the table and the months that are easily swapped.
  const struct {
    const char* digits;
    const char* name;
  } cases[] = {{"01", "Jan"}, {"03", "Mar"}, {"05", "May"}, {"06", "Jun"},
               {"07", "Jul"}, {"10", "Oct"}, {"12", "Dec"}};
  for (const auto& c : cases) EXPECT_EQ(MonthName(c.digits), c.name) << c.digits;
  // Below and above the range, then without the leading zero, blank-padded and empty.
  for (const char* bad : {"00", "13", "1", " 1", ""}) EXPECT_EQ(MonthName(bad), "") << bad;
}

TEST(FrameTest, HeaderBarColumns) {
  const std::string bar = HeaderBar("03-05-1996", "14:07:09", kStartTitle, kRunningMarker);
  // An assertion that stops the test, because substr would throw on a shorter bar.
  ASSERT_EQ(bar.size(), 80u);
  EXPECT_EQ(bar.substr(0, 13), " 05 Mar 1996 ");
  EXPECT_EQ(bar.substr(13, 50), kStartTitle);  // columns 14-63
  EXPECT_EQ(bar.substr(63, 1), " ");
  EXPECT_EQ(bar.substr(64, 5), "14:07");
  EXPECT_EQ(bar.substr(69, 2), "  ");
  EXPECT_EQ(bar.substr(71, 8), "PLACEFIX");
  EXPECT_EQ(bar.substr(79, 1), " ");

  const std::string insert = HeaderBar("03-05-1996", "14:07:09", kInsertTitle, kRunningMarker);
  EXPECT_EQ(insert.substr(12, 5), "     ");  // columns 13-17 blank
  EXPECT_EQ(insert.substr(17, 43), kInsertTitle);
  EXPECT_EQ(insert.substr(60, 4), "    ");
}

TEST(FrameTest, HeaderBarWithAnUnknownMonth) {
  const std::string bar = HeaderBar("13-05-1996", "09:00:00", kStartTitle, kRunningMarker);
  // The empty name leaves both its separating blanks, and the year moves left by three columns.
  EXPECT_EQ(bar.substr(0, 13), " 05  1996    ");
}

TEST(FrameTest, KeyBarColumns) {
  KeyLabels labels = ExitOnlyLabels();
  std::string bar = KeyBar(labels);
  ASSERT_EQ(bar.size(), 80u);
  for (int k = 1; k <= 9; ++k) {
    // Key k starts at offset 8k - 8, so key 2 covers offsets 8 to 15.
    EXPECT_EQ(bar.substr(8 * k - 8, 8), " " + std::to_string(k) + "      ") << k;
  }
  EXPECT_EQ(bar.substr(72, 8), "10Exit  ");

  labels[0] = "Longlabel";
  labels[9] = "";
  bar = KeyBar(labels);
  // Cut to six characters, so the label stops short of key 2's number.
  EXPECT_EQ(bar.substr(0, 8), " 1Longla");
  EXPECT_EQ(bar.substr(72, 8), "10      ");
}

class DrawFrameTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the terminal and clock must stand before the
  // console that is constructed from them.
  testkit::ScriptedTerminal terminal_;
  testkit::FixedClock clock_{"12-22-2026", "13:45:59"};
  console::Console console_{terminal_, clock_};
};

TEST_F(DrawFrameTest, LeavesHeaderOnRow1KeyBarOnRow23AndBlankRows) {
  // Leftover text in the middle of the screen shows that the frame clears what was there.
  console_.Locate(10, 10);
  console_.Print("old text");
  DrawFrame(console_, ExitOnlyLabels(), kStartTitle, kRunningMarker);
  const console::Screen& screen = console_.screen();
  EXPECT_EQ(screen.RowText(1), HeaderBar("12-22-2026", "13:45:59", kStartTitle, kRunningMarker));
  EXPECT_EQ(screen.RowText(23), KeyBar(ExitOnlyLabels()));
  for (int row = 2; row <= 22; ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(screen.at(row, 1), (console::Cell{U' ', kBlack, kLightGrey})) << row;
  }
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  for (int row : {1, 23, 24}) {
    EXPECT_EQ(screen.at(row, 1).fg, kLightGrey) << row;
    EXPECT_EQ(screen.at(row, 80).bg, kBlue) << row;
  }
  // Row 25 keeps the colours of the clearing, unlike the blue row above it.
  EXPECT_EQ(screen.at(25, 1), (console::Cell{U' ', kBlack, kLightGrey}));
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.fg(), kBlack);
  EXPECT_EQ(screen.bg(), kLightGrey);

  // A copy, so that it still holds the first frame after the second is drawn. Equality shows that
  // the result does not depend on the earlier screen or cursor position.
  const console::Screen first = screen;
  DrawFrame(console_, ExitOnlyLabels(), kStartTitle, kRunningMarker);
  EXPECT_EQ(console_.screen(), first);
}

}  // namespace
}  // namespace screens
