/*
 * Runs the pool with real threads and steers them by gates instead of sleeps, so that each test
 * fixes the order it depends on. A job blocks on a gate while the test acts on the pool, and the
 * test opens the gate when the job may end.
 */
#include "conversion/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "base/mutex.h"

namespace conversion {
namespace {

// A gate that threads wait at until it is opened.
class Gate {
 public:
  void Open() {
    {
      const base::MutexLock lock(mutex_);
      open_ = true;
    }
    changed_.NotifyAll();
  }
  void WaitOpen() {
    const base::MutexLock lock(mutex_);
    while (!open_) changed_.Wait(mutex_);
  }

 private:
  base::Mutex mutex_;
  base::CondVar changed_;
  bool open_ GUARDED_BY(mutex_) = false;
};

TEST(WorkPoolTest, EveryJobIsDoneInAThreadOfThePool) {
  WorkPool pool(2);
  EXPECT_EQ(pool.threads(), 2u);
  const std::thread::id own = std::this_thread::get_id();
  std::vector<std::thread::id> ran_in(6);
  // A deque, since a Job can be neither copied nor moved and the pool keeps its address.
  std::deque<WorkPool::Job> jobs;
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

// The third call throws, which ends the wait but not the job: that still holds the thread at the
// gate.
TEST(WorkPoolTest, TheWaitCallsWhileWaitingWhichMayEndIt) {
  WorkPool pool(1);
  Gate release;
  WorkPool::Job slow([&release] { release.WaitOpen(); });
  pool.Start(slow);
  int calls = 0;
  EXPECT_THROW(pool.Wait(slow,
                         [&calls] {
                           if (++calls == 3) throw std::runtime_error("exit key");
                         }),
               std::runtime_error);
  release.Open();
  // The job can be waited for again after a wait that was broken off. This also keeps `release`
  // and `slow`, which are destroyed before the pool, alive until the job has finished with them.
  pool.Wait(slow, nullptr);
}

// A job that waits until it is let go, and says when it has begun.
struct HeldJob {
  Gate begun;
  Gate let_go;
  std::atomic<int> done{0};
  // Declared last, so that the gates and the counter it uses exist before it.
  WorkPool::Job job{[this] {
    begun.Open();
    let_go.WaitOpen();
    ++done;
  }};
};

TEST(WorkPoolTest, DrainAndTheEndDropJobsNotBegunAndWaitForTheOthers) {
  bool dropped_ran = false;
  WorkPool::Job dropped([&dropped_ran] { dropped_ran = true; });
  // Declared outside the block of the pool, so that the jobs outlive the pool that holds pointers
  // to them.
  HeldJob first, second;
  std::thread first_opener, second_opener;
  {
    WorkPool pool(1);
    pool.Start(first.job);
    // Once begun, the first job is no longer in the queue, so the drain must wait for it rather
    // than drop it.
    first.begun.WaitOpen();
    pool.Start(dropped);
    // The first job is let go only once the drain has dropped the one not
    // begun, so the single thread cannot take it first.
    first_opener = std::thread([&pool, &first] {
      while (pool.JobsNotBegun() != 0) std::this_thread::yield();
      first.let_go.Open();
    });
    pool.Drain();
    EXPECT_EQ(first.done, 1);
    pool.Start(second.job);
    second.begun.WaitOpen();
    // Whether the gate opens before or during the pool's destructor, the destructor must join the
    // thread, so the job is done when the block ends.
    second_opener = std::thread([&second] { second.let_go.Open(); });
  }
  EXPECT_EQ(second.done, 1);
  EXPECT_FALSE(dropped_ran);
  first_opener.join();
  second_opener.join();
}

TEST(WorkPoolTest, AThreadThatCannotBeStartedLeavesThePoolWithFewer) {
  for (const int startable : {0, 1, 2}) {
    SCOPED_TRACE(startable);
    int started = 0;
    // Starts `startable` threads and then fails. With 1, the first call gives a thread, the second
    // throws, and the pool of 3 asked for settles at 1.
    const WorkPool::StartThread start = [&started, startable](std::function<void()> body) {
      if (started == startable)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++started;
      return io::ThreadWithoutSignals(std::move(body));
    };
    WorkPool pool(3, start);
    EXPECT_EQ(pool.threads(), static_cast<std::size_t>(startable));
    // Without a thread no job would ever be done, and the waits below would not end.
    if (startable == 0) continue;
    std::atomic<int> done{0};
    std::deque<WorkPool::Job> jobs;
    for (int i = 0; i < 4; ++i) jobs.emplace_back([&done] { ++done; });
    for (WorkPool::Job& job : jobs) pool.Start(job);
    for (WorkPool::Job& job : jobs) pool.Wait(job, nullptr);
    EXPECT_EQ(done, 4);
  }
}

}  // namespace
}  // namespace conversion
