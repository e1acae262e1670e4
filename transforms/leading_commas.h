// The leading commas of a place line: putting commas in front of the place
// text until it holds three, so that its last part lands in PAF's fourth
// location level, and taking them away again.
//
// Both work on a place line whose head (level, blank, "PLAC", blank) fills
// columns 1 to 7; the place text begins at column 8. A line of 6 characters
// or fewer is left alone. Each has one form for a text and one for the
// characters of a line where they stand, such as in a buffer of the file.
#ifndef PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_
#define PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace transforms {

// The place text begins behind these characters.
inline constexpr std::size_t kPlaceHeadLength = 7;
inline constexpr std::size_t kShortestLine = 6;  // lines this long or shorter stay
inline constexpr std::size_t kWantedCommas = 3;

// How many commas InsertLeadingCommas puts at column 8 of `line`: 3 minus
// the commas from column 8 up to the next-to-last column (the last character
// is never counted), or 0.
std::size_t MissingLeadingCommas(std::string_view line);
// The same for a line of `line_size` characters that holds `commas` commas
// in those columns.
inline std::size_t MissingLeadingCommas(std::size_t line_size, std::size_t commas) {
  if (line_size <= kShortestLine) return 0;
  return commas < kWantedCommas ? kWantedCommas - commas : 0;
}

// Puts MissingLeadingCommas(line) commas at column 8; the line grows by as
// many characters.
void InsertLeadingCommas(std::string& line);

// Removes the run of commas that leads the place text, then the run of
// blanks that leads what remains, and pads the line with one blank at its end
// for every character removed. The length never changes. A comma behind the
// first of those blanks stays.
void DeleteLeadingCommas(std::span<char> line);
// False when DeleteLeadingCommas leaves `line` as it is for sure: a line of 7
// characters or fewer, or one whose column 8 holds neither comma nor blank.
inline bool DeletionMayChange(std::string_view line) {
  return line.size() > kPlaceHeadLength &&
         (line[kPlaceHeadLength] == ',' || line[kPlaceHeadLength] == ' ');
}
inline void DeleteLeadingCommas(std::string& line) { DeleteLeadingCommas(std::span<char>(line)); }

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_
