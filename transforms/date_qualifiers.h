// Rewriting the date qualifiers "PRE-", "PRE " and "CIRCA" of a date line
// into GEDCOM's "BEF " and "ABT  ".
#ifndef PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_
#define PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_

#include <span>
#include <string>

namespace transforms {

// Writes "BEF " over the first "PRE-", then "BEF " over the first "PRE ",
// then "ABT  " (two blanks) over the first "CIRCA" of the line, each found in
// any mixture of upper and lower case, anywhere in the line (level and tag
// included, also inside a longer word), searched in the line as it was
// before any of them. Later occurrences stay. The length never changes.
void RewriteDateQualifiers(std::span<char> line);
inline void RewriteDateQualifiers(std::string& line) {
  RewriteDateQualifiers(std::span<char>(line));
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_
