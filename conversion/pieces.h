// Pieces of a run: stretches of whole lines of a read block that a thread of
// a pool converts in a copy of their own while the run's thread goes on, and
// that the run's thread then writes out in their place.
#ifndef PLACEFIX_CONVERSION_PIECES_H_
#define PLACEFIX_CONVERSION_PIECES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/line_rewriting.h"
#include "conversion/work_pool.h"
#include "io/line_blocks.h"
#include "io/line_rule.h"
#include "io/sequential_file.h"
#include "transforms/leading_commas.h"

namespace conversion {
namespace rewriting {

// The first place after `target`, before `end`, where a piece may begin:
// where a line begins for sure (io::NextLineStart) behind a line end
// `line_end` whose last byte stands at or after `target`. The bytes before
// `target` are the buffer's too. Null when there is none.
inline const char* PieceStart(const char* target, const char* end, std::string_view line_end) {
  const char last = line_end.back();
  for (const char* at = target; at < end;) {
    const void* found = std::memchr(at, last, static_cast<std::size_t>(end - at));
    if (found == nullptr) return nullptr;
    const char* line_end_at = static_cast<const char*>(found) - (line_end.size() - 1);
    const std::size_t start = io::NextLineStart(
        line_end_at, 0, static_cast<std::size_t>(end - line_end_at), false, line_end);
    if (start != io::kUnsettled) return line_end_at + start;
    at = static_cast<const char*>(found) + 1;
  }
  return nullptr;
}

// One piece: the lines of the input's buffer in [from, to), converted as
// the run's thread would convert them, as far as they are ordinary.
template <class Summary>
class Piece {
 public:
  // Room for pieces of about `size` bytes is taken here, in the run's own
  // thread, so that the threads of the pool take no memory of their own
  // but for a piece that is larger.
  // The block run counts bits as `bit_count` says.
  Piece(const RunSettings& settings, std::string_view line_end, std::size_t size,
        io::BitCount bit_count)
      : settings_(settings),
        line_end_(line_end),
        bit_count_(bit_count),
        rewriter_(settings, summary_),
        job_([this] { Convert(); }) {
    bytes_.resize(size + io::kLongestText);
    insertions_.reserve(size / 16);
    dropped_.reserve(size / 16);
  }
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  // Sets the piece to the bytes [from, to) of the input's buffer, which
  // begin and end with whole lines; `to` begins a line.
  void Set(const char* from, const char* to) {
    from_ = from;
    to_ = to;
  }
  WorkPool::Job& job() { return job_; }
  const char* from() const { return from_; }
  // Once done: where its ordinary lines end in the input, which are
  // converted.
  const char* taken_end() const { return from_ + taken_input_; }

  // Once done: writes the converted lines into `output`, adds what they
  // changed to `summary`.
  void WriteInto(io::OutputFile& output, Summary& summary) {
    const char* data = bytes_.data();
    std::size_t written = 0;
    for (const Insertion& insertion : insertions_) {
      output.WriteBytes(std::string_view(data + written, insertion.at - written));
      output.WriteCommas(insertion.commas);
      written = insertion.at;
    }
    output.WriteBytes(std::string_view(data + written, taken_ - written));
    summary_.set_lines(lines_);
    summary.Merge(summary_);
  }
  std::size_t taken_bytes() const { return taken_input_; }
  std::int64_t lines() const { return lines_; }

 private:
  struct Insertion {
    std::size_t at;      // where the commas go in bytes_
    std::size_t commas;  // how many
  };
  // NUL bytes of the input left out of the copy.
  struct Dropped {
    std::size_t at;     // where they stood in bytes_: before the byte there
    std::size_t count;  // how many in a row
  };

  // Copies the bytes without their NUL bytes, which are dropped wherever
  // they stand (io/line_rule.h): a line end with NUL bytes inside it is then
  // the line end the reader finds, and the byte behind a line the one the
  // rule looks at to tell whether the next line begins there.
  void CopyWithoutNulBytes() {
    dropped_.clear();
    // Room for all of it, so that each stretch between NUL bytes is one
    // plain copy.
    const std::size_t most = static_cast<std::size_t>(to_ - from_);
    if (bytes_.size() < most) bytes_.resize(most);
    copied_ = 0;
    for (const char* at = from_; at < to_;) {
      const void* found = std::memchr(at, '\0', static_cast<std::size_t>(to_ - at));
      const char* nul = found == nullptr ? to_ : static_cast<const char*>(found);
      std::memcpy(bytes_.data() + copied_, at, static_cast<std::size_t>(nul - at));
      copied_ += static_cast<std::size_t>(nul - at);
      at = nul;
      while (at < to_ && io::IsDropped(*at)) ++at;
      if (at != nul) dropped_.push_back({copied_, static_cast<std::size_t>(at - nul)});
    }
  }

  // Where the first `size` bytes of the copy end in the input: behind the
  // NUL bytes that came before the byte at `size`.
  std::size_t InputSize(std::size_t size) const {
    std::size_t input = size;
    for (const Dropped& dropped : dropped_) {
      if (dropped.at > size) break;
      input += dropped.count;
    }
    return input;
  }

  // Copies the bytes and converts them there, in a thread of the pool.
  void Convert() {
    if (bit_count_ == io::BitCount::kInstruction) {
      ConvertCountingBits();
    } else {
      Convert<io::BitCount::kPlain>();
    }
  }
  PLACEFIX_COUNTS_BITS void ConvertCountingBits() { Convert<io::BitCount::kInstruction>(); }

  template <io::BitCount kCount>
  void Convert() {
    CopyWithoutNulBytes();
    insertions_.clear();
    summary_ = Summary{};
    char* const data = bytes_.data();
    const std::size_t size = copied_;
    const auto visit = [&](std::span<char> line, std::int64_t index) {
      const std::size_t commas = rewriter_.Convert(index + 1, line);
      if (commas == 0) return;
      const std::size_t at = static_cast<std::size_t>(line.data() - data);
      insertions_.push_back({at + transforms::kPlaceHeadLength, commas});
    };
    const io::BlockRunEnd run =
        io::RunBlocks<kCount>(data, 0, size, line_end_, kTagSieve, io::kLongestText,
                              std::numeric_limits<std::size_t>::max(), visit);
    std::size_t next = run.next;
    std::int64_t lines = run.lines;
    const auto find_special = [&](std::size_t from) {
      return io::FirstLineSpecial(data, from, size);
    };
    io::TakeLinesOneByOne(data, next, size, size, true, line_end_, io::kLongestText, lines,
                          find_special, visit);
    taken_ = next;
    taken_input_ = InputSize(next);
    lines_ = lines;
  }

  const RunSettings& settings_;
  std::string_view line_end_;
  const io::BitCount bit_count_;
  const char* from_ = nullptr;
  const char* to_ = nullptr;
  std::vector<char> bytes_;  // the copy: its first copied_ bytes
  std::size_t copied_ = 0;
  std::vector<Insertion> insertions_;
  std::vector<Dropped> dropped_;
  Summary summary_;
  InPlaceRewriter<Summary> rewriter_;  // notes into summary_
  std::size_t taken_ = 0;              // bytes of the copy
  std::size_t taken_input_ = 0;        // the same bytes in the input, NUL bytes included
  std::int64_t lines_ = 0;
  WorkPool::Job job_;
};

}  // namespace rewriting
}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_PIECES_H_
