// A clock for tests: the date and time always tell the same moment, so that
// tests can compare whole screens with the header bar in them, and the
// steady time moves on a second at every reading, so that every step of the
// program looks at the terminal, the steps of long work included.
#ifndef PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_
#define PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_

#include <chrono>
#include <string>
#include <utility>

#include "console/clock.h"

namespace testkit {

class FixedClock : public console::Clock {
 public:
  FixedClock(std::string date, std::string time) : date_(std::move(date)), time_(std::move(time)) {}
  std::string DateText() override { return date_; }
  std::string TimeText() override { return time_; }
  std::chrono::steady_clock::time_point Now() override {
    now_ += std::chrono::seconds(1);
    return now_;
  }

 private:
  std::string date_;
  std::string time_;
  std::chrono::steady_clock::time_point now_{};
};

}  // namespace testkit

#endif  // PLACEFIX_TESTKIT_TERMINAL_FIXED_CLOCK_H_
