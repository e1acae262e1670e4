#include "transforms/date_qualifiers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "transforms/word_bits.h"

namespace transforms {
namespace {

constexpr std::string_view kBefore = "BEF ";
constexpr std::string_view kAbout = "ABT  ";  // as long as "CIRCA"

// The four bytes at `p` as one number, in the machine's byte order.
std::uint32_t FourBytes(const char* p) {
  std::uint32_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// The four characters of `text` as FourBytes reads them.
constexpr std::uint32_t Bytes(const char (&text)[5]) {
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    bytes |= byte << (std::endian::native == std::endian::little ? 8 * i : 8 * (3 - i));
  }
  return bytes;
}

// Setting bit 5 of a byte makes A-Z lower case, and makes no other byte a
// lower-case letter; the hyphen and the blank are compared as they are.
constexpr std::uint32_t kFoldLetters = Bytes("    ");
constexpr std::uint32_t kThreeBytes = Bytes("\xff\xff\xff\0");
constexpr std::uint32_t kPre = Bytes("pre\0");
constexpr std::uint32_t kCirc = Bytes("circ");

// Looks whether a searched text begins at `at`, at least four bytes before
// the line's end, and notes it where it is the first.
void FindAt(std::string_view line, std::size_t at, DateQualifiers& found) {
  constexpr auto kAbsent = std::string_view::npos;
  const std::uint32_t folded = FourBytes(line.data() + at) | kFoldLetters;
  if ((folded & kThreeBytes) == kPre) {
    const char after = line[at + 3];
    if (after == '-' && found.pre_hyphen == kAbsent) found.pre_hyphen = at;
    if (after == ' ' && found.pre_blank == kAbsent) found.pre_blank = at;
  } else if (folded == kCirc && at + 5 <= line.size() && (line[at + 4] | 0x20) == 'a' &&
             found.circa == kAbsent) {
    found.circa = at;
  }
}

// Bit i set where byte i of the eight at `p`, made lower case, is 'p' or
// 'c': the only bytes where a searched text may begin.
std::uint64_t FirstLetters8(const char* p) {
  using namespace word_bits;
  const std::uint64_t folded = Word(p) | Repeated(' ');
  return Gathered(EqualBytes(folded, Repeated('p')) | EqualBytes(folded, Repeated('c')));
}

// The three searches in one pass over the line, looking closer only where
// a word of eight bytes shows a first letter of one.
DateQualifiers FindQualifiers(std::string_view line) {
  DateQualifiers found;
  if (line.size() < 4) return found;
  const std::size_t last = line.size() - 4;  // where a searched text may begin last
  if (line.size() < word_bits::kWordBytes) {
    for (std::size_t at = 0; at <= last; ++at) FindAt(line, at, found);
    return found;
  }
  for (std::size_t word = 0; word <= last; word += word_bits::kWordBytes) {
    // A word that would run past the end is read ending at the end, without
    // the bytes it reads again.
    const std::size_t read = std::min(word, line.size() - word_bits::kWordBytes);
    std::uint64_t starts = FirstLetters8(line.data() + read) & ~std::uint64_t{0} << (word - read);
    for (; starts != 0; starts &= starts - 1) {
      const std::size_t at = read + static_cast<std::size_t>(std::countr_zero(starts));
      if (at <= last) FindAt(line, at, found);
    }
  }
  return found;
}

void WriteOver(std::span<char> line, std::size_t at, std::string_view text) {
  if (at != std::string_view::npos) std::memcpy(line.data() + at, text.data(), text.size());
}

}  // namespace

void RewriteDateQualifiers(std::span<char> line) {
  // The searches are meant for the line as it was before any rewrite: one
  // pass over it finds all three. Their occurrences never overlap, since no
  // end of one searched text is the beginning of another.
  WriteDateQualifiers(line, FindDateQualifiers(std::string_view(line.data(), line.size())));
}

DateQualifiers FindDateQualifiers(std::string_view line) { return FindQualifiers(line); }

DateQualifiers FindDateQualifiers(std::string_view line, std::uint64_t starts) {
  DateQualifiers found;
  if (line.size() < 4) return found;
  const std::size_t last = line.size() - 4;
  for (; starts != 0; starts &= starts - 1) {
    const auto at = static_cast<std::size_t>(std::countr_zero(starts));
    if (at > last) break;
    FindAt(line, at, found);
  }
  return found;
}

void WriteDateQualifiers(std::span<char> line, const DateQualifiers& found) {
  WriteOver(line, found.pre_hyphen, kBefore);
  WriteOver(line, found.pre_blank, kBefore);
  WriteOver(line, found.circa, kAbout);
}

}  // namespace transforms
