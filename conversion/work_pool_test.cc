#include "conversion/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/failure.h"

namespace conversion {
namespace {

TEST(WorkPoolTest, EveryJobIsDoneInAThreadOfThePool) {
  WorkPool pool(2);
  const std::thread::id own = std::this_thread::get_id();
  std::vector<std::thread::id> ran_in(6);
  std::vector<WorkPool::Job> jobs;
  jobs.reserve(ran_in.size());
  for (std::size_t i = 0; i < ran_in.size(); ++i)
    jobs.emplace_back([&ran_in, i] { ran_in[i] = std::this_thread::get_id(); });
  for (WorkPool::Job& job : jobs) pool.Start(job);
  for (WorkPool::Job& job : jobs) pool.Wait(job, nullptr);
  for (const std::thread::id id : ran_in) EXPECT_NE(id, own);
  // A job done may be started again.
  ran_in[0] = own;
  pool.Start(jobs[0]);
  pool.Wait(jobs[0], nullptr);
  EXPECT_NE(ran_in[0], own);
}

TEST(WorkPoolTest, AJobsFailureIsThrownByTheWait) {
  WorkPool pool(1);
  WorkPool::Job failing([] { throw base::Failure("Disk full"); });
  pool.Start(failing);
  EXPECT_THROW(pool.Wait(failing, nullptr), base::Failure);
}

TEST(WorkPoolTest, TheWaitCallsWhileWaitingWhichMayEndIt) {
  WorkPool pool(1);
  std::atomic<bool> release{false};
  WorkPool::Job slow([&release] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  pool.Start(slow);
  int calls = 0;
  EXPECT_THROW(pool.Wait(slow,
                         [&calls] {
                           if (++calls == 3) throw std::runtime_error("exit key");
                         }),
               std::runtime_error);
  release = true;
  pool.Wait(slow, nullptr);
}

// A job that waits until it is let go, and says when it has begun.
struct HeldJob {
  std::atomic<bool> begun{false};
  std::atomic<bool> let_go{false};
  std::atomic<int> done{0};
  WorkPool::Job job{[this] {
    begun = true;
    while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++done;
  }};

  void StartIn(WorkPool& pool) {
    begun = let_go = false;
    pool.Start(job);
    while (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Lets the job go a little later, from another thread.
  std::thread LetGoSoon() {
    return std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      let_go = true;
    });
  }
};

TEST(WorkPoolTest, DrainAndTheEndDropJobsNotBegunAndWaitForTheOthers) {
  HeldJob held;
  bool dropped_ran = false;
  WorkPool::Job dropped([&dropped_ran] { dropped_ran = true; });
  std::thread first, second;
  {
    WorkPool pool(1);
    held.StartIn(pool);
    pool.Start(dropped);
    first = held.LetGoSoon();
    pool.Drain();
    EXPECT_EQ(held.done, 1);
    held.StartIn(pool);
    second = held.LetGoSoon();
  }
  EXPECT_EQ(held.done, 2);
  EXPECT_FALSE(dropped_ran);
  first.join();
  second.join();
}

}  // namespace
}  // namespace conversion
