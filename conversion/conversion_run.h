// The conversion run: reads a GEDCOM file line by line and writes its
// converted copy.
#ifndef PLACEFIX_CONVERSION_CONVERSION_RUN_H_
#define PLACEFIX_CONVERSION_CONVERSION_RUN_H_

#include <functional>
#include <string>

namespace conversion {

// What the run does with the leading commas of place lines: the answers ADD
// and DELETE.
enum class Mode { kInsertCommas, kDeleteCommas };

struct RunSettings {
  Mode mode = Mode::kInsertCommas;
  bool split = false;  // split long place names first
};

// Rewrites one line that is not the file's last, by its kind: a place line
// loses its leading commas and has its long names split when `split`, then
// gets leading commas (kInsertCommas) or loses them (kDeleteCommas); a date line
// has its qualifiers rewritten; any other line stays.
void ConvertLine(const RunSettings& settings, std::string& line);

// Converts the file at `input_path` into `output_path` (host paths). Calls
// `between_lines` between lines, often enough that a key is noticed within a
// few milliseconds; it may throw to end the run. On return the output is
// complete, on disk and closed. Fails with base::Failure.
void RunConversion(const RunSettings& settings, const std::string& input_path,
                   const std::string& output_path, const std::function<void()>& between_lines);

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_CONVERSION_RUN_H_
