// The rewriting of the lines of a run where they stand, and the counting of
// what it changed, shared by the run's own thread and the threads that
// convert pieces of it.
#ifndef PLACEFIX_CONVERSION_LINE_REWRITING_H_
#define PLACEFIX_CONVERSION_LINE_REWRITING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "conversion/conversion_run.h"
#include "io/line_blocks.h"
#include "io/sequential_file.h"
#include "transforms/date_qualifiers.h"
#include "transforms/leading_commas.h"
#include "transforms/line_kind.h"
#include "transforms/long_names.h"
#include "transforms/paf_fit.h"

namespace conversion {
namespace rewriting {

// The lines the block run hands out: those whose tag may be a place or a
// date tag, by its first letter.
inline constexpr io::LineSieve kTagSieve{transforms::kTagColumn,
                                         {transforms::kPlaceTag[0], transforms::kDateTag[0]}};

// What the split and the insertion do to a place line.
struct PlaceRewrite {
  bool cut = false;        // the split wrote a comma
  std::size_t commas = 0;  // the commas the insertion puts at column 8
};

// The split, if asked for, then the insertion's count (0 when deleting);
// with the split, the insertion takes the split's own count of commas.
inline PlaceRewrite SplitAndCount(const RunSettings& settings, std::span<char> line) {
  if (settings.mode != Mode::kInsertCommas)
    return {settings.split && transforms::SplitLongNames(line), 0};
  if (!settings.split)
    return {false, transforms::MissingLeadingCommas(std::string_view(line.data(), line.size()))};
  const transforms::SplitOutcome split = transforms::SplitLongNamesCounting(line);
  return {split.cut, transforms::MissingLeadingCommas(line.size(), split.commas)};
}

// The same for a line whose place text holds at most kMaskedText bytes and
// has the commas and blanks `bits`, which then get the commas the split
// wrote: the commas are counted and the long parts found from the bits.
inline PlaceRewrite SplitAndCount(const RunSettings& settings, std::span<char> line,
                                  transforms::TextBits& bits) {
  if (settings.mode != Mode::kInsertCommas)
    return {settings.split && transforms::SplitLongNamesCounting(line, bits).cut, 0};
  if (!settings.split) {
    // The commas of columns 8 to the next-to-last one.
    const std::uint64_t before_last = bits.commas & transforms::CountedColumns(line.size());
    return {false, transforms::MissingLeadingCommas(line.size(), transforms::SetBits(before_last))};
  }
  const transforms::SplitOutcome split = transforms::SplitLongNamesCounting(line, bits);
  return {split.cut, transforms::MissingLeadingCommas(line.size(), split.commas)};
}

// The transforms of a place line that keep its length, then the number of
// commas that the insertion puts at column 8 (0 when deleting).
inline std::size_t ConvertPlaceText(const RunSettings& settings, std::span<char> line) {
  // The deletion runs before the split, and in place of the insertion.
  if (settings.split) transforms::DeleteLeadingCommas(line);
  const std::size_t commas = SplitAndCount(settings, line).commas;
  if (settings.mode == Mode::kDeleteCommas) transforms::DeleteLeadingCommas(line);
  return commas;
}

// Rewrites `line`, of kind `kind`, where it stands, all but the insertion:
// returns the commas still to be put at column 8.
inline std::size_t ConvertInPlace(const RunSettings& settings, transforms::LineKind kind,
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

// Counts the lines and notes the changed ones; with `kCheckFit`, counts
// the place lines that do not fit PAF as well.
template <bool kCheckFit>
class BasicSummaryKeeper {
 public:
  // Whether it checks the fit of place lines.
  static constexpr bool kChecksFit = kCheckFit;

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
  // A place line numbered `number` is written as `text` with `commas` put
  // at column 8.
  void PlaceWritten(std::int64_t number, std::string_view text, std::size_t commas) {
    if constexpr (kCheckFit) {
      if (!transforms::CheckPlaceFit(text, commas).fits()) TooLong(number);
    }
  }
  // The same for a place text of at most kMaskedText bytes, with its bits.
  void PlaceWritten(std::int64_t number, std::string_view text, std::size_t commas,
                    const transforms::TextBits& bits) {
    if constexpr (kCheckFit) {
      if (!transforms::PlaceFits(text, commas, bits)) TooLong(number);
    }
  }
  RunSummary Take() { return std::move(summary_); }
  // Adds what `piece` counted and noted of the lines that follow the lines
  // counted so far, its lines numbered from 1.
  void Merge(BasicSummaryKeeper& piece) {
    RunSummary& from = piece.summary_;
    summary_.places_changed += from.places_changed;
    summary_.dates_changed += from.dates_changed;
    if (summary_.places_too_long == 0 && from.places_too_long > 0)
      summary_.first_too_long = summary_.lines + from.first_too_long;
    summary_.places_too_long += from.places_too_long;
    for (ChangedLine& line : from.first_changed) {
      if (!KeepsChangedLines()) break;
      summary_.first_changed.push_back(
          {summary_.lines + line.number, std::move(line.read), std::move(line.written)});
    }
    summary_.lines += from.lines;
  }

 private:
  void TooLong(std::int64_t number) {
    if (summary_.places_too_long++ == 0) summary_.first_too_long = number;
  }
  void Keep(std::int64_t number, std::string_view read, std::string_view text, std::size_t commas) {
    std::string written(text);
    written.insert(std::min(transforms::kPlaceHeadLength, written.size()), commas, ',');
    summary_.first_changed.push_back({number, std::string(read), std::move(written)});
  }

  RunSummary summary_;
};

using SummaryKeeper = BasicSummaryKeeper<true>;
// The same without the count of places that do not fit, to show its cost.
using SummaryWithoutFit = BasicSummaryKeeper<false>;

// In place of SummaryKeeper where nothing is to be counted: the lines are
// numbered, nothing is noted, and the summary stays empty.
class NoSummary {
 public:
  static constexpr bool kChecksFit = false;
  std::int64_t NextLine() { return ++lines_; }
  std::int64_t lines() const { return lines_; }
  void set_lines(std::int64_t lines) { lines_ = lines; }
  void Written(transforms::LineKind, std::int64_t, std::string_view, std::string_view,
               std::size_t) {}
  bool KeepsChangedLines() const { return false; }
  void Changed(transforms::LineKind, std::int64_t, std::string_view, std::string_view,
               std::size_t) {}
  void PlaceWritten(std::int64_t, std::string_view, std::size_t) {}
  void PlaceWritten(std::int64_t, std::string_view, std::size_t, const transforms::TextBits&) {}
  RunSummary Take() { return RunSummary{}; }
  void Merge(const NoSummary& piece) { lines_ += piece.lines_; }

 private:
  std::int64_t lines_ = 0;
};

// The commas and blanks of the place text of `line`, from column 8, where it
// is short enough to have them as bits, as most are.
inline std::optional<transforms::TextBits> PlaceTextBits(std::span<const char> line) {
  const std::size_t size = line.size() - std::min(line.size(), transforms::kPlaceHeadLength);
  if (size > transforms::kMaskedText) return std::nullopt;
  const io::PairBits found = io::PairBitsOf<',', ' '>(line.data() + (line.size() - size), size);
  return transforms::TextBits{found.first, found.second};
}

// Rewrites ordinary lines where they stand, noting what it changed in a
// `Summary` (SummaryKeeper or NoSummary).
template <class Summary>
class InPlaceRewriter {
 public:
  InPlaceRewriter(const RunSettings& settings, Summary& summary)
      : settings_(settings), summary_(summary) {
    read_.reserve(io::kLongestText);
  }

  // Rewrites `line` where it stands, all but the insertion: returns the
  // commas still to be put at column 8. The line is line `number` of the
  // input. The line as read is kept aside only when a rewrite in place may
  // change it.
  std::size_t Convert(std::int64_t number, std::span<char> line) {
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

 private:
  std::size_t ConvertPlaceLine(std::int64_t number, std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    // The deletion runs before the split, and in place of the insertion;
    // where it leaves the line as it is, so does the one after the split,
    // since the split never writes at column 8: then only a comma that the
    // split writes or the insertion adds makes it another line.
    const bool deletes = (settings_.split || settings_.mode == Mode::kDeleteCommas) &&
                         transforms::DeletionMayChange(text);
    const bool keep = deletes || summary_.KeepsChangedLines();
    if (keep) read_.assign(text);
    std::optional<transforms::TextBits> bits;
    const PlaceRewrite rewrite = RewritePlaceText(line, deletes, bits);
    if (deletes) {
      summary_.Written(transforms::LineKind::kPlace, number, read_, text, rewrite.commas);
    } else if (rewrite.cut || rewrite.commas > 0) {
      summary_.Changed(transforms::LineKind::kPlace, number, keep ? read_ : text, text,
                       rewrite.commas);
    }
    if (bits) {
      summary_.PlaceWritten(number, text, rewrite.commas, *bits);
    } else {
      summary_.PlaceWritten(number, text, rewrite.commas);
    }
    return rewrite.commas;
  }

  // The deletion before the split where `deletes`, the split and the count
  // of the insertion, the deletion after them where `deletes` in place of
  // the insertion; `bits` gets the bits of the place text as written where
  // the text is short enough and something uses them: the split, the count
  // of commas and the check of the fit. A deletion moves the text, so the
  // bits are found again behind it, and only where the check needs them.
  PlaceRewrite RewritePlaceText(std::span<char> line, bool deletes,
                                std::optional<transforms::TextBits>& bits) {
    const bool rewrite_uses_bits = settings_.split || settings_.mode == Mode::kInsertCommas;
    if (deletes && settings_.split) transforms::DeleteLeadingCommas(line);
    if (rewrite_uses_bits) bits = PlaceTextBits(line);
    const PlaceRewrite rewrite =
        bits ? SplitAndCount(settings_, line, *bits) : SplitAndCount(settings_, line);
    // Behind the deletion before the split, the one after it changes only a
    // text that begins with a comma or blank again (", ,Bath" left ",Bath"),
    // since the split never writes at column 8.
    const bool deletes_after = deletes && settings_.mode == Mode::kDeleteCommas &&
                               (!settings_.split || transforms::DeletionMayChange(std::string_view(
                                                        line.data(), line.size())));
    if (deletes_after) {
      transforms::DeleteLeadingCommas(line);
      bits.reset();
      if (Summary::kChecksFit) bits = PlaceTextBits(line);
    } else if (Summary::kChecksFit && !rewrite_uses_bits) {
      bits = PlaceTextBits(line);
    }
    return rewrite;
  }

  void ConvertDateLine(std::int64_t number, std::span<char> line) {
    const std::string_view text(line.data(), line.size());
    const transforms::DateQualifiers found = FindDateQualifiers(text);
    if (!found.Any()) return;
    if (summary_.KeepsChangedLines()) read_.assign(text);
    transforms::WriteDateQualifiers(line, found);
    summary_.Changed(transforms::LineKind::kDate, number, read_, text, 0);
  }

  // Most date lines are short enough that the vector code finds where a
  // qualifier may begin, P or C in either case, for the search.
  static transforms::DateQualifiers FindDateQualifiers(std::string_view text) {
    if (text.size() > io::kMaskBytes) return transforms::FindDateQualifiers(text);
    const io::PairBits starts = io::PairBitsOf<'p', 'c', ' '>(text.data(), text.size());
    if ((starts.first | starts.second) == 0) return {};
    return transforms::FindDateQualifiers(text, starts.first | starts.second);
  }

  const RunSettings& settings_;
  Summary& summary_;
  std::string read_;  // a line as read, while it is converted where it stands
};

}  // namespace rewriting
}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_LINE_REWRITING_H_
