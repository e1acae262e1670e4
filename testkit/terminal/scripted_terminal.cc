#include "testkit/terminal/scripted_terminal.h"

namespace testkit {
namespace {

// Polls with no script left before the terminal gives up on the program.
constexpr int kMaxEmptyReads = 5000;

}  // namespace

ScriptedTerminal& ScriptedTerminal::Type(std::string_view keys) {
  for (const char c : keys)
    script_.push_back({Item::Kind::kEvents, {console::InputEvent::Key(std::string(1, c))}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::TypeAhead(std::string_view keys) {
  Item item{Item::Kind::kEvents, {}};
  for (const char c : keys) item.events.push_back(console::InputEvent::Key(std::string(1, c)));
  script_.push_back(std::move(item));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Press(std::string key) {
  script_.push_back({Item::Kind::kEvents, {console::InputEvent::Key(std::move(key))}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::PressExitKey() {
  script_.push_back({Item::Kind::kEvents, {console::InputEvent::ExitKey()}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Stop(int status) {
  script_.push_back({Item::Kind::kEvents, {console::InputEvent::Stop(status)}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Snapshot() {
  script_.push_back({Item::Kind::kSnapshot, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Idle(int count) {
  for (int i = 0; i < count; ++i) script_.push_back({Item::Kind::kIdle, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Do(std::function<void()> action) {
  script_.push_back({Item::Kind::kAction, {}, std::move(action)});
  return *this;
}

void ScriptedTerminal::ReadInput(std::chrono::milliseconds wait,
                                 std::vector<console::InputEvent>& events) {
  if (wait.count() == 0) return;
  while (!script_.empty()) {
    Item item = std::move(script_.front());
    script_.pop_front();
    if (item.kind == Item::Kind::kSnapshot) {
      snapshots_.push_back(shown_);
      continue;
    }
    if (item.kind == Item::Kind::kIdle) return;
    if (item.kind == Item::Kind::kAction) {
      item.action();
      continue;
    }
    for (auto& event : item.events) events.push_back(std::move(event));
    empty_reads_ = 0;
    return;
  }
  if (++empty_reads_ > kMaxEmptyReads) throw ScriptExhausted();
}

}  // namespace testkit
