#include "conversion/conversion_run.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "conversion/line_rewriting.h"
#include "conversion/pieces.h"
#include "conversion/work_pool.h"
#include "io/sequential_file.h"
#include "transforms/leading_commas.h"
#include "transforms/line_kind.h"

namespace conversion {

static_assert(RunTuning{}.read_size == io::InputFile::kReadSize &&
                  RunTuning{}.write_size == io::OutputFile::kBufferSize,
              "a run reads and writes by default as the files do");

namespace {

using rewriting::ConvertInPlace;
using rewriting::NoSummary;
using rewriting::SummaryKeeper;
using rewriting::SummaryWithoutFit;

// How much work passes between two calls of `between_lines`: the bytes of
// the lines converted, each line counting kLineWork more for its own cost.
// A few tens of microseconds of work at the speed of the run.
constexpr std::size_t kWorkBetweenCalls = std::size_t{64} << 10;
constexpr std::size_t kLineWork = 64;

constexpr std::string_view kDefaultLineEnd = "\r\n";

constexpr std::string_view kCommas = ",,,";

// Rewrites `line`, of kind `kind`, as ConvertLine does.
void ConvertKnownLine(const RunSettings& settings, transforms::LineKind kind, std::string& line) {
  const std::size_t commas = ConvertInPlace(settings, kind, line);
  if (commas > 0) line.insert(transforms::kPlaceHeadLength, kCommas.substr(0, commas));
}

// Calls `between_lines` after every kWorkBetweenCalls of work.
class Pacer {
 public:
  explicit Pacer(const std::function<void()>& between_lines) : between_lines_(between_lines) {}

  void After(std::size_t line_size) {
    work_ += line_size + kLineWork;
    if (work_ < kWorkBetweenCalls) return;
    work_ = 0;
    if (between_lines_) between_lines_();
  }

 private:
  const std::function<void()>& between_lines_;
  std::size_t work_ = 0;
};

// Converts the lines of one run into `output`, noting what it changed in a
// `Summary` (SummaryKeeper, SummaryWithoutFit or NoSummary).
template <class Summary>
class LineConverter {
 public:
  // With `workers` threads, pieces of every block that `input` reads are
  // converted by a pool, as far as threads can be started for it; they are
  // let go before the input lets go of the block. Pieces and first stretch
  // are `piece_size` bytes; when `balances`, the first stretch changes from
  // block to block (Balance) and the pieces share what it leaves.
  LineConverter(const RunSettings& settings, io::InputFile& input, io::OutputFile& output,
                std::string_view line_end, const std::function<void()>& between_lines,
                std::size_t workers, std::size_t piece_size, bool balances, io::BitCount bit_count)
      : settings_(settings),
        input_(input),
        output_(output),
        line_end_(line_end),
        between_lines_(between_lines),
        pacer_(between_lines),
        rewriter_(settings, summary_),
        piece_size_(std::max<std::size_t>(piece_size, 1)),
        balances_(balances),
        bit_count_(bit_count),
        first_stretch_(piece_size_) {
    working_.reserve(io::kLongestText + kCommas.size());
    if (workers == 0) return;
    pool_ = std::make_unique<WorkPool>(workers);
    if (pool_->threads() == 0) {
      pool_.reset();
      return;
    }
    input_.set_before_next_block([this] { DropPieces(); });
  }
  ~LineConverter() {
    if (pool_) input_.set_before_next_block(nullptr);
  }
  LineConverter(const LineConverter&) = delete;
  LineConverter& operator=(const LineConverter&) = delete;

  // One line read by the line reader, not the last.
  void ConvertReadLine(std::string_view line) {
    const std::int64_t number = summary_.NextLine();
    const transforms::LineKind kind = transforms::ClassifyLine(line);
    if (kind == transforms::LineKind::kOther) {
      output_.WriteLine(line);
    } else {
      working_.assign(line);
      ConvertKnownLine(settings_, kind, working_);
      summary_.Written(kind, number, line, working_, 0);
      if (kind == transforms::LineKind::kPlace) summary_.PlaceWritten(number, working_, 0);
      output_.WriteLine(working_);
    }
    pacer_.After(line.size());
  }

