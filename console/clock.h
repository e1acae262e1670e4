// The current local date and time as the program shows them, and the
// steady time that paces how often long work looks at the terminal.
#ifndef PLACEFIX_CONSOLE_CLOCK_H_
#define PLACEFIX_CONSOLE_CLOCK_H_

#include <chrono>
#include <string>

namespace console {

class Clock {
 public:
  virtual ~Clock() = default;
  // "mm-dd-yyyy", local time.
  virtual std::string DateText() = 0;
  // "hh:mm:ss", local time, 24-hour clock.
  virtual std::string TimeText() = 0;
  // A time that never goes back, for measuring intervals.
  virtual std::chrono::steady_clock::time_point Now() = 0;
};

// The system's clock in the local time zone.
class SystemClock : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_CLOCK_H_
