/*
 * Queues what a test scripts and plays it back to a program that polls for input. The chaining
 * methods append items to script_, and ReadInput takes them off its front: one waiting read runs
 * through snapshots and actions on its way until it hands over events or uses up an idle poll.
 * Waiting reads that meet an empty script or an unmet condition are counted in empty_reads_, which
 * a delivery sets back to 0, so that a program that polls on in vain ends in ScriptExhausted.
 */
#include "testkit/terminal/scripted_terminal.h"

namespace testkit {
namespace {

// Polls with no script left before the terminal gives up on the program.
constexpr int kMaxEmptyReads = 5000;

}  // namespace

ScriptedTerminal& ScriptedTerminal::Type(std::string_view keys) {
  // One item per character, so Type("ab") takes two waiting reads, where TypeAhead("ab") hands
  // over both keys in one.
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

ScriptedTerminal& ScriptedTerminal::Paste(std::string_view text) {
  Item item{Item::Kind::kEvents, {}};
  // Decoding first keeps a character of several UTF-8 bytes together as one event.
  for (const char32_t ch : console::DecodeUtf8(text))
    item.events.push_back(console::InputEvent::Paste(console::EncodeUtf8(ch)));
  script_.push_back(std::move(item));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::PressExitKey() {
  script_.push_back({Item::Kind::kEvents, {console::InputEvent::ExitKey()}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::PressExitKeyWhen(std::function<bool()> condition) {
  script_.push_back(
      {Item::Kind::kEventsWhen, {console::InputEvent::ExitKey()}, std::move(condition)});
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
  script_.push_back({Item::Kind::kAction, {}, nullptr, std::move(action)});
  return *this;
}

void ScriptedTerminal::ReadInput(std::chrono::milliseconds wait,
                                 std::vector<console::InputEvent>& events) {
  if (!script_.empty() && script_.front().kind == Item::Kind::kEventsWhen) {
    if (script_.front().condition()) {
      Deliver(events);
    } else if (wait.count() > 0) {
      CountEmptyRead();
    }
    return;
  }
  if (wait.count() == 0) return;
  while (!script_.empty()) {
    if (script_.front().kind == Item::Kind::kSnapshot) {
      snapshots_.push_back(shown_);
      script_.pop_front();
      continue;
    }
    if (script_.front().kind == Item::Kind::kIdle) {
      // An idle poll ends the read without being counted as an empty one.
      script_.pop_front();
      return;
    }
    if (script_.front().kind == Item::Kind::kAction) {
      // Moved out before the pop, which destroys the item; the action then runs with the script
      // already past it.
      const std::function<void()> action = std::move(script_.front().action);
      script_.pop_front();
      action();
      continue;
    }
    Deliver(events);
    return;
  }
  CountEmptyRead();
}

void ScriptedTerminal::Deliver(std::vector<console::InputEvent>& events) {
  for (auto& event : script_.front().events) events.push_back(std::move(event));
  script_.pop_front();
  empty_reads_ = 0;
}

void ScriptedTerminal::CountEmptyRead() {
  // After a delivery 5000 empty reads pass and the 5001st throws.
  if (++empty_reads_ > kMaxEmptyReads) throw ScriptExhausted();
}

}  // namespace testkit
