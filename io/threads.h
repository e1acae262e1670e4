// What the threads of the program have in common: they leave signals to the
// program's own thread, and that thread, while it waits for one of them,
// keeps calling back so that a key is noticed within a few milliseconds.
#ifndef PLACEFIX_IO_THREADS_H_
#define PLACEFIX_IO_THREADS_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace io {

// Called while the program's thread waits for another one, every few
// milliseconds; it may throw to end the wait (the exit key). May be empty.
using WhileWaiting = std::function<void()>;

// How long the program's thread waits at a time before it calls its
// WhileWaiting: well within the time in which a key is to take effect.
inline constexpr std::chrono::milliseconds kWaitSlice{5};

// Waits until `ready` holds, calling `while_waiting` every kWaitSlice with
// the lock let go.
template <typename Ready>
void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready,
               const WhileWaiting& while_waiting) {
  while (!changed.wait_for(lock, kWaitSlice, ready)) {
    if (!while_waiting) continue;
    lock.unlock();
    while_waiting();
    lock.lock();
  }
}

// A thread that runs `body` with every signal blocked, so that signals meant
// for the program reach its own thread, which handles them.
std::thread ThreadWithoutSignals(std::function<void()> body);

}  // namespace io

#endif  // PLACEFIX_IO_THREADS_H_
