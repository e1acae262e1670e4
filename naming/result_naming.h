// Result naming: after a conversion, puts the converted copy in place (the
// original kept as ".old") or gives it a name the user types, reports where
// each file now stands, and asks whether to process another file.
#ifndef PLACEFIX_NAMING_RESULT_NAMING_H_
#define PLACEFIX_NAMING_RESULT_NAMING_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dos/command_interpreter.h"

namespace naming {

// What result naming needs of the dialogue around it.
struct ScreenHooks {
  // Draws the frame every screen begins with.
  std::function<void()> draw_frame;
  // The single-key question at a row and column; returns the accepted letter.
  std::function<std::string(int row, int column, std::string_view first, std::string_view second)>
      ask_key;
};

// A typed new name made fit for the rename: upper case (a-z only), at most 8
// characters, and cut before the first "." from the second character on.
std::string NormaliseNewName(std::string_view typed);

// Runs result naming for the converted copy `name`.mod of `name`.ged in
// `path`, `name` being the base name without trailing blanks. Returns the
// answer ("Y" or "N") to "Do you want to process another GEDCOM file ?".
std::string NameResult(console::Console& console, dos::CommandInterpreter& interpreter,
                       const ScreenHooks& hooks, std::string_view path, std::string_view name);

}  // namespace naming

#endif  // PLACEFIX_NAMING_RESULT_NAMING_H_
