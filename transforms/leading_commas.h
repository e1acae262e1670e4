// The leading commas of a place line: putting commas in front of the place
// text until it holds three, so that its last part lands in PAF's fourth
// location level, and taking them away again.
//
// Both work on a place line whose head (level, blank, "PLAC", blank) fills
// columns 1 to 7; the place text begins at column 8. A line of 6 characters
// or fewer is left alone.
#ifndef PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_
#define PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_

#include <string>

namespace transforms {

// Counts the commas from column 8 up to the next-to-last column (the last
// character is never counted) and, while fewer than 3, puts one more comma
// at column 8. The line grows by 3 minus that count, or not at all.
void InsertLeadingCommas(std::string& line);

// Removes the run of commas that leads the place text, then the run of
// blanks that leads what remains, and pads the line with one blank at its end
// for every character removed. The length never changes. A comma behind the
// first of those blanks stays.
void DeleteLeadingCommas(std::string& line);

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_LEADING_COMMAS_H_
