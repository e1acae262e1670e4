#include "conversion/conversion_run.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Writes `line` to `output`: a place or date line converted in `working`,
// any other line as it is. Returns the kind of a line that the conversion
// changed, kOther for a line written as it was read.
transforms::LineKind WriteConverted(const RunSettings& settings, std::string_view line,
                                    std::string& working, dos::OutputFile& output) {
  const transforms::LineKind kind = transforms::ClassifyLine(line);
  if (kind == transforms::LineKind::kOther) {
    output.WriteLine(line);
    return kind;
  }
  working.assign(line);
  ConvertKnownLine(settings, kind, working);
  output.WriteLine(working);
  return working == line ? transforms::LineKind::kOther : kind;
}

// Adds line `number`, changed from `read` to `written`, to `kept`. Out of
// line: it runs for the first few changed lines only.
[[gnu::noinline]] void KeepChanged(std::vector<ChangedLine>& kept, std::int64_t number,
                                   std::string_view read, std::string_view written) {
  kept.push_back({number, std::string(read), std::string(written)});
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
  // The counts stay apart from the kept lines, so that they can stay in
  // registers; whether a line changes follows the file, not a pattern, so
  // they are added without a branch.
  std::int64_t number = 0;
  std::int64_t places_changed = 0;
  std::int64_t dates_changed = 0;
  std::vector<ChangedLine> kept;
  while (!input.AtEnd()) {
    ++number;
    const transforms::LineKind changed = WriteConverted(settings, line, working, output);
    places_changed += changed == transforms::LineKind::kPlace;
    dates_changed += changed == transforms::LineKind::kDate;
    if (changed != transforms::LineKind::kOther && kept.size() < kKeptChangedLines) [[unlikely]]
      KeepChanged(kept, number, line, working);
    pacer.After(line);
    line = input.ReadLineView();
  }
  // 5-6. The last line as it was read.
  output.WriteLine(line);
  input.Close();
  output.Close();
  return RunSummary{number + 1, places_changed, dates_changed, std::move(kept)};
}

}  // namespace conversion
