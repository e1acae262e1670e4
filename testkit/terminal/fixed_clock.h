// A clock that always tells the same moment, so that tests can compare whole
// screens with the header bar's date and time in them.
#ifndef PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_
#define PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_

#include <string>
#include <utility>

#include "console/clock.h"

namespace testkit {

class FixedClock : public console::Clock {
 public:
  FixedClock(std::string date, std::string time) : date_(std::move(date)), time_(std::move(time)) {}
  std::string DateText() override { return date_; }
  std::string TimeText() override { return time_; }

 private:
  std::string date_;
  std::string time_;
};

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_
