// Runs one pass of the program's dialogue headless, as a whole process to be
// timed beside a plain copy: the introduction, the answers, the chooser's
// listing of DIRECTORY and the first file picked, the conversion run with
// the program's own files, up to the first screen of result naming, where
// the exit key ends the program, so that nothing is renamed and the next run
// finds the same file. The copy left by an earlier run is removed first, as
// a shell's "> copy" truncates its file.
//
// Usage: placefix_pass_driver DIRECTORY NAME.GED A|D Y|N
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "base/failure.h"
#include "console/console.h"
#include "dialogue/program.h"
#include "dos/command_interpreter.h"
#include "dos/file_system.h"
#include "dos/pass_names.h"
#include "io/host_file.h"
#include "testkit/files.h"
#include "testkit/terminal/fixed_clock.h"
#include "testkit/terminal/scripted_terminal.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIRECTORY NAME.GED A|D Y|N\n", argv[0]);
    return 2;
  }
  // The program is run from the directory of its files, as a user would.
  if (::chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const std::string directory = ".";
  const std::string copy = dos::CopyName(argv[2]);
  ::unlink(copy.c_str());
  testkit::ScriptedTerminal terminal;
  testkit::FixedClock clock{"12-24-2026", "09:00:00"};
  console::Console console{terminal, clock};
  io::PosixDisk disk;
  dos::FileSystem files{disk, directory, directory};
  dos::CommandInterpreter interpreter{files};
  dialogue::Program program{console, files, interpreter};
  // Continue, the mode, the split answer, the current directory, file 1.
  terminal.Type(std::string("y") + argv[3] + argv[4] + "\r1").PressExitKeyWhen([&copy] {
    return testkit::FileExists(copy);
  });
  try {
    program.Run();
  } catch (const base::ProgramEnd& end) {
    if (testkit::FileExists(copy) && terminal.script_done()) return end.status();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n%s\n", failure.what(), terminal.shown().ToString().c_str());
  }
  std::fprintf(stderr, "the pass did not reach result naming\n");
  return 1;
}
