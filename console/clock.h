// The current local date and time as the program shows them.
#ifndef PLACEFIX_CONSOLE_CLOCK_H_
#define PLACEFIX_CONSOLE_CLOCK_H_

#include <string>

namespace console {

class Clock {
 public:
  virtual ~Clock() = default;
  // "mm-dd-yyyy", local time.
  virtual std::string DateText() = 0;
  // "hh:mm:ss", local time, 24-hour clock.
  virtual std::string TimeText() = 0;
};

// The system's clock in the local time zone.
class SystemClock : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
};

}  // namespace console

#endif  // PLACEFIX_CONSOLE_CLOCK_H_
