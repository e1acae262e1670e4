// Sorting GEDCOM lines by the tag at columns 3 to 6: place lines, date lines
// and all others.
#ifndef PLACEFIX_TRANSFORMS_LINE_KIND_H_
#define PLACEFIX_TRANSFORMS_LINE_KIND_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace transforms {

// The one-character codes of the three kinds of line.
enum class LineKind : char {
  kPlace = 'P',  // tag "PLAC"
  kDate = 'D',   // tag "DATE"
  kOther = 'O',
};

// Where the tag stands (counted from 0), and the two tags looked for.
inline constexpr std::size_t kTagColumn = 2;
inline constexpr char kPlaceTag[] = "PLAC";
inline constexpr char kDateTag[] = "DATE";

// The kind of `line` by an exact, case-sensitive comparison of columns 3 to 6
// with "PLAC" and "DATE". A line shorter than 6 characters is kOther; the
// level and the blanks around the tag are not looked at.
inline LineKind ClassifyLine(std::string_view line) {
  if (line.size() < 6) return LineKind::kOther;
  // The tag as one four-byte number, compared with the tags read the same
  // way: the test every line of a file meets.
  const auto as_number = [](const char* tag) {
    std::uint32_t number;
    std::memcpy(&number, tag, sizeof number);
    return number;
  };
  const std::uint32_t tag = as_number(line.data() + kTagColumn);
  if (tag == as_number(kPlaceTag)) return LineKind::kPlace;
  if (tag == as_number(kDateTag)) return LineKind::kDate;
  return LineKind::kOther;
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_LINE_KIND_H_
