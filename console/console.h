// The console the dialogue works with: the screen model, the keyboard queue
// with its exit key, the line entry, the clock and the error report, on top
// of a Terminal. Every operation is a step boundary: a pending exit (function
// key 10) or a stop (Ctrl-C, a signal) ends the program there by throwing
// ProgramEnd.
#ifndef PLACEFIX_CONSOLE_CONSOLE_H_
#define PLACEFIX_CONSOLE_CONSOLE_H_

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "console/clock.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace console {

// The text that an entered line yields: leading blanks and tabs dropped; a
// text in double quotes runs to the closing quote or the end of the line;
// otherwise to the end of the line without trailing blanks. nullopt when the
// line must be entered again: a comma outside quotes, or anything but blanks
// and tabs after the closing quote.
std::optional<std::string> ParseEnteredLine(std::string_view line);

// The numeric value of a polled key: 0-9 for the digit keys, 0 for any other
// key and for "".
int KeyValue(std::string_view key);

// The line that repeats an error report on standard error: the report's
// message line, with what the program was doing ("Disk full while writing
// /home/ann/FAMILY.mod in module PLACEFIX at address 1A2B:0042").
std::string ErrorReportLine(const base::Failure& failure);

class Console {
 public:
  static constexpr int kMaxEntryLength = 255;

  Console(Terminal& terminal, Clock& clock);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetColours(int fg, int bg);
  void Clear();
  void Locate(int row, int column);
  void Print(std::string_view text);
  void PrintLine(std::string_view text);
  void PrintNumber(long value);
  void PrintField2(long value);

  // The next key typed, or "" when none is waiting. Never waits for a key,
  // but yields the processor for up to about 20 ms when none is there.
  // Pasted text is no key: it is passed over.
  std::string PollKey();

  // Shows the prompt " ", reads a line with echo and Backspace (at most 255
  // characters, a beep beyond), until Enter; then a line end. Repeats after
  // "Redo from start" while the line is refused. The exit key is not echoed;
  // it takes effect once Enter ends the entry. Pasted text is typed as it
  // stands, without its line ends and other control characters, so that a
  // paste never ends the entry.
  std::string LineEntry();

  std::string DateText();
  std::string TimeText();

  // A step boundary for long work without screen output: shows the screen
  // as it stands, takes in what the terminal has (at most every few
  // milliseconds, so it is cheap to call per line) and ends the program if
  // the exit key or a stop came. Other keys stay queued.
  void CheckPendingExit();

  // Shows the error report for `failure` at the cursor and waits for one key.
  // Returns ErrorReportLine(failure), for standard error. A stop (Ctrl-C, a
  // signal) before or during the wait ends it with ProgramEnd.
  std::string ReportError(const base::Failure& failure);

  const Screen& screen() const { return screen_; }

 private:
  // One key or character of pasted text, as it came.
  struct QueuedKey {
    std::string key;
    bool pasted = false;
  };

  // Whether a step that takes in input shows the screen first.
  enum class Showing { kNothing, kScreenFirst };
  void Step(Showing showing = Showing::kNothing);
  void TakeInput(std::chrono::milliseconds wait);
  void DropPastedText();
  void TypeIntoEntry(std::string& line, const std::string& key);
  void EchoBackspace();
  std::string ReadEntryLine();

  Terminal& terminal_;
  Clock& clock_;
  Screen screen_;
  std::deque<QueuedKey> keys_;
  bool exit_pending_ = false;
  std::optional<int> stop_status_;
  std::chrono::steady_clock::time_point last_input_check_{};
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_CONSOLE_H_
