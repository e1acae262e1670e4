// The block run of the line reader: goes through a buffer of lines 64 bytes
// at a time, counts the lines by their line ends and hands out only the
// lines that a sieve lets through, so that most lines cost no more than the
// masks of their bytes. It stops before anything out of the ordinary, which
// the reader then takes line by line. Where a line ends and the next begins
// is io/line_rule.h's: the block run's masks take a line only where
// NextLineStart would settle it, 64 bytes at a time.
#ifndef PLACEFIX_IO_LINE_BLOCKS_H_
#define PLACEFIX_IO_LINE_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "io/byte_masks.h"
#include "io/line_rule.h"

namespace io {

// Which lines the block run hands out: those longer than `column` whose
// character at `column` (counted from 0, from 1 to 62) is one of `letters`.
// All others are counted and passed over.
struct LineSieve {
  std::size_t column = 2;
  char letters[2] = {0, 0};
};

// Where a block run over data[from, to) stopped.
struct BlockRunEnd {
  std::size_t next = 0;     // the first line not taken
  std::int64_t lines = 0;   // the lines taken
  std::size_t checked = 0;  // the end of the block it stopped at
  // It went as far as it was asked to; otherwise the block at `checked`
  // is not wholly read, holds something out of the ordinary or may end a
  // line too long, and the lines up to it are for the one-by-one taking.
  bool at_bound = false;
};

// The first CR, LF, NUL or byte 26 in data[from, to), or to: the plain
// search, for the few bytes that the masks of whole blocks leave.
inline std::size_t FirstLineSpecial(const char* data, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (IsLineSpecial(data[i])) return i;
  }
  return to;
}

// How the block run counts the bits of its masks: in plain code, which
// every processor runs, or with the processor's own instruction, which only
// code built for such a processor may ask for (PLACEFIX_COUNTS_BITS).
enum class BitCount { kPlain, kInstruction };

// The number of bits set in `bits`: the processor's instruction where the
// build may use it (-mpopcnt, -march=x86-64-v2 or later) or the caller is
// built for it, else without the library call that std::popcount becomes.
template <BitCount kCount = BitCount::kPlain>
inline int CountBits(std::uint64_t bits) {
#if defined(__POPCNT__)
  return __builtin_popcountll(bits);
#else
  if constexpr (kCount == BitCount::kInstruction) {
    return __builtin_popcountll(bits);
  } else {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((bits * 0x0101010101010101) >> 56);
  }
#endif
}

// Whether this processor counts bits with an instruction of its own, so
// that code built with PLACEFIX_COUNTS_BITS may run.
inline bool ProcessorCountsBits() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

// Builds the function it stands before for processors that count bits
// with an instruction, with every call in it inlined, so that CountBits<
// BitCount::kInstruction> becomes that instruction; call it only where
// ProcessorCountsBits() says so. What it inlines is its own copy: no code
// that the rest of the program shares is built for the instruction, and a
// call it could not inline counts as a library call would.
#if defined(__x86_64__) || defined(__i386__)
#define PLACEFIX_COUNTS_BITS [[gnu::target("popcnt"), gnu::flatten]]
#else
#define PLACEFIX_COUNTS_BITS [[gnu::flatten]]
#endif

namespace blocks {

using Bits = std::uint64_t;

// Bits of all the bits below bit n, n from 0 to 63.
constexpr Bits Below(std::size_t n) { return (Bits{1} << n) - 1; }
constexpr std::size_t Lowest(Bits bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }
constexpr std::size_t Highest(Bits bits) {
  return kMaskBytes - 1 - static_cast<std::size_t>(__builtin_clzll(bits));
}
// `bits` moved up by `by` (1 to 63), the bits of the block before coming in.
constexpr Bits Up(Bits bits, Bits before, std::size_t by) {
  return bits << by | before >> (kMaskBytes - by);
}

// The state of one block run of RunBlocks.
template <typename Visit, BitCount kCount>
class BlockRun {
 public:
  BlockRun(char* data, std::size_t from, std::string_view line_end, const LineSieve& sieve,
           Visit& visit)
      : data_(data),
        end_size_(line_end.size()),
        lone_cr_(line_end == "\r"),
        sieve_(sieve),
        visit_(visit) {
    run_.next = from;
  }

  // Takes the lines of the block at `block`, as far as it is ordinary:
  // false when it is not.
  bool Take(std::size_t block) {
    const BlockBits bits = BlockBitsOf(data_ + block, sieve_.letters[0], sieve_.letters[1]);
    Bits ends;
    if (!OrdinaryLineEnds(bits, ends)) return false;
    if (ended_at_last_) TakeLineEndedAtLast(block);
    VisitChosen(block, ends, Chosen(bits, ends));
    Count(block, ends);
    return true;
  }

  BlockRunEnd& run() { return run_; }

 private:
  // The last bytes of the line ends in `ends`; false when the block holds
  // a byte that no ordinary line holds.
  bool OrdinaryLineEnds(const BlockBits& bits, Bits& ends) {
    if (end_size_ == 2) {
      // Every CR right before an LF, every LF right behind a CR.
      ends = bits.lf;
      const Bits odd = bits.lf ^ (bits.cr << 1 | cr_in_);
      cr_in_ = bits.cr >> (kMaskBytes - 1);
      return odd == 0 && !bits.dropped;
    }
    ends = lone_cr_ ? bits.cr : bits.lf;
    return (lone_cr_ ? bits.lf : bits.cr) == 0 && !bits.dropped;
  }

