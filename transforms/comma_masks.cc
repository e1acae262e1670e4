#include "transforms/comma_masks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transforms {
namespace {

constexpr std::size_t kChunk = 16;

// The masks of text[0, count), one character at a time.
CommaMasks FindOneByOne(const char* text, std::size_t count) {
  CommaMasks masks;
  for (std::size_t i = 0; i < count; ++i) {
    masks.commas |= std::uint64_t{text[i] == ','} << i;
    masks.blanks |= std::uint64_t{text[i] == ' '} << i;
  }
  return masks;
}

#if defined(__SSE2__)

// The masks of the kChunk characters at `text`.
CommaMasks FindInChunk(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  return {static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')))),
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))))};
}

#endif

}  // namespace

// Without needing a processor that counts them in one instruction.
std::size_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
}

CommaMasks FindCommasAndBlanks(std::string_view text) {
#if defined(__SSE2__)
  if (text.size() >= kChunk) {
    // Whole chunks, then one more that ends with the text and overlaps the
    // chunk before it; its characters already seen are shifted out.
    CommaMasks masks;
    std::size_t done = 0;
    for (; done + kChunk <= text.size(); done += kChunk) {
      const CommaMasks chunk = FindInChunk(text.data() + done);
      masks.commas |= chunk.commas << done;
      masks.blanks |= chunk.blanks << done;
    }
    if (done < text.size()) {
      const std::size_t last = text.size() - kChunk;
      const CommaMasks chunk = FindInChunk(text.data() + last);
      masks.commas |= chunk.commas >> (done - last) << done;
      masks.blanks |= chunk.blanks >> (done - last) << done;
    }
    return masks;
  }
#endif
  return FindOneByOne(text.data(), text.size());
}

std::size_t CountCommas(std::string_view text) {
  std::size_t commas = 0;
  for (std::size_t from = 0; from < text.size(); from += kMaskWidth) {
    commas += CountBits(FindCommasAndBlanks(text.substr(from, kMaskWidth)).commas);
  }
  return commas;
}

}  // namespace transforms
