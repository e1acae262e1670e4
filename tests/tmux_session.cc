/*
 * Runs the tmux command line client as a child process for each action and reads the pane back as
 * text. Tmux() adds the session's own socket to every command and throws when one fails; typing,
 * pressing, resizing and capturing all go through it. The waits poll the pane until a condition
 * holds or kTimeout passes, since nothing announces that a program has finished drawing. Rows()
 * gives plain text for these waits, while Cells() parses the escape sequences of a coloured
 * capture. Both rely on `columns_` matching the pane's real width.
 */
#include "tmux_session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// The pause between two looks at the pane; each look costs at least one tmux process.
constexpr std::chrono::milliseconds kPollInterval{50};
// One name serves all sessions, because each has a server of its own.
constexpr const char* kSessionName = "placefix";

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> SplitCharacters(std::string_view text) {
  // A byte of the form 10xxxxxx continues the character before it, so C3 A9 stays one element. The
  // length starts at 1, so even a stray continuation byte moves the loop on.
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    while (i + length < text.size() &&
           (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    characters.emplace_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// Empty lines in the middle are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Runs a program to its end; its standard output and error together. The
// output goes through a file, not a pipe: the tmux server that a first
// command starts keeps its descriptors, so a pipe would never end.
struct ProcessResult {
  // Stays -1 for a program that did not exit by itself, such as one ended by a signal.
  int status = -1;
  std::string output;
};

// $TMPDIR, or /tmp when it is not set.
std::string ScratchParent() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

ProcessResult RunProcess(const std::vector<std::string>& arguments) {
  std::string output_path = ScratchParent() + "/placefix-e2e-output-XXXXXX";
  // mkstemp puts the real name in place of the X's in this very string, which is used below to
  // read and remove the file.
  const int output_fd = mkstemp(output_path.data());
  if (output_fd < 0) throw std::runtime_error("mkstemp failed");
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    // Both descriptors share one file offset, so output and error follow each other instead of
    // overwriting.
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
    unsetenv("TMUX");  // the tests may themselves run inside tmux
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  // A new stream reads from the beginning; the offset behind `output_fd` was moved by the child's
  // writing.
  std::ifstream output(output_path, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
  close(output_fd);
  // A tmux server that still holds the file open keeps working; only the name goes away.
  unlink(output_path.c_str());
  return result;
}

// tmux-256color where the system knows it (it matches the keys tmux sends),
// else xterm-256color.
std::string TerminalType() {
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (std::filesystem::exists(std::string(directory) + "/t/tmux-256color"))
      return "tmux-256color";
  }
  return "xterm-256color";
}

// The process id keeps test programs running side by side apart, the counter the sessions within
// one of them.
std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "placefix-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Applies one SGR parameter list ("37", "38;5;11", "0") to `cell`.
void ApplySgr(std::string_view parameters, PaneCell& cell) {
  // The ";" added at the end lets the last number be stored like the others. An empty list gives a
  // single 0, which is a reset, as in a terminal.
  std::vector<int> values;
  std::string digits;
  for (const char c : std::string(parameters) + ";") {
    if (c == ';') {
      values.push_back(digits.empty() ? 0 : std::stoi(digits));
      digits.clear();
    } else {
      digits += c;
    }
  }
  // Bright colours follow the eight normal ones: 97 becomes 97 - 90 + 8 = 15. Codes that PaneCell
  // has no field for are passed over.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0)
      cell = PaneCell{};
    else if (v == 1)
      cell.bold = true;
    else if (v == 22)
      cell.bold = false;
    else if (v >= 30 && v <= 37)
      cell.fg = v - 30;
    else if (v >= 90 && v <= 97)
      cell.fg = v - 90 + 8;
    else if (v == 39)
      cell.fg = -1;
    else if (v >= 40 && v <= 47)
      cell.bg = v - 40;
    else if (v >= 100 && v <= 107)
      cell.bg = v - 100 + 8;
    else if (v == 49)
      cell.bg = -1;
    else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? cell.fg : cell.bg) = values[i + 2];
      // Steps over the 5 and the colour number; otherwise the 1 of "38;5;1" would be taken for
      // bold.
      i += 2;
    }
  }
}

}  // namespace

