// Threads that do jobs given to them while the run's thread goes on: the
// pool that converts the pieces of a run.
#ifndef PLACEFIX_CONVERSION_WORK_POOL_H_
#define PLACEFIX_CONVERSION_WORK_POOL_H_

#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "base/mutex.h"
#include "io/threads.h"

namespace conversion {

using io::WhileWaiting;

// The processors the program may run on (at least 1).
std::size_t ProcessorsAvailable();

// Threads that do jobs given to them, in the order given, while the
// program's thread goes on.
class WorkPool {
 public:
  // One piece of work. The caller keeps it, where the pool finds it, until
  // it is done or the pool is gone.
  class Job {
   public:
    explicit Job(std::function<void()> work) : work_(std::move(work)) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    // Whether it is done, as Wait would find it now.
    bool done() const { return done_.load(std::memory_order_acquire); }

   private:
    friend class WorkPool;
    std::function<void()> work_;
    // Set by the thread that did the job, once `failure_` stands: read
    // with acquire, it makes `failure_` safe to read.
    std::atomic<bool> done_{false};
    std::exception_ptr failure_;
  };

  // How a thread of the pool is started: io::ThreadWithoutSignals, or in
  // tests one that may fail.
  using StartThread = std::function<std::thread(std::function<void()> body)>;

  // Up to `threads` threads, as many as can be started: a thread that
  // cannot be started (std::system_error) leaves the pool with fewer, none
  // at worst (see threads()).
  explicit WorkPool(std::size_t threads, const StartThread& start = io::ThreadWithoutSignals);
  // Drops the jobs not begun, waits for those begun, joins the threads.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  // The threads the pool has; jobs are started only when it has any.
  std::size_t threads() const { return threads_.size(); }

  // Has `job` done, after every job started before it has begun; `job` may
  // be started again once it is done.
  void Start(Job& job) EXCLUDES(mutex_);
  // Waits until `job` is done; throws its failure.
  void Wait(Job& job, const WhileWaiting& while_waiting) EXCLUDES(mutex_);
  // Drops the jobs not begun and waits until those begun are done.
  void Drain() EXCLUDES(mutex_);

  // The jobs started that no thread has begun yet.
  std::size_t JobsNotBegun() EXCLUDES(mutex_);

 private:
  void DoJobs() EXCLUDES(mutex_);
  Job* TakeJob() EXCLUDES(mutex_);

  base::Mutex mutex_;
  base::CondVar changed_;
  std::deque<Job*> waiting_ GUARDED_BY(mutex_);
  std::size_t running_ GUARDED_BY(mutex_) = 0;
  bool stop_ GUARDED_BY(mutex_) = false;
  std::vector<std::thread> threads_;  // last: they start once all the rest stands
};

}  // namespace conversion

#endif  // PLACEFIX_CONVERSION_WORK_POOL_H_
