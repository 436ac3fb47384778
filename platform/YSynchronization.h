#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

// Blocking primitives. Time-outs are milliseconds: 0 tries once without
// waiting, kWaitForever waits as long as it takes, and a negative time-out
// counts as 0. Acquire returns true when it got the object.
namespace YPlatform {

constexpr int32_t kWaitForever = 0x7FFFFFFF;

// A counting semaphore with a ceiling: a signal at the ceiling is ignored.
class Semaphore {
 public:
  // The maximum is at least 1; the initial count is kept within 0..maximum.
  Semaphore(int32_t maximum, int32_t initial);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Takes one count, waiting up to timeoutMs for one to be there.
  bool Acquire(int32_t timeoutMs);
  // Adds one count and wakes a waiter; false (and no change) at the maximum.
  bool Signal();
  int32_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int32_t maximum_;
  int32_t count_;
};

// A lock that its holder may take again; each Acquire needs one Release.
class RecursiveLock {
 public:
  RecursiveLock() = default;
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;

  bool Acquire(int32_t timeoutMs);
  // Gives one hold back. A thread that holds nothing is refused (false) and
  // the lock stays as it is.
  bool Release();
  bool HeldByCurrentThread() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::thread::id owner_;
  int64_t depth_ = 0;
};

// The one process-wide recursive lock. Built on first use and never
// destroyed, so code that runs while the process exits can still take it.
RecursiveLock& ProcessLock();

// A thread-local slot of one machine word. A key is made by Create and lives
// until Delete; the destructor leaves it alone, so keys held by static
// objects outlive them.
class ThreadKey {
 public:
  ThreadKey() = default;
  ThreadKey(const ThreadKey&) = delete;
  ThreadKey& operator=(const ThreadKey&) = delete;

  // 0, or the errno of the system (EAGAIN when no key is left).
  int Create();
  // Frees the key; nothing when there is none.
  void Delete();
  bool IsValid() const { return valid_; }
  // The calling thread's value; null when never set or without a key.
  void* Get() const;
  int Set(void* value);

 private:
  pthread_key_t key_{};
  bool valid_ = false;
};

void SleepMilliseconds(int32_t milliseconds);
// Gives up the processor once; 0 or the errno of the system.
int YieldProcessor();

}  // namespace YPlatform
