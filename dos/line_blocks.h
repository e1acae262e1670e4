// The block run of the line reader: goes through a buffer of lines 64 bytes
// at a time, counts the lines by their line ends and hands out only the
// lines that a sieve lets through, so that most lines cost no more than the
// masks of their bytes. It stops before anything out of the ordinary, which
// the reader then takes line by line.
#ifndef PLACEFIX_DOS_LINE_BLOCKS_H_
#define PLACEFIX_DOS_LINE_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dos/byte_masks.h"

namespace dos {

// Which lines the block run hands out: those longer than `column` whose
// character at `column` (counted from 0, from 1 to 62) is one of `letters`.
// All others are counted and passed over.
struct LineSieve {
  std::size_t column = 2;
  char letters[2] = {0, 0};
};

// Where a block run over data[from, to) stopped.
struct BlockRunEnd {
  enum class Why {
    kBound,        // it went as far as it was asked to
    kLookCloser,   // the next block holds something that is not ordinary,
                   // or a line may grow too long: take lines one by one
    kEndOfBuffer,  // the next block is not wholly in the buffer
  };
  std::size_t next = 0;     // the first line not taken
  std::int64_t lines = 0;   // the lines taken
  std::size_t checked = 0;  // the end of the block it stopped at
  Why why = Why::kBound;
};

// The number of bits set in `bits`, without a call where the processor has
// no instruction for it.
inline int CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((bits * 0x0101010101010101) >> 56);
}

// Goes through data[from, to), which begins with a line, in blocks of
// kMaskBytes bytes, and takes every line up to the first block that holds
// anything but the characters of lines and the line end `line_end` ("\r\n",
// "\r" or "\n"): a NUL byte, a byte 26, another line end. A line is taken
// only when the block of the byte behind its line end has been looked at
// too, and never when it may be longer than `longest`. Calls
// `visit(line, index)` for each line taken that `sieve` lets through, in
// the order of the lines, with its characters where they stand (they may be
// rewritten, line ends aside) and the number of lines taken before it.
// Stops at the first block that begins `bound` or more bytes after `from`.
template <typename Visit>
BlockRunEnd RunBlocks(char* data, std::size_t from, std::size_t to, std::string_view line_end,
                      const LineSieve& sieve, std::size_t longest, std::size_t bound,
                      Visit&& visit) {
  using Bits = std::uint64_t;
  constexpr Bits kLast = Bits{1} << (kMaskBytes - 1);
  const std::size_t column = sieve.column;
  const std::size_t end_size = line_end.size();
  const bool crlf = end_size == 2;
  const bool lone_cr = line_end == "\r";
  // Bits of all the bits below bit n, n from 0 to 63.
  const auto below = [](std::size_t n) { return (Bits{1} << n) - 1; };

  BlockRunEnd run;
  run.next = from;
  std::int64_t ends_before = 0;  // line ends in the blocks before this one
  Bits start_in = 1;             // bit 0: the block begins a line
  Bits cr_in = 0;                // bit 0: a CR ended the block before
  Bits starts_before = 0;        // the line starts of the block before
  Bits free_before = 0;          // its bytes that are no line end
  // A line ended by the last byte of the block before, taken once the byte
  // behind it is looked at: whether there is one, and whether to visit it.
  bool ended_at_last = false;
  bool visits_last = false;
  std::span<char> visit_last;
  std::int64_t visit_last_index = 0;
  // A line let through whose end is still to come.
  bool open_line = false;
  std::size_t open_start = 0;
  std::int64_t open_index = 0;

  // The line that begins at `start` and whose line end ends at `last`.
  const auto line_at = [&](std::size_t start, std::size_t last) {
    return std::span<char>(data + start, last + 1 - end_size - start);
  };

  std::size_t block = from;
  for (;; block += kMaskBytes) {
    run.checked = block + kMaskBytes;
    if (block - from >= bound) {
      run.why = BlockRunEnd::Why::kBound;
      break;
    }
    if (to - block < kMaskBytes) {
      run.why = BlockRunEnd::Why::kEndOfBuffer;
      break;
    }
    if (block + kMaskBytes - run.next > longest) {
      run.why = BlockRunEnd::Why::kLookCloser;
      break;
    }
    const BlockBits bits = BlockBitsOf(data + block, sieve.letters[0], sieve.letters[1]);
    Bits ends;
    Bits odd;
    if (crlf) {
      // Every CR right before an LF, every LF right behind a CR.
      ends = bits.lf;
      odd = bits.dropped | (bits.lf ^ (bits.cr << 1 | cr_in));
      cr_in = bits.cr >> (kMaskBytes - 1);
    } else if (lone_cr) {
      ends = bits.cr;
      odd = bits.dropped | bits.lf;
    } else {
      ends = bits.lf;
      odd = bits.dropped | bits.cr;
    }
    if (odd != 0) {
      run.why = BlockRunEnd::Why::kLookCloser;
      break;
    }
    // The byte behind the line that ended the block before is ordinary.
    if (ended_at_last) {
      if (visits_last) visit(visit_last, visit_last_index);
      ++run.lines;
      run.next = block;
      ended_at_last = false;
      visits_last = false;
    }
    // Where lines begin, and where a line begins `column` bytes earlier with
    // no line end in between: there stands the character the sieve looks at.
    const Bits starts = ends << 1 | start_in;
    start_in = ends >> (kMaskBytes - 1);
    const Bits free = ~(bits.cr | bits.lf);
    Bits looked_at = (starts << column | starts_before >> (kMaskBytes - column)) & free;
    for (std::size_t back = 1; back <= column; ++back)
      looked_at &= free << back | free_before >> (kMaskBytes - back);
    starts_before = starts;
    free_before = free;
    Bits chosen = bits.letters & looked_at;

    // Hands out the line from `start`, numbered `index`, ended at `last`.
    const auto finish = [&](std::size_t start, std::int64_t index, std::size_t last) {
      if (last - block == kMaskBytes - 1) {
        visits_last = true;
        visit_last = line_at(start, last);
        visit_last_index = index;
      } else {
        visit(line_at(start, last), index);
      }
    };
    if (open_line && ends != 0) {
      finish(open_start, open_index, block + static_cast<std::size_t>(__builtin_ctzll(ends)));
      open_line = false;
    }
    while (!open_line && chosen != 0) {
      const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(chosen));
      chosen &= chosen - 1;
      const std::size_t start = block + at - column;
      const std::int64_t index = ends_before + CountBits(ends & below(at));
      const Bits ends_after = ends & ~below(at);
      if (ends_after != 0) {
        finish(start, index, block + static_cast<std::size_t>(__builtin_ctzll(ends_after)));
      } else {
        open_line = true;
        open_start = start;
        open_index = index;
      }
    }
    // Every line ended in this block is taken, but one ended by its last byte.
    const Bits taken = ends & ~kLast;
    run.lines += CountBits(taken);
    if (taken != 0)
      run.next = block + (kMaskBytes - static_cast<std::size_t>(__builtin_clzll(taken)));
    ended_at_last = (ends & kLast) != 0;
    ends_before += CountBits(ends);
  }
  return run;
}

