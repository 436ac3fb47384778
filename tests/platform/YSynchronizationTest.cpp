/*
 * Exercises the thread primitives: a counting semaphore, a recursive lock, the lock shared by the
 * whole process, per-thread keys, and sleeping. Most tests start short-lived threads, join them,
 * and compare what they saw with what the main thread holds. Time-outs are in milliseconds, with 0
 * for a single try and kWaitForever for no limit. Elapsed times are checked between a short lower
 * bound and a generous upper one, so a wait that returns early or hangs on shows up without making
 * the tests depend on exact timing.
 */
#include "platform/YSynchronization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/YClock.h"

namespace {

using namespace YPlatform;

// Bounds for waits: short enough to keep the tests quick, loose enough that
// a busy machine never makes them fail.
constexpr int32_t kShortWait = 50;
constexpr uint64_t kSlack = 10000;

TEST(Semaphore, CountsUpToItsMaximum) {
  struct Case {
    // The initial count is brought into the range from 0 to the maximum: 5 of at most 2 becomes 2,
    // and -1 becomes 0. A maximum of 0 is accepted and leaves nothing to acquire.
    int32_t maximum, initial, expectedCount;
  } cases[] = {{1, 1, 1}, {1, 0, 0}, {3, 2, 2}, {2, 5, 2}, {2, -1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    Semaphore semaphore(c.maximum, c.initial);
    EXPECT_EQ(semaphore.Count(), c.expectedCount) << c.maximum << "/" << c.initial;
  }

  Semaphore semaphore(2, 1);
  EXPECT_TRUE(semaphore.Signal());
  EXPECT_FALSE(semaphore.Signal());  // at the maximum: ignored
  EXPECT_EQ(semaphore.Count(), 2);
  EXPECT_TRUE(semaphore.Acquire(0));
  EXPECT_TRUE(semaphore.Acquire(0));
  EXPECT_FALSE(semaphore.Acquire(0));
  EXPECT_FALSE(semaphore.Acquire(-5));  // a negative time-out tries once

  // A binary semaphore that is free stays free after a signal.
  Semaphore binary(1, 1);
  EXPECT_FALSE(binary.Signal());
  EXPECT_TRUE(binary.Acquire(0));
  EXPECT_FALSE(binary.Acquire(0));
}

TEST(Semaphore, TimesOutAndWakesAcrossThreads) {
  // The largest maximum keeps any signal below from being dropped at the limit.
  Semaphore semaphore(0x7FFFFFFF, 0);
  uint64_t start = MonotonicMilliseconds();
  EXPECT_FALSE(semaphore.Acquire(kShortWait));
  uint64_t waited = MonotonicMilliseconds() - start;
  // One millisecond less is accepted, so that rounding to whole milliseconds cannot fail the test.
  EXPECT_GE(waited, (uint64_t)kShortWait - 1);
  EXPECT_LT(waited, kSlack);

  // Two signals let exactly two waiters through.
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (semaphore.Acquire(kWaitForever)) ++passed;
    });
  semaphore.Signal();
  semaphore.Signal();
  uint64_t deadline = MonotonicMilliseconds() + kSlack;
  while (passed.load() < 2 && MonotonicMilliseconds() < deadline) SleepMilliseconds(1);
  // Two waiters are through by now; the pause gives a third one, let through wrongly, time to show
  // itself in the count.
  SleepMilliseconds(kShortWait);
  EXPECT_EQ(passed.load(), 2);
  // The last waiter has no time-out, so without this signal the joins below would never return.
  semaphore.Signal();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(passed.load(), 3);

  // A timed wait that is signalled meanwhile succeeds.
  std::thread signaller([&] {
    SleepMilliseconds(kShortWait);
    semaphore.Signal();
  });
  // Three signals met three successful waits, so the count is back at 0 and this call can only
  // succeed through the signaller.
  EXPECT_TRUE(semaphore.Acquire((int32_t)kSlack));
  signaller.join();
}

