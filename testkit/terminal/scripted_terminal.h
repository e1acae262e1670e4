// A Terminal for tests: plays a script of key presses and keeps copies of
// the screen at the points the script marks, so that whole dialogues run
// headless.
#ifndef PLACEFIX_TESTKIT_TERMINAL_SCRIPTED_TERMINAL_H_
#define PLACEFIX_TESTKIT_TERMINAL_SCRIPTED_TERMINAL_H_

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace testkit {

// Thrown when the program keeps waiting for keys after the script ran out,
// so that a test fails instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedTerminal : public console::Terminal {
 public:
  // Appends key presses: each character of `keys` is one key ("\r" is Enter).
  ScriptedTerminal& Type(std::string_view keys);
  // Appends keys that arrive all at once, as when typed ahead.
  ScriptedTerminal& TypeAhead(std::string_view keys);
  // Appends one key given by its full text, e.g. std::string("\0;", 2) for F1.
  ScriptedTerminal& Press(std::string key);
  ScriptedTerminal& PressExitKey();
  // Appends text pasted all at once: each character of `text` (UTF-8) as
  // pasted text, no key press.
  ScriptedTerminal& Paste(std::string_view text);
  // Appends the exit key, delivered at the first read at which `condition`
  // holds, a look without waiting included: a key that comes while the
  // program works, such as once the output of a conversion exists.
  ScriptedTerminal& PressExitKeyWhen(std::function<bool()> condition);
  ScriptedTerminal& Stop(int status);
  // When the program next waits for a key at this point of the script, the
  // screen it shows is kept in snapshots().
  ScriptedTerminal& Snapshot();
  // Lets `count` polls find no key before the script goes on.
  ScriptedTerminal& Idle(int count);
  // Runs `action` when the program next waits for a key at this point of the
  // script, such as a change to the files behind the program's back.
  ScriptedTerminal& Do(std::function<void()> action);

  void Show(const console::Screen& screen) override { shown_ = screen; }
  // Delivers the next item of the script when the program waits (wait > 0);
  // a look without waiting finds nothing, as when the user has not typed yet.
  void ReadInput(std::chrono::milliseconds wait, std::vector<console::InputEvent>& events) override;
  void Beep() override { ++beeps_; }

  const std::vector<console::Screen>& snapshots() const { return snapshots_; }
  const console::Screen& shown() const { return shown_; }
  int beeps() const { return beeps_; }
  bool script_done() const { return script_.empty(); }

 private:
  // Hands over the events of the first item of the script and drops it.
  void Deliver(std::vector<console::InputEvent>& events);
  // Gives up once the program has waited too often for a script that ran out.
  void CountEmptyRead();

  struct Item {
    enum class Kind { kEvents, kSnapshot, kIdle, kEventsWhen, kAction } kind;
    std::vector<console::InputEvent> events;    // delivered together
    std::function<bool()> condition = nullptr;  // for kEventsWhen
    std::function<void()> action = nullptr;     // for kAction
  };

  std::deque<Item> script_;
  std::vector<console::Screen> snapshots_;
  console::Screen shown_;
  int beeps_ = 0;
  int empty_reads_ = 0;
};

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_TERMINAL_SCRIPTED_TERMINAL_H_
