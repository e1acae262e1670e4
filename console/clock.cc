/*
 * Formats the current local time through one helper, which reads the clock afresh on each call.
 */
#include "console/clock.h"

#include <ctime>

namespace console {
namespace {

std::string FormatNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Enough for the longer format's ten characters and terminating null.
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::string SystemClock::DateText() { return FormatNow("%m-%d-%Y"); }
std::string SystemClock::TimeText() { return FormatNow("%H:%M:%S"); }

}  // namespace console
