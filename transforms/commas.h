// Counting the commas of a stretch of a place line, for the place-line
// transforms.
#ifndef PLACEFIX_TRANSFORMS_COMMAS_H_
#define PLACEFIX_TRANSFORMS_COMMAS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transforms/word_bits.h"

namespace transforms {

// The number of commas in `text`, eight bytes at a time. A last word that
// would run past the end is read ending at the end, without the bytes it
// reads again.
inline std::size_t CountCommas(std::string_view text) {
  using namespace word_bits;
  const auto commas_in = [&](std::size_t at) {
    return EqualBytes(Word(text.data() + at), Repeated(','));
  };
  if (text.size() < kWordBytes) {
    std::size_t commas = 0;
    for (const char c : text) commas += c == ',' ? 1 : 0;
    return commas;
  }
  std::size_t commas = 0;
  std::size_t at = 0;
  for (; at + kWordBytes <= text.size(); at += kWordBytes) commas += Counted(commas_in(at));
  const std::size_t last = text.size() - kWordBytes;
  if (at < text.size()) commas += Counted(commas_in(last) & ~std::uint64_t{0} << 8 * (at - last));
  return commas;
}

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_COMMAS_H_
