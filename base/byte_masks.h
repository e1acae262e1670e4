// Masks of chosen bytes in short stretches of text, one bit for each byte:
// the bytes that end the characters of a line, and the commas and blanks of
// a place text. This is the program's one file of hand-written vector code;
// beside each vector form stands a plain form that gives the same bits. Both
// are built on every machine, the vector form is used where the processor
// has it, and a test holds the two to each other.
#ifndef PLACEFIX_BASE_BYTE_MASKS_H_
#define PLACEFIX_BASE_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

// The bytes one mask covers.
inline constexpr std::size_t kMaskBytes = 64;

// Bit i set when byte i of the kMaskBytes bytes at `p` is CR, LF, NUL or
// byte 26. Reads all kMaskBytes bytes.
std::uint64_t LineSpecialBits(const char* p);
std::uint64_t LineSpecialBitsPlain(const char* p);

// Bit i is set in `commas` when text[i] is ',', in `blanks` when it is ' '.
struct CommaMasks {
  std::uint64_t commas = 0;
  std::uint64_t blanks = 0;
};

// The masks of `text`, which holds at most kMaskBytes characters; reads no
// byte outside it.
CommaMasks FindCommasAndBlanks(std::string_view text);
CommaMasks FindCommasAndBlanksPlain(std::string_view text);

// Whether the vector forms are the ones used.
bool UsesVectorCode();

}  // namespace base

#endif  // PLACEFIX_BASE_BYTE_MASKS_H_
