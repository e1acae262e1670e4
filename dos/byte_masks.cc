/*
 * Turns 64 bytes into a 64-bit mask of CR, LF, NUL and byte 26, sixteen bytes at a time with SSE2
 * or else byte by byte, bit i standing for byte i in both forms.
 */
#include "dos/byte_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dos {
namespace {

constexpr char kEndOfFile = 26;

constexpr bool IsLineSpecial(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == kEndOfFile;
}

#if defined(__SSE2__)

// Bit i set when byte i of the sixteen at `p` is CR, LF, NUL or 26.
std::uint64_t LineSpecialBits16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i line_ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndOfFile)));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(line_ends, others)));
}

#endif

}  // namespace

std::uint64_t LineSpecialBitsPlain(const char* p) {
  std::uint64_t bits = 0;
  // The bool is widened before the shift because i reaches 63, and shifting an int that far is
  // undefined.
  for (std::size_t i = 0; i < kMaskBytes; ++i) bits |= std::uint64_t{IsLineSpecial(p[i])} << i;
  return bits;
}

#if defined(__SSE2__)

bool UsesVectorCode() { return true; }

std::uint64_t LineSpecialBits(const char* p) {
  // Byte 40 is byte 8 of the third load, so its bit 8 moves up by 32 to bit 40.
  return LineSpecialBits16(p) | LineSpecialBits16(p + 16) << 16 | LineSpecialBits16(p + 32) << 32 |
         LineSpecialBits16(p + 48) << 48;
}

#else

bool UsesVectorCode() { return false; }

std::uint64_t LineSpecialBits(const char* p) { return LineSpecialBitsPlain(p); }

#endif

}  // namespace dos
