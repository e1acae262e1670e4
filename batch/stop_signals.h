// Ctrl-C, SIGTERM and SIGHUP while the program runs as a command: noted,
// and honoured between the steps of a file, so that a file is never left
// half converted or half renamed.
#ifndef PLACEFIX_BATCH_STOP_SIGNALS_H_
#define PLACEFIX_BATCH_STOP_SIGNALS_H_

#include <csignal>

namespace batch {

// Notes the stop signals while it lives; the signals' earlier handling
// comes back when it goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // 128 + the first stop signal that came, or 0.
  int PendingStatus() const;
  // Throws base::ProgramEnd(PendingStatus()) once a stop signal came.
  void CheckPending() const;
  // Forgets a signal that came (for tests).
  static void Reset();

  // Ctrl-C (SIGINT), SIGTERM and SIGHUP.
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  static constexpr int kSignalCount = 3;

 private:
  struct sigaction previous_[kSignalCount] = {};
};

}  // namespace batch

#endif  // PLACEFIX_BATCH_STOP_SIGNALS_H_
