// The conversion run: reads a GEDCOM file line by line and writes its
// converted copy.
#ifndef PLACEFIX_CONVERSION_CONVERSION_RUN_H_
#define PLACEFIX_CONVERSION_CONVERSION_RUN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/host_file.h"
#include "io/sequential_file.h"

namespace conversion {

// What the run does with the leading commas of place lines: the answers ADD
// and DELETE.
enum class Mode { kInsertCommas, kDeleteCommas };

struct RunSettings {
  Mode mode = Mode::kInsertCommas;
  bool split = false;  // split long place names first
};

// How many changed lines a RunSummary keeps, the first ones of the file.
constexpr std::size_t kKeptChangedLines = 4;

// One line the run changed: its number in the input (1-based), as read, as
// written (no line ends).
struct ChangedLine {
  std::int64_t number = 0;
  std::string read;
  std::string written;
  bool operator==(const ChangedLine&) const = default;
};

// What the run changed, for the rename question. A line counts as changed
// when it is written otherwise than it was read, line ends aside; the last
// line is copied as it is and so never counts.
struct RunSummary {
  std::int64_t lines = 0;                  // lines of the input, the last one included
  std::int64_t places_changed = 0;         // place lines whose text the run changed
  std::int64_t dates_changed = 0;          // date lines whose text the run changed
  std::vector<ChangedLine> first_changed;  // the first kKeptChangedLines changed lines
  bool operator==(const RunSummary&) const = default;
};

// How a run reads and writes; the same bytes come out whatever it says.
struct RunTuning {
  std::size_t read_size = io::InputFile::kReadSize;      // bytes per read of the input
  std::size_t write_size = io::OutputFile::kBufferSize;  // bytes per write of the copy
  bool line_by_line = false;                             // every line through the line reader
  bool summary = true;  // false: nothing is counted and the summary comes back empty
  // Threads that convert pieces of each read block beside the program's
  // own; none given: as many as the machine has to spare, at most three.
  std::optional<std::size_t> workers;
  std::size_t piece_size = std::size_t{256} << 10;  // bytes of a piece, about
};

// Rewrites one line that is not the file's last, by its kind: a place line
// loses its leading commas and has its long names split when `split`, then
// gets leading commas (kInsertCommas) or loses them (kDeleteCommas); a date line
// has its qualifiers rewritten; any other line stays.
void ConvertLine(const RunSettings& settings, std::string& line);

// Converts the file at `input_path` into `output_path` (host paths), a new
// file with the input's permissions that takes that name only once complete
// and on disk. Calls `between_lines` between lines, often enough that a key
// is noticed within a few milliseconds; it may throw to end the run, and
// whatever stood at `output_path` then stays as it was. When
// `expected_input` is given, `input_path` must name that file, or the run
// fails with "File not found". Returns what the run changed. Fails with
// base::Failure.
//
// Lines that stand in the read buffer as they are, ended as the output's
// lines end, are converted where they stand and go out in long stretches,
// each block read cut into pieces that other threads convert at the same
// time; every other line, and the last, goes through the line reader one by
// one. All ways write the same bytes.
RunSummary RunConversion(const RunSettings& settings, const std::string& input_path,
                         const std::string& output_path, const std::function<void()>& between_lines,
                         const std::optional<io::FileIdentity>& expected_input = std::nullopt,
                         const RunTuning& tuning = {});

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_CONVERSION_RUN_H_
