// The check of the text a conversion writes: each place line that does not
// fit PAF's four levels of 16 characters, as the lines come out of the run.
#ifndef PLACEFIX_BATCH_FIT_CHECK_H_
#define PLACEFIX_BATCH_FIT_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "io/new_file.h"
#include "transforms/paf_fit.h"

namespace batch {

// Why the place line `line` does not fit, as `fit` found: "part 2,
// "Frampton on Severn", has 18 characters, more than 16" or "5 parts, more
// than 4".
std::string MisfitReason(std::string_view line, const transforms::PlaceFit& fit);

// Takes the text a run writes, whose lines all end alike (CR LF, LF or CR),
// and hands each place line that does not fit to `report` with its number.
class FitCheck : public io::WriteTarget {
 public:
  using Report = std::function<void(std::int64_t number, std::string_view line,
                                    const transforms::PlaceFit& fit)>;
  explicit FitCheck(Report report) : report_(std::move(report)) {}

  void Write(const char* data, std::size_t size) override;
  // The end of the text: a line without its end is checked too.
  void SyncData() override;

  std::int64_t misfits() const { return misfits_; }

 private:
  void Check(std::string_view line);

  Report report_;
  std::string partial_;  // a line not yet ended
  bool after_cr_ = false;
  std::int64_t lines_ = 0;
  std::int64_t misfits_ = 0;
};

}  // namespace batch

#endif  // PLACEFIX_BATCH_FIT_CHECK_H_
