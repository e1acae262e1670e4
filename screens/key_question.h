// The single-key question: polls keys, echoes each upper-cased at a fixed
// place, until one of two accepted letters comes.
#ifndef PLACEFIX_SCREENS_KEY_QUESTION_H_
#define PLACEFIX_SCREENS_KEY_QUESTION_H_

#include <string>
#include <string_view>

#include "console/console.h"

namespace screens {

// Returns the accepted letter ("Y", say) once a key equal to `first` or
// `second` after upper-casing is pressed. Every polled key is echoed at
// `row`, `column` with a line end; an empty poll prints nothing.
std::string AskKey(console::Console& console, int row, int column, std::string_view first,
                   std::string_view second);

// The question AskKey asks for "Y" or "N": true for "Y".
bool AskYesOrNo(console::Console& console, int row, int column);

}  // namespace screens

#endif  // PLACEFIX_SCREENS_KEY_QUESTION_H_
