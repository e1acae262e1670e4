/*
 * Drives a Console from a scripted terminal and a fixed clock, then checks returned text,
 * ProgramEnd statuses and the screen's cells. Each fixture test queues its script first, since the
 * console takes input in only while a call such as LineEntry or PollKey runs. The other tests
 * check line parsing, KeyValue and the text helpers directly.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

namespace console {
namespace {

// nullopt marks a line that LineEntry asks for again. Empty input is accepted, and an unclosed
// quote keeps the trailing blank that unquoted text loses.
TEST(ParseEnteredLineTest, Table) {
  const struct {
    std::string line;
    std::optional<std::string> want;
  } cases[] = {
      {"", ""},
      {"   C:\\PAF\\DATA   ", "C:\\PAF\\DATA"},
      {"\t \tC:\\PAF", "C:\\PAF"},
      {"C:\\PAF\\DATA\t", "C:\\PAF\\DATA\t"},  // only blanks are trimmed at the end
      {"my dir/sub dir  ", "my dir/sub dir"},
      {"\"  quoted, with comma  \"", "  quoted, with comma  "},
      {"  \"unclosed, to the end ", "unclosed, to the end "},
      {"\"closed\"  \t ", "closed"},
      {"\"closed\"x", std::nullopt},
      {"a,b", std::nullopt},
      {"trailing,", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseEnteredLine(c.line), c.want);
  }
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before console_, which keeps references to the terminal and the clock and so must be
  // destroyed first.
  testkit::ScriptedTerminal terminal_;
  testkit::FixedClock clock_{"03-05-1996", "14:07:09"};
  Console console_{terminal_, clock_};
};

TEST_F(ConsoleTest, LineEntryEchoesAfterPromptAndHandlesBackspace) {
  // Two backspaces cut C:\PAX to C:\P, and AF makes it C:\PAF. The key starting with a zero byte
  // is passed over; its explicit length keeps the string from ending at that byte.
  terminal_.Type("C:\\PAX")
      .Press("\b")
      .Press("\b")
      .Type("AF")
      .Press(std::string("\0K", 2))
      .Type("\r");
  console_.Locate(16, 28);
  EXPECT_EQ(console_.LineEntry(), "C:\\PAF");
  const Screen& screen = console_.screen();
  EXPECT_EQ(screen.TextAt(16, 28, 9), " C:\\PAF  ");
  EXPECT_EQ(screen.cursor_row(), 17);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(ConsoleTest, LineEntryBackspaceRemovesAWholeUtf8Character) {
  // The ü is two bytes, C3 BC; removing only the last would leave a stray C3 before the u.
  terminal_.Type("j\xC3\xBC").Press("\b").Type("u\r");
  console_.Locate(5, 1);
  EXPECT_EQ(console_.LineEntry(), "ju");
}

TEST_F(ConsoleTest, LineEntryRefusesBeyond255CharactersWithABeep) {
  terminal_.Type(std::string(260, 'x') + "\r");
  console_.Locate(2, 1);
  EXPECT_EQ(console_.LineEntry(), std::string(255, 'x'));
  // Of 260 characters 255 fit, so the other 5 beep; Enter still ends the full line.
  EXPECT_EQ(terminal_.beeps(), 5);
}

TEST_F(ConsoleTest, LineEntryAsksAgainAfterRedoFromStart) {
  terminal_.Type("a,b\r").Type("ok\r");
  console_.Locate(10, 5);
  EXPECT_EQ(console_.LineEntry(), "ok");
  const Screen& screen = console_.screen();
  EXPECT_EQ(screen.TextAt(10, 5, 4), " a,b");
  EXPECT_EQ(screen.TextAt(11, 1, 15), "Redo from start");
  EXPECT_EQ(screen.TextAt(12, 1, 3), " ok");
}

TEST_F(ConsoleTest, ExitKeyDuringEntryIsNotEchoedAndEndsTheProgramAfterEnter) {
  // The exit key only sets a flag while the line is read, so c is still typed. After Enter, the
  // line end that LineEntry prints is the step that throws.
  terminal_.Type("ab").PressExitKey().Type("c").Snapshot().Type("\r");
  console_.Locate(16, 28);
  try {
    console_.LineEntry();
    FAIL() << "the entry returned";
  } catch (const base::ProgramEnd& end) {
    EXPECT_EQ(end.status(), 0);
  }
  ASSERT_EQ(terminal_.snapshots().size(), 1u);
  EXPECT_EQ(terminal_.snapshots()[0].TextAt(16, 28, 5), " abc ");
}

TEST_F(ConsoleTest, StopDuringEntryEndsAtOnce) {
  terminal_.Type("ab").Stop(130).Type("\r");
  console_.Locate(1, 1);
  try {
    console_.LineEntry();
    FAIL() << "the entry returned";
  } catch (const base::ProgramEnd& end) {
    EXPECT_EQ(end.status(), 130);
  }
  // Enter is still unread: the stop is checked right after input is taken in, before queued keys
  // are handled.
  EXPECT_FALSE(terminal_.script_done());
}

TEST_F(ConsoleTest, PollGivesKeysInOrderAndEmptyWhenNoneWaits) {
  terminal_.Type("a").Idle(1).Press(std::string("\0;", 2));
  EXPECT_EQ(console_.PollKey(), "a");
  EXPECT_EQ(console_.PollKey(), "");
  EXPECT_EQ(console_.PollKey(), std::string("\0;", 2));
}

// A paste is text, no key press: an entry takes what it can show, without
// the line end that would end it; a key poll passes over it.
TEST_F(ConsoleTest, PastedTextIsTypedIntoAnEntryAndNoKeyElsewhere) {
  // The pasted \r and \t fall below 0x20 and are dropped; only the typed \r ends the entry.
  terminal_.Paste("~/g\xC3\xA9n\r\tx").Type("\r").Paste("2y").Type("n");
  console_.Locate(16, 28);
  EXPECT_EQ(console_.LineEntry(), "~/g\xC3\xA9nx");
  EXPECT_EQ(console_.screen().TextAt(16, 28, 8), " ~/g\xC3\xA9nx ");
  std::string key;
  // A poll may find only pasted text and give an empty string, so this repeats until the typed n
  // arrives.
  while ((key = console_.PollKey()).empty()) {
  }
  EXPECT_EQ(key, "n");
}

TEST_F(ConsoleTest, ExitKeyEndsTheProgramAtTheNextStep) {
  terminal_.PressExitKey().Type("y");
  EXPECT_THROW(console_.PollKey(), base::ProgramEnd);
  // The pending exit stays set after the throw, so a later step throws again.
  EXPECT_THROW(console_.Print("x"), base::ProgramEnd);
}

TEST_F(ConsoleTest, ErrorReportShowsMessageLocationAndWaitsForOneKeyAfterTypeAhead) {
  // The poll takes a and leaves b queued; the report discards b, so only q can answer it.
  terminal_.TypeAhead("ab").Type("q");
  EXPECT_EQ(console_.PollKey(), "a");
  console_.Locate(5, 1);
  const base::Failure failure("File not found");
  const std::string line = console_.ReportError(failure);
  EXPECT_EQ(line, "File not found in module PLACEFIX at address " + failure.location());
  EXPECT_EQ(failure.location().size(), 9u);
  const Screen& screen = console_.screen();
  EXPECT_EQ(screen.TextAt(6, 1, static_cast<int>(line.size())), line);
  EXPECT_EQ(screen.TextAt(8, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(screen.cursor_row(), 9);
  EXPECT_TRUE(terminal_.script_done());
}

// A failure while a question shows: the report goes below its last row.
TEST_F(ConsoleTest, ErrorReportBeginsBelowTheTextsOnTheScreen) {
  terminal_.Type("x");
  console_.Locate(8, 6);
  console_.PrintLine("be renamed to FAMILY.OLD and the modified file will have the name");
  console_.Locate(4, 6);
  console_.Print("Do you want to rename the converted file? (Y/N)  N");
  const base::Failure failure("Disk full");
  // The cursor is on row 4, but the report searches upwards from row 22 for text, finds row 8 and
  // starts there. The message lands on row 9 and the prompt on row 11.
  console_.ReportError(failure);
  const Screen& screen = console_.screen();
  EXPECT_EQ(screen.TrimmedText(4, 6), "Do you want to rename the converted file? (Y/N)  N");
  EXPECT_EQ(screen.TrimmedText(5), "");
  EXPECT_EQ(screen.TrimmedText(8, 6),
            "be renamed to FAMILY.OLD and the modified file will have the name");
  EXPECT_EQ(screen.TrimmedText(9), "Disk full in module PLACEFIX at address " + failure.location());
  EXPECT_EQ(screen.TrimmedText(11), "Hit any key to return to system");
}

TEST_F(ConsoleTest, ErrorReportLineForStandardErrorSaysWhatFailed) {
  const base::Failure failure("Disk full", "writing /home/ann/gen/FAMILY.mod");
  terminal_.Type("x");
  EXPECT_EQ(console_.ReportError(failure),
            "Disk full while writing /home/ann/gen/FAMILY.mod in module PLACEFIX at address " +
                failure.location());
  // The screen keeps the report's own text.
  EXPECT_EQ(console_.screen().TrimmedText(2),
            "Disk full in module PLACEFIX at address " + failure.location());
}

TEST_F(ConsoleTest, ASignalDuringTheErrorReportEndsWithItsStatus) {
  // The report clears queued keys and a pending exit but keeps a stop, so the status survives even
  // if read before the prompt.
  terminal_.Stop(143);
  try {
    console_.ReportError(base::Failure("File not found"));
    ADD_FAILURE() << "the report waited on";
  } catch (const base::ProgramEnd& end) {
    EXPECT_EQ(end.status(), 143);
  }
}

TEST(TextTest, EdgeBehaviour) {
  EXPECT_EQ(base::Mid("abcdef", 3, 2), "cd");
  EXPECT_EQ(base::Mid("abc", 4, 2), "");
  EXPECT_EQ(base::Mid("abc", 2, 99), "bc");
  EXPECT_EQ(base::Left("abc", 5), "abc");
  EXPECT_EQ(base::Instr(2, "a.b.c", "."), 2);
  EXPECT_EQ(base::Instr(3, "a.b.c", "."), 4);
  EXPECT_EQ(base::Instr(1, "", "x"), 0);
  EXPECT_EQ(base::Instr(2, "abc", ""), 2);
  EXPECT_EQ(base::Instr(4, "abc", ""), 0);
  EXPECT_EQ(base::UpperCase("famille.g\xC3\xA9"), "FAMILLE.G\xC3\xA9");
  EXPECT_EQ(base::RemoveTrailingBlanks("ab \t  "), "ab \t");
  EXPECT_EQ(KeyValue("7"), 7);
  EXPECT_EQ(KeyValue(std::string("\0;", 2)), 0);
  EXPECT_EQ(KeyValue(""), 0);
  // The unary plus turns each lambda into a plain function pointer, giving the list the single
  // element type the loop needs.
  for (auto bad : {+[] { base::Mid("a", 0, 1); }, +[] { base::Mid("a", 1, -1); },
                   +[] { base::Left("a", -1); }, +[] { base::Instr(0, "a", "a"); }}) {
    try {
      bad();
      ADD_FAILURE() << "no failure";
    } catch (const base::Failure& failure) {
      EXPECT_STREQ(failure.what(), "Illegal function call");
    }
  }
}

}  // namespace
}  // namespace console
