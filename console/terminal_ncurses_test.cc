// The ncurses terminal driven through a pseudo-terminal: what it sends for a
// screen, how it decodes typed bytes, its refusals, signals and restoring.
#include "console/terminal_ncurses.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Both macros must be defined before curses.h is read: the first makes it declare the
// wide-character functions, the second keeps it from defining function-like macros whose short
// names would clash with C++ members.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>

#include <gtest/gtest.h>

// ncurses keeps one block of its own for the whole process from the first
// newterm on; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }

namespace console {
namespace {

using std::chrono::milliseconds;

// An upper bound, not a delay: the loops that use it end as soon as what they wait for has come,
// so the full ten seconds pass only when a test is failing.
constexpr int kGenerousTimeoutMs = 10000;
// Framed by control bytes so that screen text does not match it, and free of newlines, which a
// terminal's output processing may rewrite.
constexpr std::string_view kMarker = "\x01<end of output>\x01";

// A pseudo-terminal whose slave side plays the user's terminal.
class PseudoTerminal {
 public:
  // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps either side from
  // becoming the test process's controlling terminal, so the kernel sends the process no SIGWINCH
  // or SIGHUP for it; the tests raise signals themselves.
  PseudoTerminal(int columns, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) std::abort();
    Resize(columns, rows);
  }
  ~PseudoTerminal() {
    close(slave_);
    // After HangUp the master is already closed and master_ is -1; closing the old number again
    // could hit an unrelated descriptor that has since received it.
    if (master_ >= 0) close(master_);
  }
  // A copy would close the same two descriptors a second time.
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int slave() const { return slave_; }

  // Changes only the size the kernel reports for the terminal. A test that wants an open terminal
  // to notice it must also raise SIGWINCH.
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave_, TIOCSWINSZ, &size);
  }

  // Closes the user's side, as a terminal window closed or a connection
  // lost does: the terminal hangs up.
  void HangUp() {
    // The slave stays open, so the terminal under test still holds valid descriptors and meets the
    // hang-up when it reads. Type and TakeOutput need the master and cannot be used afterwards.
    close(master_);
    master_ = -1;
  }

  // Bytes as if typed on the keyboard.
  void Type(std::string_view bytes) {
    // A failed ASSERT leaves only this method; the calling test goes on.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything written to the terminal since the last call: a marker written
  // after it shows where it ends.
  std::string TakeOutput() {
    // The marker goes through the same slave as the terminal's own output and the kernel keeps the
    // order, so what precedes it is exactly what was written before this call.
    EXPECT_EQ(write(slave_, kMarker.data(), kMarker.size()), static_cast<ssize_t>(kMarker.size()));
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(kGenerousTimeoutMs);
    // The marker may arrive split over two reads, so the search covers all the output gathered so
    // far, not just the latest piece.
    while (output.find(kMarker) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      // A timeout or an interrupted poll just goes round again; the 100 ms limit lets the deadline
      // be checked even when nothing arrives.
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
    }
    const std::size_t end = output.find(kMarker);
    EXPECT_NE(end, std::string::npos) << "the terminal's output did not arrive";
    // When the marker never came, end is npos and all the output is returned, after the failure
    // above has been recorded.
    return output.substr(0, end);
  }

  // The modes belong to the terminal device, not to a descriptor, so changes made through another
  // descriptor of the same slave show here too.
  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Compares the four flag words and the control characters; line speeds are left out. The views are
// given the length NCCS because c_cc may hold zero bytes, at which a C string comparison would
// stop.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::string_view(reinterpret_cast<const char*>(a.c_cc), NCCS) ==
             std::string_view(reinterpret_cast<const char*>(b.c_cc), NCCS);
}

// With a null new action, sigaction only reports the current one and changes nothing.
bool HandlerIsDefault(int signal_number) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

