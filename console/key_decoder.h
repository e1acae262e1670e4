// Turns what the terminal delivers (a character or an ncurses key code) into the
// program's InputEvents, apart from any terminal so that it can be tested with
// plain values and times.
#ifndef PLACEFIX_CONSOLE_KEY_DECODER_H_
#define PLACEFIX_CONSOLE_KEY_DECODER_H_

#include <chrono>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace console {

// Decodes input as it arrives.
//
// ncurses turns the key sequences that the terminal description names into
// key codes; whatever it does not know arrives byte by byte, starting with an
// Escape. An Escape is therefore held back until the next value shows what it
// starts:
// - a 0 within kExitKeyWindow makes the exit key (Escape-0, for terminals that
//   keep F10 to themselves; Alt-0 sends the same);
// - "[" or "O" starts a terminal's sequence, read whole as ECMA-48 frames it:
//   parameter and intermediate bytes (0x20-0x3F) up to one final byte
//   (0x40-0x7E). F10's sequences (ESC [ 2 1 ~, ESC [ 2 1 ^, ESC O Y) make the
//   exit key, the numeric keypad's (ESC O p to ESC O y, ...) its character;
//   every other sequence is dropped, none of its bytes becomes a key. A byte
//   that cannot stand in a sequence, or a pause of kSequenceWindow, ends an
//   unfinished one, which is dropped too;
// - anything else makes an Escape and that key, and nothing for the whole
//   window an Escape.
// Between a terminal's paste brackets (ESC [ 200 ~ and ESC [ 201 ~) every
// character comes as pasted (InputEvent::Paste) and nothing makes a key or
// the exit key; a paste whose closing bracket does not come within
// kSequenceWindow of its last byte ends there.
class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // How long an Escape waits for its 0: long enough for a person to type it.
  static constexpr std::chrono::milliseconds kExitKeyWindow{1000};
  // How long the bytes of one sequence may be apart: a terminal sends them
  // together, but a slow connection may deliver them in pieces.
  static constexpr std::chrono::milliseconds kSequenceWindow{1000};

  // Decodes one value that arrived at `now`: a key code (KEY_F(1),
  // KEY_UP, ...) when `is_key_code`, otherwise a character. Appends zero, one
  // or two events. KEY_RESIZE and unknown key codes give nothing.
  void Feed(bool is_key_code, wint_t value, TimePoint now, std::vector<InputEvent>& events);

  // Ends what has waited too long at `now`: a held Escape becomes the Escape
  // key, an unfinished sequence or paste is over.
  void Flush(TimePoint now, std::vector<InputEvent>& events);

  // When the window of a held Escape ends; nullopt when none is held.
  std::optional<TimePoint> escape_deadline() const;

  // True while an Escape waits for the next value.
  bool holding_escape() const { return state_ == State::kEscape; }
  // True while a sequence is read, from its Escape on.
  bool in_sequence() const { return state_ != State::kGround; }
  // True between the paste brackets.
  bool in_paste() const { return pasting_; }

 private:
  enum class State { kGround, kEscape, kControlSequence, kSingleShift };
  // At most this many bytes of a sequence are kept, enough for every
  // sequence the decoder knows; a longer one is known to be none of them.
  static constexpr std::size_t kKeptBytes = 8;

  void Expire(TimePoint now, std::vector<InputEvent>& events);
  void FeedAfterEscape(bool is_key_code, wint_t value, TimePoint now,
                       std::vector<InputEvent>& events);
  void FeedSequence(bool is_key_code, wint_t value, TimePoint now, std::vector<InputEvent>& events);
  void FeedGround(bool is_key_code, wint_t value, TimePoint now, std::vector<InputEvent>& events);
  void FinishSequence(State introducer, char final_byte, std::vector<InputEvent>& events);
  void FeedCharacter(wint_t ch, std::vector<InputEvent>& events);
  void FeedKeyCode(wint_t code, std::vector<InputEvent>& events);

  State state_ = State::kGround;
  TimePoint since_{};  // when the held Escape or the last byte of the sequence came
  std::string kept_;   // the sequence's bytes after its introducer
  bool overlong_ = false;
  bool pasting_ = false;
  TimePoint paste_since_{};  // when the last byte of the paste came
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_KEY_DECODER_H_
