// The settings of a conversion run and what it changed: plain values that
// the screens show, apart from how the run reads and writes.
#ifndef PLACEFIX_CONVERSION_RUN_SUMMARY_H_
#define PLACEFIX_CONVERSION_RUN_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  // Place lines that do not fit PAF's four levels of 16 characters as they
  // are written (transforms/paf_fit.h), the last line included, and the
  // number of the first (0 when none).
  std::int64_t places_too_long = 0;
  std::int64_t first_too_long = 0;
  bool operator==(const RunSummary&) const = default;
};

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_RUN_SUMMARY_H_