// A terminal type's capability with parameters, as the terminal would get it.
std::string Capability(const char* name, int parameter) {
  // tigetstr looks in the terminal type ncurses currently uses, so a terminal must be open. It
  // returns null for an absent capability and -1 for a name that is not a string capability; both
  // become a text that makes the comparison fail readably.
  char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<char*>(-1))
    return "<no " + std::string(name) + ">";
  // tiparm returns a buffer that its next call reuses. Returning a std::string copies it, so two
  // results can be joined in one expression.
  return tiparm(text, parameter);
}

// Reads until `count` events came or a generous time passed.
std::vector<InputEvent> ReadEvents(NcursesTerminal& terminal, std::size_t count) {
  // May return more than `count` events, since one ReadInput can append several, and fewer after a
  // timeout. Comparing the whole vector therefore also catches surplus events that came in the
  // same read.
  std::vector<InputEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(kGenerousTimeoutMs);
  while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
    // Short waits repeated let a held Escape reach the end of its window and be delivered here.
    terminal.ReadInput(milliseconds(20), events);
  }
  return events;
}

// Kept apart from the noexcept function, where a direct throw draws a compiler warning that it
// will terminate.
[[noreturn]] void ThrowUncaught() { throw std::runtime_error("nobody catches this"); }
// The exception cannot leave: std::terminate runs at once.
void ThrowPastNoexcept() noexcept { ThrowUncaught(); }

// The pending stop is static and outlives any one terminal, so it is cleared before and after each
// test; otherwise a signal raised in one test would stop the next.
class NcursesTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests type and expect UTF-8, so LC_ALL, which outranks LANG and the other LC_ variables,
    // names a UTF-8 locale before any terminal opens.
    setenv("LC_ALL", "C.UTF-8", 1);
    NcursesTerminal::ResetPendingStop();
  }
  void TearDown() override { NcursesTerminal::ResetPendingStop(); }

  // Returns null after recording the failure, so callers follow it with ASSERT_NE. They declare
  // the pseudo-terminal first: locals are destroyed in reverse order, and the terminal must
  // restore its modes while the pseudo-terminal still exists.
  std::unique_ptr<NcursesTerminal> OpenOn(PseudoTerminal& pty,
                                          const char* type = "xterm-256color") {
    NcursesTerminal::Opening opening = NcursesTerminal::OpenOn(pty.slave(), pty.slave(), type);
    EXPECT_NE(opening.terminal, nullptr) << opening.outcome.reason();
    // The move must be written out: a member of a local variable is not moved implicitly on
    // return, and a unique_ptr cannot be copied.
    return std::move(opening.terminal);
  }
};

