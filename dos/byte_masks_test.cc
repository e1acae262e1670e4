/*
 * Holds the fast mask to the plain one on random blocks, and the plain one to a mask worked out by
 * hand, so that agreement between the two also means correctness.
 */
#include "dos/byte_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace dos {
namespace {

// Bytes drawn mostly from the ones the mask looks for, and some others.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  // 25 and 27 are the neighbours of 26, and the two bytes with the high bit set are negative where
  // char is signed.
  static constexpr char kBytes[] = {'\r', '\n', '\0', 26, 'a', 'Z', ',', '\x80', '\xff', 25, 27};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::string text(size, '\0');
  for (char& c : text) c = kBytes[pick(random)];
  return text;
}

TEST(ByteMasksTest, VectorAndPlainFormsGiveTheSameBits) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // Seven spare bytes let the mask taken from offset 7 still read 64 bytes inside the block.
    const std::string block = RandomBytes(random, kMaskBytes + 7);
    for (const std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(LineSpecialBits(block.data() + from), LineSpecialBitsPlain(block.data() + from));
    }
  }
}

TEST(ByteMasksTest, PlainFormMarksItsBytes) {
  std::string block(kMaskBytes, 'x');
  block[0] = '\r';
  block[5] = '\n';
  block[40] = '\0';
  block[63] = 26;
  EXPECT_EQ(LineSpecialBitsPlain(block.data()), std::uint64_t{1} | std::uint64_t{1} << 5 |
                                                    std::uint64_t{1} << 40 |
                                                    std::uint64_t{1} << 63);
}

}  // namespace
}  // namespace dos
