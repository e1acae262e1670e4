// The conversion run: reads a GEDCOM file line by line and writes its
// converted copy.
#ifndef PLACEFIX_CONVERSION_CONVERSION_RUN_H_
#define PLACEFIX_CONVERSION_CONVERSION_RUN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "conversion/run_summary.h"
#include "io/disk.h"
#include "io/host_file.h"
#include "io/new_file.h"

namespace io {
class InputFile;
class OutputFile;
}  // namespace io

namespace conversion {

// What a run leaves for the renames: the input as it read it, from start to
// end, and the copy as it put it in place, with how much of the input's
// access the copy took.
struct RunResult {
  RunSummary summary;
  io::FileState input;
  io::FileState copy;
  io::AccessCopied access = io::AccessCopied::kAll;
};

// How a run reads and writes; the same bytes come out whatever it says.
// The sizes by default are those of the input and output files' own (the
// run checks that they agree), so that this header needs none of theirs.
struct RunTuning {
  std::size_t read_size = std::size_t{1} << 20;   // bytes per read of the input
  std::size_t write_size = std::size_t{1} << 20;  // bytes per write of the copy
  bool line_by_line = false;                      // every line through the line reader
  bool summary = true;    // false: nothing is counted and the summary comes back empty
  bool fit_check = true;  // false: the place lines that do not fit PAF are not counted
  // Threads that convert pieces of each read block beside the program's
  // own, where the input is read by a thread of its own (see
  // `background_io`; a small file is not); none given: as many as the
  // machine has to spare, at most three.
  std::optional<std::size_t> workers;
  // Bytes of a piece, about; none given: a read's share for each thread,
  // the program's own among them.
  std::optional<std::size_t> piece_size;
  // false: the input is read and the copy written on the run's own thread,
  // not by threads that read ahead and write behind; true: by those
  // threads; none given: by the input's size, as io::Background::kBySize
  // chooses, but on the run's own thread where the program has one
  // processor. Neither buffer is larger than the input.
  std::optional<bool> background_io;
  // true: the block run counts bits in plain code even where the
  // processor has an instruction for it.
  bool plain_bit_count = false;
};

// Rewrites one line that is not the file's last, by its kind: a place line
// loses its leading commas and has its long names split when `split`, then
// gets leading commas (kInsertCommas) or loses them (kDeleteCommas); a date line
// has its qualifiers rewritten; any other line stays.
void ConvertLine(const RunSettings& settings, std::string& line);

// Converts the file at `input_path` into `output_path` (host paths) on
// `disk`, a new
// file with the input's permissions that takes that name only once complete
// and on disk. Calls `between_lines` between lines, often enough that a key
// is noticed within a few milliseconds; it may throw to end the run, and
// whatever stood at `output_path` then stays as it was. When
// `expected_input` is given, `input_path` must name that file, or the run
// fails with "File not found". An input that another program changed while
// it was read ends the run with the message ChangedByAnotherProgram gives,
// and no copy. Returns what the run changed and what it left. Fails with
// base::Failure.
//
// Lines that stand in the read buffer as they are, ended as the output's
// lines end, are converted where they stand and go out in long stretches,
// each block read cut into pieces that other threads convert at the same
// time; every other line, and the last, goes through the line reader one by
// one. All ways write the same bytes.
//
// With io::ExistingName::kRefused a file at `output_path` fails the run
// ("Path/File access error") before anything is written.
RunResult RunConversion(io::Disk& disk, const RunSettings& settings, const std::string& input_path,
                        const std::string& output_path, const std::function<void()>& between_lines,
                        const std::optional<io::FileIdentity>& expected_input = std::nullopt,
                        const RunTuning& tuning = {},
                        io::ExistingName existing = io::ExistingName::kReplaced);

// Makes the output of a run, once its first line is read.
using OutputOpener = std::function<std::unique_ptr<io::OutputFile>(const io::InputFile& input)>;

// The same run from `input`, open and not yet read, into the output that
// `open_output` makes, such as one over standard output; `check_input`,
// when given, is called once every line is converted, before the output
// is closed, and may throw to keep it from taking its name. Closes both.
RunResult ConvertInput(const RunSettings& settings, io::InputFile& input,
                       const OutputOpener& open_output, const std::function<void()>& between_lines,
                       const RunTuning& tuning = {},
                       const std::function<void()>& check_input = nullptr);

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_CONVERSION_RUN_H_