TEST_F(NcursesTerminalTest, RefusesAndLeavesTheTerminalUntouched) {
  // Each case breaks one condition and keeps the others, so its message can come only from that
  // check: 79 x 25 has rows enough, 120 x 23 has columns enough, and the redirected input comes
  // with a good size and type.
  const struct {
    const char* name;
    int columns;
    int rows;
    bool input_is_pipe;
    const char* type;
    std::string_view refusal;
  } cases[] = {
      {"79 columns", 79, 25, false, "xterm-256color",
       "PLACEFIX needs a terminal of at least 80 x 24 (this one is 79 x 25)"},
      {"23 rows", 120, 23, false, "xterm-256color",
       "PLACEFIX needs a terminal of at least 80 x 24 (this one is 120 x 23)"},
      {"input not a terminal", 80, 25, true, "xterm-256color",
       "PLACEFIX needs a terminal: standard input and output must not be redirected"},
      {"unknown type", 80, 25, false, "no-such-terminal",
       "PLACEFIX cannot use the terminal type \"no-such-terminal\", which terminfo does not "
       "know: set TERM to a type it knows, or install ncurses-term"},
      {"no type", 80, 25, false, "",
       "PLACEFIX needs the terminal type in TERM, which is not set: set it to your terminal's "
       "type, such as TERM=xterm-256color"},
      {"no cursor addressing", 80, 25, false, "dumb",
       "PLACEFIX cannot use the terminal type \"dumb\": it cannot place the cursor"},
  };
  for (const auto& c : cases) {
    PseudoTerminal pty(c.columns, c.rows);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Taken before the attempt to open, as the state that a refusal has to leave behind.
    const termios before = pty.Modes();
    const NcursesTerminal::Opening opening =
        NcursesTerminal::OpenOn(c.input_is_pipe ? pipe_fds[0] : pty.slave(), pty.slave(), c.type);
    EXPECT_EQ(opening.terminal, nullptr) << c.name;
    EXPECT_EQ(opening.outcome.reason(), c.refusal) << c.name;
    EXPECT_EQ(pty.TakeOutput(), "") << c.name << ": nothing may reach the terminal";
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << c.name;
    EXPECT_TRUE(HandlerIsDefault(SIGINT)) << c.name;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
}

TEST_F(NcursesTerminalTest, OpensAt80x24AndRefusesASecondTerminal) {
  PseudoTerminal pty(80, 24);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  // Large enough and of a known type, so the terminal still open is the only ground for refusing
  // it.
  PseudoTerminal other(80, 25);
  const NcursesTerminal::Opening second =
      NcursesTerminal::OpenOn(other.slave(), other.slave(), "xterm-256color");
  EXPECT_EQ(second.terminal, nullptr);
  EXPECT_EQ(second.outcome.reason(), "PLACEFIX has its terminal open already");
}

TEST_F(NcursesTerminalTest, SendsOnlyWhatChanged) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  // Drops what opening sent, so that the later checks see only the output of Show.
  pty.TakeOutput();

  Screen screen;
  screen.Locate(3, 6);
  screen.Print("Do you want to continue? (Y/N)");
  // The question's 30 characters fill columns 6 to 35, so an X in column 38 leaves them whole for
  // the search below.
  screen.Locate(3, 38);
  screen.Print("X");
  terminal->Show(screen);
  EXPECT_NE(pty.TakeOutput().find("Do you want to continue? (Y/N)"), std::string::npos);

  terminal->Show(screen);
  EXPECT_EQ(pty.TakeOutput(), "") << "an unchanged screen sends nothing";

  // A key question's loop echoes the same key again and again.
  for (int i = 0; i < 3; ++i) {
    // Unlike the Show before it, this one follows a fresh write of the same character in the same
    // place. Empty output means that not even a cursor movement was sent.
    screen.Locate(3, 38);
    screen.Print("X");
    terminal->Show(screen);
    EXPECT_EQ(pty.TakeOutput(), "") << "rewriting the same echo sends nothing";
  }

  screen.Locate(3, 38);
  screen.Print("Y");
  terminal->Show(screen);
  const std::string changed = pty.TakeOutput();
  EXPECT_NE(changed.find('Y'), std::string::npos);
  // Leaves room for a cursor movement and attributes around the Y. The question alone is 30
  // characters, so sending it again would already break the limit.
  EXPECT_LT(changed.size(), 30u) << "one changed cell, not the screen: " << changed;
}

TEST_F(NcursesTerminalTest, ShowsNonAsciiTextOneCellPerCharacter) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  Screen screen;
  screen.Locate(16, 29);
  screen.Print("/home/j\xc3\xbcrgen \xe4\xb8\xad");  // ü, then a double-width character
  terminal->Show(screen);
  const std::string output = pty.TakeOutput();
  // The single '?' keeps one character to one cell; a character two columns wide would push the
  // rest of its row out of step with the Screen.
  EXPECT_NE(output.find("/home/j\xc3\xbcrgen ?"), std::string::npos)
      << "ü as UTF-8; a character two columns wide as '?': " << output;
}

