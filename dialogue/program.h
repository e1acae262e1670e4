// The program's dialogue: the introduction, then one pass after another of
// questions, file choice, conversion and result naming, until the user is
// done.
#ifndef PLACEFIX_DIALOGUE_PROGRAM_H_
#define PLACEFIX_DIALOGUE_PROGRAM_H_

#include <string>

#include "chooser/file_table.h"
#include "console/command_interpreter.h"
#include "console/console.h"
#include "console/file_system.h"
#include "dialogue/session.h"

namespace dialogue {

// Appends "\" to a typed path that is not empty and does not already end in
// a path separator ("\" or "/"); the empty path stays empty.
std::string NormalisePath(std::string path);

class Program {
 public:
  Program(console::Console& console, console::FileSystem& files,
          console::CommandInterpreter& interpreter);

  // Runs the whole dialogue. Always ends by throwing console::ProgramEnd
  // (status 0 for the answer "N" and when the user wants no further file);
  // a failed operation throws console::Failure.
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
  void DrawScreenFrame();
  void PrintAt(int row, int column, std::string_view text);
  [[noreturn]] void Exit();

  console::Console& console_;
  console::FileSystem& files_;
  console::CommandInterpreter& interpreter_;
  SessionSettings settings_;
  chooser::FileTable table_;
};

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_PROGRAM_H_