  // The lines that follow as long as they stand in the buffer as they are,
  // once their NUL bytes are dropped there, converted there or in pieces by
  // the pool; the unchanged bytes between insertions go out as they stand,
  // line ends included.
  void ConvertOrdinaryLines() {
    if (pool_ && !cut_) CutPieces();
    for (;;) {
      const char* limit = NextPieceStart();
      if (limit != nullptr && NextLine() == limit) {
        WritePiece();
        continue;
      }
      const io::TakenLines taken = bit_count_ == io::BitCount::kInstruction
                                       ? ConvertLinesUpToCountingBits(limit)
                                       : ConvertLinesUpTo<io::BitCount::kPlain>(limit);
      if (taken.more || (limit != nullptr && NextLine() == limit)) continue;
      // Stopped before a line that may hold NUL bytes: without them it may
      // stand as it is. The bytes up to the next piece are this thread's.
      if (!input_.DropNulBytes(limit)) return;
    }
  }

  // The last line, as it was read.
  void WriteLastLine(std::string_view line) {
    const std::int64_t number = summary_.NextLine();
    if (transforms::ClassifyLine(line) == transforms::LineKind::kPlace)
      summary_.PlaceWritten(number, line, 0);
    output_.WriteLine(line);
  }

  RunSummary TakeSummary() { return summary_.Take(); }

 private:
  using Piece = rewriting::Piece<Summary>;

  // Where the next line of the input begins in its buffer.
  const char* NextLine() const { return input_.Unread().data(); }

  // Converts the ordinary lines from where the input stands up to `limit`
  // (null: as far as they go), about kWorkBetweenCalls of them at most.
  // The block run counting bits as `kCount` says.
  template <io::BitCount kCount>
  io::TakenLines ConvertLinesUpTo(const char* limit) {
    const std::int64_t first_number = summary_.lines() + 1;
    const char* unwritten = NextLine();
    const io::TakenLines taken = input_.TakeOrdinaryLines<kCount>(
        line_end_, rewriting::kTagSieve, kWorkBetweenCalls, limit,
        [&](std::span<char> line, std::int64_t index) {
          const std::size_t commas = rewriter_.Convert(first_number + index, line);
          if (commas == 0) return;
          const char* text = line.data() + transforms::kPlaceHeadLength;
          output_.WriteBytes(
              std::string_view(unwritten, static_cast<std::size_t>(text - unwritten)));
          output_.WriteCommas(commas);
          unwritten = text;
        });
    summary_.set_lines(summary_.lines() + taken.lines);
    const char* end = taken.bytes.data() + taken.bytes.size();
    output_.WriteBytes(std::string_view(unwritten, static_cast<std::size_t>(end - unwritten)));
    pacer_.After(taken.bytes.size() + static_cast<std::size_t>(taken.lines) * kLineWork);
    return taken;
  }

  PLACEFIX_COUNTS_BITS io::TakenLines ConvertLinesUpToCountingBits(const char* limit) {
    return ConvertLinesUpTo<io::BitCount::kInstruction>(limit);
  }

  // Cuts what is left of the block just read, but for a first stretch that
  // this thread converts while the pool begins, into pieces for the pool.
  void CutPieces() {
    cut_ = true;
    FindPieceStarts(input_.Unread());
    pieces_cut_ = starts_.empty() ? 0 : starts_.size() - 1;
    pieces_written_ = 0;
    for (std::size_t i = 0; i < pieces_cut_; ++i) {
      if (i == pieces_.size())
        pieces_.push_back(
            std::make_unique<Piece>(settings_, line_end_, LargestPiece(), bit_count_));
      pieces_[i]->Set(starts_[i], starts_[i + 1]);
      pool_->Start(pieces_[i]->job());
    }
  }

  // Where pieces begin in `unread` behind the first stretch, about a
  // piece's size apart, and where the last one ends, near the end.
  void FindPieceStarts(std::span<const char> unread) {
    const char* const end = unread.data() + unread.size();
    starts_.clear();
    const std::size_t first = std::min(first_stretch_, unread.size());
    // Balanced, one piece for each thread of the pool.
    const std::size_t threads = pool_->threads();
    const std::size_t size =
        balances_ ? std::max<std::size_t>((unread.size() - first + threads - 1) / threads, 1)
                  : piece_size_;
    for (const char* at = unread.data() + first; at < end;) {
      const char* start = rewriting::PieceStart(at, end, line_end_);
      if (start == nullptr) break;
      starts_.push_back(start);
      at = start + std::min(size, static_cast<std::size_t>(end - start));
    }
    if (starts_.empty()) return;
    const std::size_t tail = std::min<std::size_t>(kTail, piece_size_);
    const char* near_end = end - std::min(tail, static_cast<std::size_t>(end - starts_.back()));
    const char* last =
        rewriting::PieceStart(std::max(near_end, starts_.back() + 1), end, line_end_);
    if (last != nullptr) starts_.push_back(last);
  }