TEST_F(NcursesTerminalTest, MapsThePcPaletteToTheTerminalsColours) {
  // PC colours count blue as 1 and red as 4, terminal colours the other way round, so the two bits
  // change places: PC 4 is COLOR_RED (1), PC 3 is COLOR_CYAN (6), PC 6 is COLOR_YELLOW (3). Bright
  // colours add 8 where the terminal has 16 or more, so yellow becomes 3 + 8 = 11.
  const struct {
    const char* type;
    int fg;
    int bg;
    int terminal_fg;
    int terminal_bg;
  } cases[] = {
      {"xterm-256color", kLightGrey, kBlue, COLOR_WHITE, COLOR_BLUE},
      {"xterm-256color", kBlack, kLightGrey, COLOR_BLACK, COLOR_WHITE},
      {"xterm-256color", kYellow, kBlue, COLOR_YELLOW + 8, COLOR_BLUE},
      {"xterm-256color", 4, 3, COLOR_RED, COLOR_CYAN},
      {"xterm-256color", 6, 6, COLOR_YELLOW, COLOR_YELLOW},
      {"xterm", kYellow, kBlue, COLOR_YELLOW, COLOR_BLUE},  // 8 colours: bold yellow
  };
  for (const auto& c : cases) {
    PseudoTerminal pty(80, 25);
    std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty, c.type);
    ASSERT_NE(terminal, nullptr);
    Screen screen;
    screen.SetColours(c.fg, c.bg);
    screen.Print("colour");
    terminal->Show(screen);
    const std::string output = pty.TakeOutput();
    // Built while the case's terminal is open, because Capability reads that terminal's type. The
    // search wants foreground, background and text directly in a row; for yellow on blue under
    // xterm-256color that is \x1b[93m, \x1b[44m, then the word.
    const std::string colours =
        Capability("setaf", c.terminal_fg) + Capability("setab", c.terminal_bg);
    EXPECT_NE(output.find(colours + "colour"), std::string::npos)
        << c.type << " " << c.fg << " on " << c.bg << ": " << output;
  }
}

TEST_F(NcursesTerminalTest, BrightColoursOnEightColourTerminalsAreBold) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty, "xterm");
  ASSERT_NE(terminal, nullptr);
  Screen screen;
  screen.SetColours(kYellow, kBlue);
  screen.Print("yellow");
  terminal->Show(screen);
  const std::string output = pty.TakeOutput();
  // 0 clears earlier attributes and 1 turns bold on. The check after it makes sure that colour 11,
  // which eight colours do not include, was not asked for as well.
  EXPECT_NE(output.find("\x1b[0;1m"), std::string::npos) << output;
  EXPECT_EQ(output.find(Capability("setaf", COLOR_YELLOW + 8)), std::string::npos) << output;
}

TEST_F(NcursesTerminalTest, WorksWithoutColours) {
  PseudoTerminal pty(80, 25);
  // vt100 has no colour capabilities, so black on light grey can be told from the normal screen
  // only by an attribute.
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty, "vt100");
  ASSERT_NE(terminal, nullptr);
  Screen screen;
  screen.SetColours(kBlack, kLightGrey);
  screen.Print("light background");
  terminal->Show(screen);
  const std::string output = pty.TakeOutput();
  EXPECT_NE(output.find("light background"), std::string::npos) << output;
  // 7 is the reverse video parameter; matching from the semicolon accepts it after other
  // parameters, as in \x1b[0;7m.
  EXPECT_NE(output.find(";7m"), std::string::npos)
      << "reverse video stands for the light background";
}