TEST(RecursiveLock, OwnerNestsOthersWait) {
  RecursiveLock lock;
  EXPECT_FALSE(lock.HeldByCurrentThread());
  ASSERT_TRUE(lock.Acquire(0));
  ASSERT_TRUE(lock.Acquire(kWaitForever));
  ASSERT_TRUE(lock.Acquire(7));
  EXPECT_TRUE(lock.HeldByCurrentThread());

  // Tries the lock from a fresh thread, since the calling one may own it and would simply nest.
  // The new thread releases what it got itself, because a release by any other thread is refused,
  // and the join makes reading the result free of a race.
  auto tryFromOtherThread = [&lock](int32_t timeout) {
    bool got = false;
    std::thread other([&] {
      got = lock.Acquire(timeout);
      if (got) lock.Release();
    });
    other.join();
    return got;
  };
  // Three holds need three releases before another thread gets in.
  EXPECT_FALSE(tryFromOtherThread(0));
  EXPECT_TRUE(lock.Release());
  EXPECT_TRUE(lock.Release());
  uint64_t start = MonotonicMilliseconds();
  // Two of the three holds are gone, so the one left must still keep the other thread out for its
  // whole time-out.
  EXPECT_FALSE(tryFromOtherThread(kShortWait));
  EXPECT_GE(MonotonicMilliseconds() - start, (uint64_t)kShortWait - 1);
  EXPECT_TRUE(lock.Release());
  EXPECT_FALSE(lock.HeldByCurrentThread());
  EXPECT_TRUE(tryFromOtherThread(0));

  // Releasing what one does not hold is refused.
  EXPECT_FALSE(lock.Release());
  ASSERT_TRUE(lock.Acquire(0));
  bool refused = false;
  std::thread stranger([&] { refused = !lock.Release(); });
  stranger.join();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(lock.HeldByCurrentThread());
  EXPECT_FALSE(tryFromOtherThread(0));
  EXPECT_TRUE(lock.Release());
}

TEST(RecursiveLock, WaiterGetsTheLockWhenItIsFreed) {
  RecursiveLock lock;
  ASSERT_TRUE(lock.Acquire(0));
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    // A bounded wait lets the test end with a failure instead of hanging if the release wakes
    // nobody.
    got = lock.Acquire((int32_t)kSlack);
    if (got) lock.Release();
  });
  SleepMilliseconds(kShortWait);
  EXPECT_FALSE(got.load());
  lock.Release();
  waiter.join();
  EXPECT_TRUE(got.load());

  // Many threads counting under the lock lose no update.
  int counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(lock.Acquire(kWaitForever));
        // The thread already owns the lock, so even a single try must succeed while other threads
        // are waiting for it.
        ASSERT_TRUE(lock.Acquire(0));
        ++counter;
        lock.Release();
        lock.Release();
      }
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(counter, 8000);
}

TEST(ProcessLock, OneRecursiveLockForTheProcess) {
  RecursiveLock& lock = ProcessLock();
  EXPECT_EQ(&lock, &ProcessLock());
  ASSERT_TRUE(lock.Acquire(kWaitForever));
  ASSERT_TRUE(ProcessLock().Acquire(kWaitForever));
  // Starts as true, so that false can only come from the refused attempt in the other thread.
  bool other = true;
  std::thread([&] { other = ProcessLock().Acquire(0); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(lock.Release());
  EXPECT_TRUE(lock.Release());
  EXPECT_FALSE(lock.HeldByCurrentThread());
}

TEST(ThreadKey, EachThreadSeesItsOwnValue) {
  ThreadKey key;
  // Before Create the holder has no key: Get gives null, Set reports an error and Delete does
  // nothing.
  EXPECT_FALSE(key.IsValid());
  EXPECT_EQ(key.Get(), nullptr);
  EXPECT_NE(key.Set(&key), 0);
  key.Delete();  // nothing to delete

  ASSERT_EQ(key.Create(), 0);
  ASSERT_TRUE(key.IsValid());
  int mine = 1, theirs = 2;
  ASSERT_EQ(key.Set(&mine), 0);
  // Starts as a non-null pointer, so that null afterwards proves the new thread did not inherit
  // the main thread's value.
  void* seenBefore = &theirs;
  void* seenAfter = nullptr;
  std::thread([&] {
    seenBefore = key.Get();
    key.Set(&theirs);
    seenAfter = key.Get();
  }).join();
  EXPECT_EQ(seenBefore, nullptr);
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(key.Get(), &mine);
  key.Delete();
  EXPECT_FALSE(key.IsValid());
  EXPECT_EQ(key.Get(), nullptr);
}

TEST(ThreadKey, KeysOutliveTheirHolder) {
  ThreadKey* holder = new ThreadKey;
  ASSERT_EQ(holder->Create(), 0);
  int value = 5;
  ASSERT_EQ(holder->Set(&value), 0);
  ThreadKey copyOfKeyHolder;
  // The destructor leaves the key alive: a second key made now is a
  // different one.
  delete holder;
  ASSERT_EQ(copyOfKeyHolder.Create(), 0);
  EXPECT_EQ(copyOfKeyHolder.Get(), nullptr);
  copyOfKeyHolder.Delete();
}

TEST(Sleep, SleepsAtLeastTheTimeAsked) {
  uint64_t start = MonotonicMilliseconds();
  SleepMilliseconds(kShortWait);
  uint64_t slept = MonotonicMilliseconds() - start;
  EXPECT_GE(slept, (uint64_t)kShortWait - 1);
  EXPECT_LT(slept, kSlack);
  EXPECT_EQ(YieldProcessor(), 0);
}

}  // namespace
