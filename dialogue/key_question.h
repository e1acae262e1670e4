// The single-key question: polls keys, echoes each upper-cased at a fixed
// place, until one of two accepted letters comes.
#ifndef PLACEFIX_DIALOGUE_KEY_QUESTION_H_
#define PLACEFIX_DIALOGUE_KEY_QUESTION_H_

#include <string>
#include <string_view>

#include "console/console.h"

namespace dialogue {

// Returns the accepted letter ("Y", say) once a key equal to `first` or
// `second` after upper-casing is pressed. Every polled key is echoed at
// `row`, `column` with a line end; an empty poll prints nothing.
std::string AskKey(console::Console& console, int row, int column, std::string_view first,
                   std::string_view second);

}  // namespace dialogue

#endif  // PLACEFIX_DIALOGUE_KEY_QUESTION_H_
