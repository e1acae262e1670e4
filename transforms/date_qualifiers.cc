#include "transforms/date_qualifiers.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transforms {
namespace {

constexpr std::string_view kBefore = "BEF ";
constexpr std::string_view kAbout = "ABT  ";  // as long as "CIRCA"

// `c` with a-z made upper case.
constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when the upper-case form of `line` from `at` on begins with `upper`.
bool StartsWithIgnoringCase(std::string_view line, std::size_t at, std::string_view upper) {
  if (line.size() - at < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (UpperCase(line[at + i]) != upper[i]) return false;
  }
  return true;
}

// Notes the qualifiers that begin at `at` unless an earlier one was found.
void CheckCandidate(std::string_view line, std::size_t at, DateQualifiers& found) {
  constexpr auto kAbsent = std::string_view::npos;
  if (found.pre_hyphen == kAbsent && StartsWithIgnoringCase(line, at, "PRE-"))
    found.pre_hyphen = at;
  if (found.pre_blank == kAbsent && StartsWithIgnoringCase(line, at, "PRE ")) found.pre_blank = at;
  if (found.circa == kAbsent && StartsWithIgnoringCase(line, at, "CIRCA")) found.circa = at;
}

#if defined(__SSE2__)

constexpr std::size_t kChunk = 16;

// Bit i set when byte i of the kChunk bytes at `bytes` is P, p, C or c:
// the bytes with which a searched text can begin.
unsigned Candidates(const char* bytes) {
  const __m128i folded =
      _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_set1_epi8(0x20));
  const __m128i wanted = _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('p')),
                                      _mm_cmpeq_epi8(folded, _mm_set1_epi8('c')));
  return static_cast<unsigned>(_mm_movemask_epi8(wanted));
}

// The three searches in one pass over the line, kChunk bytes at a time; the
// last chunk overlaps the one before it, or is copied out when the line is
// shorter than a chunk.
DateQualifiers FindQualifiers(std::string_view line) {
  DateQualifiers found;
  auto check = [&](unsigned candidates, std::size_t chunk) {
    for (; candidates != 0; candidates &= candidates - 1) {
      CheckCandidate(line, chunk + static_cast<std::size_t>(__builtin_ctz(candidates)), found);
    }
  };
  if (line.size() < kChunk) {
    char bytes[kChunk] = {};
    std::memcpy(bytes, line.data(), line.size());
    check(Candidates(bytes), 0);
    return found;
  }
  std::size_t chunk = 0;
  for (; chunk + kChunk <= line.size(); chunk += kChunk)
    check(Candidates(line.data() + chunk), chunk);
  if (chunk < line.size()) {
    const std::size_t last = line.size() - kChunk;
    check(Candidates(line.data() + last) >> (chunk - last), chunk);
  }
  return found;
}

#else

// The three searches in one pass over the line.
DateQualifiers FindQualifiers(std::string_view line) {
  DateQualifiers found;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = UpperCase(line[at]);
    if (c == 'P' || c == 'C') CheckCandidate(line, at, found);
  }
  return found;
}

#endif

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

void WriteDateQualifiers(std::span<char> line, const DateQualifiers& found) {
  WriteOver(line, found.pre_hyphen, kBefore);
  WriteOver(line, found.pre_blank, kBefore);
  WriteOver(line, found.circa, kAbout);
}

}  // namespace transforms
