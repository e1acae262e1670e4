// The mask of the bytes that end the characters of a line, one bit for each
// of 64 bytes, for the line reader's block scan. This is the program's one
// file of hand-written vector code: beside the vector form stands a plain
// form that gives the same bits. Both are built on every machine, the vector
// form is used where the processor has it, and a test holds the two to each
// other. Both are inline, as the reader asks for a mask every few lines.
#ifndef PLACEFIX_DOS_BYTE_MASKS_H_
#define PLACEFIX_DOS_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dos {

// The bytes one mask covers.
inline constexpr std::size_t kMaskBytes = 64;

namespace masks {

inline constexpr char kEndOfFile = 26;

constexpr bool IsLineSpecial(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == kEndOfFile;
}

#if defined(__SSE2__)
// Bit i set when byte i of the sixteen at `p` is CR, LF, NUL or 26.
inline std::uint64_t LineSpecialBits16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i line_ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndOfFile)));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(line_ends, others)));
}
#endif

}  // namespace masks

// Bit i set when byte i of the kMaskBytes bytes at `p` is CR, LF, NUL or
// byte 26. Reads all kMaskBytes bytes.
inline std::uint64_t LineSpecialBitsPlain(const char* p) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < kMaskBytes; ++i) {
    bits |= std::uint64_t{masks::IsLineSpecial(p[i])} << i;
  }
  return bits;
}

#if defined(__SSE2__)

inline std::uint64_t LineSpecialBits(const char* p) {
  using masks::LineSpecialBits16;
  return LineSpecialBits16(p) | LineSpecialBits16(p + 16) << 16 | LineSpecialBits16(p + 32) << 32 |
         LineSpecialBits16(p + 48) << 48;
}

#else

inline std::uint64_t LineSpecialBits(const char* p) { return LineSpecialBitsPlain(p); }

#endif

}  // namespace dos

#endif  // PLACEFIX_DOS_BYTE_MASKS_H_
