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

}  // namespace

void KeyDecoder::Feed(bool is_key_code, wint_t value, TimePoint now,
                      std::vector<InputEvent>& events) {
  if (is_key_code && value == static_cast<wint_t>(KEY_RESIZE)) return;
  if (escape_since_) {
    const bool in_time = now - *escape_since_ < kExitKeyWindow;
    escape_since_.reset();
    if (!is_key_code && value == L'0' && in_time) {
      events.push_back(InputEvent::ExitKey());
      return;
    }
    events.push_back(InputEvent::Key("\x1b"));
  }
  if (is_key_code) {
    FeedKeyCode(value, events);
  } else {
    FeedCharacter(value, now, events);
  }
}

void KeyDecoder::Flush(TimePoint now, std::vector<InputEvent>& events) {
  if (!escape_since_ || now - *escape_since_ < kExitKeyWindow) return;
  escape_since_.reset();
  events.push_back(InputEvent::Key("\x1b"));
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::escape_deadline() const {
  if (!escape_since_) return std::nullopt;
  return *escape_since_ + kExitKeyWindow;
}

void KeyDecoder::FeedCharacter(wint_t ch, TimePoint now, std::vector<InputEvent>& events) {
  switch (ch) {
    case kEscape:
      escape_since_ = now;
      return;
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
