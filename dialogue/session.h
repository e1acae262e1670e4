// The settings one run of the program keeps from question to question.
#ifndef PLACEFIX_DIALOGUE_SESSION_H_
#define PLACEFIX_DIALOGUE_SESSION_H_

#include <string>

#include "conversion/run_summary.h"

namespace dialogue {

inline constexpr char kStartTitle[] = "Insert/Delete Commas in Place Lines of GEDCOM File";
inline constexpr char kInsertTitle[] = "Insert Commas in Place Lines of GEDCOM File";
inline constexpr char kDeleteTitle[] = "Delete Commas in Place Lines of GEDCOM File";
inline constexpr char kRunningMarker[] = "PLACEFIX";
inline constexpr char kFinishMarker[] = "finish";

struct SessionSettings {
  std::string title = kStartTitle;
  // The question cycle runs until the user wants no further file; the
  // heading then shows kFinishMarker in place of kRunningMarker.
  bool finished = false;
  conversion::RunSettings run;  // ADD or DELETE, and whether to split first
  std::string path;             // "" (current directory) or ending in "\" or "/"
};

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_SESSION_H_
