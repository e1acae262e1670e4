// The seam between the program and the real terminal: it shows a Screen and
// delivers what the user types. The ncurses terminal implements it for the
// running program; tests use a scripted one.
#ifndef PLACEFIX_CONSOLE_TERMINAL_H_
#define PLACEFIX_CONSOLE_TERMINAL_H_

#include <chrono>
#include <string>
#include <vector>

#include "console/screen.h"

namespace console {

// One thing that came from the keyboard or the terminal.
struct InputEvent {
  enum class Type {
    kKey,      // an ordinary key; see `key`
    kExitKey,  // function key 10 (or Escape followed by 0)
    kStop,     // Ctrl-C or a signal: end at once with `status`
    kPaste,    // one character of pasted text (UTF-8), no key press
  };
  Type type = Type::kKey;
  // For kKey: one character (UTF-8, one to four bytes), or two characters,
  // NUL and a PC scan code (UTF-8 of the PC's code page, so F11 and F12 take
  // two bytes), for F1-F9, F11, F12, the arrows, Home, End, PgUp, PgDn, Ins
  // and Del.
  std::string key;
  int status = 0;  // for kStop: 130 for Ctrl-C, 128 + signal otherwise

  static InputEvent Key(std::string k) { return {Type::kKey, std::move(k), 0}; }
  static InputEvent ExitKey() { return {Type::kExitKey, {}, 0}; }
  static InputEvent Stop(int s) { return {Type::kStop, {}, s}; }
  static InputEvent Paste(std::string k) { return {Type::kPaste, std::move(k), 0}; }
  bool operator==(const InputEvent&) const = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Makes the terminal show `screen`, cursor included, sending only what
  // changed since the last call.
  virtual void Show(const Screen& screen) = 0;

  // Appends what has arrived to `events`, in the order typed. Waits at most
  // `wait` for the first event when none is there; never longer.
  virtual void ReadInput(std::chrono::milliseconds wait, std::vector<InputEvent>& events) = 0;

  // Sounds the bell.
  virtual void Beep() = 0;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_TERMINAL_H_
