/*
 * Starts threads with signals blocked by masking them in the creating thread around the start,
 * since a new thread inherits its creator's mask, and slices a wait by a deadline that carries
 * over from one notification to the next.
 */
#include "io/threads.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace io {

void SlicedWait::Next(base::Mutex& mutex, base::CondVar& changed) {
  if (changed.WaitUntil(mutex, deadline_)) return;
  // Set before the callback runs, so the time it takes counts towards the next slice.
  deadline_ = std::chrono::steady_clock::now() + kWaitSlice;
  if (!while_waiting_) return;
  mutex.Unlock();
  try {
    while_waiting_();
  } catch (...) {
    mutex.Lock();
    throw;
  }
  mutex.Lock();
}

std::thread ThreadWithoutSignals(std::function<void()> body) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
}

std::thread ThreadIfPossible(std::function<void()> body) {
  try {
    return ThreadWithoutSignals(std::move(body));
  } catch (const std::system_error&) {
    return std::thread();
  }
}

}  // namespace io