TEST_F(NcursesTerminalTest, DecodesTypedBytes) {
  // Keys without a character give a NUL and the character whose code page 437 number is the key's
  // PC code: F1 is 59, ';', cursor up 72, 'H', and F11 133, 'à', two bytes in UTF-8. Those strings
  // need an explicit length, since a NUL would end them. The literal for Escape 0 is split because
  // \x1b0 would be read as one hexadecimal escape.
  const struct {
    const char* name;
    std::string_view bytes;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"letters in order", "yN", {InputEvent::Key("y"), InputEvent::Key("N")}},
      {"UTF-8", "\xc3\xbc", {InputEvent::Key("\xc3\xbc")}},
      {"a byte UTF-8 cannot decode, and the bytes after it",
       "j\xfc\xc3\xbc",
       {InputEvent::Key("j"), InputEvent::Key("?"), InputEvent::Key("\xc3\xbc")}},
      {"Enter", "\r", {InputEvent::Key("\r")}},
      {"Backspace", "\x7f", {InputEvent::Key("\b")}},
      {"F10", "\x1b[21~", {InputEvent::ExitKey()}},
      {"Escape 0",
       "\x1b"
       "0",
       {InputEvent::ExitKey()}},
      {"lone Escape", "\x1b", {InputEvent::Key("\x1b")}},
      {"Escape then letter", "\x1bq", {InputEvent::Key("\x1b"), InputEvent::Key("q")}},
      {"F1", "\x1bOP", {InputEvent::Key(std::string("\0;", 2))}},
      {"cursor up", "\x1bOA", {InputEvent::Key(std::string("\0H", 2))}},
      {"Delete", "\x1b[3~", {InputEvent::Key(std::string("\0S", 2))}},
      {"F11", "\x1b[23~", {InputEvent::Key(std::string("\0\xc3\xa0", 3))}},
      {"F12", "\x1b[24~", {InputEvent::Key(std::string("\0\xc3\xa5", 3))}},
  };
  // One terminal serves all the cases in turn, so a byte or a held Escape left over from one case
  // would show up in the next. The lone Escape is delivered only once its window has ended, which
  // keeps it from joining the bytes typed after it.
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  for (const auto& c : cases) {
    pty.Type(c.bytes);
    EXPECT_EQ(ReadEvents(*terminal, c.expected.size()), c.expected) << c.name;
  }
}

// Sequences that the terminal description does not name reach the decoder
// byte by byte and are read whole: under vt100 F10's sequence is unknown to
// ncurses, under xterm the paste brackets and an SS3 with a parameter. Each
// case ends in a key, so that a byte of the sequence that came out as a key
// would show before it.
TEST_F(NcursesTerminalTest, SequencesTheTerminalTypeDoesNotNameGiveNoKey) {
  // In "\x1b[1;5A2" everything up to the A is one sequence and only the last 2 is a key; stopping
  // early would let 1, 5 or A out as keys. Likewise \x1bO2P is swallowed whole before the 3. Text
  // between the paste brackets comes as one Paste event, not as keys.
  const struct {
    const char* type;
    std::string_view bytes;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"vt100", "\x1b[21~y", {InputEvent::ExitKey(), InputEvent::Key("y")}},
      {"vt100", "\x1b[1;5A2", {InputEvent::Key("2")}},
      {"xterm-256color", "\x1b[200~2\x1b[201~y", {InputEvent::Paste("2"), InputEvent::Key("y")}},
      {"xterm-256color", "\x1bO2P3", {InputEvent::Key("3")}},
  };
  for (const auto& c : cases) {
    PseudoTerminal pty(80, 25);
    std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty, c.type);
    ASSERT_NE(terminal, nullptr);
    pty.Type(c.bytes);
    EXPECT_EQ(ReadEvents(*terminal, c.expected.size()), c.expected) << c.type << " " << c.bytes;
  }
}

// Everything the terminal delivers while it is read for `duration`: a real
// pause in the typing.
std::vector<InputEvent> ReadFor(NcursesTerminal& terminal, milliseconds duration) {
  std::vector<InputEvent> events;
  // Unlike ReadEvents, this does not return when something arrives, so an empty result shows that
  // nothing was delivered during the whole time.
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) terminal.ReadInput(milliseconds(20), events);
  return events;
}

