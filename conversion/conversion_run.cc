#include "conversion/conversion_run.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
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
constexpr std::string_view kCommas = ",,,";

// What the split and the insertion do to a place line.
struct PlaceRewrite {
  bool cut = false;        // the split wrote a comma
  std::size_t commas = 0;  // the commas the insertion puts at column 8
};

// The split, if asked for, then the insertion's count (0 when deleting);
// with the split, the insertion takes the split's own count of commas.
PlaceRewrite SplitAndCount(const RunSettings& settings, std::span<char> line) {
  if (settings.mode != Mode::kInsertCommas)
    return {settings.split && transforms::SplitLongNames(line), 0};
  if (!settings.split)
    return {false, transforms::MissingLeadingCommas(std::string_view(line.data(), line.size()))};
  const transforms::SplitOutcome split = transforms::SplitLongNamesCounting(line);
  return {split.cut, transforms::MissingLeadingCommas(line.size(), split.commas)};
}

// The transforms of a place line that keep its length, then the number of
// commas that the insertion puts at column 8 (0 when deleting).
std::size_t ConvertPlaceText(const RunSettings& settings, std::span<char> line) {
  // The deletion runs before the split, and in place of the insertion.
  if (settings.split) transforms::DeleteLeadingCommas(line);
  const std::size_t commas = SplitAndCount(settings, line).commas;
  if (settings.mode == Mode::kDeleteCommas) transforms::DeleteLeadingCommas(line);
  return commas;
}

// Rewrites `line`, of kind `kind`, where it stands, all but the insertion:
// returns the commas still to be put at column 8.
std::size_t ConvertInPlace(const RunSettings& settings, transforms::LineKind kind,
                           std::span<char> line) {
  switch (kind) {
    case transforms::LineKind::kPlace:
      return ConvertPlaceText(settings, line);
    case transforms::LineKind::kDate:
      transforms::RewriteDateQualifiers(line);
      return 0;
    case transforms::LineKind::kOther:
      break;
  }
  return 0;
}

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

// Counts the lines and notes the changed ones.
class SummaryKeeper {
 public:
  // The line just read is the next line.
  std::int64_t NextLine() { return ++summary_.lines; }
  std::int64_t lines() const { return summary_.lines; }
  void set_lines(std::int64_t lines) { summary_.lines = lines; }
  // A line of kind `kind`, numbered `number`, read as `read`, is written as
  // `text` with `commas` put at column 8.
  void Written(transforms::LineKind kind, std::int64_t number, std::string_view read,
               std::string_view text, std::size_t commas) {
    if (commas > 0 || text != read) Changed(kind, number, read, text, commas);
  }
  // Whether a changed line is still kept with its text.
  bool KeepsChangedLines() const { return summary_.first_changed.size() < kKeptChangedLines; }
  // The same as Written for a line known to be changed. Most lines are
  // only counted, so that part stays small enough to be inlined.
  void Changed(transforms::LineKind kind, std::int64_t number, std::string_view read,
               std::string_view text, std::size_t commas) {
    ++(kind == transforms::LineKind::kPlace ? summary_.places_changed : summary_.dates_changed);
    if (KeepsChangedLines()) Keep(number, read, text, commas);
  }
  RunSummary Take() { return std::move(summary_); }

 private:
  void Keep(std::int64_t number, std::string_view read, std::string_view text, std::size_t commas) {
    std::string written(text);
    written.insert(std::min(transforms::kPlaceHeadLength, written.size()), commas, ',');
    summary_.first_changed.push_back({number, std::string(read), std::move(written)});
  }

  RunSummary summary_;
};

// In place of SummaryKeeper where nothing is to be counted: the lines are
// numbered, nothing is noted, and the summary stays empty.
class NoSummary {
 public:
  std::int64_t NextLine() { return ++lines_; }
  std::int64_t lines() const { return lines_; }
  void set_lines(std::int64_t lines) { lines_ = lines; }
  void Written(transforms::LineKind, std::int64_t, std::string_view, std::string_view,
               std::size_t) {}
  bool KeepsChangedLines() const { return false; }
  void Changed(transforms::LineKind, std::int64_t, std::string_view, std::string_view,
               std::size_t) {}
  RunSummary Take() { return RunSummary{}; }

 private:
  std::int64_t lines_ = 0;
};

