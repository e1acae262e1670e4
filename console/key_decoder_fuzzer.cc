// Feeds the key decoder streams of values at chosen times and checks what
// comes out.
//
// The first byte picks the kind of stream. Odd: any values at all (bytes,
// characters, key codes) at any times, flushed now and then; the decoder
// must take each at once and, once a whole window has passed without input,
// hold nothing. Even: a stream built of pieces whose keys are known (plain
// characters, unknown and known sequences with any parameters, pastes, a
// lone Escape, split across reads within their windows); exactly the keys
// of the pieces must come out, in order, and none from inside a sequence.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

#include "console/key_decoder.h"

namespace {

using console::InputEvent;
using console::KeyDecoder;
using std::chrono::milliseconds;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::abort();
}

// One value as get_wch delivers it.
struct Raw {
  bool is_key_code;
  wint_t value;
};

// The stream being built: its values, each with the milliseconds since the
// one before, and the events it must give.
struct Stream {
  std::vector<Raw> raws;
  std::vector<int> gaps;
  std::vector<InputEvent> expected;
};

// A gap between two values of one sequence or paste: within its window.
int GapWithin(FuzzedDataProvider& data) {
  return data.ConsumeBool() ? 0 : data.ConsumeIntegralInRange<int>(1, 999);
}

void AddBytes(FuzzedDataProvider& data, Stream& stream, const std::string& bytes) {
  for (const char c : bytes) {
    stream.raws.push_back({false, static_cast<unsigned char>(c)});
    stream.gaps.push_back(stream.raws.size() == 1 ? 0 : GapWithin(data));
  }
}

// Whether a sequence (after ESC [ when `csi`, else after ESC O) is one the
// decoder gives a key or a paste bracket for.
bool Known(bool csi, const std::string& rest) {
  if (csi) return rest == "21~" || rest == "21^" || rest == "200~" || rest == "201~";
  return rest.size() == 1 && std::string("YpqrstuvwxyMjklmnoX").find(rest[0]) != std::string::npos;
}

// ESC [ or ESC O, parameter and intermediate bytes, a final byte: a
// sequence that gives nothing.
std::string UnknownSequence(FuzzedDataProvider& data) {
  const bool csi = data.ConsumeBool();
  std::string rest;
  const int middle = data.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < middle; ++i) rest += data.ConsumeIntegralInRange<char>(0x20, 0x3F);
  rest += data.ConsumeIntegralInRange<char>(0x40, 0x7E);
  if (Known(csi, rest)) rest.back() = 'z';
  return std::string(csi ? "\x1b[" : "\x1bO") + rest;
}

// A character that is a key of its own: printable ASCII.
char PlainCharacter(FuzzedDataProvider& data) {
  return data.ConsumeIntegralInRange<char>(0x20, 0x7E);
}

void AddPiece(FuzzedDataProvider& data, Stream& stream) {
  switch (data.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
      const char c = PlainCharacter(data);
      AddBytes(data, stream, std::string(1, c));
      stream.expected.push_back(InputEvent::Key(std::string(1, c)));
      break;
    }
    case 1:
      AddBytes(data, stream, UnknownSequence(data));
      break;
    case 2: {
      static const char* const kExitSequences[] = {"\x1b[21~", "\x1b[21^", "\x1bOY",
                                                   "\0330"};  // Escape, then 0
      AddBytes(data, stream, kExitSequences[data.ConsumeIntegralInRange<int>(0, 3)]);
      stream.expected.push_back(InputEvent::ExitKey());
      break;
    }
    case 3: {
      // A paste holding plain characters and sequences of any kind.
      AddBytes(data, stream, "\x1b[200~");
      const int length = data.ConsumeIntegralInRange<int>(0, 16);
      for (int i = 0; i < length; ++i) {
        if (data.ConsumeIntegralInRange<int>(0, 3) == 0) {
          AddBytes(data, stream, data.ConsumeBool() ? UnknownSequence(data) : "\x1b[21~");
        } else {
          const char c = PlainCharacter(data);
          AddBytes(data, stream, std::string(1, c));
          stream.expected.push_back(InputEvent::Paste(std::string(1, c)));
        }
      }
      AddBytes(data, stream, "\x1b[201~");
      break;
    }
    case 4:
      stream.raws.push_back({true, static_cast<wint_t>(KEY_F(10))});
      stream.gaps.push_back(0);
      stream.expected.push_back(InputEvent::ExitKey());
      break;
    default:
      // A lone Escape: nothing follows within its window.
      AddBytes(data, stream, "\x1b");
      stream.gaps.push_back(static_cast<int>(KeyDecoder::kExitKeyWindow.count()));
      stream.raws.push_back({true, static_cast<wint_t>(KEY_RESIZE)});
      stream.expected.push_back(InputEvent::Key("\x1b"));
      break;
  }
}

// Builds a stream of pieces and decodes it as the terminal would, with a
// flush after every value.
void RunPieces(FuzzedDataProvider& data) {
  Stream stream;
  while (data.remaining_bytes() > 0 && stream.raws.size() < 4096) AddPiece(data, stream);
  KeyDecoder decoder;
  KeyDecoder::TimePoint now{};
  std::vector<InputEvent> events;
  for (std::size_t i = 0; i < stream.raws.size(); ++i) {
    now += milliseconds(stream.gaps[i]);
    decoder.Feed(stream.raws[i].is_key_code, stream.raws[i].value, now, events);
    decoder.Flush(now, events);  // as the terminal does after every read
  }
  decoder.Flush(now + KeyDecoder::kExitKeyWindow, events);
  Require(events == stream.expected, "exactly the keys of the pieces");
  Require(!decoder.in_sequence() && !decoder.in_paste(), "nothing held at the end");
}

void RunAnything(FuzzedDataProvider& data) {
  KeyDecoder decoder;
  KeyDecoder::TimePoint now{};
  std::vector<InputEvent> events;
  while (data.remaining_bytes() > 0) {
    now += milliseconds(data.ConsumeBool() ? 0 : data.ConsumeIntegralInRange<int>(0, 1500));
    const bool is_key_code = data.ConsumeIntegralInRange<int>(0, 15) == 0;
    const wint_t value = is_key_code
                             ? data.ConsumeIntegralInRange<wint_t>(static_cast<wint_t>(KEY_MIN),
                                                                   static_cast<wint_t>(KEY_MAX))
                         : data.ConsumeBool() ? data.ConsumeIntegral<std::uint8_t>()
                                              : data.ConsumeIntegral<wint_t>();
    decoder.Feed(is_key_code, value, now, events);
    Require(events.size() <= 2, "at most two events for one value");
    events.clear();
    if (data.ConsumeBool()) decoder.Flush(now, events);
    Require(events.size() <= 1, "at most the held Escape for a flush");
    events.clear();
  }
  decoder.Flush(now + KeyDecoder::kExitKeyWindow, events);
  Require(!decoder.in_sequence() && !decoder.in_paste(), "nothing held after a whole window");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  if (data.ConsumeIntegral<std::uint8_t>() % 2 == 0) {
    RunPieces(data);
  } else {
    RunAnything(data);
  }
  return 0;
}
