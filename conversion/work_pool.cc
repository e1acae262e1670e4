/*
 * Jobs travel through one queue under one mutex: Start appends a pointer, a pool thread takes it,
 * runs it with the mutex free and then publishes the result, and Wait or Drain sleeps until that
 * shows. Idle threads and waiting callers share one condition variable, so it is notified with
 * NotifyAll and each sleeper tests its own condition again.
 */
#include "conversion/work_pool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace conversion {

std::size_t ProcessorsAvailable() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&processors), 1));
}

WorkPool::WorkPool(std::size_t threads, const StartThread& start) {
  // Room for all first, so that a thread once started is never lost to a
  // failed allocation.
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.push_back(start([this] { DoJobs(); }));
    } catch (const std::system_error&) {
      break;  // the system has no further thread for the program
    }
  }
}

WorkPool::~WorkPool() {
  {
    const base::MutexLock lock(mutex_);
    stop_ = true;
    waiting_.clear();
  }
  changed_.NotifyAll();
  for (std::thread& thread : threads_) thread.join();
}

// The next job to do, counted as running; null once the pool stops.
WorkPool::Job* WorkPool::TakeJob() {
  const base::MutexLock lock(mutex_);
  while (!stop_ && waiting_.empty()) changed_.Wait(mutex_);
  if (stop_) return nullptr;
  Job* job = waiting_.front();
  waiting_.pop_front();
  ++running_;
  return job;
}

void WorkPool::DoJobs() {
  while (Job* job = TakeJob()) {
    try {
      job->work_();
    } catch (...) {
      job->failure_ = std::current_exception();
    }
    {
      // Set under the mutex, so that a waiter cannot test `done_`, miss the notification and then
      // sleep. From here on the job is not touched: its owner may already destroy it.
      const base::MutexLock lock(mutex_);
      job->done_.store(true, std::memory_order_release);
      --running_;
    }
    changed_.NotifyAll();
  }
}

void WorkPool::Start(Job& job) {
  {
    const base::MutexLock lock(mutex_);
    // Reset before queueing; otherwise a Wait after a second start would return at once on the
    // earlier result.
    job.done_.store(false, std::memory_order_relaxed);
    job.failure_ = nullptr;
    waiting_.push_back(&job);
  }
  changed_.NotifyAll();
}

void WorkPool::Wait(Job& job, const WhileWaiting& while_waiting) {
  {
    const base::MutexLock lock(mutex_);
    io::SlicedWait wait(while_waiting);
    while (!job.done_.load(std::memory_order_acquire)) wait.Next(mutex_, changed_);
  }
  if (job.failure_) std::rethrow_exception(job.failure_);
}

void WorkPool::Drain() {
  const base::MutexLock lock(mutex_);
  // A job dropped here stays not done, so a Wait for it would not end unless it is started again.
  waiting_.clear();
  while (running_ != 0) changed_.Wait(mutex_);
}

std::size_t WorkPool::JobsNotBegun() {
  const base::MutexLock lock(mutex_);
  return waiting_.size();
}

}  // namespace conversion
