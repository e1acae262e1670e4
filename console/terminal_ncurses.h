// The running program's Terminal: shows the Screen through wide-character
// ncurses (terminfo), reads keys, notices Ctrl-C, SIGTERM, SIGHUP and a
// terminal that hangs up, and gives the terminal back in the state it was
// found.
#ifndef PLACEFIX_CONSOLE_TERMINAL_NCURSES_H_
#define PLACEFIX_CONSOLE_TERMINAL_NCURSES_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/outcome.h"
#include "console/key_decoder.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "console/typed_characters.h"

namespace console {

class NcursesTerminal : public Terminal {
 public:
  static constexpr int kMinimumRows = 24;
  static constexpr int kMinimumColumns = 80;

  // What opening gave: a terminal, or else the refusal, its reason one line
  // for standard error (the program then ends with status 2).
  struct Opening {
    std::unique_ptr<NcursesTerminal> terminal;
    base::Outcome outcome;
  };

  // Opens the terminal on standard input and output, of the type TERM names.
  // Refuses, leaving the terminal untouched, when either is not a terminal,
  // the terminal is smaller than 80 x 24, the type is unknown, or another
  // NcursesTerminal is open.
  static Opening Open();
  // The same on the given descriptors with terminal type `type` (tests use a
  // pseudo-terminal). The descriptors stay the caller's.
  static Opening OpenOn(int input_fd, int output_fd, const char* type);

  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;
  // Restores the terminal.
  ~NcursesTerminal() override;

  // Copies the screen to the terminal when its generation changed since the
  // last call; ncurses sends only the cells that differ from what the terminal
  // shows. While the terminal is too small, only remembers the screen.
  void Show(const Screen& screen) override;
  // Takes everything that has arrived, decoded into keys; waits up to `wait`
  // only when nothing has. Handles resizes on the way; keys typed while the
  // terminal is too small are dropped. An Escape is held until the next key
  // or the end of its window (KeyDecoder). Once a stop signal has come, gives
  // InputEvent::Stop(128 + signal) and reads nothing more; once the terminal
  // has hung up (its other side closed), the same as for SIGHUP.
  void ReadInput(std::chrono::milliseconds wait, std::vector<InputEvent>& events) override;
  void Beep() override;

  // Gives the terminal back: its modes, the normal screen, the signal
  // handlers found at opening. Safe to call more than once.
  void Restore();

  // 128 + the number of the first of SIGINT, SIGTERM or SIGHUP that came
  // while a terminal was open (130 for Ctrl-C), or 0. Cheap enough to call
  // between any two steps.
  static int PendingStopStatus();
  // Forgets a stop that came, so that tests can send another.
  static void ResetPendingStop();

 private:
  struct Handles;

  explicit NcursesTerminal(std::unique_ptr<Handles> handles);
  // Starts ncurses on copies of the descriptors, or refuses.
  static base::Outcome StartCurses(Handles& handles, int input_fd, int output_fd, const char* type);

  int FirstWait(std::chrono::milliseconds wait) const;
  int StopStatus() const;
  void Decode(int value, std::vector<InputEvent>& decoded);
  void Deliver(std::vector<InputEvent>& decoded, std::vector<InputEvent>& events);
  void Draw(const Screen& screen);
  void DrawTooSmallNotice();
  void HandleResize();
  bool TooSmall() const;
  // The ncurses attributes and colour pair for a cell's PC colours.
  std::pair<std::uint32_t, short> CellStyle(int fg, int bg);
  short ColourPair(short fg, short bg);

  std::unique_ptr<Handles> handles_;
  TypedCharacters typed_;
  std::vector<wchar_t> characters_;  // what the last byte completed
  KeyDecoder decoder_;
  std::optional<Screen> shown_;
  std::uint64_t shown_generation_ = 0;
  bool too_small_ = false;
  bool hung_up_ = false;
  // Colour pairs made so far, by terminal foreground (16) and background (8).
  std::array<short, 16 * 8> pairs_{};
  short next_pair_ = 1;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_TERMINAL_NCURSES_H_
