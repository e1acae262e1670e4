/*
 * Holds the mask functions to each other on random bytes, then holds the plain forms to masks
 * worked out by hand, since agreement alone would not show that the bits are right.
 */
#include "base/byte_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace base {
namespace {

// Text drawn mostly from the bytes the masks look for, and some others.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  // The last two have their top bit set, the bit movemask gathers, so a mask taken from raw bytes
  // instead of compare results would differ.
  static constexpr char kBytes[] = {',', ' ', '\r', '\n', '\0', 26, 'a', 'Z', '\x80', '\xff'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::string text(size, '\0');
  for (char& c : text) c = kBytes[pick(random)];
  return text;
}

TEST(ByteMasksTest, VectorAndPlainFormsGiveTheSameBits) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // Seven spare bytes let a 64-byte read start as late as offset 7.
    const std::string block = RandomBytes(random, kMaskBytes + 7);
    for (const std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(LineSpecialBits(block.data() + from), LineSpecialBitsPlain(block.data() + from));
    }
    for (std::size_t size = 0; size <= kMaskBytes; ++size) {
      // Starts run from 0 to 6, so substr never has to shorten the view below `size`.
      const std::string_view text = std::string_view(block).substr(round % 7, size);
      const CommaMasks vector = FindCommasAndBlanks(text);
      const CommaMasks plain = FindCommasAndBlanksPlain(text);
      ASSERT_EQ(vector.commas, plain.commas) << size;
      ASSERT_EQ(vector.blanks, plain.blanks) << size;
    }
  }
}

TEST(ByteMasksTest, PlainFormsMarkTheirBytes) {
  std::string block(kMaskBytes, 'x');
  block[0] = '\r';
  block[5] = '\n';
  block[40] = '\0';
  block[63] = 26;
  EXPECT_EQ(LineSpecialBitsPlain(block.data()), std::uint64_t{1} | std::uint64_t{1} << 5 |
                                                    std::uint64_t{1} << 40 |
                                                    std::uint64_t{1} << 63);
  const CommaMasks masks = FindCommasAndBlanksPlain("a, b,");
  // Bit 0 is the rightmost digit: the commas are at 1 and 4, the blank at 2.
  EXPECT_EQ(masks.commas, 0b10010u);
  EXPECT_EQ(masks.blanks, 0b00100u);
}

}  // namespace
}  // namespace base
