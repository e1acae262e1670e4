// Drives programs in a detached tmux session of their own, as a user at a
// terminal would: types keys and reads back what the pane shows, colours
// included. For the end-to-end tests of the built binary.
#ifndef PLACEFIX_TESTS_TMUX_SESSION_H_
#define PLACEFIX_TESTS_TMUX_SESSION_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// One cell of the pane as tmux holds it.
struct PaneCell {
  std::string text = " ";  // the character, UTF-8
  int fg = -1;             // colour 0-255 (8-15 bright), -1 the default
  int bg = -1;
  bool bold = false;
};

// Rows of cells, as `capture-pane -e` describes them; rows and columns of the
// result are 0-based, every row as wide as the pane.
std::vector<std::vector<PaneCell>> ParseColouredCapture(std::string_view capture, int columns);

class TmuxSession {
 public:
  // How long a wait for the screen may take before it counts as failed.
  static constexpr std::chrono::seconds kTimeout{20};

  // Starts an interactive sh in `directory` on a tmux server of its own, in a
  // pane of `columns` x `rows`, with TERM, LANG and LC_ALL set for a UTF-8
  // terminal the program knows, and the prompt "$ ".
  TmuxSession(int columns, int rows, const std::string& directory);
  // Ends the session and its server, and so every program still running in it.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types `text` literally.
  void Type(std::string_view text);
  // Presses keys by their tmux names: "Enter", "F10", "Escape", "C-c", "0".
  void Press(const std::vector<std::string>& keys);
  // Makes the pane `columns` x `rows`.
  void Resize(int columns, int rows);

  // The pane's rows as text, each padded to the pane's width.
  std::vector<std::string> Rows();
  // The pane's cells with their colours.
  std::vector<std::vector<PaneCell>> Cells();
  // Every row, numbered from 1, for failure messages.
  std::string Picture();

  // Waits until `text` stands at `row`, `column` (both from 1). False when
  // kTimeout passed first.
  bool WaitForText(int row, int column, std::string_view text);
  // Waits until `test` holds for the pane's rows. False after kTimeout.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& test);
  // Waits until the shell's prompt "$ " is back: the cursor stands right
  // after it, at the start of an otherwise empty row. False after kTimeout.
  bool WaitForPrompt();
  // Waits for a row that is exactly "[status N]" (blanks around it aside) and
  // gives N of the last such row; nullopt after kTimeout.
  std::optional<int> WaitForStatus();

  // The terminal type the session gives its programs.
  const std::string& term() const { return term_; }
  // The device of the pane's terminal, such as /dev/pts/3.
  std::string PaneTty();

 private:
  std::string Tmux(std::vector<std::string> arguments);
  std::string Capture(bool with_colours);
  void Shutdown();

  std::string socket_;
  std::string socket_path_;
  std::string term_;
  int columns_;
};

// The text of `cells` from `column` (0-based) on, `length` characters.
std::string CellText(const std::vector<PaneCell>& row, int column, int length);

}  // namespace e2e

#endif  // PLACEFIX_TESTS_TMUX_SESSION_H_
