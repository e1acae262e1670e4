#include "transforms/paf_fit.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace transforms {

// For the failure messages of the table.
void PrintTo(const PlaceFit& fit, std::ostream* out) {
  *out << "{misfit " << static_cast<int>(fit.misfit) << ", " << fit.parts << " parts, part "
       << fit.part << " of " << fit.length << "}";
}

namespace {

PlaceFit Fits(std::size_t parts) { return {Misfit::kNone, parts, 0, 0}; }
PlaceFit TooMany(std::size_t parts) { return {Misfit::kTooManyParts, parts, 0, 0}; }
PlaceFit Long(std::size_t parts, std::size_t part, std::size_t length) {
  return {Misfit::kLongPart, parts, part, length};
}

// The bits of a place text, byte by byte.
TextBits BitsOf(std::string_view text) {
  TextBits bits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bits.commas |= std::uint64_t{text[i] == ','} << i;
    bits.blanks |= std::uint64_t{text[i] == ' '} << i;
  }
  return bits;
}

TEST(CheckPlaceFitTest, Table) {
  const struct {
    std::string line;
    std::size_t commas;  // put in front of the place text
    PlaceFit fit;
  } cases[] = {
      {"2 PLAC Abcdefghijklmnop", 0, Fits(1)},               // 16
      {"2 PLAC Abcdefghijklmnopq", 0, Long(1, 1, 17)},       // 17
      {"2 PLAC    Abcdefghijklmnop   ,X", 0, Fits(2)},       // blanks at both ends
      {"2 PLAC X, Abcdefghijklmnop", 0, Fits(2)},            // 16 after a blank and a comma
      {"2 PLAC X,Abc defghijklmnop, Y", 0, Long(3, 2, 17)},  // a blank inside counts
      {"2 PLAC a,b,c,d", 0, Fits(4)},
      {"2 PLAC a,b,c,d,e", 0, TooMany(5)},
      {"2 PLAC a,b,c,Abcdefghijklmnopqrstu,e", 0, TooMany(5)},  // the parts are told first
      {"2 PLAC ,,London,England", 0, Fits(4)},                  // empty parts
      {"2 PLAC London, Abcdefghijklmnopq", 2, Long(4, 4, 17)},  // after the commas put in
      {"2 PLAC a,b,c", 2, TooMany(5)},
      {"2 PLAC", 0, Fits(1)},  // no place text
      {"2 PLAC ", 3, Fits(4)},
      {"2 PLAC M\xC3\xBCnchen-Schwabin", 0, Fits(1)},      // 16 code points, 17 bytes
      {"2 PLAC M\xFCnchen-Schwabing", 0, Long(1, 1, 17)},  // not UTF-8: 17 bytes
      {"2 PLAC \xC0\xAF"
       "bcdefghijklmnop",
       0, Long(1, 1, 17)},  // overlong: bytes
      // Place texts of 64 bytes and of 65, with the long part last.
      {"2 PLAC " + std::string(15, 'a') + "," + std::string(15, 'b') + "," + std::string(15, 'c') +
           "," + std::string(15, 'd') + "  ",
       0, Fits(4)},
      {"2 PLAC " + std::string(15, 'a') + "," + std::string(15, 'b') + "," + std::string(15, 'c') +
           "," + std::string(17, 'd'),
       0, Long(4, 4, 17)},
      {"2 PLAC " + std::string(14, 'a') + "," + std::string(15, 'b') + "," + std::string(15, 'c') +
           "," + std::string(17, 'd'),
       0, Long(4, 4, 17)},
      {"2 PLAC X, " + std::string(16, 'a') + " ,Y," + std::string(16, 'b') + "   " +
           std::string(1, 'c'),
       0, Long(4, 4, 20)},  // a long stretch whose part fits, then a long part
      {"2 PLAC X, M\xC3\xBCnchen-Schwabing", 0, Long(2, 2, 17)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPlaceFit(c.line, c.commas), c.fit) << c.line << " with " << c.commas;
    // The forms given the bits of the commas, for texts of up to 64 bytes.
    const std::string_view text =
        std::string_view(c.line).substr(std::min<std::size_t>(7, c.line.size()));
    if (text.size() > kMaskedText) continue;
    const TextBits bits = BitsOf(text);
    EXPECT_EQ(CheckPlaceFit(c.line, c.commas, bits.commas), c.fit) << c.line;
    EXPECT_EQ(PlaceFits(c.line, c.commas, bits), c.fit.fits()) << c.line;
  }
}

TEST(IsValidUtf8Test, Table) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xBC", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xFC", false},              // Latin-1
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x28\xA1", false},      // not a continuation
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace transforms
