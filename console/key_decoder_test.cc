#include "console/key_decoder.h"

#include <chrono>
#include <optional>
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

using std::chrono::milliseconds;

const KeyDecoder::TimePoint kStart{};

// Feeds one burst that arrives at once, then nothing for a whole window.
std::vector<InputEvent> DecodeBurst(KeyDecoder& decoder, const std::vector<Raw>& burst) {
  std::vector<InputEvent> events;
  for (const Raw& raw : burst) decoder.Feed(raw.is_key_code, raw.value, kStart, events);
  decoder.Flush(kStart + KeyDecoder::kExitKeyWindow, events);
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
  // The ends of the function-key run, an arrow, the last of the editing
  // keys, a keypad corner and the back tab (the keys past F10 below).
  const struct {
    int key_code;
    int scan;
  } cases[] = {
      {KEY_F(1), 59}, {KEY_F(9), 67}, {KEY_DOWN, 80}, {KEY_DC, 83}, {KEY_C3, 81}, {KEY_BTAB, 15},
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

// Scan codes 133 and 134 are no character of their own in UTF-8: they come
// as the letters the PC's code page shows for them, never as a byte that
// would echo as a replacement character.
TEST(KeyDecoderTest, F11AndF12GiveNulAndALetter) {
  KeyDecoder decoder;
  EXPECT_EQ(DecodeBurst(decoder, {Code(KEY_F(11))}),
            std::vector<InputEvent>{InputEvent::Key(std::string("\0\xc3\xa0", 3))});
  EXPECT_EQ(DecodeBurst(decoder, {Code(KEY_F(12))}),
            std::vector<InputEvent>{InputEvent::Key(std::string("\0\xc3\xa5", 3))});
}

// Values that arrive one by one, `after` milliseconds from the start, with
// flushes in between as the terminal makes them after every read.
struct Timed {
  int after;
  std::optional<Raw> raw;  // nullopt: only a flush at that time
};

TEST(KeyDecoderTest, EscapeWaitsOneSecondForItsZero) {
  const struct {
    const char* name;
    std::vector<Timed> input;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"0 after a pause",
       {{0, Char(27)}, {400, std::nullopt}, {900, Char(L'0')}},
       {InputEvent::ExitKey()}},
      {"0 just within the second", {{0, Char(27)}, {999, Char(L'0')}}, {InputEvent::ExitKey()}},
      {"0 a second later",
       {{0, Char(27)}, {1000, Char(L'0')}},
       {InputEvent::Key("\x1b"), InputEvent::Key("0")}},
      {"nothing for a second", {{0, Char(27)}, {1000, std::nullopt}}, {InputEvent::Key("\x1b")}},
      {"another key after a pause",
       {{0, Char(27)}, {500, Char(L'y')}},
       {InputEvent::Key("\x1b"), InputEvent::Key("y")}},
      {"Escape flushed, then 0",
       {{0, Char(27)}, {1000, std::nullopt}, {1100, Char(L'0')}},
       {InputEvent::Key("\x1b"), InputEvent::Key("0")}},
      {"the second Escape starts a new window",
       {{0, Char(27)}, {700, Char(27)}, {1500, Char(L'0')}},
       {InputEvent::Key("\x1b"), InputEvent::ExitKey()}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    for (const Timed& timed : c.input) {
      const KeyDecoder::TimePoint now = kStart + milliseconds(timed.after);
      if (timed.raw) decoder.Feed(timed.raw->is_key_code, timed.raw->value, now, events);
      decoder.Flush(now, events);
    }
    EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
  }
}

TEST(KeyDecoderTest, AHeldEscapeTellsWhenItsWindowEnds) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  EXPECT_EQ(decoder.escape_deadline(), std::nullopt);
  decoder.Feed(false, 27, kStart, events);
  EXPECT_TRUE(decoder.holding_escape());
  EXPECT_EQ(decoder.escape_deadline(), kStart + KeyDecoder::kExitKeyWindow);
  decoder.Flush(kStart + milliseconds(999), events);
  EXPECT_TRUE(events.empty()) << "a flush within the window keeps the Escape";
  decoder.Flush(kStart + KeyDecoder::kExitKeyWindow, events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Key("\x1b")});
  EXPECT_EQ(decoder.escape_deadline(), std::nullopt);
}

}  // namespace
}  // namespace console
