// Threads that do jobs given to them while the run's thread goes on: the
// pool that converts the pieces of a run.
#ifndef PLACEFIX_CONVERSION_WORK_POOL_H_
#define PLACEFIX_CONVERSION_WORK_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "io/threads.h"

namespace conversion {

using io::WhileWaiting;

// The processors the program may run on (at least 1).
std::size_t ProcessorsAvailable();

// Threads that do jobs given to them, in the order given, while the
// program's thread goes on.
class WorkPool {
 public:
  // One piece of work. The caller keeps it until it is done or the pool is
  // gone.
  class Job {
   public:
    explicit Job(std::function<void()> work) : work_(std::move(work)) {}

   private:
    friend class WorkPool;
    std::function<void()> work_;
    bool done_ = false;
    std::exception_ptr failure_;
  };

  // `threads` threads, at least one.
  explicit WorkPool(std::size_t threads);
  // Drops the jobs not begun, waits for those begun, joins the threads.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // Has `job` done, after every job started before it has begun; `job` may
  // be started again once it is done.
  void Start(Job& job);
  // Waits until `job` is done; throws its failure.
  void Wait(Job& job, const WhileWaiting& while_waiting);
  // Drops the jobs not begun and waits until those begun are done.
  void Drain();

 private:
  void DoJobs();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job*> waiting_;
  std::size_t running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once all the rest stands
};

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_WORK_POOL_H_
