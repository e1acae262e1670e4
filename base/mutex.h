// A mutex that clang's thread-safety analysis knows, a lock that holds it
// for a scope, and a condition variable to wait with it; and the
// annotations that say which mutex guards what. Under another compiler the
// annotations say nothing and the classes are those of the standard library.
#ifndef PLACEFIX_BASE_MUTEX_H_
#define PLACEFIX_BASE_MUTEX_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define PLACEFIX_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PLACEFIX_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) PLACEFIX_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY PLACEFIX_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) PLACEFIX_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) PLACEFIX_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) PLACEFIX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) PLACEFIX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PLACEFIX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) PLACEFIX_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace base {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mutex_;
};

// Holds `mutex` from its construction to the end of its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() RELEASE() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

// Waits are for a change that another thread announces with NotifyAll; a
// wait may also end without one, so the waiter looks again at what it
// waits for.
class CondVar {
 public:
  // Waits, with `mutex` let go meanwhile and held again on return.
  void Wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();
  }
  // The same until `deadline` at the latest: false when it came.
  bool WaitUntil(Mutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    const bool notified = changed_.wait_until(lock, deadline) == std::cv_status::no_timeout;
    lock.release();
    return notified;
  }
  void NotifyAll() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

}  // namespace base

#endif  // PLACEFIX_BASE_MUTEX_H_
