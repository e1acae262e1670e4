/*
 * Builds 64-bit masks by comparing bytes with a few chosen characters. With SSE2, the public
 * functions compare sixteen bytes at a time and shift each 16-bit result to its place; without it
 * they call the plain loops, which are compiled either way. No state is kept between calls.
 */
#include "base/byte_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {
namespace {

constexpr char kEndOfFile = 26;

constexpr bool IsLineSpecial(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == kEndOfFile;
}

#if defined(__SSE2__)

constexpr std::size_t kChunk = 16;

// Bit i set when byte i of the sixteen at `p` is CR, LF, NUL or 26.
std::uint64_t LineSpecialBits16(const char* p) {
  // The unaligned load lets `p` start at any address.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i line_ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndOfFile)));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(line_ends, others)));
}

// The comma and blank masks of the kChunk characters at `text`.
CommaMasks FindInChunk(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  return {static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')))),
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))))};
}

#endif

}  // namespace

std::uint64_t LineSpecialBitsPlain(const char* p) {
  std::uint64_t bits = 0;
  // Widened to 64 bits before the shift: i reaches 63, too far to shift an int.
  for (std::size_t i = 0; i < kMaskBytes; ++i) bits |= std::uint64_t{IsLineSpecial(p[i])} << i;
  return bits;
}

CommaMasks FindCommasAndBlanksPlain(std::string_view text) {
  CommaMasks masks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    masks.commas |= std::uint64_t{text[i] == ','} << i;
    masks.blanks |= std::uint64_t{text[i] == ' '} << i;
  }
  return masks;
}

#if defined(__SSE2__)

bool UsesVectorCode() { return true; }

std::uint64_t LineSpecialBits(const char* p) {
  return LineSpecialBits16(p) | LineSpecialBits16(p + 16) << 16 | LineSpecialBits16(p + 32) << 32 |
         LineSpecialBits16(p + 48) << 48;
}

CommaMasks FindCommasAndBlanks(std::string_view text) {
  // A chunk load reads sixteen bytes, so a shorter text would be read past its end, and size() -
  // kChunk below would wrap.
  if (text.size() < kChunk) return FindCommasAndBlanksPlain(text);
  // Whole chunks, then one more that ends with the text and overlaps the
  // chunk before it; its characters already seen are shifted out.
  CommaMasks masks;
  std::size_t done = 0;
  for (; done + kChunk <= text.size(); done += kChunk) {
    const CommaMasks chunk = FindInChunk(text.data() + done);
    masks.commas |= chunk.commas << done;
    masks.blanks |= chunk.blanks << done;
  }
  // For 20 characters, done is 16 and last is 4, so the chunk holds characters 4 to 19. Shifting
  // right by 12 drops 4 to 15, and left by 16 puts the other four at bits 16 to 19. At 64
  // characters done equals the size, so no shift by 64 happens.
  if (done < text.size()) {
    const std::size_t last = text.size() - kChunk;
    const CommaMasks chunk = FindInChunk(text.data() + last);
    masks.commas |= chunk.commas >> (done - last) << done;
    masks.blanks |= chunk.blanks >> (done - last) << done;
  }
  return masks;
}

#else

bool UsesVectorCode() { return false; }

std::uint64_t LineSpecialBits(const char* p) { return LineSpecialBitsPlain(p); }

CommaMasks FindCommasAndBlanks(std::string_view text) { return FindCommasAndBlanksPlain(text); }

#endif

}  // namespace base
