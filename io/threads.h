// What the threads of the program have in common: they leave signals to the
// program's own thread, and that thread, while it waits for one of them,
// keeps calling back so that a key is noticed within a few milliseconds.
#ifndef PLACEFIX_IO_THREADS_H_
#define PLACEFIX_IO_THREADS_H_

#include <chrono>
#include <functional>
#include <thread>

#include "base/mutex.h"

namespace io {

// Called while the program's thread waits for another one, every few
// milliseconds; it may throw to end the wait (the exit key). May be empty.
using WhileWaiting = std::function<void()>;

// How long the program's thread waits at a time before it calls its
// WhileWaiting: well within the time in which a key is to take effect.
inline constexpr std::chrono::milliseconds kWaitSlice{5};

// A wait of the program's thread for a change that another thread announces
// on a condition variable, in a loop that looks at what it waits for:
//   SlicedWait wait(while_waiting);
//   while (!ready) wait.Next(mutex_, changed_);
// `while_waiting` is called, with the mutex let go, every kWaitSlice of
// the wait, however often the condition variable is notified meanwhile.
class SlicedWait {
 public:
  explicit SlicedWait(const WhileWaiting& while_waiting)
      : while_waiting_(while_waiting), deadline_(std::chrono::steady_clock::now() + kWaitSlice) {}

  // Waits until `changed` is notified or the slice is over. Whatever
  // `while_waiting` throws leaves with `mutex` held, as on return.
  void Next(base::Mutex& mutex, base::CondVar& changed) REQUIRES(mutex);

 private:
  const WhileWaiting& while_waiting_;
  std::chrono::steady_clock::time_point deadline_;
};

// A thread that runs `body` with every signal blocked, so that signals meant
// for the program reach its own thread, which handles them.
std::thread ThreadWithoutSignals(std::function<void()> body);

// The same, but a thread the system cannot start (a process limit, too
// little address space) comes back not joinable, `body` never run: the
// caller then does the work itself.
std::thread ThreadIfPossible(std::function<void()> body);

}  // namespace io

#endif  // PLACEFIX_IO_THREADS_H_
