// The mask of the bytes that end the characters of a line, one bit for each
// of 64 bytes, for the line reader's block scan. This is the program's one
// file of hand-written vector code: beside the vector form stands a plain
// form that gives the same bits. Both are built on every machine, the vector
// form is used where the processor has it, and a test holds the two to each
// other.
#ifndef PLACEFIX_DOS_BYTE_MASKS_H_
#define PLACEFIX_DOS_BYTE_MASKS_H_

#include <cstddef>
#include <cstdint>

namespace dos {

// The bytes one mask covers.
inline constexpr std::size_t kMaskBytes = 64;

// Bit i set when byte i of the kMaskBytes bytes at `p` is CR, LF, NUL or
// byte 26. Reads all kMaskBytes bytes.
std::uint64_t LineSpecialBits(const char* p);
std::uint64_t LineSpecialBitsPlain(const char* p);

// Whether the vector form is the one used.
bool UsesVectorCode();

}  // namespace dos

#endif  // PLACEFIX_DOS_BYTE_MASKS_H_
