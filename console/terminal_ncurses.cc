#include "console/terminal_ncurses.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string_view>
#include <utility>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

namespace console {
namespace {

constexpr int kEscapeDelayMs = 50;
// Every signal whose default ends the process without a fault of its own:
// each ends the program as Ctrl-C does, with the terminal restored and
// nothing half-done left behind. The real-time signals come on top.
constexpr int kStopSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Room for the action found at opening of every signal, by its number.
constexpr int kSignalSlots = _NSIG;
constexpr char kTooSmallNotice[] = "PLACEFIX needs a terminal of at least 80 x 24";

// The first stop signal that came; written only by the signal handler and
// ResetPendingStop().
volatile std::sig_atomic_t g_stop_signal = 0;

// The open terminal, for the terminate handler; at most one at a time.
NcursesTerminal* g_open_terminal = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

extern "C" void NoteStopSignal(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

// An uncaught exception must not leave the shell in the program's modes.
[[noreturn]] void RestoreTerminalThenTerminate() {
  // Restore() puts the previous handler back and forgets it.
  const std::terminate_handler previous = g_previous_terminate;
  if (g_open_terminal != nullptr) g_open_terminal->Restore();
  if (previous != nullptr) previous();
  std::abort();
}

// PC palette 0-7 to the curses colours: blue and red, cyan and brown swap
// places between the two orders.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::string SizeRefusal(int columns, int rows) {
  return "PLACEFIX needs a terminal of at least 80 x 24 (this one is " + std::to_string(columns) +
         " x " + std::to_string(rows) + ")";
}

// The terminal's size before ncurses is started, so that a refusal leaves it
// untouched; nullopt when the terminal does not tell.
std::optional<winsize> WindowSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return size;
}

// Whether the terminal behind `input` has gone away (its window closed, its
// connection lost): reading it would then give an end or an error at once,
// forever.
bool HungUp(FILE* input) {
  pollfd state{fileno(input), POLLIN, 0};
  return poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A character the terminal shows in exactly one column; others become '?', so
// that every cell of the model stays one column wide.
wchar_t OneColumnCharacter(char32_t ch) {
  const wchar_t wide = static_cast<wchar_t>(ch);
  return wcwidth(wide) == 1 ? wide : L'?';
}

}  // namespace

struct NcursesTerminal::Handles {
  SCREEN* screen = nullptr;
  FILE* input = nullptr;
  FILE* output = nullptr;
  struct sigaction previous_actions[kSignalSlots] = {};
  bool colour = false;
  bool sixteen_colours = false;
};

namespace {

// Calls `call` with every signal the program ends on.
template <typename Call>
void ForEachStopSignal(Call call) {
  for (const int signal_number : kStopSignals) call(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    call(signal_number);
}

void InstallStopHandlers(struct sigaction (&previous)[kSignalSlots]) {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ForEachStopSignal([&](int signal_number) {
    // A signal ignored when the program started (nohup) stays ignored.
    sigaction(signal_number, nullptr, &previous[signal_number]);
    if (previous[signal_number].sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  });
}

void RestoreStopHandlers(const struct sigaction (&previous)[kSignalSlots]) {
  ForEachStopSignal(
      [&](int signal_number) { sigaction(signal_number, &previous[signal_number], nullptr); });
}

// A stream of its own on a copy of `fd`, so that closing it leaves `fd` open.
FILE* DuplicateStream(int fd, const char* mode) {
  const int copy = dup(fd);
  if (copy < 0) return nullptr;
  FILE* stream = fdopen(copy, mode);
  if (stream == nullptr) close(copy);
  return stream;
}

void CloseFiles(FILE* input, FILE* output) {
  if (input != nullptr) std::fclose(input);
  if (output != nullptr) std::fclose(output);
}

// Refused when the descriptors cannot carry the program.
base::Outcome CheckDescriptors(int input_fd, int output_fd) {
  if (!isatty(input_fd) || !isatty(output_fd)) {
    return base::Outcome::Refused(
        "PLACEFIX needs a terminal: standard input and output must not be redirected");
  }
  if (const std::optional<winsize> size = WindowSize(output_fd)) {
    if (size->ws_col < NcursesTerminal::kMinimumColumns ||
        size->ws_row < NcursesTerminal::kMinimumRows) {
      return base::Outcome::Refused(SizeRefusal(size->ws_col, size->ws_row));
    }
  }
  return base::Outcome::Done();
}

std::string TypeName(const char* type) {
  const char* name = type != nullptr ? type : std::getenv("TERM");
  return name != nullptr ? name : "";
}

// The refusal of a terminal type that terminfo does not know, with what the
// user can do about it.
base::Outcome UnknownType(const std::string& name) {
  if (name.empty()) {
    return base::Outcome::Refused(
        "PLACEFIX needs the terminal type in TERM, which is not set: set it to your terminal's "
        "type, such as TERM=xterm-256color");
  }
  return base::Outcome::Refused("PLACEFIX cannot use the terminal type \"" + name +
                                "\", which terminfo does not know: set TERM to a type it knows, "
                                "or install ncurses-term");
}

// The user's character set, so that UTF-8 shows right; numbers and dates
// keep the C conventions. A locale of plain ASCII (C or POSIX, as a fresh
// system has, or one that is not installed) cannot decode a typed "ü":
// ncurses would drop it and the keys after it, so C.UTF-8 takes its place
// where the system has it.
void ChooseCharacterSet() {
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) {
    return;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Whether the terminal just started moves the cursor to a row and column.
bool CanPlaceCursor() {
  const char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<const char*>(-1);
}

// The input modes of the program: keys one by one without echo, function
// keys decoded, a short escape delay, the cursor shown.
void SetModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);
}

}  // namespace

NcursesTerminal::Opening NcursesTerminal::Open() {
  return OpenOn(STDIN_FILENO, STDOUT_FILENO, nullptr);
}

NcursesTerminal::Opening NcursesTerminal::OpenOn(int input_fd, int output_fd, const char* type) {
  Opening opening;
  if (g_open_terminal != nullptr) {
    opening.outcome = base::Outcome::Refused("PLACEFIX has its terminal open already");
    return opening;
  }
  opening.outcome = CheckDescriptors(input_fd, output_fd);
  if (opening.outcome.refused()) return opening;

  auto handles = std::make_unique<Handles>();
  opening.outcome = StartCurses(*handles, input_fd, output_fd, type);
  if (opening.outcome.refused()) return opening;
  opening.terminal.reset(new NcursesTerminal(std::move(handles)));
  if (opening.terminal->TooSmall()) {
    // The size was known only once ncurses asked the terminal.
    opening.outcome = base::Outcome::Refused(SizeRefusal(COLS, LINES));
    opening.terminal.reset();
  }
  return opening;
}

base::Outcome NcursesTerminal::StartCurses(Handles& handles, int input_fd, int output_fd,
                                           const char* type) {
  ChooseCharacterSet();
  handles.input = DuplicateStream(input_fd, "r");
  handles.output = DuplicateStream(output_fd, "w");
  if (handles.input == nullptr || handles.output == nullptr) {
    CloseFiles(handles.input, handles.output);
    return base::Outcome::Refused("PLACEFIX cannot open its terminal");
  }
  // The modes as found, for a refusal after ncurses has started.
  termios found_modes{};
  const bool modes_known = tcgetattr(output_fd, &found_modes) == 0;
  // Our handlers first: ncurses then leaves SIGINT and SIGTERM to us.
  InstallStopHandlers(handles.previous_actions);
  const std::string name = TypeName(type);
  if (!name.empty()) handles.screen = newterm(name.c_str(), handles.output, handles.input);
  if (handles.screen == nullptr) {
    RestoreStopHandlers(handles.previous_actions);
    CloseFiles(handles.input, handles.output);
    return UnknownType(name);
  }
  if (!CanPlaceCursor()) {
    // A terminal such as "dumb" cannot show a screen at all. Nothing has
    // been sent to it yet, and nothing is; its modes go back as they were.
    delscreen(handles.screen);
    if (modes_known) tcsetattr(output_fd, TCSANOW, &found_modes);
    handles.screen = nullptr;
    RestoreStopHandlers(handles.previous_actions);
    CloseFiles(handles.input, handles.output);
    return base::Outcome::Refused("PLACEFIX cannot use the terminal type \"" + name +
                                  "\": it cannot place the cursor");
  }
  return base::Outcome::Done();
}

NcursesTerminal::NcursesTerminal(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {
  set_term(handles_->screen);
  SetModes();
  if (has_colors() && start_color() == OK && COLORS >= 8) {
    use_default_colors();
    handles_->colour = true;
    handles_->sixteen_colours = COLORS >= 16;
  }
  g_open_terminal = this;
  g_previous_terminate = std::set_terminate(RestoreTerminalThenTerminate);
}

NcursesTerminal::~NcursesTerminal() { Restore(); }

void NcursesTerminal::Restore() {
  if (handles_ == nullptr) return;
  endwin();
  delscreen(handles_->screen);
  std::fclose(handles_->input);
  std::fclose(handles_->output);
  RestoreStopHandlers(handles_->previous_actions);
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
  g_open_terminal = nullptr;
  handles_.reset();
}

int NcursesTerminal::PendingStopStatus() {
  const int signal_number = g_stop_signal;
  return signal_number == 0 ? 0 : 128 + signal_number;
}

void NcursesTerminal::ResetPendingStop() { g_stop_signal = 0; }

// A terminal that has gone away ends the program as its SIGHUP would, also
// when that signal never comes (a program stopped while its window closed).
int NcursesTerminal::StopStatus() const {
  if (const int status = PendingStopStatus(); status != 0) return status;
  return hung_up_ ? 128 + SIGHUP : 0;
}

bool NcursesTerminal::TooSmall() const { return LINES < kMinimumRows || COLS < kMinimumColumns; }

void NcursesTerminal::Show(const Screen& screen) {
  if (handles_ == nullptr) return;
  if (shown_.has_value() && screen.generation() == shown_generation_) return;
  // A key question moves the cursor and echoes the same key on every poll:
  // the same picture again needs no work at all.
  const bool same_picture = shown_.has_value() && *shown_ == screen &&
                            shown_->cursor_row() == screen.cursor_row() &&
                            shown_->cursor_column() == screen.cursor_column();
  shown_generation_ = screen.generation();
  if (same_picture) return;
  shown_ = screen;
  if (too_small_) return;
  Draw(screen);
  wrefresh(stdscr);
}

void NcursesTerminal::Draw(const Screen& screen) {
  const int rows = std::min(Screen::kRows, LINES);
  std::array<cchar_t, Screen::kColumns> line;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      const auto [attributes, pair] = CellStyle(cell.fg, cell.bg);
      const wchar_t text[2] = {OneColumnCharacter(cell.ch), L'\0'};
      setcchar(&line[column - 1], text, attributes, pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, row - 1, 0, line.data(), Screen::kColumns);
  }
  // A cursor waiting past column 80 shows on column 80; row 25 may be
  // missing on a 24-row terminal.
  const int cursor_row = std::min(screen.cursor_row(), rows);
  const int cursor_column = std::min(screen.cursor_column(), Screen::kColumns);
  wmove(stdscr, cursor_row - 1, cursor_column - 1);
}

std::pair<std::uint32_t, short> NcursesTerminal::CellStyle(int fg, int bg) {
  const bool bright = fg >= 8;
  if (!handles_->colour) {
    // Monochrome: the light background shows as reverse video.
    return {(bg == kLightGrey ? A_REVERSE : A_NORMAL) | (bright ? A_BOLD : A_NORMAL), 0};
  }
  short terminal_fg = kCursesColour[fg & 7];
  attr_t attributes = A_NORMAL;
  if (bright && handles_->sixteen_colours) {
    terminal_fg = static_cast<short>(terminal_fg + 8);
  } else if (bright) {
    attributes = A_BOLD;
  }
  return {attributes, ColourPair(terminal_fg, kCursesColour[bg & 7])};
}

// Colour pairs are made on first use; when the terminal has no pair left the
// cell takes the default colours.
short NcursesTerminal::ColourPair(short fg, short bg) {
  short& pair = pairs_[fg * 8 + bg];
  if (pair == 0 && next_pair_ < COLOR_PAIRS && init_pair(next_pair_, fg, bg) == OK) {
    pair = next_pair_++;
  }
  return pair;
}

// How long the first read may wait: `wait`, but no longer than a held
// Escape has left of its window, so that a lone Escape comes in time.
int NcursesTerminal::FirstWait(std::chrono::milliseconds wait) const {
  auto first_wait = wait.count();
  if (const auto deadline = decoder_.escape_deadline()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    first_wait = std::min(first_wait, left.count());
  }
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(first_wait, 0, INT_MAX));
}

void NcursesTerminal::ReadInput(std::chrono::milliseconds wait, std::vector<InputEvent>& events) {
  if (handles_ == nullptr) return;
  if (StopStatus() == 0) {
    std::vector<InputEvent> decoded;
    wtimeout(stdscr, FirstWait(wait));
    // Bytes one by one rather than ncurses' characters: get_wch drops an
    // undecodable byte together with the input after it.
    for (int value; (value = wgetch(stdscr)) != ERR;) {
      if (value == KEY_RESIZE) {
        HandleResize();
      } else {
        Decode(value, decoded);
        Deliver(decoded, events);
      }
      wtimeout(stdscr, 0);
    }
    decoder_.Flush(std::chrono::steady_clock::now(), decoded);
    Deliver(decoded, events);
    hung_up_ = HungUp(handles_->input);
  }
  if (const int status = StopStatus(); status != 0) {
    events.push_back(InputEvent::Stop(status));
  }
}

// A key code goes to the key decoder as it is, a byte once it completes a
// character.
void NcursesTerminal::Decode(int value, std::vector<InputEvent>& decoded) {
  const auto now = std::chrono::steady_clock::now();
  if (value >= KEY_MIN) {
    decoder_.Feed(true, static_cast<wint_t>(value), now, decoded);
    return;
  }
  characters_.clear();
  typed_.Feed(static_cast<unsigned char>(value), characters_);
  for (const wchar_t character : characters_) {
    decoder_.Feed(false, static_cast<wint_t>(character), now, decoded);
  }
}

// Keys typed while the too-small notice shows are dropped: the user cannot
// see the question they would answer. The exit key still counts.
void NcursesTerminal::Deliver(std::vector<InputEvent>& decoded, std::vector<InputEvent>& events) {
  for (InputEvent& event : decoded) {
    if (!too_small_ || event.type != InputEvent::Type::kKey) events.push_back(std::move(event));
  }
  decoded.clear();
}

void NcursesTerminal::HandleResize() {
  too_small_ = TooSmall();
  werase(stdscr);
  if (too_small_) {
    DrawTooSmallNotice();
  } else if (shown_.has_value()) {
    Draw(*shown_);
  }
  // What the terminal kept through the resize is unknown: repaint it all.
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

// The notice is broken at blanks to the window's width, so that a narrow
// window shows all of it.
void NcursesTerminal::DrawTooSmallNotice() {
  std::string_view rest = kTooSmallNotice;
  const std::size_t width = static_cast<std::size_t>(std::max(COLS, 1));
  int row = 0;
  while (!rest.empty() && row < LINES) {
    std::size_t end = rest.size();
    if (end > width) {
      end = rest.substr(0, width + 1).rfind(' ');
      if (end == std::string_view::npos || end == 0) end = width;
    }
    mvwaddnstr(stdscr, row++, 0, rest.data(), static_cast<int>(end));
    rest.remove_prefix(end);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  wmove(stdscr, std::min(row, LINES - 1), 0);
}

void NcursesTerminal::Beep() {
  if (handles_ != nullptr) beep();
}

}  // namespace console
