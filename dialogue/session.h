// The settings one run of the program keeps from question to question.
#ifndef PLACEFIX_DIALOGUE_SESSION_H_
#define PLACEFIX_DIALOGUE_SESSION_H_

#include <string>

namespace dialogue {

inline constexpr char kStartTitle[] = "Insert/Delete Commas in Place Lines of GEDCOM File";
inline constexpr char kInsertTitle[] = "Insert Commas in Place Lines of GEDCOM File";
inline constexpr char kDeleteTitle[] = "Delete Commas in Place Lines of GEDCOM File";
inline constexpr char kRunningMarker[] = "PLACEFIX";
inline constexpr char kFinishMarker[] = "finish";

struct SessionSettings {
  std::string title = kStartTitle;
  // The question cycle runs while this holds kRunningMarker.
  std::string marker = kRunningMarker;
  std::string mode;    // "A" (ADD) or "D" (DELETE)
  std::string split;   // "Y" to split long place names first, or "N"
  std::string path;    // "" (current directory) or ending in "\" or "/"
  std::string yes_no;  // answer of the continue and process-another questions
};

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_SESSION_H_