  // Where the next piece begins, null when none is left. Pieces begin
  // lines, so the input never stands past a piece it has not written; if it
  // did, the piece's job could still be reading the block that the input
  // goes on to let go, and the run ends rather than pass over it.
  const char* NextPieceStart() {
    if (pieces_written_ == pieces_cut_) return nullptr;
    const char* start = pieces_[pieces_written_]->from();
    if (start < NextLine()) throw std::logic_error("the conversion went past a piece");
    return start;
  }

  // Writes the next piece, once the pool has converted it, and goes on
  // behind the lines it took.
  void WritePiece() {
    Piece& piece = *pieces_[pieces_written_];
    if (balances_ && pieces_written_ == 0) Balance(piece.job().done());
    pool_->Wait(piece.job(), between_lines_);
    ++pieces_written_;
    piece.WriteInto(output_, summary_);
    input_.SkipTo(piece.taken_end());
    pacer_.After(piece.taken_bytes() + static_cast<std::size_t>(piece.lines()) * kLineWork);
  }

  // Makes the first stretch of the next block a step shorter when the pool
  // had the first piece of this one done before this thread came to it, a
  // step longer when this thread has to wait for it: so this thread and the
  // pool end their shares of a block at about the same time, whatever the
  // lines cost each (NUL bytes, which this thread drops where they stand,
  // cost it more) and whatever else the machine runs. It stays between half
  // a piece and half as much again: the pool keeps a share, and its pieces
  // the room taken for them (LargestPiece).
  void Balance(bool piece_done) {
    const std::size_t step = std::max<std::size_t>(piece_size_ / kBalanceSteps, 1);
    const std::size_t half = piece_size_ / 2;
    first_stretch_ = piece_done ? std::max(first_stretch_ - std::min(step, first_stretch_), half)
                                : std::min(first_stretch_ + step, piece_size_ + half);
  }

  // The bytes of the largest piece, but for a line: balanced, the threads
  // of the pool share what the shortest first stretch leaves of a block.
  std::size_t LargestPiece() const {
    return balances_ ? piece_size_ + piece_size_ / (2 * pool_->threads()) : piece_size_;
  }

  // Before the next block: no piece of this one is left to the pool, and
  // none is still reading it.
  void DropPieces() {
    if (pieces_written_ < pieces_cut_) pool_->Drain();
    pieces_cut_ = pieces_written_ = 0;
    cut_ = false;
  }

  // The last piece of a block ends within this many bytes of its end.
  static constexpr std::size_t kTail = 4096;
  // Balance moves the first stretch by this share of a piece's size.
  static constexpr std::size_t kBalanceSteps = 16;

  const RunSettings& settings_;
  io::InputFile& input_;
  io::OutputFile& output_;
  std::string_view line_end_;
  const std::function<void()>& between_lines_;
  Pacer pacer_;
  Summary summary_;
  rewriting::InPlaceRewriter<Summary> rewriter_;
  std::string working_;  // a line being converted, or the head of one
  const std::size_t piece_size_;
  const bool balances_;
  const io::BitCount bit_count_;  // how the block runs count bits
  std::size_t first_stretch_;     // bytes, for the next block cut into pieces
  bool cut_ = false;              // the block read last is cut into pieces
  std::vector<const char*> starts_;
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::size_t pieces_cut_ = 0;
  std::size_t pieces_written_ = 0;
  std::unique_ptr<WorkPool> pool_;  // last: it stops before the pieces go
};

// The threads that convert pieces beside the run's own: none where the
// input is read on the run's own thread (a small file, whose pieces would
// cost more to hand over than to convert), else as `tuning` says, or one
// for each further processor the program may use, at most three, none with
// two or fewer (the reading and the writing need theirs; measured: on two
// processors a third thread gains nothing, on four three gain most).
std::size_t Workers(const RunTuning& tuning, const io::InputFile& input) {
  if (tuning.line_by_line || input.background() != io::Background::kThread) return 0;
  if (tuning.workers) return *tuning.workers;
  const std::size_t processors = ProcessorsAvailable();
  return processors > 2 ? std::min<std::size_t>(processors - 1, 3) : 0;
}

// The bytes of a piece: as `tuning` says, or else a read's share for each of
// the `workers` and the run's own thread, so that each thread has about as
// much of a block to convert; the run's first stretch is then balanced from
// there (LineConverter::Balance).
std::size_t PieceSize(const RunTuning& tuning, std::size_t workers) {
  return tuning.piece_size.value_or(tuning.read_size / (workers + 1));
}

// The processor's instruction for counting bits where it has one and
// `tuning` does not ask for the plain count.
io::BitCount BitCountFor(const RunTuning& tuning) {
  return !tuning.plain_bit_count && io::ProcessorCountsBits() ? io::BitCount::kInstruction
                                                              : io::BitCount::kPlain;
}

// Converts every line from `first`, the first line of `input`, into
// `output`: all but the last by `settings`, the last as it was read.
template <class Summary>
RunSummary ConvertLines(const RunSettings& settings, io::InputFile& input, std::string_view first,
                        io::OutputFile& output, std::string_view line_end,
                        const std::function<void()>& between_lines, const RunTuning& tuning) {
  const std::size_t workers = Workers(tuning, input);
  LineConverter<Summary> converter(settings, input, output, line_end, between_lines, workers,
                                   PieceSize(tuning, workers), !tuning.piece_size,
                                   BitCountFor(tuning));
  std::string_view line = first;
  while (!input.AtEnd()) {
    converter.ConvertReadLine(line);
    if (!tuning.line_by_line) converter.ConvertOrdinaryLines();
    line = input.ReadLineView();
  }
  converter.WriteLastLine(line);
  return converter.TakeSummary();
}

// Where the input is read and the copy written: as `tuning` says, or else
// by the input's size, but on the run's own thread where the program has
// one processor, on which threads that read ahead and write behind could
// only take turns with the run's (measured on 400 MiB on one processor:
// about a tenth less CPU time and wall time).
io::Background InputBackground(const RunTuning& tuning) {
  if (tuning.background_io)
    return *tuning.background_io ? io::Background::kThread : io::Background::kCallersThread;
  return ProcessorsAvailable() == 1 ? io::Background::kCallersThread : io::Background::kBySize;
}

// The bytes gathered for each write of the copy: no more than the input
// held, so that a small file's copy takes no buffer larger than itself.
std::size_t WriteSize(const RunTuning& tuning, const io::InputFile& input) {
  const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(input.state().size, 1));
  return static_cast<std::size_t>(std::min<std::uint64_t>(size, tuning.write_size));
}

}  // namespace

