// Turns what ncurses' get_wch delivers (a character or a key code) into the
// program's InputEvents, apart from any terminal so that it can be tested with
// plain values.
#ifndef PLACEFIX_CONSOLE_KEY_DECODER_H_
#define PLACEFIX_CONSOLE_KEY_DECODER_H_

#include <cwchar>
#include <vector>

#include "console/terminal.h"

namespace console {

// Decodes one burst of input at a time. An Escape is held back until the next
// value shows whether it starts Escape-0 (function key 10, for terminals that
// keep F10 to themselves) or stands alone; the terminal calls Flush() when no
// further input came within the escape delay.
class KeyDecoder {
 public:
  // Decodes one value of get_wch: a key code (KEY_F(1), KEY_UP, ...) when
  // `is_key_code`, otherwise a character. Appends zero, one or two events.
  // KEY_RESIZE and unknown key codes give nothing.
  void Feed(bool is_key_code, wint_t value, std::vector<InputEvent>& events);

  // Ends a burst: a held Escape becomes the Escape key.
  void Flush(std::vector<InputEvent>& events);

  // True while an Escape waits for the next value.
  bool holding_escape() const { return holding_escape_; }

 private:
  void FeedCharacter(wint_t ch, std::vector<InputEvent>& events);
  void FeedKeyCode(wint_t code, std::vector<InputEvent>& events);

  bool holding_escape_ = false;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_KEY_DECODER_H_
