// The program's dialogue: the introduction, then one pass after another of
// questions, file choice, conversion and result naming, until the user is
// done.
#ifndef PLACEFIX_DIALOGUE_PROGRAM_H_
#define PLACEFIX_DIALOGUE_PROGRAM_H_

#include <memory>
#include <string>

#include "chooser/file_table.h"
#include "console/console.h"
#include "conversion/conversion_run.h"
#include "dialogue/session.h"
#include "dos/command_interpreter.h"
#include "dos/file_system.h"
#include "dos/pass_renames.h"
#include "io/file_lock.h"
#include "io/host_file.h"
#include "screens/frame.h"

namespace dialogue {

// Appends a separator to a typed path that is not empty and does not already
// end in one: "/" to a path written with "/" and without "\", "\" to any
// other. The empty path stays empty.
std::string NormalisePath(std::string path);

class Program {
 public:
  Program(console::Console& console, dos::FileSystem& files, dos::CommandInterpreter& interpreter);

  // Runs the whole dialogue. Always ends by throwing base::ProgramEnd
  // (status 0 for the answer "N" and when the user wants no further file);
  // a failed operation throws base::Failure.
  [[noreturn]] void Run();

  const SessionSettings& settings() const { return settings_; }

 private:
  void ShowIntroduction();
  void AskPassQuestions();
  void AskMode();
  void AskSplit();
  void AskPath();
  void RunPass();
  void ConvertChosenFile();
  void NameTheResult();
  screens::Heading heading() const;
  void DrawScreenFrame();
  void PrintAt(int row, int column, std::string_view text);
  [[noreturn]] void Exit();

  console::Console& console_;
  dos::FileSystem& files_;
  dos::CommandInterpreter& interpreter_;
  SessionSettings settings_;
  chooser::FileTable table_;
  // The file of the pass, fixed once the user chose it, and held locked
  // until the pass ends.
  io::HostFile chosen_;
  std::unique_ptr<io::FileLock> lock_;
  // What the pass's conversion changed and left, for the rename question
  // and the renames.
  conversion::RunResult run_;
};

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_PROGRAM_H_