  // The byte behind the line that the block before ended with its last
  // byte is ordinary: the line is taken.
  void TakeLineEndedAtLast(std::size_t block) {
    if (visits_last_) visit_(visit_last_, visit_last_index_);
    ++run_.lines;
    run_.next = block;
    ended_at_last_ = visits_last_ = false;
  }

  // The sieve's letters where a line began `column` bytes before with no
  // line end in between: there stands the character the sieve looks at.
  Bits Chosen(const BlockBits& bits, Bits ends) {
    const std::size_t column = sieve_.column;
    const Bits starts = ends << 1 | start_in_;
    start_in_ = ends >> (kMaskBytes - 1);
    const Bits free = ~(bits.cr | bits.lf);
    Bits looked_at = Up(starts, starts_before_, column) & free;
    for (std::size_t back = 1; back <= column; ++back) looked_at &= Up(free, free_before_, back);
    starts_before_ = starts;
    free_before_ = free;
    return bits.letters & looked_at;
  }

  // Hands out the line still open and the chosen lines of the block.
  void VisitChosen(std::size_t block, Bits ends, Bits chosen) {
    if (open_line_ && ends != 0) {
      Finish(block, open_start_, open_index_, block + Lowest(ends));
      open_line_ = false;
    }
    while (!open_line_ && chosen != 0) {
      const std::size_t at = Lowest(chosen);
      chosen &= chosen - 1;
      const std::size_t start = block + at - sieve_.column;
      const std::int64_t index = ends_before_ + CountBits<kCount>(ends & Below(at));
      const Bits ends_after = ends & ~Below(at);
      if (ends_after != 0) {
        Finish(block, start, index, block + Lowest(ends_after));
      } else {
        open_line_ = true;
        open_start_ = start;
        open_index_ = index;
      }
    }
  }

  // Hands out the line from `start`, numbered `index`, whose line end ends
  // at `last` in the block at `block`; the one that its last byte ends waits
  // for the next block.
  void Finish(std::size_t block, std::size_t start, std::int64_t index, std::size_t last) {
    const std::span<char> line(data_ + start, last + 1 - end_size_ - start);
    if (last - block < kMaskBytes - 1) {
      visit_(line, index);
      return;
    }
    visits_last_ = true;
    visit_last_ = line;
    visit_last_index_ = index;
  }

  // Takes every line the block ends, but one that its last byte ends.
  void Count(std::size_t block, Bits ends) {
    constexpr Bits kLast = Bits{1} << (kMaskBytes - 1);
    const Bits taken = ends & ~kLast;
    const int count = CountBits<kCount>(ends);
    ended_at_last_ = (ends & kLast) != 0;
    run_.lines += count - (ended_at_last_ ? 1 : 0);
    if (taken != 0) run_.next = block + Highest(taken) + 1;
    ends_before_ += count;
  }

  char* const data_;
  const std::size_t end_size_;
  const bool lone_cr_;
  const LineSieve& sieve_;
  Visit& visit_;
  BlockRunEnd run_;
  std::int64_t ends_before_ = 0;  // line ends in the blocks before this one
  Bits start_in_ = 1;             // bit 0: the block begins a line
  Bits cr_in_ = 0;                // bit 0: a CR ended the block before
  Bits starts_before_ = 0;        // the line starts of the block before
  Bits free_before_ = 0;          // its bytes that are no line end
  // A line ended by the last byte of the block before, taken once the byte
  // behind it is looked at: whether there is one, and whether to visit it.
  bool ended_at_last_ = false;
  bool visits_last_ = false;
  std::span<char> visit_last_;
  std::int64_t visit_last_index_ = 0;
  // A line let through whose end is still to come.
  bool open_line_ = false;
  std::size_t open_start_ = 0;
  std::int64_t open_index_ = 0;
};

}  // namespace blocks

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
// The bits are counted as `kCount` says.
template <BitCount kCount = BitCount::kPlain, typename Visit>
BlockRunEnd RunBlocks(char* data, std::size_t from, std::size_t to, std::string_view line_end,
                      const LineSieve& sieve, std::size_t longest, std::size_t bound,
                      Visit&& visit) {
  blocks::BlockRun<Visit, kCount> blocks(data, from, line_end, sieve, visit);
  BlockRunEnd& run = blocks.run();
  for (std::size_t block = from;; block += kMaskBytes) {
    run.checked = block + kMaskBytes;
    run.at_bound = block - from >= bound;
    if (run.at_bound || to - block < kMaskBytes || block + kMaskBytes - run.next > longest ||
        !blocks.Take(block))
      return run;
  }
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
  while (next < until) {
    const std::size_t end = find_special(next);
    if (end - next > longest) return false;
    const std::size_t after = NextLineStart(data, end, data_end, end_begins_line, line_end);
    if (after == kUnsettled) return false;
    visit(std::span<char>(data + next, end - next), lines++);
    next = after;
  }
  return true;
}

}  // namespace io

#endif  // PLACEFIX_IO_LINE_BLOCKS_H_
