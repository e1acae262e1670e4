// Rewriting the date qualifiers "PRE-", "PRE " and "CIRCA" of a date line
// into GEDCOM's "BEF " and "ABT  ".
#ifndef PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_
#define PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace transforms {

// Where the first occurrence of each searched text begins in a line.
struct DateQualifiers {
  std::size_t pre_hyphen = std::string_view::npos;  // "PRE-"
  std::size_t pre_blank = std::string_view::npos;   // "PRE "
  std::size_t circa = std::string_view::npos;       // "CIRCA"

  // Whether any was found: then the rewrite changes the line, since each
  // replacement begins with another letter than the text it replaces.
  bool Any() const {
    return pre_hyphen != std::string_view::npos || pre_blank != std::string_view::npos ||
           circa != std::string_view::npos;
  }
};

// Writes "BEF " over the first "PRE-", then "BEF " over the first "PRE ",
// then "ABT  " (two blanks) over the first "CIRCA" of the line, each found in
// any mixture of upper and lower case, anywhere in the line (level and tag
// included, also inside a longer word), searched in the line as it was
// before any of them. Later occurrences stay. The length never changes.
void RewriteDateQualifiers(std::span<char> line);
// The same in two steps: the searches, then the rewrites of what they found.
DateQualifiers FindDateQualifiers(std::string_view line);
// The same looking only where the bits of `starts` say that the byte there,
// bit i for byte i, is P or C in either case; for a line of at most 64
// bytes.
DateQualifiers FindDateQualifiers(std::string_view line, std::uint64_t starts);
void WriteDateQualifiers(std::span<char> line, const DateQualifiers& found);
inline void RewriteDateQualifiers(std::string& line) {
  RewriteDateQualifiers(std::span<char>(line));
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_DATE_QUALIFIERS_H_
