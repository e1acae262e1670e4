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
  char scan;
};

// Keys without a character and the PC scan code the program sees for each.
// The keypad's corner keys count as Home, PgUp, End and PgDn; Shift-Tab is
// the PC's back tab.
constexpr ScanCode kScanCodes[] = {
    {KEY_F(1), 59},
    {KEY_F(2), 60},
    {KEY_F(3), 61},
    {KEY_F(4), 62},
    {KEY_F(5), 63},
    {KEY_F(6), 64},
    {KEY_F(7), 65},
    {KEY_F(8), 66},
    {KEY_F(9), 67},
    {KEY_F(11), static_cast<char>(133)},
    {KEY_F(12), static_cast<char>(134)},
    {KEY_HOME, 71},
    {KEY_UP, 72},
    {KEY_PPAGE, 73},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_END, 79},
    {KEY_DOWN, 80},
    {KEY_NPAGE, 81},
    {KEY_IC, 82},
    {KEY_DC, 83},
    {KEY_A1, 71},
    {KEY_A3, 73},
    {KEY_C1, 79},
    {KEY_C3, 81},
    {KEY_BTAB, 15},
};

InputEvent ScanCodeKey(char scan) {
  std::string key(1, '\0');
  key += scan;
  return InputEvent::Key(std::move(key));
}

// True for a value that is a character of its own: not NUL, not a surrogate
// half, within Unicode.
bool IsCharacter(wint_t ch) { return ch != 0 && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF); }

}  // namespace

void KeyDecoder::Feed(bool is_key_code, wint_t value, std::vector<InputEvent>& events) {
  if (is_key_code && value == static_cast<wint_t>(KEY_RESIZE)) return;
  if (holding_escape_) {
    holding_escape_ = false;
    if (!is_key_code && value == L'0') {
      events.push_back(InputEvent::ExitKey());
      return;
    }
    events.push_back(InputEvent::Key("\x1b"));
  }
  if (is_key_code) {
    FeedKeyCode(value, events);
  } else {
    FeedCharacter(value, events);
  }
}

void KeyDecoder::Flush(std::vector<InputEvent>& events) {
  if (!holding_escape_) return;
  holding_escape_ = false;
  events.push_back(InputEvent::Key("\x1b"));
}

void KeyDecoder::FeedCharacter(wint_t ch, std::vector<InputEvent>& events) {
  switch (ch) {
    case kEscape:
      holding_escape_ = true;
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
