// Text operations with the edge behaviour the program relies on. Texts are
// byte strings; columns are 1-based. A column or count out of range fails
// with "Illegal function call".
#ifndef PLACEFIX_BASE_TEXT_H_
#define PLACEFIX_BASE_TEXT_H_

#include <string>
#include <string_view>

namespace base {

// Up to `count` characters from `column` on; "" when `column` lies beyond
// the end. Fails when column < 1 or count < 0.
std::string Mid(std::string_view text, long column, long count);
// The first `count` characters (all of them when count >= length). Fails
// when count < 0.
std::string Left(std::string_view text, long count);
// Column of the first `find` in `text` from `column` on; 0 when absent or
// `text` is empty; an empty `find` gives `column` (0 beyond the end). Fails
// when column < 1.
long Instr(long column, std::string_view text, std::string_view find);
// a-z become A-Z; nothing else changes.
std::string UpperCase(std::string_view text);
// Without its trailing blanks (the blank character only).
std::string RemoveTrailingBlanks(std::string_view text);
// A host file name, or a text holding one, as a screen shows it: each
// control character (a byte below 32, or 127) as "?", as ls shows them, so
// that no name on screen looks like one the disk does not hold.
std::string ShownName(std::string_view name);

}  // namespace base

#endif  // PLACEFIX_BASE_TEXT_H_
