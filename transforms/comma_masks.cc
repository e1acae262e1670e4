/*
 * Counts commas by taking the text in pieces of kMaskWidth and adding up the set bits of each
 * piece's comma mask.
 */
#include "transforms/comma_masks.h"

namespace transforms {

// Without needing a processor that counts them in one instruction.
std::size_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  // The multiplication adds the eight byte counts in the top byte, where their sum of at most 64
  // fits.
  return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
}

CommaMasks FindCommasAndBlanks(std::string_view text) { return base::FindCommasAndBlanks(text); }

std::size_t CountCommas(std::string_view text) {
  std::size_t commas = 0;
  for (std::size_t from = 0; from < text.size(); from += kMaskWidth) {
    commas += CountBits(FindCommasAndBlanks(text.substr(from, kMaskWidth)).commas);
  }
  return commas;
}

}  // namespace transforms
