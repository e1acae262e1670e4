/*
 * Cuts the text written to it into lines, counts them and reports each place line that does not
 * fit. A write may end anywhere, so an unfinished line waits in partial_, and after_cr_ remembers
 * a CR that was the last byte; SyncData checks a final line that has no line end.
 */
#include "batch/fit_check.h"

#include <algorithm>

#include "transforms/leading_commas.h"
#include "transforms/line_kind.h"

namespace batch {
namespace {

// Part `part` (1 for the leftmost) of the place text of `line`, without the
// blanks at its ends.
std::string_view PlacePart(std::string_view line, std::size_t part) {
  std::string_view text =
      line.size() > transforms::kPlaceHeadLength ? line.substr(transforms::kPlaceHeadLength) : "";
  for (std::size_t k = 1; k < part && !text.empty(); ++k) {
    const std::size_t comma = text.find(',');
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  // With no further comma, find gives npos and substr keeps the rest. Part 2 of "a, b ,c" is " b "
  // here and "b" once trimmed.
  text = text.substr(0, text.find(','));
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace

std::string MisfitReason(std::string_view line, const transforms::PlaceFit& fit) {
  if (fit.misfit == transforms::Misfit::kTooManyParts) {
    return std::to_string(fit.parts) + " parts, more than " +
           std::to_string(transforms::kPafLevels);
  }
  return "part " + std::to_string(fit.part) + ", \"" + std::string(PlacePart(line, fit.part)) +
         "\", has " + std::to_string(fit.length) + " characters, more than " +
         std::to_string(transforms::kPafFieldLength);
}

void FitCheck::Write(const char* data, std::size_t size) {
  const std::string_view text(data, size);
  std::size_t from = 0;
  // The CR already ended its line in the call before; taking this LF as another end would count an
  // empty line and put later numbers one too high.
  if (after_cr_ && !text.empty() && text[0] == '\n') from = 1;  // the LF of a CR LF
  after_cr_ = false;
  for (std::size_t at = from; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '\r' && c != '\n') continue;
    partial_.append(text.substr(from, at - from));
    Check(partial_);
    partial_.clear();
    if (c == '\r' && at + 1 == text.size()) after_cr_ = true;
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    from = at + 1;
  }
  partial_.append(text.substr(std::min(from, text.size())));
}

void FitCheck::SyncData() {
  if (!partial_.empty()) Check(partial_);
  partial_.clear();
}

void FitCheck::Check(std::string_view line) {
  // Counted before the kind is looked at, so the reported number is the line's position among all
  // lines, from 1.
  ++lines_;
  if (transforms::ClassifyLine(line) != transforms::LineKind::kPlace) return;
  const transforms::PlaceFit fit = transforms::CheckPlaceFit(line);
  if (fit.fits()) return;
  ++misfits_;
  report_(lines_, line, fit);
}

}  // namespace batch