void ConvertLine(const RunSettings& settings, std::string& line) {
  ConvertKnownLine(settings, transforms::ClassifyLine(line), line);
}

RunResult RunConversion(io::Disk& disk, const RunSettings& settings, const std::string& input_path,
                        const std::string& output_path, const std::function<void()>& between_lines,
                        const std::optional<io::FileIdentity>& expected_input,
                        const RunTuning& tuning, io::ExistingName existing) {
  io::InputFile input(disk, input_path, tuning.read_size, InputBackground(tuning));
  // A file put under the listed name since is not the file the user chose.
  if (expected_input && input.identity() != *expected_input)
    throw base::Failure("File not found", "opening " + input_path);
  // The copy gets the input's permissions, and is written where the input
  // is read.
  const OutputOpener open_output = [&](const io::InputFile& opened) {
    auto output = std::make_unique<io::OutputFile>(disk, output_path, WriteSize(tuning, opened),
                                                   existing, opened.background());
    output->set_permissions(opened.permissions());
    return output;
  };
  // What was read is the file only if nothing wrote to it meanwhile.
  const auto check_input = [&] {
    if (!input.Unchanged())
      throw base::Failure(io::ChangedByAnotherProgram(io::HostFileAt(input_path).name),
                          "reading " + input_path);
  };
  return ConvertInput(settings, input, open_output, between_lines, tuning, check_input);
}

RunResult ConvertInput(const RunSettings& settings, io::InputFile& input,
                       const OutputOpener& open_output, const std::function<void()>& between_lines,
                       const RunTuning& tuning, const std::function<void()>& check_input) {
  // The first line before the output exists, so that an empty or
  // unreadable input leaves no output behind.
  input.set_while_reading(between_lines);
  std::string_view line = input.ReadLineView();
  // The output ends its lines as the input's first line ends.
  const std::unique_ptr<io::OutputFile> output = open_output(input);
  output->set_while_writing(between_lines);
  const std::string_view first_line_end = input.first_line_end();
  const std::string_view line_end = first_line_end.empty() ? kDefaultLineEnd : first_line_end;
  output->set_line_end(line_end);
  RunResult result;
  if (!tuning.summary) {
    result.summary =
        ConvertLines<NoSummary>(settings, input, line, *output, line_end, between_lines, tuning);
  } else if (!tuning.fit_check) {
    result.summary = ConvertLines<SummaryWithoutFit>(settings, input, line, *output, line_end,
                                                     between_lines, tuning);
  } else {
    result.summary = ConvertLines<SummaryKeeper>(settings, input, line, *output, line_end,
                                                 between_lines, tuning);
  }
  if (check_input) check_input();
  result.input = input.state();
  input.Close();
  result.access = output->Close();
  result.copy = output->state();
  return result;
}

}  // namespace conversion
