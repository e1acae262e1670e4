// Counting the commas of a stretch of a place line, for the place-line
// transforms.
#ifndef PLACEFIX_TRANSFORMS_COMMAS_H_
#define PLACEFIX_TRANSFORMS_COMMAS_H_

#include <cstddef>
#include <string_view>

namespace transforms {

// The number of commas in `text`. A plain loop that the compiler turns
// into vector code where the processor has it.
inline std::size_t CountCommas(std::string_view text) {
  std::size_t commas = 0;
  for (const char c : text) commas += c == ',' ? 1 : 0;
  return commas;
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_COMMAS_H_
