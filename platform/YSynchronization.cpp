/*
 * Blocks and wakes threads through one mutex and one condition variable per object. Each Acquire
 * waits in WaitUntil until its condition holds and then takes the count or ownership under the
 * same mutex, so no other thread can slip in between the test and the change. Signal and Release
 * change that state back and wake one waiter. Thread-local keys, sleeping and yielding are thin
 * layers over the system calls.
 */
#include "platform/YSynchronization.h"

#include <cerrno>
#include <chrono>
#include <sched.h>
#include <time.h>

namespace YPlatform {

namespace {

using Clock = std::chrono::steady_clock;

// Waits on `condition` until `ready` holds or the time-out ends; true when
// it holds.
template <typename Ready>
bool WaitUntil(std::unique_lock<std::mutex>& hold, std::condition_variable& condition,
               int32_t timeoutMs, Ready ready) {
  // Tested before the time-out, so a try with 0 still succeeds when the object is free.
  if (ready()) return true;
  if (timeoutMs <= 0) return false;
  if (timeoutMs == kWaitForever) {
    condition.wait(hold, ready);
    return true;
  }
  // One fixed deadline: a wake-up that finds the condition false waits only for the time left, and
  // the steady clock ignores changes to the system time.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  return condition.wait_until(hold, deadline, ready);
}

}  // namespace

// maximum_ is declared before count_ and so is set first, which the clamp of count_ relies on: (0,
// 5) gives a maximum of 1 and a count of 1.
Semaphore::Semaphore(int32_t maximum, int32_t initial)
    : maximum_(maximum < 1 ? 1 : maximum),
      count_(initial < 0 ? 0 : initial > maximum_ ? maximum_ : initial) {}

bool Semaphore::Acquire(int32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!WaitUntil(hold, changed_, timeoutMs, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

bool Semaphore::Signal() {
  // Woken under the mutex: the waiter may destroy the semaphore as soon as
  // it has its count, so nothing here may touch it after the mutex goes.
  std::lock_guard<std::mutex> hold(mutex_);
  if (count_ >= maximum_) return false;
  ++count_;
  changed_.notify_one();
  return true;
}

int32_t Semaphore::Count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return count_;
}

bool RecursiveLock::Acquire(int32_t timeoutMs) {
  std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(mutex_);
  // A free lock holds the default id, which equals no running thread, so a match means that depth_
  // is at least 1.
  if (owner_ == self) {
    ++depth_;
    return true;
  }
  if (!WaitUntil(hold, freed_, timeoutMs, [this] { return depth_ == 0; })) return false;
  owner_ = self;
  depth_ = 1;
  return true;
}

bool RecursiveLock::Release() {
  // Woken under the mutex, for the same reason as Semaphore::Signal.
  std::lock_guard<std::mutex> hold(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--depth_ > 0) return true;
  owner_ = std::thread::id();
  freed_.notify_one();
  return true;
}

bool RecursiveLock::HeldByCurrentThread() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return depth_ > 0 && owner_ == std::this_thread::get_id();
}

RecursiveLock& ProcessLock() {
  static RecursiveLock* lock = new RecursiveLock;
  return *lock;
}

int ThreadKey::Create() {
  if (valid_) return 0;
  int error = pthread_key_create(&key_, nullptr);
  valid_ = error == 0;
  return error;
}

void ThreadKey::Delete() {
  if (!valid_) return;
  pthread_key_delete(key_);
  valid_ = false;
}

void* ThreadKey::Get() const { return valid_ ? pthread_getspecific(key_) : nullptr; }

int ThreadKey::Set(void* value) {
  if (!valid_) return EINVAL;
  return pthread_setspecific(key_, value);
}

void SleepMilliseconds(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the unslept rest back into left, so a
  // signal does not restart the whole sleep.
  struct timespec left = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int YieldProcessor() { return sched_yield() == 0 ? 0 : errno; }

}  // namespace YPlatform
