/*
 * Checks how a text is fitted into the columns from a given start through column 80: wrapped at
 * blanks into rows, cut to one row, or printed on the screen of a scripted terminal. The first two
 * run tables of cases, whose `why` names the case in a failure message.
 */
#include "screens/wrapped_text.h"

#include <gtest/gtest.h>

#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace screens {
namespace {

TEST(WrapAtBlanksTest, BreaksAtTheLastBlankThatFits) {
  // From column 6 through column 80 there is room for 80 - 6 + 1 = 75 characters, so this text
  // just fills a row.
  const std::string seventy_five(75, 'x');
  const struct {
    const char* why;
    std::string text;
    int column;
    std::vector<std::string> rows;
  } cases[] = {
      {"fits",
       "A file named FAMILY.OLD already exists.",
       6,
       {"A file named FAMILY.OLD already exists."}},
      {"empty", "", 6, {""}},
      {"exactly to column 80", seventy_five, 6, {seventy_five}},
      {"one beyond: a word too long is cut", seventy_five + "y", 6, {seventy_five, "y"}},
      {"a blank just after the room", seventy_five + " next", 6, {seventy_five, "next"}},
      {"broken before the word that does not fit", "aaaa bbbb cccc", 71, {"aaaa bbbb", "cccc"}},
      {"three rows", "one two three four", 76, {"one", "two", "three", "four"}},
      {"no row starts with a blank", "aaaaa   bbbbb", 76, {"aaaaa", "bbbbb"}},
      {"characters, not bytes",
       "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc \xc3\xbc",
       76,
       {"\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc", "\xc3\xbc"}},
  };
  // From column 76 the room is 5 characters: "one two" needs 7 and is broken, while "three" fills
  // its row.
  for (const auto& c : cases) EXPECT_EQ(WrapAtBlanks(c.text, c.column), c.rows) << c.why;
}

TEST(CutToRowTest, ATextLongerThanTheRowEndsInATildeAtColumn80) {
  const struct {
    const char* why;
    std::string text;
    int column;
    std::string want;
  } cases[] = {
      {"fits", "Smith Family.ged", 58, "Smith Family.ged"},
      {"exactly to column 80", std::string(23, 'x'), 58, std::string(23, 'x')},
      {"one beyond", std::string(23, 'x') + "y", 58, std::string(22, 'x') + "~"},
      {"characters, not bytes", "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc" + std::string(13, 'x'), 64,
       "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc" + std::string(13, 'x')},
      {"the last that fits takes two bytes", "\xc3\xbc\xc3\xbc\xc3\xbc", 79, "\xc3\xbc~"},
  };
  // From column 58 the room is 23 characters; a text of 24 keeps its first 22 and gives the last
  // place to the tilde.
  for (const auto& c : cases) EXPECT_EQ(CutToRow(c.text, c.column), c.want) << c.why;
}

TEST(PrintWrappedTest, EachRowStartsAtTheColumnAndNoneRunsPastColumn80) {
  testkit::ScriptedTerminal terminal;
  testkit::FixedClock clock("12-22-2026", "10:00:00");
  console::Console console(terminal, clock);
  const std::string reason =
      "A new name can hold only letters, digits and these signs: ! # $ % & ' ( ) - @ ^ _ ` { } ~";
  // The 75 characters up to the hyphen fill row 5, so "@" opens row 6; the result, 7, is the row
  // after the last one printed.
  EXPECT_EQ(PrintWrapped(console, 5, 6, reason), 7);
  const console::Screen& screen = console.screen();
  EXPECT_EQ(screen.TrimmedText(5),
            "     A new name can hold only letters, digits and these signs: ! # $ % & ' ( ) -");
  EXPECT_EQ(screen.TrimmedText(6), "     @ ^ _ ` { } ~");
  EXPECT_EQ(screen.TrimmedText(7), "");
}

}  // namespace
}  // namespace screens
