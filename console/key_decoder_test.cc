/*
 * Table-driven tests that push chosen values at chosen times through KeyDecoder and compare the
 * whole list of events with the expected one, so a missing, extra or misplaced event fails a case.
 * Helpers build the input as Raw values and the expected output as InputEvents. Untimed cases go
 * through DecodeBurst, where everything arrives at one instant and a single flush a window later
 * ends what is still held. Timed cases feed and flush step by step, to reach both sides of the
 * one-second limits.
 */
#include "console/key_decoder.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Both macros must stand before curses.h: the first enables the wide-character interface, the
// second keeps ncurses from defining function-like macros such as clear, erase and move, which
// would rewrite member calls of the same name in headers included later. KEY_F stays usable as a
// macro.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

#include <gtest/gtest.h>

namespace console {
namespace {

// One value as get_wch delivers it.
struct Raw {
  // Needed beside the value because the ranges overlap: a key code such as KEY_UP is, as a number,
  // also a valid character.
  bool is_key_code;
  wint_t value;
};

Raw Char(wint_t ch) { return {false, ch}; }
Raw Code(int code) { return {true, static_cast<wint_t>(code)}; }

// The bytes of `text` as characters, the way ncurses hands on bytes that
// belong to no key it knows.
std::vector<Raw> Bytes(std::string_view text) {
  std::vector<Raw> raws;
  // The cast keeps a byte from 0x80 up from being sign-extended into a huge wint_t where char is
  // signed. Each byte becomes a value of its own, so a multi-byte character would not be put
  // together here.
  for (const char c : text) raws.push_back(Char(static_cast<unsigned char>(c)));
  return raws;
}

std::vector<Raw> Join(std::vector<Raw> a, const std::vector<Raw>& b) {
  // The first list was taken by value, so the caller's copy stays as it was and calls can be
  // nested.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The expected key for a scan code: a NUL, then the code as one byte, so Scan(72) is NUL and 'H'.
// This matches the decoder only below 0x80, where UTF-8 also takes one byte; F11 and F12 therefore
// spell out their bytes in their own test.
InputEvent Scan(int scan) {
  std::string key(1, '\0');
  key += static_cast<char>(scan);
  return InputEvent::Key(key);
}

// Writes key bytes as decimal numbers, since NUL, Escape and the like would be unreadable in a
// failure message. A key "a" gives "[97 ]", the same letter pasted "[pasted 97 ]".
std::string Describe(const std::vector<InputEvent>& events) {
  std::string out;
  for (const InputEvent& event : events) {
    if (event.type == InputEvent::Type::kExitKey) {
      out += "[exit]";
      continue;
    }
    out += event.type == InputEvent::Type::kPaste ? "[pasted " : "[";
    for (const char c : event.key) out += std::to_string(static_cast<unsigned char>(c)) + ' ';
    out += ']';
  }
  return out;
}

using std::chrono::milliseconds;

// The decoder only looks at differences between times, so the clock's epoch serves as well as a
// real reading.
const KeyDecoder::TimePoint kStart{};

// Feeds one burst that arrives at once, then nothing for a whole window.
std::vector<InputEvent> DecodeBurst(KeyDecoder& decoder, const std::vector<Raw>& burst) {
  std::vector<InputEvent> events;
  for (const Raw& raw : burst) decoder.Feed(raw.is_key_code, raw.value, kStart, events);
  // Expire compares with >=, so a flush exactly one window later is enough to release a held
  // Escape. It also drops an unfinished sequence, because kSequenceWindow is no longer than
  // kExitKeyWindow; if it grew, this flush would come too early.
  decoder.Flush(kStart + KeyDecoder::kExitKeyWindow, events);
  return events;
}

struct Case {
  const char* name;
  std::vector<Raw> burst;
  std::vector<InputEvent> expected;
};

TEST(KeyDecoderTest, DecodesOneBurst) {
  // In "Escape Escape 0" the second Escape releases the first as a key and is itself held, so the
  // 0 still makes the exit key. A resize between Escape and 0 changes nothing because Feed returns
  // before it touches the state. KEY_F(13) stands for a code the scan code table lacks.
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
    // A new decoder for each case, so that a state left over from one cannot change the next.
    KeyDecoder decoder;
    const std::vector<InputEvent> events = DecodeBurst(decoder, c.burst);
    EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
    EXPECT_FALSE(decoder.holding_escape()) << c.name;
  }
}

// One event for one character: the decoder does not gather pasted text into longer pieces.
InputEvent Pasted(std::string_view text) { return InputEvent::Paste(std::string(text)); }

// Sequences that the terminal description does not name arrive byte by
// byte; each is read whole, and only F10's and the keypad's give a key.
TEST(KeyDecoderTest, ReadsSequencesWholeAndDropsTheUnknown) {
  // "21;2~" is compared whole and so is not F10's "21~". The sequence with long parameters exceeds
  // the 8 kept bytes and is dropped as overlong. In the paste case, Escape then 0 leaves just the
  // pasted 0, and of the two Escapes at the end the second starts the closing bracket. The literal
  // there is split before "0" because the hex escape would otherwise take in that digit.
  const Case cases[] = {
      {"F10 of vt220 and xterm", Bytes("\x1b[21~"), {InputEvent::ExitKey()}},
      {"F10 of rxvt with Ctrl", Bytes("\x1b[21^"), {InputEvent::ExitKey()}},
      {"F10 as SS3", Bytes("\x1bOY"), {InputEvent::ExitKey()}},
      {"F10 with a modifier is no F10", Bytes("\x1b[21;2~y"), {InputEvent::Key("y")}},
      {"unknown CSI with parameters", Bytes("\x1b[38;2;10;20m2"), {InputEvent::Key("2")}},
      {"CSI with an intermediate byte", Bytes("\x1b[5 q3"), {InputEvent::Key("3")}},
      {"private CSI", Bytes("\x1b[?1;2c4"), {InputEvent::Key("4")}},
      {"CSI of parameters only, then its final", Bytes("\x1b[2~1"), {InputEvent::Key("1")}},
      {"SS3 with a parameter, as xterm sends it", Bytes("\x1bO2P1"), {InputEvent::Key("1")}},
      {"unknown SS3", Bytes("\x1bOz5"), {InputEvent::Key("5")}},
      {"keypad digit", Bytes("\x1bOq"), {InputEvent::Key("1")}},
      {"keypad Enter", Bytes("\x1bOM"), {InputEvent::Key("\r")}},
      {"long parameters are no known sequence",
       Bytes("\x1b[200;;;;;;;;;;~y"),
       {InputEvent::Key("y")}},
      {"an unfinished CSI at the end", Bytes("\x1b[21"), {}},
      {"an unfinished SS3 at the end", Bytes("\x1bO"), {}},
      {"Escape ends an unfinished sequence and starts the next",
       Bytes("\x1b[2\x1b[21~"),
       {InputEvent::ExitKey()}},
      {"a control byte ends an unfinished sequence and counts",
       Bytes("\x1b[2\r"),
       {InputEvent::Key("\r")}},
      {"a key code ends an unfinished sequence and counts",
       Join(Bytes("\x1b[2"), {Code(KEY_UP)}),
       {Scan(72)}},
      {"pasted text comes as pasted",
       Bytes("\x1b[200~a2\r\x1b[201~3"),
       {Pasted("a"), Pasted("2"), Pasted("\r"), InputEvent::Key("3")}},
      {"no key and no exit key in a paste",
       Join(Bytes("\x1b[200~\x1b"
                  "0\x1b[21~\x1bOq"),
            Join({Code(KEY_F(10))}, Bytes("\x1b\x1b[201~"))),
       {Pasted("0")}},
      {"a closing bracket alone", Bytes("\x1b[201~y"), {InputEvent::Key("y")}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    const std::vector<InputEvent> events = DecodeBurst(decoder, c.burst);
    EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
    // Matters most for the two unfinished sequences, which give no event either way: only this
    // shows that the flush ended them.
    EXPECT_FALSE(decoder.in_sequence()) << c.name;
    EXPECT_FALSE(decoder.in_paste()) << c.name;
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
    // ASSERT rather than EXPECT, because the next lines read events[0], which an empty list does
    // not have.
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
  // The length is passed because the leading NUL would otherwise end the string at once. U+00E0 is
  // encoded as C3 A0. The decoder can be used again for F12, though time starts over, since a key
  // code leaves nothing held.
  EXPECT_EQ(DecodeBurst(decoder, {Code(KEY_F(11))}),
            std::vector<InputEvent>{InputEvent::Key(std::string("\0\xc3\xa0", 3))});
  EXPECT_EQ(DecodeBurst(decoder, {Code(KEY_F(12))}),
            std::vector<InputEvent>{InputEvent::Key(std::string("\0\xc3\xa5", 3))});
}

// Values that arrive one by one, `after` milliseconds from the start, with
// flushes in between as the terminal makes them after every read.
struct Timed {
  // Counted from kStart, not from the entry before, so the entries of a case must be in rising
  // order.
  int after;
  std::optional<Raw> raw;  // nullopt: only a flush at that time
};

TEST(KeyDecoderTest, EscapeWaitsOneSecondForItsZero) {
  // The window excludes its end: a 0 at 999 ms makes the exit key, at 1000 ms the Escape has
  // already become a key. In the last case the Escape at 700 restarts the count, so the 0 at 1500
  // is only 800 ms late and still counts.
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
      // Feed expires old state before it reads the value, so a 0 at 1000 ms meets no held Escape
      // even without a flush before it. No flush follows the last entry; a case that needs time to
      // run out must end with a nullopt entry.
      if (timed.raw) decoder.Feed(timed.raw->is_key_code, timed.raw->value, now, events);
      decoder.Flush(now, events);
    }
    EXPECT_EQ(events, c.expected) << c.name << ": got " << Describe(events);
  }
}

// Input as it arrives over a slow connection: a sequence may come in pieces.
TEST(KeyDecoderTest, SequencesSplitAcrossReads) {
  // F10 takes 1800 ms in all, yet no gap reaches 1000, and each byte restarts the count. The
  // unclosed paste has its last byte at 10, so the flush at 1010 ends it and the b at 1020 is a
  // key again.
  const struct {
    const char* name;
    std::vector<Timed> input;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"F10 in pieces",
       {{0, Char(27)}, {300, Char(L'[')}, {600, Char(L'2')}, {900, Char(L'1')}, {1800, Char(L'~')}},
       {InputEvent::ExitKey()}},
      {"a sequence that stops for a second is dropped; the next key counts",
       {{0, Char(27)}, {0, Char(L'[')}, {0, Char(L'2')}, {1000, Char(L'3')}},
       {InputEvent::Key("3")}},
      {"pasted text in pieces",
       {{0, Char(27)},
        {0, Char(L'[')},
        {0, Char(L'2')},
        {0, Char(L'0')},
        {0, Char(L'0')},
        {0, Char(L'~')},
        {500, Char(L'a')},
        {900, Char(27)},
        {900, Char(L'[')},
        {900, Char(L'2')},
        {900, Char(L'0')},
        {900, Char(L'1')},
        {900, Char(L'~')},
        {950, Char(L'b')}},
       {Pasted("a"), InputEvent::Key("b")}},
      {"a paste without its closing bracket ends after a second",
       {{0, Char(27)},
        {0, Char(L'[')},
        {0, Char(L'2')},
        {0, Char(L'0')},
        {0, Char(L'0')},
        {0, Char(L'~')},
        {10, Char(L'a')},
        {1010, std::nullopt},
        {1020, Char(L'b')}},
       {Pasted("a"), InputEvent::Key("b")}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    for (const Timed& timed : c.input) {
      const KeyDecoder::TimePoint now = kStart + milliseconds(timed.after);
      if (timed.raw) decoder.Feed(timed.raw->is_key_code, timed.raw->value, now, events);
      // Flushing at the time just fed must not drop the sequence in progress: its age is then
      // zero.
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
  // A flush exactly at the reported deadline must already give the key; otherwise a caller that
  // sleeps until then would wake for nothing.
  decoder.Flush(kStart + KeyDecoder::kExitKeyWindow, events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Key("\x1b")});
  EXPECT_EQ(decoder.escape_deadline(), std::nullopt);
}

}  // namespace
}  // namespace console
