#include "conversion/work_pool.h"

#include <sched.h>

#include <algorithm>

namespace conversion {

std::size_t ProcessorsAvailable() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&processors), 1));
}

WorkPool::WorkPool(std::size_t threads) {
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
    threads_.push_back(io::ThreadWithoutSignals([this] { DoJobs(); }));
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkPool::DoJobs() {
  for (;;) {
    Job* job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (stop_) return;
      job = waiting_.front();
      waiting_.pop_front();
      ++running_;
    }
    std::exception_ptr failure;
    try {
      job->work_();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      job->failure_ = failure;
      job->done_ = true;
      --running_;
    }
    changed_.notify_all();
  }
}

void WorkPool::Start(Job& job) {
  {
    const std::lock_guard lock(mutex_);
    job.done_ = false;
    job.failure_ = nullptr;
    waiting_.push_back(&job);
  }
  changed_.notify_all();
}

void WorkPool::Wait(Job& job, const WhileWaiting& while_waiting) {
  std::unique_lock lock(mutex_);
  io::WaitUntil(
      lock, changed_, [&job] { return job.done_; }, while_waiting);
  if (job.failure_) std::rethrow_exception(job.failure_);
}

void WorkPool::Drain() {
  std::unique_lock lock(mutex_);
  waiting_.clear();
  changed_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace conversion
