/*
 * Loops until an accepted key arrives; there is no timeout or cancel.
 */
#include "screens/key_question.h"

#include "base/text.h"

namespace screens {

std::string AskKey(console::Console& console, int row, int column, std::string_view first,
                   std::string_view second) {
  for (;;) {
    const std::string answer = base::UpperCase(console.PollKey());
    // Skipped before Locate, so an empty poll leaves the cursor alone.
    if (answer.empty()) continue;
    console.Locate(row, column);
    console.PrintLine(answer);
    // Both choices must be upper case to match.
    if (answer == first || answer == second) return answer;
  }
}

bool AskYesOrNo(console::Console& console, int row, int column) {
  return AskKey(console, row, column, "Y", "N") == "Y";
}

}  // namespace screens
