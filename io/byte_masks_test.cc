/*
 * Compares the vector forms of the byte masks with their plain forms on random blocks, and pins
 * the plain forms to bits worked out by hand. The two kinds of test lean on each other: agreement
 * alone would miss a mistake both forms share. The generators have fixed seeds, so the same
 * library gives the same blocks on each run.
 */
#include "io/byte_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace io {
namespace {

// Bytes drawn mostly from the ones the mask looks for, and some others.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  // 25 and 27 stand next to 26, so a comparison off by one shows up. The bytes 0x80 and 0xff are
  // negative where char is signed.
  static constexpr char kBytes[] = {'\r', '\n', '\0', 26, 'a', 'Z', ',', '\x80', '\xff', 25, 27};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::string text(size, '\0');
  for (char& c : text) c = kBytes[pick(random)];
  return text;
}

TEST(ByteMasksTest, VectorAndPlainFormsGiveTheSameBits) {
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    // The 7 spare bytes let a whole block start at offset 7 and still end inside the string.
    const std::string block = RandomBytes(random, kMaskBytes + 7);
    for (const std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(LineSpecialBits(block.data() + from), LineSpecialBitsPlain(block.data() + from));
    }
  }
}

TEST(ByteMasksTest, VectorAndPlainPairBitsAgree) {
  std::mt19937 random(13);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = RandomBytes(random, kMaskBytes + 7);
    for (std::size_t size = 0; size <= kMaskBytes; ++size) {
      EXPECT_EQ((PairBitsOf<',', 'a'>(text.data() + 3, size)),
                PairBitsPlain(text.data() + 3, size, ',', 'a'));
      // The final space has the value 0x20, the bit in which capital and small ASCII letters
      // differ, so a 'Z' from the random bytes counts as 'z'.
      EXPECT_EQ((PairBitsOf<'z', '\xff', ' '>(text.data() + 3, size)),
                PairBitsPlain(text.data() + 3, size, 'z', '\xff', ' '));
    }
  }
  const std::string place = "Bath, Somerset, England";
  const PairBits bits = PairBitsPlain(place.data(), place.size(), ',', ' ');
  // Bit n stands for byte n: the commas are bytes 4 and 14, the spaces after them 5 and 15.
  EXPECT_EQ(bits.first, std::uint64_t{1} << 4 | std::uint64_t{1} << 14);
  EXPECT_EQ(bits.second, std::uint64_t{1} << 5 | std::uint64_t{1} << 15);
  const std::string date = "2 DATE Circa 1850 pre";
  // With 0x20 given, both the 'C' at 7 and the 'c' at 10 match 'c', while the spaces at 1, 6, 12
  // and 17 mark nothing.
  EXPECT_EQ(PairBitsPlain(date.data(), date.size(), 'p', 'c', ' '),
            (PairBits{std::uint64_t{1} << 18, std::uint64_t{1} << 7 | std::uint64_t{1} << 10}));
}

TEST(ByteMasksTest, VectorAndPlainBlockBitsAgree) {
  std::mt19937 random(12);
  for (int round = 0; round < 2000; ++round) {
    std::string block = RandomBytes(random, kMaskBytes + 7);
    // Every other round without NUL bytes and bytes 26, or with just one.
    if (round % 2 == 1) {
      // Two of the eleven random bytes are NUL or 26, so without this hardly a block would be free
      // of them.
      std::replace(block.begin(), block.end(), '\0', 'q');
      std::replace(block.begin(), block.end(), '\x1a', 'q');
      // Set after the replacing, which would wipe it out. In round 1 it lands at index 1, inside
      // the block from 0 but before those from 3 and 7.
      if (round % 4 == 1) block[static_cast<std::size_t>(round) % block.size()] = '\0';
    }
    for (const std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
      EXPECT_EQ(BlockBitsOf(block.data() + from, 'a', ','),
                BlockBitsPlain(block.data() + from, 'a', ','));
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

TEST(ByteMasksTest, PlainBlockBitsMarkTheirBytes) {
  std::string block(kMaskBytes, 'x');
  block[0] = '\r';
  block[1] = '\n';
  block[9] = '\0';
  block[10] = 26;
  block[30] = 'P';
  block[63] = 'D';
  const BlockBits bits = BlockBitsPlain(block.data(), 'P', 'D');
  EXPECT_EQ(bits.cr, std::uint64_t{1});
  EXPECT_EQ(bits.lf, std::uint64_t{1} << 1);
  EXPECT_TRUE(bits.dropped);
  EXPECT_EQ(bits.letters, std::uint64_t{1} << 30 | std::uint64_t{1} << 63);
  // The CR and LF stay in the block, which shows that they do not set the flag.
  block[9] = block[10] = 'x';
  EXPECT_FALSE(BlockBitsPlain(block.data(), 'P', 'D').dropped);
}

}  // namespace
}  // namespace io