// Takes lines one at a time from `next`, by the rules of RunBlocks, each
// visited, until `next` reaches `until` (true) or the next line is not one
// to take (false). The bytes read are data[0, data_end); `find_special`
// gives the first CR, LF, NUL or byte 26 at or after a position, or
// data_end. When `end_begins_line`, the byte at data_end is known to begin a
// line, and a line whose line end ends there is taken too.
template <typename FindSpecial, typename Visit>
bool TakeLinesOneByOne(char* data, std::size_t& next, std::size_t until, std::size_t data_end,
                       bool end_begins_line, std::string_view line_end, std::size_t longest,
                       std::int64_t& lines, FindSpecial&& find_special, Visit&& visit) {
  const std::size_t end_size = line_end.size();
  const char first = line_end[0];
  const char second = end_size == 2 ? line_end[1] : '\0';
  const bool lone_cr = line_end == "\r";
  while (next < until) {
    const std::size_t end = find_special(next);
    if (end == data_end || end - next > longest) return false;
    if (data[end] != first || (end_size == 2 && data[end + 1] != second)) return false;
    // Behind it the next line begins, and a lone CR stays alone.
    const std::size_t after = end + end_size;
    if (after > data_end || (after == data_end && !end_begins_line)) return false;
    if (after < data_end) {
      const char behind = data[after];
      if (behind == '\0' || behind == '\x1a' || (lone_cr && behind == '\n')) return false;
    }
    visit(std::span<char>(data + next, end - next), lines++);
    next = after;
  }
  return true;
}

}  // namespace dos

#endif  // PLACEFIX_DOS_LINE_BLOCKS_H_