// A person types Escape and then 0 with a pause far longer than the escape
// delay of terminals; the pause here is the time between two keys.
TEST_F(NcursesTerminalTest, EscapeThenAKeyAfterARealPause) {
  const struct {
    const char* name;
    std::string_view second_key;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"0 is the exit key", "0", {InputEvent::ExitKey()}},
      {"another key follows an Escape", "y", {InputEvent::Key("\x1b"), InputEvent::Key("y")}},
  };
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  for (const auto& c : cases) {
    pty.Type("\x1b");
    // 400 ms has to stay shorter than the decoder's Escape window; past it the Escape would come
    // alone and both cases would fail.
    EXPECT_EQ(ReadFor(*terminal, milliseconds(400)), std::vector<InputEvent>{})
        << c.name << ": the Escape waits for the next key";
    pty.Type(c.second_key);
    EXPECT_EQ(ReadEvents(*terminal, c.expected.size()), c.expected) << c.name;
  }
  pty.Type("\x1b");
  // ReadEvents goes on polling until the window runs out, so this waits for the real length of the
  // window.
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::Key("\x1b")})
      << "an Escape followed by nothing comes alone";
  pty.Type("0");
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::Key("0")})
      << "a 0 after the Escape came alone is an ordinary key";
}

TEST_F(NcursesTerminalTest, ANarrowWindowShowsTheWholeNoticeBrokenAtBlanks) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  terminal->Show(Screen());
  pty.TakeOutput();
  pty.Resize(20, 10);
  // raise returns only after the handler has run, so the resize is already noted when ReadInput
  // starts.
  raise(SIGWINCH);
  std::vector<InputEvent> events;
  terminal->ReadInput(milliseconds(20), events);
  const std::string output = pty.TakeOutput();
  std::size_t at = 0;
  // In 20 columns "PLACEFIX needs a" (16) has no room for "terminal", while "terminal of at least"
  // fits exactly. Each search starts where the last piece was found, so the order is checked too.
  for (const std::string_view piece : {"PLACEFIX needs a", "terminal of at least", "80 x 24"}) {
    at = output.find(piece, at);
    EXPECT_NE(at, std::string::npos) << piece << " in " << output;
  }
}

TEST_F(NcursesTerminalTest, StopSignalsBecomeStopEvents) {
  // The status is 128 plus the signal number, as shells report it: SIGTERM is 15, giving 143. The
  // written numbers follow Linux's usual numbering; SIGRTMIN is computed because the C library
  // sets it at run time.
  const struct {
    int signal_number;
    int status;
  } cases[] = {{SIGINT, 130},  {SIGTERM, 143}, {SIGHUP, 129},
               {SIGQUIT, 131}, {SIGUSR1, 138}, {SIGUSR2, 140},
               {SIGALRM, 142}, {SIGPIPE, 141}, {SIGVTALRM, 154},
               {SIGPROF, 155}, {SIGXCPU, 152}, {SIGRTMIN + 1, 128 + SIGRTMIN + 1}};
  for (const auto& c : cases) {
    // Only the first stop is remembered, so without this every later case would still report 130
    // from SIGINT.
    NcursesTerminal::ResetPendingStop();
    PseudoTerminal pty(80, 25);
    std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(NcursesTerminal::PendingStopStatus(), 0);
    raise(c.signal_number);
    // Asked before any ReadInput: the handler alone has to record the stop. Without a handler, the
    // default action of these signals would end the test process.
    EXPECT_EQ(NcursesTerminal::PendingStopStatus(), c.status);
    std::vector<InputEvent> events;
    terminal->ReadInput(milliseconds(20), events);
    EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Stop(c.status)}) << c.signal_number;
    terminal.reset();
    EXPECT_TRUE(HandlerIsDefault(c.signal_number)) << "the handler found at opening is back";
  }
}

// A terminal that goes away while no SIGHUP reaches the program (it was
// stopped when its window closed, say) ends it all the same, instead of
// being read again and again at once.
TEST_F(NcursesTerminalTest, AHungUpTerminalEndsAsSighupDoes) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  // A key read first shows that the terminal works, so the stop that follows comes from the
  // hang-up.
  pty.Type("y");
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::Key("y")});
  pty.HangUp();
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::Stop(129)});
  std::vector<InputEvent> events;
  terminal->ReadInput(milliseconds(20), events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Stop(129)}) << "it stays ended";
  // The hang-up belongs to this terminal object, whereas the static status counts signals only;
  // 129 is 128 + SIGHUP (1) all the same.
  EXPECT_EQ(NcursesTerminal::PendingStopStatus(), 0) << "no signal came";
  // Restoring a terminal that has gone does what it can and returns.
  terminal->Restore();
  EXPECT_TRUE(HandlerIsDefault(SIGHUP));
}

