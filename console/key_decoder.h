// Turns what ncurses' get_wch delivers (a character or a key code) into the
// program's InputEvents, apart from any terminal so that it can be tested with
// plain values and times.
#ifndef PLACEFIX_CONSOLE_KEY_DECODER_H_
#define PLACEFIX_CONSOLE_KEY_DECODER_H_

#include <chrono>
#include <cwchar>
#include <optional>
#include <vector>

#include "console/terminal.h"

namespace console {

// Decodes input as it arrives. An Escape is held back until the next value
// shows whether it starts Escape-0 (function key 10, for terminals that keep
// F10 to themselves; Alt-0 sends the same) or stands alone: a 0 within
// kExitKeyWindow of it makes the exit key, anything else an Escape and that
// key, and nothing for the whole window an Escape.
class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // How long an Escape waits for its 0: long enough for a person to type it.
  static constexpr std::chrono::milliseconds kExitKeyWindow{1000};

  // Decodes one value of get_wch that arrived at `now`: a key code (KEY_F(1),
  // KEY_UP, ...) when `is_key_code`, otherwise a character. Appends zero, one
  // or two events. KEY_RESIZE and unknown key codes give nothing.
  void Feed(bool is_key_code, wint_t value, TimePoint now, std::vector<InputEvent>& events);

  // A held Escape whose window has passed at `now` becomes the Escape key.
  void Flush(TimePoint now, std::vector<InputEvent>& events);

  // When the window of a held Escape ends; nullopt when none is held.
  std::optional<TimePoint> escape_deadline() const;

  // True while an Escape waits for the next value.
  bool holding_escape() const { return escape_since_.has_value(); }

 private:
  void FeedCharacter(wint_t ch, TimePoint now, std::vector<InputEvent>& events);
  void FeedKeyCode(wint_t code, std::vector<InputEvent>& events);

  std::optional<TimePoint> escape_since_;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_KEY_DECODER_H_
