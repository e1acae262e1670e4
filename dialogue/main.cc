// placefix: rewrites the place lines of a GEDCOM file for PAF.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "batch/commands.h"
#include "batch/stop_signals.h"
#include "batch/stream.h"
#include "console/console.h"
#include "console/terminal_ncurses.h"
#include "dialogue/command_line.h"
#include "dialogue/program.h"
#include "dos/command_interpreter.h"
#include "dos/file_system.h"
#include "io/disk.h"
#include "io/new_file.h"

namespace {

constexpr int kStatusRefused = 2;
constexpr int kStatusFailed = 1;
constexpr int kStatusInternalError = 70;

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr) return entry->pw_dir;
  return "/";
}

// How the dialogue ended: the exit status, and a line for standard error.
struct DialogueEnd {
  int status = 0;
  std::string message;  // for standard error, once the terminal is restored
};

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr)
    throw base::Failure("Path not found", "finding the current directory");
  path.resize(path.find('\0'));
  return path;
}

[[noreturn]] void RunProgram(console::Console& console, dos::FileSystem& files) {
  try {
    dos::CommandInterpreter interpreter(files);
    dialogue::Program program(console, files, interpreter);
    program.Run();
  } catch (const std::bad_alloc&) {
    throw base::Failure("Out of memory");
  } catch (const std::system_error& error) {
    // What the system would not give (a lock, a thread the program needed):
    // a failure the report shows, once the run's files are cleaned up.
    const std::errc code = static_cast<std::errc>(error.code().value());
    if (code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory)
      throw base::Failure("Out of memory");
    throw;
  }
}

DialogueEnd RunDialogue(console::Console& console, dos::FileSystem& files) {
  try {
    RunProgram(console, files);
  } catch (const base::ProgramEnd& end) {
    return {end.status(), ""};
  } catch (const base::Failure& failure) {
    try {
      return {kStatusFailed, console.ReportError(failure)};
    } catch (const base::ProgramEnd& end) {
      return {end.status(), console::ErrorReportLine(failure)};
    }
  }
}

// Prints what --help or --version asks for; a failed write is status 1.
int PrintReply(const dialogue::CommandLineReply& reply) {
  std::fputs(reply.standard_output.c_str(), stdout);
  std::fputs(reply.standard_error.c_str(), stderr);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "placefix: cannot write to standard output\n");
    return kStatusFailed;
  }
  return reply.status;
}

// The file services, with their scratch directory, before the first screen:
// a program that cannot list files is refused like an unfit terminal.
std::unique_ptr<dos::FileSystem> OpenFileSystem(io::Disk& disk) {
  try {
    return std::make_unique<dos::FileSystem>(disk, CurrentDirectory(), HomeDirectory());
  } catch (const base::Failure& failure) {
    const std::string doing = failure.doing().empty() ? "" : " while " + failure.doing();
    std::fprintf(stderr, "placefix: %s%s\n", failure.what(), doing.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "placefix: Out of memory\n");
  }
  return nullptr;
}

// Runs the command `request` asks for, without a terminal. A reader that
// closed standard output ends the program as that ends `cat`: by SIGPIPE.
int RunCommand(const batch::Request& request, dos::FileSystem& files) {
  batch::Stream output(files.disk(), STDOUT_FILENO, "standard output");
  batch::Stream errors(files.disk(), STDERR_FILENO, "standard error");
  // A closed pipe is noticed as EPIPE, in whichever thread writes.
  std::signal(SIGPIPE, SIG_IGN);
  int status = kStatusFailed;
  try {
    const batch::StopSignals stop;
    status = batch::RunCommands(request, files, {STDIN_FILENO, output, errors}, stop);
  } catch (const base::ProgramEnd& end) {
    status = end.status();
  }
  if (status == batch::BrokenPipeStatus()) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  const dialogue::CommandLineReply reply = dialogue::ReadCommandLine(
      std::vector<std::string_view>(argv + 1, argv + argc), PLACEFIX_VERSION);
  if (reply.action == dialogue::CommandLineAction::kPrint) return PrintReply(reply);
  io::IgnoreFileSizeSignal();
  io::PosixDisk disk;
  std::unique_ptr<dos::FileSystem> files = OpenFileSystem(disk);
  if (!files) return kStatusRefused;
  if (reply.action == dialogue::CommandLineAction::kRunCommand) {
    try {
      return RunCommand(reply.request, *files);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "placefix: internal error: %s\n", error.what());
      return kStatusInternalError;
    }
  }
  console::NcursesTerminal::Opening opening = console::NcursesTerminal::Open();
  if (!opening.terminal) {
    std::fprintf(stderr, "placefix: %s\n", opening.outcome.reason().c_str());
    return kStatusRefused;
  }
  console::NcursesTerminal* terminal = opening.terminal.get();
  console::SystemClock clock;
  console::Console console(*terminal, clock);
  DialogueEnd end;
  try {
    end = RunDialogue(console, *files);
  } catch (const std::exception& error) {
    end = {kStatusInternalError, std::string("internal error: ") + error.what()};
  }
  terminal->Restore();
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.status;
}