TEST_F(NcursesTerminalTest, RestoreGivesBackTheModesAndMayBeRepeated) {
  PseudoTerminal pty(80, 25);
  const termios before = pty.Modes();
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  Screen screen;
  screen.Print("something");
  terminal->Show(screen);
  // Without this difference the equal modes after Restore would prove nothing.
  EXPECT_FALSE(SameModes(pty.Modes(), before)) << "ncurses works in its own modes";
  terminal->Restore();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  // Restored three times in all, the last by the destructor; the later ones must not disturb modes
  // that are already back.
  terminal->Restore();
  terminal.reset();
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  // With the first terminal given back, another may open.
  EXPECT_NE(OpenOn(pty), nullptr);
}

TEST_F(NcursesTerminalTest, AnUncaughtExceptionRestoresTheTerminalFirst) {
  // The fast style forks at this point, so the child inherits the open descriptors. The threadsafe
  // style runs the test program again from its start and would work on another pseudo-terminal.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must use this very pty
  PseudoTerminal pty(80, 25);
  const termios before = pty.Modes();
  // The exception ends in std::terminate at the noexcept boundary, so the unique_ptr's destructor
  // never runs in the child and the modes must come back on the way through termination. The text
  // is matched against the child's standard error.
  EXPECT_DEATH(
      {
        std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
        ThrowPastNoexcept();
      },
      "nobody catches this");
  // The parent looks at the same device the child used, so it sees the modes the child left
  // behind.
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

TEST_F(NcursesTerminalTest, ShowsANoticeWhileTooSmallThenTheScreenAgain) {
  PseudoTerminal pty(80, 25);
  std::unique_ptr<NcursesTerminal> terminal = OpenOn(pty);
  ASSERT_NE(terminal, nullptr);
  Screen screen;
  screen.Locate(5, 6);
  screen.Print("What the screen held");
  terminal->Show(screen);
  pty.TakeOutput();

  std::vector<InputEvent> events;
  // Too narrow, yet wide enough for the 45 characters of the notice on one line, so it can be
  // searched for whole.
  pty.Resize(60, 25);
  raise(SIGWINCH);  // the pseudo-terminal is not our controlling terminal
  terminal->ReadInput(milliseconds(20), events);
  EXPECT_NE(pty.TakeOutput().find("PLACEFIX needs a terminal of at least 80 x 24"),
            std::string::npos);

  screen.Locate(6, 6);
  screen.Print("Printed while small");
  terminal->Show(screen);
  EXPECT_EQ(pty.TakeOutput().find("Printed while small"), std::string::npos);

  // Keys typed at the notice answer nothing; the exit key still counts.
  pty.Type("y\x1b[21~");
  // Waiting for one event is enough: had the y been kept, it would come first and the comparison
  // would fail.
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::ExitKey()});

  pty.Resize(100, 30);
  raise(SIGWINCH);
  // No Show follows the resize; ReadInput itself has to redraw from the remembered screen,
  // including the text printed while the notice stood.
  terminal->ReadInput(milliseconds(20), events);
  const std::string output = pty.TakeOutput();
  EXPECT_NE(output.find("What the screen held"), std::string::npos) << output;
  EXPECT_NE(output.find("Printed while small"), std::string::npos) << output;
  // This vector was passed to both reads that handled a resize; the exit key went into another
  // one.
  EXPECT_TRUE(events.empty()) << "a resize is not a key";
  pty.Type("n");
  EXPECT_EQ(ReadEvents(*terminal, 1), std::vector<InputEvent>{InputEvent::Key("n")})
      << "keys count again once the screen shows";
}

}  // namespace
}  // namespace console
