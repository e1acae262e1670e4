/*
 * Records the first stop signal in a process-wide flag, shared by all instances, which ordinary
 * code polls and turns into an exit status or an exception.
 */
#include "batch/stop_signals.h"

#include "base/failure.h"

namespace batch {
namespace {

// The first stop signal that came; written only by the handler and Reset.
volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void NoteCommandStopSignal(int signal_number) {
  // SIGTERM (15) after SIGINT (2) leaves 2 here, so the status stays 130.
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

}  // namespace

StopSignals::StopSignals() {
  // The flags stay zero: without SA_RESTART a blocked call can return EINTR, which its caller must
  // handle.
  struct sigaction action {};
  action.sa_handler = NoteCommandStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int StopSignals::PendingStatus() const {
  const int signal_number = g_stop_signal;
  return signal_number == 0 ? 0 : 128 + signal_number;
}

void StopSignals::CheckPending() const {
  if (const int status = PendingStatus(); status != 0) throw base::ProgramEnd(status);
}

void StopSignals::Reset() { g_stop_signal = 0; }

}  // namespace batch
