#include "conversion/conversion_run.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "dos/sequential_file.h"
#include "transforms/date_qualifiers.h"
#include "transforms/leading_commas.h"
#include "transforms/line_kind.h"
#include "transforms/long_names.h"

namespace conversion {
namespace {

// How much work passes between two calls of `between_lines`: the bytes of
// the lines converted, each line counting kLineWork more for its own cost.
// A few tens of microseconds of work at the speed of the run.
constexpr std::size_t kWorkBetweenCalls = std::size_t{64} << 10;
constexpr std::size_t kLineWork = 64;

constexpr std::string_view kDefaultLineEnd = "\r\n";

void ConvertPlaceLine(const RunSettings& settings, std::string& line) {
  if (settings.split) {
    transforms::DeleteLeadingCommas(line);
    transforms::SplitLongNames(line);
  }
  if (settings.mode == Mode::kInsertCommas) {
    transforms::InsertLeadingCommas(line);
  } else {
    transforms::DeleteLeadingCommas(line);
  }
}

// Rewrites `line`, of kind `kind`, as ConvertLine does.
void ConvertKnownLine(const RunSettings& settings, transforms::LineKind kind, std::string& line) {
  switch (kind) {
    case transforms::LineKind::kPlace:
      ConvertPlaceLine(settings, line);
      break;
    case transforms::LineKind::kDate:
      transforms::RewriteDateQualifiers(line);
      break;
    case transforms::LineKind::kOther:
      break;
  }
}

// Counts line `number`, of kind `kind`, in `summary` as changed from `read`
// to `written`, keeping it while fewer than kKeptChangedLines are kept.
void NoteChanged(RunSummary& summary, transforms::LineKind kind, std::int64_t number,
                 std::string_view read, std::string_view written) {
  ++(kind == transforms::LineKind::kPlace ? summary.places_changed : summary.dates_changed);
  if (summary.first_changed.size() < kKeptChangedLines)
    summary.first_changed.push_back({number, std::string(read), std::string(written)});
}

// Writes `line`, line `number` of the input, to `output`: a place or date
// line converted in `working` and counted in `summary` when that changed
// it, any other line as it is.
void WriteConverted(const RunSettings& settings, std::int64_t number, std::string_view line,
                    std::string& working, dos::OutputFile& output, RunSummary& summary) {
  const transforms::LineKind kind = transforms::ClassifyLine(line);
  if (kind == transforms::LineKind::kOther) {
    output.WriteLine(line);
    return;
  }
  working.assign(line);
  ConvertKnownLine(settings, kind, working);
  output.WriteLine(working);
  if (working != line) NoteChanged(summary, kind, number, line, working);
}

// Calls `between_lines` after every kWorkBetweenCalls of work.
class Pacer {
 public:
  explicit Pacer(const std::function<void()>& between_lines) : between_lines_(between_lines) {}

  void After(std::string_view line) {
    work_ += line.size() + kLineWork;
    if (work_ < kWorkBetweenCalls) return;
    work_ = 0;
    if (between_lines_) between_lines_();
  }

 private:
  const std::function<void()>& between_lines_;
  std::size_t work_ = 0;
};

}  // namespace

void ConvertLine(const RunSettings& settings, std::string& line) {
  ConvertKnownLine(settings, transforms::ClassifyLine(line), line);
}

RunSummary RunConversion(const RunSettings& settings, const std::string& input_path,
                         const std::string& output_path, const std::function<void()>& between_lines,
                         const std::optional<dos::FileIdentity>& expected_input) {
  // 1-2. The input, and its first line before the output exists, so that an
  // empty or unreadable input leaves no output behind. A file put under the
  // listed name since is not the file the user chose.
  dos::InputFile input(input_path);
  if (expected_input && input.identity() != *expected_input)
    throw base::Failure("File not found", "opening " + input_path);
  std::string_view line = input.ReadLineView();
  // 3. The output, ending its lines as the input's first line ends, with
  // the input's permissions.
  dos::OutputFile output(output_path);
  output.set_permissions(input.permissions());
  const std::string_view line_end = input.first_line_end();
  output.set_line_end(line_end.empty() ? kDefaultLineEnd : line_end);
  // 4. Every line but the last is converted.
  std::string working;
  working.reserve(dos::kLongestText + 3);
  Pacer pacer(between_lines);
  RunSummary summary;
  while (!input.AtEnd()) {
    WriteConverted(settings, ++summary.lines, line, working, output, summary);
    pacer.After(line);
    line = input.ReadLineView();
  }
  // 5-6. The last line as it was read.
  output.WriteLine(line);
  ++summary.lines;
  input.Close();
  output.Close();
  return summary;
}

}  // namespace conversion
