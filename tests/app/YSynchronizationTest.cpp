/*
 * Checks locks, semaphores, events and per-thread storage with real threads, because a recursive
 * lock looks free to its own holder. Acquiring calls answer true when they did not get the object,
 * so EXPECT_FALSE marks a success. The lock tests take an object on the test's thread, probe it
 * from a second thread with a zero time-out, and join that thread before using its answer. A
 * nested lock opens to others after as many Leaves as Enters.
 */
#include "app/YSynchronization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"

namespace {

// Another thread's answer to Enter(0) on the object.
template <class Lock>
bool EnterFromOtherThread(Lock& lock) {
    // A plain bool is enough, because join orders the thread's write before the read below.
    bool notAcquired = false;
    std::thread other([&] {
        notAcquired = lock.Enter(0);
        // The thread that entered must also leave; otherwise it would end as the owner and later
        // probes would find the lock held.
        if (!notAcquired)
            lock.Leave();
    });
    other.join();
    return notAcquired;
}

TEST(YMutex, NestsForItsOwnerAndRefusesOthers) {
    YMutex mutex;
    EXPECT_FALSE(EnterFromOtherThread(mutex));  // free
    // The nested rounds use time-out 0, so a mutex that refused its own owner would fail the check
    // instead of hanging the test.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mutex.Enter(i == 0 ? kYWaitForever : 0));
    // Held three times: two Leaves are not enough.
    for (int i = 0; i < 2; ++i) {
        mutex.Leave();
        EXPECT_TRUE(EnterFromOtherThread(mutex)) << i;
    }
    mutex.Leave();
    EXPECT_FALSE(EnterFromOtherThread(mutex));
}

TEST(YMutex, LeaveByAThreadThatHoldsNothingChangesNothing) {
    YMutex mutex;
    ASSERT_FALSE(mutex.Enter(kYWaitForever));
    std::thread intruder([&] { mutex.Leave(); });
    intruder.join();
    EXPECT_TRUE(mutex.HeldByCurrentThread());
    EXPECT_TRUE(EnterFromOtherThread(mutex));
    mutex.Leave();
    EXPECT_FALSE(EnterFromOtherThread(mutex));
    // A Leave on a free mutex leaves it free and usable.
    mutex.Leave();
    // Both directions matter after the surplus Leave: the mutex can be taken, and a single Enter
    // is enough to shut others out.
    EXPECT_FALSE(mutex.Enter(0));
    EXPECT_TRUE(EnterFromOtherThread(mutex));
    mutex.Leave();
}

TEST(YMutex, TimedEnterWaitsForTheOwner) {
    YMutex mutex;
    ASSERT_FALSE(mutex.Enter(kYWaitForever));
    std::atomic<bool> released{false};
    bool notAcquired = true;
    std::thread waiter([&] {
        notAcquired = mutex.Enter(kYWaitForever);
        // The owner sets the flag before its Leave, so a waiter that got the mutex must see true
        // here.
        EXPECT_TRUE(released.load());
        mutex.Leave();
    });
    // The pause gives the waiter time to block, but the outcome does not depend on it: a late
    // waiter finds the mutex free and the flag already set.
    YSleepMs(20);
    released = true;
    mutex.Leave();
    waiter.join();
    EXPECT_FALSE(notAcquired);

    // A short time-out against an owner that keeps the mutex ends with true.
    ASSERT_FALSE(mutex.Enter(0));
    bool timedOut = false;
    std::thread late([&] { timedOut = mutex.Enter(30); });
    late.join();
    EXPECT_TRUE(timedOut);
    mutex.Leave();
}

TEST(YLock, IsRecursiveAndTheGlobalLockIsShared) {
    YLock lock;
    EXPECT_FALSE(lock.Enter(0));
    EXPECT_FALSE(lock.Enter(0));
    lock.Leave();
    EXPECT_TRUE(EnterFromOtherThread(lock));
    lock.Leave();
    EXPECT_FALSE(EnterFromOtherThread(lock));

    // The pointer was set while the program loaded and names the one lock.
    ASSERT_NE(YGlobalLockPointer, nullptr);
    EXPECT_EQ(YGlobalLockPointer, static_cast<YSynchronizer*>(&YGlobalLock()));
    EXPECT_FALSE(YEnterGlobalLock());
    EXPECT_FALSE(YEnterGlobalLock());
    EXPECT_TRUE(EnterFromOtherThread(YGlobalLock()));
    YLeaveGlobalLock();
    YLeaveGlobalLock();
    EXPECT_FALSE(EnterFromOtherThread(YGlobalLock()));
}

TEST(YSemaphore, CountsUpToItsMaximum) {
    YSemaphore binary(1, 1);
    binary.Leave();  // already free: no effect
    EXPECT_EQ(binary.Count(), 1);
    EXPECT_FALSE(binary.TryEnter());
    EXPECT_TRUE(binary.TryEnter());
    // Any thread may signal: it has no owner.
    std::thread signaller([&] { binary.Leave(); });
    signaller.join();
    EXPECT_FALSE(binary.Enter(kYWaitForever));

    YSemaphore counting(3, 0);
    // From 0 the five Leaves give 1, 2, 3, 3, 3: the count stops at the maximum, so three Enters
    // succeed and a fourth times out.
    for (int i = 0; i < 5; ++i)
        counting.Leave();
    EXPECT_EQ(counting.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(counting.Enter(0));
    EXPECT_TRUE(counting.Enter(20));
}

TEST(YEventSemaphore, ManualAndAutomaticReset) {
    YEventSemaphore manual(false);
    EXPECT_TRUE(manual.Wait(0));
    manual.Signal();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(manual.Wait(0)) << i;

    YEventSemaphore automatic(true);
    automatic.Signal();
    // Signals add up instead of merging: two Signals let two Waits through, and the third Wait
    // times out.
    automatic.Signal();
    EXPECT_FALSE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    EXPECT_TRUE(automatic.Wait(20));

    // A waiter on another thread is released by a signal.
    YEventSemaphore event(true);
    bool timedOut = true;
    std::thread waiter([&] { timedOut = event.Wait(kYWaitForever); });
    // The signal may come before the other thread reaches Wait; it is kept, so neither order
    // hangs.
    event.Signal();
    waiter.join();
    EXPECT_FALSE(timedOut);
}

TEST(YThreadLocal, KeepsOneValuePerThread) {
    YThreadLocal local;
    EXPECT_FALSE(local.HasKey());
    local.Delete();  // no key: nothing happens
    local.Create();
    ASSERT_TRUE(local.HasKey());
    int mine = 1, theirs = 2;
    local.Set(&mine);
    // Starts non-null, so that null afterwards proves the new thread really read an empty slot.
    void* seenByOther = &theirs;
    std::thread other([&] {
        seenByOther = local.Get();
        local.Set(&theirs);
    });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(local.Get(), &mine);
    local.Delete();
    EXPECT_FALSE(local.HasKey());
}

TEST(YThreadLocal, CreationFailsWhenNoKeyIsLeft) {
    // Take keys until the system has none left; the failing holder keeps none.
    std::vector<std::unique_ptr<YThreadLocal>> taken;
    std::string message;
    // The bound ends the loop on a system that does not run out of keys; the message check below
    // then fails.
    for (int i = 0; i < 100000 && message.empty(); ++i) {
        taken.emplace_back(new YThreadLocal);
        try {
            taken.back()->Create();
        } catch (const YException& e) {
            for (int32 c = 0; c < e.Message().Length(); ++c)
                message += char(e.Message()[c]);
            EXPECT_EQ(e.Code(), 0);
            EXPECT_FALSE(taken.back()->HasKey());
        }
    }
    EXPECT_EQ(message, "Could not create thread local storage.");
    for (auto& local : taken)
        local->Delete();
    YThreadLocal again;
    again.Create();
    EXPECT_TRUE(again.HasKey());
    again.Delete();
}

TEST(YThreadLocal, TraceScopesClearTheThreadSlot) {
    YThreadLocal& slots = YThreadSlots();
    ASSERT_TRUE(slots.HasKey());  // made while the program loaded
    int marker = 0;
    slots.Set(&marker);
    {
        // The scope empties the slot when it is made and again when it ends, so the marker set
        // inside does not survive either.
        YTraceScope scope(2, YString("loading"));
        EXPECT_EQ(slots.Get(), nullptr);
        EXPECT_EQ(scope.Level(), 2);
        slots.Set(&marker);
    }
    EXPECT_EQ(slots.Get(), nullptr);
}

TEST(YSynchronization, CouldNotAcquireMessage) {
    try {
        YThrowCouldNotAcquire();
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(YString::CompareNoCase(e.Message(), 0, YString("Could not acquire mutex."), 0, 0x7FFFFFFF), 0);
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Context().Length(), 0);
    }
}

}  // namespace
