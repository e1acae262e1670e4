#include "console/key_decoder.h"

#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

#include <gtest/gtest.h>

namespace console {
namespace {

// One value as get_wch delivers it.
struct Raw {
  bool is_key_code;
  wint_t value;
};

Raw Char(wint_t ch) { return {false, ch}; }
Raw Code(int code) { return {true, static_cast<wint_t>(code)}; }

InputEvent Scan(int scan) {
  std::string key(1, '\0');
  key += static_cast<char>(scan);
  return InputEvent::Key(key);
}

std::string Describe(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& event : events) {
    if (event.type == InputEvent::Type::kExitKey) {
      out += "[exit]";
      continue;
    }
    out += '[';
    for (const char c : event.key) out += std::to_string(static_cast<unsigned char>(c)) + ' ';
    out += ']';
  }
  return out;
}

// Feeds one burst and flushes it, as the terminal does.
std::vector<InputEvent> DecodeBurst(KeyDecoder& decoder, const std::vector<Raw>& burst) {
  std::vector<InputEvent> events;
  for (const Raw& raw : burst) decoder.Feed(raw.is_key_code, raw.value, events);
  decoder.Flush(events);
  return events;
}

struct Case {
  const char* name;
  std::vector<Raw> burst;
  std::vector<InputEvent> expected;
};

TEST(KeyDecoderTest, DecodesOneBurst) {
  const Case cases[] = {
      {"letter", {Char(L'y')}, {InputEvent::Key("y")}},
      {"digit", {Char(L'7')}, {InputEvent::Key("7")}},
      {"two-byte UTF-8", {Char(0xFC)}, {InputEvent::Key("\xc3\xbc")}},
      {"three-byte UTF-8", {Char(0x20AC)}, {InputEvent::Key("\xe2\x82\xac")}},
      {"four-byte UTF-8", {Char(0x1F600)}, {InputEvent::Key("\xf0\x9f\x98\x80")}},
      {"carriage return", {Char(L'\r')}, {InputEvent::Key("\r")}},
      {"line feed", {Char(L'\n')}, {InputEvent::Key("\r")}},
      {"keypad Enter", {Code(KEY_ENTER)}, {InputEvent::Key("\r")}},
      {"KEY_BACKSPACE", {Code(KEY_BACKSPACE)}, {InputEvent::Key("\b")}},
      {"DEL byte", {Char(127)}, {InputEvent::Key("\b")}},
      {"Ctrl-H", {Char(8)}, {InputEvent::Key("\b")}},
      {"tab", {Char(L'\t')}, {InputEvent::Key("\t")}},
      {"F10", {Code(KEY_F(10))}, {InputEvent::ExitKey()}},
      {"lone Escape", {Char(27)}, {InputEvent::Key("\x1b")}},
      {"Escape 0", {Char(27), Char(L'0')}, {InputEvent::ExitKey()}},
      {"Escape then letter",
       {Char(27), Char(L'a')},
       {InputEvent::Key("\x1b"), InputEvent::Key("a")}},
      {"Escape then 1", {Char(27), Char(L'1')}, {InputEvent::Key("\x1b"), InputEvent::Key("1")}},
      {"Escape then F5", {Char(27), Code(KEY_F(5))}, {InputEvent::Key("\x1b"), Scan(63)}},
      {"Escape then F10",
       {Char(27), Code(KEY_F(10))},
       {InputEvent::Key("\x1b"), InputEvent::ExitKey()}},
      {"Escape Escape 0",
       {Char(27), Char(27), Char(L'0')},
       {InputEvent::Key("\x1b"), InputEvent::ExitKey()}},
      {"two Escapes", {Char(27), Char(27)}, {InputEvent::Key("\x1b"), InputEvent::Key("\x1b")}},
      {"0 without Escape", {Char(L'0')}, {InputEvent::Key("0")}},
      {"resize is no key", {Code(KEY_RESIZE)}, {}},
      {"resize between Escape and 0",
       {Char(27), Code(KEY_RESIZE), Char(L'0')},
       {InputEvent::ExitKey()}},
      {"unknown key code", {Code(KEY_F(13))}, {}},
      {"NUL", {Char(0)}, {}},
      {"surrogate half", {Char(0xD800)}, {}},
      {"beyond Unicode", {Char(0x110000)}, {}},
      {"typed ahead in order",
       {Char(L'a'), Code(KEY_UP), Char(L'b')},
       {InputEvent::Key("a"), Scan(72), InputEvent::Key("b")}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    const std::vector<InputEvent> events = DecodeBurst(decoder, c.burst);
    EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
    EXPECT_FALSE(decoder.holding_escape()) << c.name;
  }
}

TEST(KeyDecoderTest, KeysWithoutCharacterGiveNulAndScanCode) {
  // The ends of the function-key run, the keys past F10, an arrow, the last
  // of the editing keys, a keypad corner and the back tab.
  const struct {
    int key_code;
    int scan;
  } cases[] = {
      {KEY_F(1), 59}, {KEY_F(9), 67}, {KEY_F(11), 133}, {KEY_F(12), 134},
      {KEY_DOWN, 80}, {KEY_DC, 83},   {KEY_C3, 81},     {KEY_BTAB, 15},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    const std::vector<InputEvent> events = DecodeBurst(decoder, {Code(c.key_code)});
    ASSERT_EQ(events.size(), 1u) << "key code " << c.key_code;
    EXPECT_EQ(events[0].type, InputEvent::Type::kKey);
    EXPECT_EQ(events[0].key, Scan(c.scan).key)
        << "key code " << c.key_code << ": got " << Describe(events);
  }
}

// The terminal feeds what arrives and flushes when the escape delay passed
// without more input; an Escape must wait across Feed calls until then.
TEST(KeyDecoderTest, EscapeWaitsUntilFlushOrTheNextValue) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(false, 27, events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.holding_escape());

  decoder.Feed(false, L'0', events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::ExitKey()});

  events.clear();
  decoder.Feed(false, 27, events);
  decoder.Flush(events);
  decoder.Feed(false, L'0', events);
  EXPECT_EQ(events, (std::vector<InputEvent>{InputEvent::Key("\x1b"), InputEvent::Key("0")}))
      << "an Escape already flushed is not joined with a later 0";

  events.clear();
  decoder.Flush(events);
  EXPECT_TRUE(events.empty()) << "a flush with nothing held adds nothing";
}

}  // namespace
}  // namespace console
