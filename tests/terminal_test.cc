// End-to-end tests of the built placefix in a real terminal (tmux): the
// introduction screen with its colours, the ways the program ends, the
// refusal of an unfit terminal, and the shell's terminal given back each time.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_fixture.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Palette numbers as PaneCell holds them: SGR 37 or 47 becomes 7, which is light grey, while
// bright white would be 15.
constexpr int kAnsiBlack = 0;
constexpr int kAnsiBlue = 4;
constexpr int kAnsiWhite = 7;

// The parameter is the number of rows of the pane.
class IntroductionScreen : public PlacefixInTerminal, public ::testing::WithParamInterface<int> {};

// Checks the fixed texts, then the shape of date and time, then the colours of each cell, all from
// one capture, so they describe the same moment. Only afterwards does it press n and look at how
// the program ends.
TEST_P(IntroductionScreen, ShowsItsTextsInTheirPlacesAndEndsOnN) {
  const int rows = GetParam();
  TmuxSession session(80, rows, directory_.path());
  StartPlacefix(session);
  WaitForIntroduction(session);

  // Rows and columns count from 1 here, as in WaitForText; the captured cells count from 0, hence
  // the "- 1" at each access.
  const struct {
    int row;
    int column;
    const char* text;
  } texts[] = {
      {1, 14, "Insert/Delete Commas in Place Lines of GEDCOM File"},
      {1, 72, "PLACEFIX"},
      // The first and last rows of the introduction and one with a comma;
      // the unit tests of the dialogue look at the text itself.
      {3, 6, "This program allows you to modify the place format of GEDCOM files"},
      {9, 6, "shown as Christchurch,New Zealand from the IGI ended up in PAF with"},
      {15, 6, "blank levels are at the beginning."},
      {17, 6, kContinueQuestion},
      {23, 1, " 1       2       3       4       5       6       7       8       9      10Exit  "},
  };
  const std::vector<std::vector<PaneCell>> cells = session.Cells();
  // This has to stop the test: the loops below index the rows without a check of their own.
  ASSERT_EQ(static_cast<int>(cells.size()), rows) << session.Picture();
  for (const auto& t : texts) {
    // The length is in bytes, which equals the number of cells only while the texts are plain
    // ASCII.
    const int length = static_cast<int>(std::string(t.text).size());
    EXPECT_EQ(CellText(cells[t.row - 1], t.column - 1, length), t.text) << "row " << t.row << "\n"
                                                                        << session.Picture();
  }
  // Two digits, a blank, three letters, a blank and four digits fill the 11 cells from column 2.
  // Only the form is compared, as the value depends on the clock.
  EXPECT_TRUE(std::regex_match(
      CellText(cells[0], 1, 11),
      std::regex(R"(\d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4})")))
      << "date: " << CellText(cells[0], 1, 11);
  // Index 64 is column 65, so the five cells are columns 65 to 69.
  EXPECT_TRUE(std::regex_match(CellText(cells[0], 64, 5), std::regex(R"(\d\d:\d\d)")))
      << "time: " << CellText(cells[0], 64, 5);

  // Bars light grey (ANSI white) on blue, the text area and row 25 black on
  // light grey.
  for (int row = 1; row <= rows; ++row) {
    // In a pane of 24 rows the bar on row 24 is the last row; with 25 rows, row 25 comes after it
    // and has the colours of the text area.
    const bool bar = row == 1 || row == 23 || row == 24;
    for (int column = 1; column <= 80; ++column) {
      const PaneCell& cell = cells[row - 1][column - 1];
      EXPECT_EQ(cell.fg, bar ? kAnsiWhite : kAnsiBlack) << "row " << row << ", column " << column;
      EXPECT_EQ(cell.bg, bar ? kAnsiBlue : kAnsiWhite) << "row " << row << ", column " << column;
      EXPECT_FALSE(cell.bold) << "row " << row << ", column " << column;
    }
  }

  session.Press({"n"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

// Runs the test once with 25 rows and once with 24, the smallest height the program accepts. The
// cases are named Rows25 and Rows24.
INSTANTIATE_TEST_SUITE_P(TerminalRows, IntroductionScreen, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return "Rows" + std::to_string(param_info.param);
                         });

// One way to ask for the exit: `name` labels the case in test names and messages, `keys` are tmux
// key names sent together by one Press.
struct ExitKeys {
  const char* name;
  std::vector<std::string> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitKeys; without it a failing case would be printed as raw bytes.
void PrintTo(const ExitKeys& exit_keys, std::ostream* out) { *out << exit_keys.name; }

class ExitKeyDuringPathEntry : public PlacefixInTerminal,
                               public ::testing::WithParamInterface<ExitKeys> {};

// Answers the questions up to the path entry, presses the exit key in the middle of the text and
// shows that the program ends only after Enter. Each answer waits for its question to be on the
// screen, so no key is sent ahead of it.
TEST_P(ExitKeyDuringPathEntry, IsNotEchoedAndEndsTheProgramAfterEnter) {
  TmuxSession session(80, 25, directory_.path());
  StartPlacefix(session);
  WaitForIntroduction(session);
  session.Press({"y"});
  ASSERT_TRUE(session.WaitForText(5, 6, "of the GEDCOM file? (A/D)")) << session.Picture();
  session.Press({"a"});
  ASSERT_TRUE(session.WaitForText(5, 36, "ADD")) << session.Picture();
  session.Press({"n"});
  ASSERT_TRUE(session.WaitForText(16, 6, "e.g. C:\\PAF\\DATA")) << session.Picture();

  session.Type("abc");
  ASSERT_TRUE(session.WaitForText(16, 29, "abc")) << session.Picture();
  session.Press(GetParam().keys);
  // The entry goes on: later keys join the text, the exit key left no trace.
  session.Type("de");
  // The blank after "abcde" matters: it shows that nothing follows the text. An echoed 0 from
  // Escape, 0 would give "abc0de" and never match.
  ASSERT_TRUE(session.WaitForText(16, 29, "abcde ")) << session.Picture();
  session.Press({"Enter"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

// The name becomes part of the test's name, where GoogleTest allows no blank, hence "Escape0"
// here.
INSTANTIATE_TEST_SUITE_P(Keys, ExitKeyDuringPathEntry,
                         ::testing::Values(ExitKeys{"F10", {"F10"}},
                                           ExitKeys{"Escape0", {"Escape", "0"}}),
                         [](const ::testing::TestParamInfo<ExitKeys>& param_info) {
                           return param_info.param.name;
                         });

// Unlike the path entry, a question answered by one key needs no Enter after the exit key. Each
// round starts a new session, as the program of the round before has ended.
TEST_F(PlacefixInTerminal, ExitKeysEndAKeyQuestionAtOnce) {
  for (const ExitKeys& ending : {ExitKeys{"F10", {"F10"}}, ExitKeys{"Escape 0", {"Escape", "0"}}}) {
    TmuxSession session(80, 25, directory_.path());
    StartPlacefix(session);
    WaitForIntroduction(session);
    session.Press({"y"});
    ASSERT_TRUE(session.WaitForText(5, 6, "of the GEDCOM file? (A/D)")) << session.Picture();
    session.Press(ending.keys);
    ExpectStatus(session, 0);
    ExpectTerminalGivenBack(session);
  }
}

// A person types Escape, then 0 a good while later: the pause between the
// two keys is input timing, far beyond a terminal's escape delay.
TEST_F(PlacefixInTerminal, EscapeThenZeroAtTypingSpeedEndsTheProgram) {
  TmuxSession session(80, 25, directory_.path());
  StartPlacefix(session);
  WaitForIntroduction(session);
  session.Press({"y"});
  ASSERT_TRUE(session.WaitForText(5, 6, "of the GEDCOM file? (A/D)")) << session.Picture();
  session.Press({"Escape"});
  // Two Press calls are two tmux commands with this pause between them, whereas the other tests
  // send Escape and 0 in a single command.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  session.Press({"0"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

// The first two cases miss the minimum of 80 x 24 by one column and by one row; the others have a
// large enough pane and fail on redirection or on TERM alone.
TEST_F(PlacefixInTerminal, RefusesAnUnfitTerminalAndLeavesItAlone) {
  const struct {
    int columns;
    int rows;
    const char* redirection;
    const char* setting;
    const char* message;
  } cases[] = {
      {79, 25, "", "", "PLACEFIX needs a terminal of at least 80 x 24 (this one is 79 x 25)"},
      {80, 23, "", "", "PLACEFIX needs a terminal of at least 80 x 24 (this one is 80 x 23)"},
      {80, 25, "</dev/null", "",
       "PLACEFIX needs a terminal: standard input and output must not be redirected"},
      {80, 25, "", "TERM=dumb",
       "PLACEFIX cannot use the terminal type \"dumb\": it cannot place the cursor"},
      {80, 25, "", "unset TERM;", "PLACEFIX needs the terminal type in TERM, which is not set"},
      {80, 25, "", "TERM=no-such-terminal",
       "PLACEFIX cannot use the terminal type \"no-such-terminal\", which terminfo does not "
       "know: set TERM to a type it knows, or install ncurses-term"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TmuxSession session(c.columns, c.rows, directory_.path());
    StartPlacefix(session, c.redirection, c.setting);
    ExpectStatus(session, 2);
    const std::string error = ReadScratch("placefix.err");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Exactly one newline means that the message is the whole of the error output, with no second
    // line from elsewhere.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << "one line: " << error;
    ExpectTerminalGivenBack(session);
  }
}

TEST_F(PlacefixInTerminal, CtrlCAndSignalsEndWithTheirStatus) {
  const struct {
    const char* name;
    int signal_number;  // 0: press `key`
    int status;
    const char* key;  // pressed when there is no signal number
  } cases[] = {{"Ctrl-C", 0, 130, "C-c"},          {"Ctrl-\\", 0, 131, "C-\\"},
               {"SIGTERM", SIGTERM, 143, nullptr}, {"SIGHUP", SIGHUP, 129, nullptr},
               {"SIGUSR1", SIGUSR1, 138, nullptr}, {"SIGALRM", SIGALRM, 142, nullptr},
               {"SIGPIPE", SIGPIPE, 141, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession session(80, 25, directory_.path());
    StartPlacefix(session);
    WaitForIntroduction(session);
    // Only the key cases may reach Press: it builds a std::string from `key`, which is null in the
    // signal cases.
    if (c.signal_number == 0) {
      session.Press({c.key});
    } else {
      ASSERT_EQ(kill(PlacefixPid(), c.signal_number), 0);
    }
    ExpectStatus(session, c.status);
    ExpectTerminalGivenBack(session);
  }
}

TEST_F(PlacefixInTerminal, ShrunkTerminalShowsANoticeUntilLargeEnoughAgain) {
  TmuxSession session(80, 25, directory_.path());
  StartPlacefix(session);
  WaitForIntroduction(session);
  // The notice is 45 characters long, so it still fits on one row of 70 columns.
  session.Resize(70, 25);
  ASSERT_TRUE(session.WaitForText(1, 1, "PLACEFIX needs a terminal of at least 80 x 24"))
      << session.Picture();
  session.Resize(80, 25);
  // The whole screen has to be drawn again, not only the row of the question; the checks of rows 3
  // and 1 below look at its other parts.
  ASSERT_TRUE(session.WaitForText(17, 6, kContinueQuestion)) << session.Picture();
  EXPECT_TRUE(session.WaitForText(
      3, 6, "This program allows you to modify the place format of GEDCOM files"))
      << session.Picture();
  EXPECT_TRUE(session.WaitForText(1, 72, "PLACEFIX")) << session.Picture();
  session.Press({"n"});
  ExpectStatus(session, 0);
  ExpectTerminalGivenBack(session);
}

}  // namespace
}  // namespace e2e
