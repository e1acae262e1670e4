// Where the commas and blanks of a short stretch of a place line stand, one
// bit for each character, for the searches of the place-line transforms.
#ifndef PLACEFIX_TRANSFORMS_COMMA_MASKS_H_
#define PLACEFIX_TRANSFORMS_COMMA_MASKS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_masks.h"

namespace transforms {

// Bit i is set in `commas` when text[i] is ',', in `blanks` when it is ' '.
using CommaMasks = base::CommaMasks;

inline constexpr std::size_t kMaskWidth = base::kMaskBytes;

// The masks of `text`, which holds at most kMaskWidth characters.
CommaMasks FindCommasAndBlanks(std::string_view text);

// The number of bits set in `bits`.
std::size_t CountBits(std::uint64_t bits);

// The number of commas in `text`, of any length.
std::size_t CountCommas(std::string_view text);

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_COMMA_MASKS_H_
