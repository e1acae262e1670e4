// Bytes of a line looked at eight at a time in plain code, for the line
// transforms that look for one or two kinds of byte in every line: one bit
// for each byte of a word, bit i for the i-th byte of the text.
#ifndef PLACEFIX_TRANSFORMS_WORD_BITS_H_
#define PLACEFIX_TRANSFORMS_WORD_BITS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace transforms {
namespace word_bits {

inline constexpr std::size_t kWordBytes = 8;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

// `byte` in each byte of a word.
constexpr std::uint64_t Repeated(char byte) {
  return std::uint64_t{static_cast<unsigned char>(byte)} * 0x0101010101010101u;
}

// The eight bytes at `p`, the first in the lowest byte on every machine.
inline std::uint64_t Word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of each byte of `word` that equals the same byte of
// `wanted`, and no other bit: the bytes that are zero once XORed, found
// without a carry from one byte into the next.
constexpr std::uint64_t EqualBytes(std::uint64_t word, std::uint64_t wanted) {
  const std::uint64_t x = word ^ wanted;
  return ~((((x & kLow7) + kLow7) | x) | kLow7);
}

// The high bits of EqualBytes gathered into the low eight bits, bit i for
// byte i, by a multiplication that carries nothing.
constexpr std::uint64_t Gathered(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080u) >> 56;
}

// The number of high bits of EqualBytes, by a multiplication that sums
// the bytes into the highest one.
constexpr std::size_t Counted(std::uint64_t high_bits) {
  return static_cast<std::size_t>(((high_bits >> 7) * 0x0101010101010101u) >> 56);
}

}  // namespace word_bits

// Bit i set where byte i of the eight at `p` is `byte`.
inline std::uint64_t ByteBits8(const char* p, char byte) {
  using namespace word_bits;
  return Gathered(EqualBytes(Word(p), Repeated(byte)));
}

// The bits below bit `n`, n from 0 to 63.
constexpr std::uint64_t LowBits(std::size_t n) { return ~(~std::uint64_t{0} << n); }

// The set bits of `bits`: the processor's instruction where the build may
// use it (-mpopcnt, -march=x86-64-v2 or later), else without the library
// call that std::popcount becomes.
constexpr std::size_t SetBits(std::uint64_t bits) {
#if defined(__POPCNT__)
  return static_cast<std::size_t>(__builtin_popcountll(bits));
#else
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
#endif
}

// The most bytes of a text that ByteBitsOf covers.
inline constexpr std::size_t kMaskedText = 64;

// Bit i set where byte i of `text`, of at most kMaskedText bytes, is
// `byte`.
inline std::uint64_t ByteBitsOf(std::string_view text, char byte) {
  std::uint64_t bits = 0;
  if (text.size() < word_bits::kWordBytes) {
    for (std::size_t at = 0; at < text.size(); ++at) bits |= std::uint64_t{text[at] == byte} << at;
    return bits;
  }
  std::size_t at = 0;
  for (; at + word_bits::kWordBytes <= text.size(); at += word_bits::kWordBytes)
    bits |= ByteBits8(text.data() + at, byte) << at;
  // A last word that would run past the end is read ending at the end: the
  // bytes it reads again give the same bits.
  const std::size_t last = text.size() - word_bits::kWordBytes;
  if (at < text.size()) bits |= ByteBits8(text.data() + last, byte) << last;
  return bits;
}

// The commas and blanks of a place text of at most kMaskedText bytes, one
// bit each, bit i for byte i.
struct TextBits {
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;
};

}  // namespace transforms

#endif  // PLACEFIX_TRANSFORMS_WORD_BITS_H_