// Walks through the capture once: an escape sequence changes the style in force, a newline opens a
// row, and any other character becomes a cell with a copy of that style.
std::vector<std::vector<PaneCell>> ParseColouredCapture(std::string_view capture, int columns) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell style;  // the colours in force; they carry over from row to row
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm')
        ApplySgr(capture.substr(i + 2, end - i - 2), style);
      // For a sequence cut off at the end of the capture this goes past the last byte, which ends
      // the loop.
      i = end + 1;
    } else if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      std::size_t length = 1;
      while (i + length < capture.size() &&
             (static_cast<unsigned char>(capture[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      PaneCell cell = style;
      cell.text = std::string(capture.substr(i, length));
      rows.back().push_back(cell);
      i += length;
    }
  }
  // A capture that ends in a newline has opened one row too many.
  if (rows.back().empty()) rows.pop_back();
  // Short rows are filled with blank cells in default colours, longer ones are cut.
  for (auto& row : rows) row.resize(static_cast<std::size_t>(columns));
  return rows;
}

// Stops at the end of the row, so a range that reaches beyond it gives a shorter text.
std::string CellText(const std::vector<PaneCell>& row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length && c < static_cast<int>(row.size()); ++c)
    text += row[c].text;
  return text;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& directory)
    : socket_(UniqueSocketName()), term_(TerminalType()), columns_(columns) {
  const std::string shell = "env TERM=" + term_ + " LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' ENV= sh";
  Tmux({"new-session", "-d", "-s", kSessionName, "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", directory, shell});
  Tmux({"set-option", "-t", kSessionName, "status", "off"});
  socket_path_ = Tmux({"display-message", "-p", "#{socket_path}"});
  if (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  // Keys are sent only once the shell has shown its prompt and is ready to read them.
  if (!WaitFor([](const std::vector<std::string>& lines) {
        return !lines.empty() && lines[0].starts_with("$ ");
      })) {
    const std::string picture = Picture();
    Shutdown();  // no destructor runs for a constructor that throws
    throw std::runtime_error("the shell in tmux showed no prompt:\n" + picture);
  }
}

TmuxSession::~TmuxSession() { Shutdown(); }

void TmuxSession::Shutdown() {
  // Goes past Tmux(), which would throw if the server were already gone; the destructor calls
  // this, so the status is ignored.
  RunProcess({"tmux", "-L", socket_, "kill-server"});
  // The server leaves its socket behind.
  if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments) {
  // Reading /dev/null as the configuration keeps the user's own tmux settings out of the tests.
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
  const ProcessResult result = RunProcess(arguments);
  if (result.status != 0) {
    std::string command;
    for (const std::string& argument : arguments) command += argument + " ";
    throw std::runtime_error(command + "failed: " + result.output);
  }
  return result.output;
}

void TmuxSession::Type(std::string_view text) {
  // With -l, a text such as "Enter" is typed as five letters and not pressed as a key.
  Tmux({"send-keys", "-t", kSessionName, "-l", std::string(text)});
}

void TmuxSession::Press(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments = {"send-keys", "-t", kSessionName};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
  // Rows() and Cells() fit their rows to this width, so it has to follow the pane.
  columns_ = columns;
}

std::string TmuxSession::Capture(bool with_colours) {
  // -N keeps the blanks at the ends of rows; -e adds the colours as escape sequences.
  std::vector<std::string> arguments = {"capture-pane", "-p", "-N", "-t", kSessionName};
  if (with_colours) arguments.push_back("-e");
  return Tmux(arguments);
}

std::vector<std::string> TmuxSession::Rows() {
  std::vector<std::string> rows = SplitLines(Capture(false));
  for (std::string& row : rows) {
    // Counts characters and not bytes, or rows with UTF-8 text would be padded too little.
    const int length = static_cast<int>(SplitCharacters(row).size());
    if (length < columns_) row.append(static_cast<std::size_t>(columns_ - length), ' ');
  }
  return rows;
}

std::vector<std::vector<PaneCell>> TmuxSession::Cells() {
  return ParseColouredCapture(Capture(true), columns_);
}

std::string TmuxSession::Picture() {
  std::string picture;
  int number = 0;
  for (const std::string& row : Rows()) {
    ++number;
    picture += (number < 10 ? " " : "") + std::to_string(number) + "|" + row + "|\n";
  }
  return picture;
}

// The test runs before the clock is looked at, so it is tried at least once.
bool TmuxSession::WaitFor(const std::function<bool(const std::vector<std::string>&)>& test) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (true) {
    if (test(Rows())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::WaitForText(int row, int column, std::string_view text) {
  return WaitFor([&](const std::vector<std::string>& rows) {
    if (row < 1 || row > static_cast<int>(rows.size())) return false;
    const std::vector<std::string> characters = SplitCharacters(rows[row - 1]);
    const std::vector<std::string> wanted = SplitCharacters(text);
    // "ADD" at column 36 needs 35 + 3 = 38 characters in the row; a shorter row counts as not yet
    // drawn.
    if (column < 1 || column - 1 + wanted.size() > characters.size()) return false;
    return std::equal(wanted.begin(), wanted.end(), characters.begin() + (column - 1));
  });
}

// The cursor tells the current prompt from older ones still on the screen: after "$ " it stands at
// x = 2, on a row with nothing but the "$".
bool TmuxSession::WaitForPrompt() {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (true) {
    const std::string cursor =
        Tmux({"display-message", "-p", "-t", kSessionName, "#{cursor_x} #{cursor_y}"});
    // stoi stops at the blank, so "2 5" gives x = 2 here and y = 5 from the rest.
    const int x = std::stoi(cursor);
    const int y = std::stoi(cursor.substr(cursor.find(' ') + 1));
    const std::vector<std::string> rows = Rows();
    if (x == 2 && y >= 0 && y < static_cast<int>(rows.size()) &&
        rows[y].find_last_not_of(' ') == 0 && rows[y][0] == '$') {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::PaneTty() {
  std::string tty = Tmux({"display-message", "-p", "-t", kSessionName, "#{pane_tty}"});
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

std::optional<int> TmuxSession::WaitForStatus() {
  static const std::regex kStatusRow(R"(\s*\[status (\d+)\]\s*)");
  std::optional<int> status;
  WaitFor([&](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      std::smatch match;
      // The whole row has to match, so a command line that merely contains the words does not
      // count. Later rows overwrite earlier ones.
      if (std::regex_match(row, match, kStatusRow)) status = std::stoi(match[1]);
    }
    return status.has_value();
  });
  return status;
}

}  // namespace e2e
