#include "console/key_decoder.h"

#include <string>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

#include "console/screen.h"

namespace console {
namespace {

constexpr wint_t kEscape = 0x1B;
constexpr wint_t kBackspace = 0x08;
constexpr wint_t kDelete = 0x7F;

struct ScanCode {
  int key_code;
  char32_t scan;  // the PC scan code, as the PC's code page shows it
};

// Keys without a character and the PC scan code the program sees for each.
// The keypad's corner keys count as Home, PgUp, End and PgDn; Shift-Tab is
// the PC's back tab. F11 and F12 have the codes 133 and 134, which the PC
// shows as the letters U+00E0 and U+00E5, so that their echo is a blank and
// a letter like every other key's.
constexpr ScanCode kScanCodes[] = {
    {KEY_F(1), 59},         {KEY_F(2), 60}, {KEY_F(3), 61}, {KEY_F(4), 62},  {KEY_F(5), 63},
    {KEY_F(6), 64},         {KEY_F(7), 65}, {KEY_F(8), 66}, {KEY_F(9), 67},  {KEY_F(11), U'\u00E0'},
    {KEY_F(12), U'\u00E5'}, {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75},
    {KEY_RIGHT, 77},        {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},
    {KEY_DC, 83},           {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},
    {KEY_BTAB, 15},
};

InputEvent ScanCodeKey(char32_t scan) {
  std::string key(1, '\0');
  key += EncodeUtf8(scan);
  return InputEvent::Key(std::move(key));
}

// True for a value that is a character of its own: not NUL, not a surrogate
// half, within Unicode.
bool IsCharacter(wint_t ch) { return ch != 0 && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

// The characters of the numeric keypad in its application mode, by the
// final byte of their ESC O sequence, for terminals whose description does
// not name them.
constexpr struct {
  char final_byte;
  const char* key;
} kKeypadKeys[] = {
    {'p', "0"}, {'q', "1"}, {'r', "2"}, {'s', "3"}, {'t', "4"},  {'u', "5"},
    {'v', "6"}, {'w', "7"}, {'x', "8"}, {'y', "9"}, {'M', "\r"}, {'j', "*"},
    {'k', "+"}, {'l', ","}, {'m', "-"}, {'n', "."}, {'o', "/"},  {'X', "="},
};

bool IsSequenceByte(wint_t ch) { return ch >= 0x20 && ch <= 0x3F; }
bool IsFinalByte(wint_t ch) { return ch >= 0x40 && ch <= 0x7E; }

}  // namespace

void KeyDecoder::Feed(bool is_key_code, wint_t value, TimePoint now,
                      std::vector<InputEvent>& events) {
  if (is_key_code && value == static_cast<wint_t>(KEY_RESIZE)) return;
  Expire(now, events);
  switch (state_) {
    case State::kGround:
      FeedGround(is_key_code, value, now, events);
      break;
    case State::kEscape:
      FeedAfterEscape(is_key_code, value, now, events);
      break;
    case State::kControlSequence:
    case State::kSingleShift:
      FeedSequence(is_key_code, value, now, events);
      break;
  }
  if (pasting_) paste_since_ = now;
}

void KeyDecoder::Flush(TimePoint now, std::vector<InputEvent>& events) { Expire(now, events); }

std::optional<KeyDecoder::TimePoint> KeyDecoder::escape_deadline() const {
  if (state_ != State::kEscape) return std::nullopt;
  return since_ + kExitKeyWindow;
}

void KeyDecoder::Expire(TimePoint now, std::vector<InputEvent>& events) {
  if (state_ == State::kEscape && now - since_ >= kExitKeyWindow) {
    state_ = State::kGround;
    // An Escape in pasted text is no key.
    if (!pasting_) events.push_back(InputEvent::Key("\x1b"));
  } else if ((state_ == State::kControlSequence || state_ == State::kSingleShift) &&
             now - since_ >= kSequenceWindow) {
    state_ = State::kGround;
    kept_.clear();
  }
  if (pasting_ && state_ == State::kGround && now - paste_since_ >= kSequenceWindow)
    pasting_ = false;
}

void KeyDecoder::FeedAfterEscape(bool is_key_code, wint_t value, TimePoint now,
                                 std::vector<InputEvent>& events) {
  state_ = State::kGround;
  if (!is_key_code && (value == L'[' || value == L'O')) {
    state_ = value == L'[' ? State::kControlSequence : State::kSingleShift;
    since_ = now;
    kept_.clear();
    overlong_ = false;
    return;
  }
  if (pasting_) {
    FeedGround(is_key_code, value, now, events);
    return;
  }
  if (!is_key_code && value == L'0') {
    events.push_back(InputEvent::ExitKey());
    return;
  }
  events.push_back(InputEvent::Key("\x1b"));
  FeedGround(is_key_code, value, now, events);
}

void KeyDecoder::FeedSequence(bool is_key_code, wint_t value, TimePoint now,
                              std::vector<InputEvent>& events) {
  if (!is_key_code && IsSequenceByte(value)) {
    if (kept_.size() < kKeptBytes) {
      kept_ += static_cast<char>(value);
    } else {
      overlong_ = true;
    }
    since_ = now;
    return;
  }
  const State introducer = state_;
  state_ = State::kGround;
  if (!is_key_code && IsFinalByte(value)) {
    FinishSequence(introducer, static_cast<char>(value), events);
    return;
  }
  // A value that cannot stand in a sequence ends it unfinished; the value
  // itself is read as what it is.
  kept_.clear();
  FeedGround(is_key_code, value, now, events);
}

void KeyDecoder::FinishSequence(State introducer, char final_byte,
                                std::vector<InputEvent>& events) {
  const std::string sequence = kept_ + final_byte;
  kept_.clear();
  if (overlong_) return;
  if (introducer == State::kControlSequence) {
    if (sequence == "200~") pasting_ = true;
    if (sequence == "201~") pasting_ = false;
    if (!pasting_ && (sequence == "21~" || sequence == "21^"))
      events.push_back(InputEvent::ExitKey());
    return;
  }
  if (pasting_ || sequence.size() != 1) return;
  if (final_byte == 'Y') {
    events.push_back(InputEvent::ExitKey());
    return;
  }
  for (const auto& keypad : kKeypadKeys) {
    if (keypad.final_byte == final_byte) events.push_back(InputEvent::Key(keypad.key));
  }
}

void KeyDecoder::FeedGround(bool is_key_code, wint_t value, TimePoint now,
                            std::vector<InputEvent>& events) {
  if (is_key_code) {
    // ncurses found a key in pasted bytes: no key the user pressed.
    if (!pasting_) FeedKeyCode(value, events);
  } else if (value == kEscape) {
    state_ = State::kEscape;
    since_ = now;
  } else if (pasting_) {
    if (IsCharacter(value))
      events.push_back(InputEvent::Paste(EncodeUtf8(static_cast<char32_t>(value))));
  } else {
    FeedCharacter(value, events);
  }
}

void KeyDecoder::FeedCharacter(wint_t ch, std::vector<InputEvent>& events) {
  switch (ch) {
    case L'\r':
    case L'\n':
      events.push_back(InputEvent::Key("\r"));
      return;
    case kBackspace:
    case kDelete:
      events.push_back(InputEvent::Key("\b"));
      return;
    default:
      if (IsCharacter(ch)) {
        events.push_back(InputEvent::Key(EncodeUtf8(static_cast<char32_t>(ch))));
      }
  }
}

void KeyDecoder::FeedKeyCode(wint_t code, std::vector<InputEvent>& events) {
  const int key_code = static_cast<int>(code);
  if (key_code == KEY_F(10)) {
    events.push_back(InputEvent::ExitKey());
  } else if (key_code == KEY_ENTER) {
    events.push_back(InputEvent::Key("\r"));
  } else if (key_code == KEY_BACKSPACE) {
    events.push_back(InputEvent::Key("\b"));
  } else {
    for (const ScanCode& entry : kScanCodes) {
      if (entry.key_code == key_code) {
        events.push_back(ScanCodeKey(entry.scan));
        return;
      }
    }
  }
}

}  // namespace console
