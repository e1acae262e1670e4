// Masks of 64 bytes, one bit for each byte, for the line reader's block
// scans: the bytes that end the characters of a line, and for the block run
// the line ends, the dropped bytes and two letters apart. This is the
// program's one file of hand-written vector code: beside each vector form
// stands a plain form that gives the same bits. Both are built on every
// machine, the vector form is used where the processor has it, and a test
// holds the two to each other. All are inline, as the reader asks for a mask
// every few lines.
#ifndef PLACEFIX_IO_BYTE_MASKS_H_
#define PLACEFIX_IO_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/line_rule.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace io {

// The bytes one mask covers.
inline constexpr std::size_t kMaskBytes = 64;

// What the block run sees of 64 bytes: bit i of each mask stands for byte i.
struct BlockBits {
  std::uint64_t cr = 0;       // CR
  std::uint64_t lf = 0;       // LF
  std::uint64_t letters = 0;  // either of the two letters asked for
  bool dropped = false;       // whether any is NUL or byte 26
  bool operator==(const BlockBits&) const = default;
};

// Where two bytes stand in a text of at most kMaskBytes bytes, such as the
// commas and blanks of a place text: bit i for byte i.
struct PairBits {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool operator==(const PairBits&) const = default;
};

namespace masks {

using io::IsLineSpecial;
using io::kEndOfFile;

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

// Bit i set when byte i of `bytes` is what `wanted` (sixteen times one
// byte) holds.
inline std::uint64_t Bits16(__m128i bytes, __m128i wanted) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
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

// The BlockBits of the kMaskBytes bytes at `p`, the letters being `first`
// and `second`. Reads all kMaskBytes bytes.
inline BlockBits BlockBitsPlain(const char* p, char first, char second) {
  BlockBits bits;
  for (std::size_t i = 0; i < kMaskBytes; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] == '\r') bits.cr |= bit;
    if (p[i] == '\n') bits.lf |= bit;
    if (p[i] == '\0' || p[i] == masks::kEndOfFile) bits.dropped = true;
    if (p[i] == first || p[i] == second) bits.letters |= bit;
  }
  return bits;
}

// The PairBits of the `size` bytes at `p`, at most kMaskBytes, the bytes
// being `first` and `second`, each byte ORed with `ored` before it is
// compared (' ' makes A to Z lower case). Reads only those bytes.
inline PairBits PairBitsPlain(const char* p, std::size_t size, char first, char second,
                              char ored = 0) {
  PairBits bits;
  for (std::size_t i = 0; i < size; ++i) {
    const char byte = static_cast<char>(p[i] | ored);
    bits.first |= std::uint64_t{byte == first} << i;
    bits.second |= std::uint64_t{byte == second} << i;
  }
  return bits;
}

#if defined(__SSE2__)

// Sixteen bytes at a time; where the next sixteen would run past the end,
// the last sixteen are read, which gives the bytes read again the same bits.
// A text of 4 to 15 bytes is read as two overlapping halves, its first and
// its last 8 or 4 bytes; a shorter one byte by byte.
// The bytes are template arguments, so that their vectors are constants.
template <char kFirst, char kSecond, char kOred = 0>
PairBits PairBitsOf(const char* p, std::size_t size) {
  if (size < 4) return PairBitsPlain(p, size, kFirst, kSecond, kOred);
  const __m128i first_wanted = _mm_set1_epi8(kFirst);
  const __m128i second_wanted = _mm_set1_epi8(kSecond);
  const __m128i or_with = _mm_set1_epi8(kOred);
  // The bits of the sixteen bytes `bytes`.
  const auto found = [&](__m128i bytes) {
    bytes = _mm_or_si128(bytes, or_with);
    return PairBits{masks::Bits16(bytes, first_wanted), masks::Bits16(bytes, second_wanted)};
  };
  if (size < 16) {
    const std::size_t half = size < 8 ? 4 : 8;
    const std::size_t last = size - half;  // where the second half begins
    __m128i halves;
    if (half == 8) {
      halves = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + last)));
    } else {
      std::int32_t low, high;
      std::memcpy(&low, p, sizeof low);
      std::memcpy(&high, p + last, sizeof high);
      halves = _mm_unpacklo_epi32(_mm_cvtsi32_si128(low), _mm_cvtsi32_si128(high));
    }
    const PairBits in_halves = found(halves);
    const auto placed = [&](std::uint64_t bits) {
      return (bits & ((std::uint64_t{1} << half) - 1)) | (bits >> half) << last;
    };
    return {placed(in_halves.first), placed(in_halves.second)};
  }
  PairBits bits;
  const auto add = [&](std::size_t at) {
    const PairBits in = found(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)));
    bits.first |= in.first << at;
    bits.second |= in.second << at;
  };
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) add(at);
  if (at < size) add(size - 16);
  return bits;
}

inline std::uint64_t LineSpecialBits(const char* p) {
  using masks::LineSpecialBits16;
  return LineSpecialBits16(p) | LineSpecialBits16(p + 16) << 16 | LineSpecialBits16(p + 32) << 32 |
         LineSpecialBits16(p + 48) << 48;
}

inline BlockBits BlockBitsOf(const char* p, char first, char second) {
  const __m128i first_wanted = _mm_set1_epi8(first);
  const __m128i second_wanted = _mm_set1_epi8(second);
  BlockBits bits;
  // Where NUL bytes and bytes 26 stand does not matter, only whether any do.
  __m128i dropped = _mm_setzero_si128();
  for (std::size_t part = 0; part < kMaskBytes / 16; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const unsigned shift = static_cast<unsigned>(16 * part);
    bits.cr |= masks::Bits16(bytes, _mm_set1_epi8('\r')) << shift;
    bits.lf |= masks::Bits16(bytes, _mm_set1_epi8('\n')) << shift;
    const __m128i letters =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, first_wanted), _mm_cmpeq_epi8(bytes, second_wanted));
    bits.letters |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(letters))} << shift;
    dropped = _mm_or_si128(dropped,
                           _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(masks::kEndOfFile))));
  }
  bits.dropped = _mm_movemask_epi8(dropped) != 0;
  return bits;
}

#else

inline std::uint64_t LineSpecialBits(const char* p) { return LineSpecialBitsPlain(p); }
inline BlockBits BlockBitsOf(const char* p, char first, char second) {
  return BlockBitsPlain(p, first, second);
}
template <char kFirst, char kSecond, char kOred = 0>
PairBits PairBitsOf(const char* p, std::size_t size) {
  return PairBitsPlain(p, size, kFirst, kSecond, kOred);
}

#endif

}  // namespace io

#endif  // PLACEFIX_IO_BYTE_MASKS_H_
