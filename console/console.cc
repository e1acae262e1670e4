#include "console/console.h"

#include <thread>
#include <vector>

namespace console {
namespace {

using std::chrono::milliseconds;

// How long a poll may yield when no key is waiting, and how often long work
// looks at the terminal.
constexpr milliseconds kPollWait{20};
constexpr milliseconds kInputCheckInterval{4};
// The pause before the error report discards keys typed ahead.
constexpr milliseconds kErrorReportPause{300};

constexpr std::string_view kEnter = "\r";
constexpr std::string_view kBackspace = "\b";

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::size_t Utf8CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

void DropLastUtf8Character(std::string& text) {
  while (!text.empty()) {
    const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
    text.pop_back();
    if (!continuation) break;
  }
}

// A key that the line entry takes into the text: a printable character.
bool IsTextKey(std::string_view key) {
  if (key.empty() || key[0] == '\0') return false;
  const unsigned char first = static_cast<unsigned char>(key[0]);
  return first >= 0x20 && first != 0x7F;
}

}  // namespace

std::optional<std::string> ParseEnteredLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlankOrTab(line[start])) ++start;
  line.remove_prefix(start);
  if (!line.empty() && line[0] == '"') {
    const auto close = line.find('"', 1);
    if (close == std::string_view::npos) return std::string(line.substr(1));
    for (const char c : line.substr(close + 1)) {
      if (!IsBlankOrTab(c)) return std::nullopt;
    }
    return std::string(line.substr(1, close - 1));
  }
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const auto end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(line.substr(0, end + 1));
}

int KeyValue(std::string_view key) {
  // A number's value starts at its first character; a key is one character.
  if (!key.empty() && key[0] >= '0' && key[0] <= '9') return key[0] - '0';
  return 0;
}

Console::Console(Terminal& terminal, Clock& clock) : terminal_(terminal), clock_(clock) {}

void Console::TakeInput(milliseconds wait) {
  std::vector<InputEvent> events;
  terminal_.ReadInput(wait, events);
  last_input_check_ = clock_.Now();
  for (auto& event : events) {
    switch (event.type) {
      case InputEvent::Type::kKey:
        keys_.push_back({std::move(event.key), false});
        break;
      case InputEvent::Type::kPaste:
        keys_.push_back({std::move(event.key), true});
        break;
      case InputEvent::Type::kExitKey:
        exit_pending_ = true;
        break;
      case InputEvent::Type::kStop:
        if (!stop_status_) stop_status_ = event.status;
        break;
    }
  }
}

void Console::Step(Showing showing) {
  if (clock_.Now() - last_input_check_ >= kInputCheckInterval) {
    if (showing == Showing::kScreenFirst) terminal_.Show(screen_);
    TakeInput(milliseconds{0});
  }
  if (stop_status_) throw base::ProgramEnd(*stop_status_);
  if (exit_pending_) throw base::ProgramEnd(0);
}

// The screen shows what the last step left on it, such as the key that
// started the work.
void Console::CheckPendingExit() { Step(Showing::kScreenFirst); }

void Console::DropPastedText() {
  while (!keys_.empty() && keys_.front().pasted) keys_.pop_front();
}

void Console::SetColours(int fg, int bg) {
  Step();
  screen_.SetColours(fg, bg);
}

void Console::Clear() {
  Step();
  screen_.Clear();
}

void Console::Locate(int row, int column) {
  Step();
  screen_.Locate(row, column);
}

void Console::Print(std::string_view text) {
  Step();
  screen_.Print(text);
}

void Console::PrintLine(std::string_view text) {
  Step();
  screen_.PrintLine(text);
}

void Console::PrintNumber(long value) {
  Step();
  screen_.PrintNumber(value);
}

void Console::PrintField2(long value) {
  Step();
  screen_.PrintField2(value);
}

std::string Console::PollKey() {
  Step();
  DropPastedText();
  if (keys_.empty()) {
    terminal_.Show(screen_);
    TakeInput(kPollWait);
    Step();
    DropPastedText();
  }
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

void Console::EchoBackspace() {
  int row = screen_.cursor_row();
  int column = screen_.cursor_column();
  if (column > Screen::kColumns) {
    column = Screen::kColumns;
  } else if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = Screen::kColumns;
  }
  screen_.Locate(row, column);
  screen_.Print(" ");
  screen_.Locate(row, column);
}

// Reads one line up to Enter. The exit key only marks the exit as pending;
// a stop ends the program at once.
std::string Console::ReadEntryLine() {
  std::string line;
  for (;;) {
    if (keys_.empty()) {
      terminal_.Show(screen_);
      TakeInput(kPollWait);
      if (stop_status_) throw base::ProgramEnd(*stop_status_);
      continue;
    }
    const QueuedKey next = std::move(keys_.front());
    keys_.pop_front();
    if (next.pasted) {
      TypeIntoEntry(line, next.key);
    } else if (next.key == kEnter) {
      return line;
    } else if (next.key == kBackspace) {
      if (!line.empty()) {
        DropLastUtf8Character(line);
        EchoBackspace();
      }
    } else {
      TypeIntoEntry(line, next.key);
    }
  }
}

// Adds a printable `key` to the entry's `line` and echoes it; beeps when the
// line is full. Other keys are passed over.
void Console::TypeIntoEntry(std::string& line, const std::string& key) {
  if (!IsTextKey(key)) return;
  if (Utf8CharacterCount(line) >= kMaxEntryLength) {
    terminal_.Beep();
    return;
  }
  line += key;
  screen_.Print(key);
}

std::string Console::LineEntry() {
  for (;;) {
    Print(" ");
    const std::string line = ReadEntryLine();
    PrintLine("");  // Enter ends the entry with a line end; honours the exit key
    if (auto text = ParseEnteredLine(line)) return *text;
    PrintLine("Redo from start");
  }
}

std::string Console::DateText() {
  Step();
  return clock_.DateText();
}

std::string Console::TimeText() {
  Step();
  return clock_.TimeText();
}

std::string ErrorReportLine(const base::Failure& failure) {
  const std::string where = " in module PLACEFIX at address " + failure.location();
  if (failure.doing().empty()) return failure.what() + where;
  return failure.what() + (" while " + failure.doing()) + where;
}

std::string Console::ReportError(const base::Failure& failure) {
  const std::string message =
      std::string(failure.what()) + " in module PLACEFIX at address " + failure.location();
  // Below every text of the screen, so that the report never covers a
  // question or what was answered.
  constexpr int kLastTextRow = 22;
  for (int row = kLastTextRow; row > screen_.cursor_row(); --row) {
    if (screen_.TrimmedText(row).empty()) continue;
    screen_.Locate(row, 1);
    break;
  }
  screen_.PrintLine("");
  screen_.PrintLine(message);
  screen_.PrintLine("");
  terminal_.Show(screen_);
  // Keys typed before the report are not taken as the answer. The prompt
  // shows once they are gone, so that a key pressed after it always counts.
  std::this_thread::sleep_for(kErrorReportPause);
  TakeInput(milliseconds{0});
  keys_.clear();
  exit_pending_ = false;
  screen_.Print("Hit any key to return to system");
  terminal_.Show(screen_);
  for (DropPastedText(); keys_.empty() && !exit_pending_ && !stop_status_; DropPastedText())
    TakeInput(kPollWait);
  // A signal ends the report as it ends every other screen.
  if (stop_status_) throw base::ProgramEnd(*stop_status_);
  screen_.PrintLine("");
  terminal_.Show(screen_);
  return ErrorReportLine(failure);
}

}  // namespace console