// Converts the lines of one run into `output`, noting what it changed in a
// `Summary` (SummaryKeeper or NoSummary).
template <class Summary>
class LineConverter {
 public:
  LineConverter(const RunSettings& settings, dos::OutputFile& output, std::string_view line_end,
                const std::function<void()>& between_lines)
      : settings_(settings), output_(output), line_end_(line_end), pacer_(between_lines) {
    working_.reserve(dos::kLongestText + kCommas.size());
    read_.reserve(dos::kLongestText);
  }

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
      output_.WriteLine(working_);
    }
    pacer_.After(line.size());
  }

  // The lines that follow as long as they stand in the buffer as they are,
  // converted there; the unchanged bytes between insertions go out as they
  // stand, line ends included.
  void ConvertOrdinaryLines(dos::InputFile& input) {
    const char* unwritten = nullptr;
    const char* end = nullptr;
    std::int64_t number = summary_.lines();
    input.TakeOrdinaryLines(line_end_, [&](std::span<char> line) {
      if (unwritten == nullptr) unwritten = line.data();
      end = line.data() + line.size() + line_end_.size();
      const std::size_t commas = ConvertOrdinaryLine(++number, line);
      if (commas > 0) {
        const char* text = line.data() + transforms::kPlaceHeadLength;
        output_.WriteBytes(std::string_view(unwritten, static_cast<std::size_t>(text - unwritten)));
        output_.WriteCommas(commas);
        unwritten = text;
      }
      pacer_.After(line.size());
    });
    summary_.set_lines(number);
    if (unwritten != nullptr)
      output_.WriteBytes(std::string_view(unwritten, static_cast<std::size_t>(end - unwritten)));
  }

  // The last line, as it was read.
  void WriteLastLine(std::string_view line) {
    summary_.NextLine();
    output_.WriteLine(line);
  }

  RunSummary TakeSummary() { return summary_.Take(); }

 private:
  // Rewrites `line` where it stands, all but the insertion: returns the
  // commas still to be put at column 8. The line is line `number` of the
  // input. The line as read is kept aside only
  // when a rewrite in place may change it.
  std::size_t ConvertOrdinaryLine(std::int64_t number, std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    switch (transforms::ClassifyLine(text)) {
      case transforms::LineKind::kPlace:
        return ConvertPlaceLine(number, line);
      case transforms::LineKind::kDate:
        ConvertDateLine(number, line);
        return 0;
      case transforms::LineKind::kOther:
        break;
    }
    return 0;
  }

  std::size_t ConvertPlaceLine(std::int64_t number, std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    // The deletion runs before the split, and in place of the insertion.
    const bool deletes = settings_.split || settings_.mode == Mode::kDeleteCommas;
    if (deletes && transforms::DeletionMayChange(text)) {
      read_.assign(text);
      const std::size_t commas = ConvertPlaceText(settings_, line);
      summary_.Written(transforms::LineKind::kPlace, number, read_, text, commas);
      return commas;
    }
    // No deletion changes the line, before the split or after it, since the
    // split never writes at column 8: only a comma that the split writes or
    // the insertion adds makes it another line.
    const bool keep = summary_.KeepsChangedLines();
    if (keep) read_.assign(text);
    const PlaceRewrite rewrite = SplitAndCount(settings_, line);
    if (rewrite.cut || rewrite.commas > 0) {
      summary_.Changed(transforms::LineKind::kPlace, number, keep ? read_ : text, text,
                       rewrite.commas);
    }
    return rewrite.commas;
  }

  void ConvertDateLine(std::int64_t number, std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    const transforms::DateQualifiers found = transforms::FindDateQualifiers(text);
    if (!found.Any()) return;
    if (summary_.KeepsChangedLines()) read_.assign(text);
    transforms::WriteDateQualifiers(line, found);
    summary_.Changed(transforms::LineKind::kDate, number, read_, text, 0);
  }

  const RunSettings& settings_;
  dos::OutputFile& output_;
  std::string_view line_end_;
  Pacer pacer_;
  Summary summary_;
  std::string working_;  // a line being converted, or the head of one
  std::string read_;     // a line as read, while it is converted where it stands
};

// Converts every line from `first`, the first line of `input`, into
// `output`: all but the last by `settings`, the last as it was read.
template <class Summary>
RunSummary ConvertLines(const RunSettings& settings, dos::InputFile& input, std::string_view first,
                        dos::OutputFile& output, std::string_view line_end,
                        const std::function<void()>& between_lines, const RunTuning& tuning) {
  LineConverter<Summary> converter(settings, output, line_end, between_lines);
  std::string_view line = first;
  while (!input.AtEnd()) {
    converter.ConvertReadLine(line);
    if (!tuning.line_by_line) converter.ConvertOrdinaryLines(input);
    line = input.ReadLineView();
  }
  converter.WriteLastLine(line);
  return converter.TakeSummary();
}

}  // namespace

void ConvertLine(const RunSettings& settings, std::string& line) {
  ConvertKnownLine(settings, transforms::ClassifyLine(line), line);
}

RunSummary RunConversion(const RunSettings& settings, const std::string& input_path,
                         const std::string& output_path, const std::function<void()>& between_lines,
                         const std::optional<dos::FileIdentity>& expected_input,
                         const RunTuning& tuning) {
  // The input, and its first line before the output exists, so that an
  // empty or unreadable input leaves no output behind. A file put under the
  // listed name since is not the file the user chose.
  dos::InputFile input(input_path, tuning.read_size);
  if (expected_input && input.identity() != *expected_input)
    throw base::Failure("File not found", "opening " + input_path);
  input.set_while_reading(between_lines);
  std::string_view line = input.ReadLineView();
  // The output, ending its lines as the input's first line ends, with
  // the input's permissions.
  dos::OutputFile output(output_path, tuning.write_size);
  output.set_permissions(input.permissions());
  output.set_while_writing(between_lines);
  const std::string_view first_line_end = input.first_line_end();
  const std::string_view line_end = first_line_end.empty() ? kDefaultLineEnd : first_line_end;
  output.set_line_end(line_end);
  RunSummary summary = tuning.summary ? ConvertLines<SummaryKeeper>(settings, input, line, output,
                                                                    line_end, between_lines, tuning)
                                      : ConvertLines<NoSummary>(settings, input, line, output,
                                                                line_end, between_lines, tuning);
  input.Close();
  output.Close();
  return summary;
}

}  // namespace conversion
