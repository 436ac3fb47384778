/*
 * Exercises the emulated synchronization objects: a lock shared by readers or owned by one writer,
 * a mutex, a semaphore and the scope guards over them. Holds belong to the thread that took them,
 * so a scenario with several parties gives each its own scripted thread, which runs the steps sent
 * to it while the test thread reads the lock's counters in between. A step that is meant to block
 * is started as a future and checked later. The last test drops the script and lets threads
 * collide at random, judging the lock by counters of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <thread>
#include <vector>

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "tests/app/YScriptedThread.h"
#include "tests/core/YStringTestUtil.h"

namespace {

constexpr int32 W = kYSyncExclusive;
constexpr int32 R = kYSyncShared;

// The result is inverted, so EXPECT_FALSE on a call means the hold was obtained. A time-out of 0
// is a plain try, while the default blocks until the hold is granted.
bool Take(YSynchronizationObject& o, int32 flags, int32 timeout = kYWaitForever) {
    return YAcquireSynchronizationObject(&o, flags, timeout);  // true = not acquired
}
// The constant result lets releases be chained with && and gives the scripted threads a value to
// return; a refused release shows up as an exception instead.
bool Give(YSynchronizationObject& o, int32 flags) {
    YReleaseSynchronizationObject(&o, flags);
    return true;
}

TEST(YERWLockTest, WaitingWriterHoldsBackNewReadersButNotNestedOnes) {
    YERWLock lock;
    YScriptedThread r1, r2, writer, late;
    EXPECT_FALSE(r1.Do([&] { return Take(lock, R); }));
    EXPECT_FALSE(r2.Do([&] { return Take(lock, R); }));
    // Run hands back a future, because this request blocks; waiting for its result here would hang
    // the test, as the two readers are released further down.
    auto written = writer.Run([&] { return Take(lock, W); });
    // The late reader may only try once the writer is registered as waiting. If it came earlier it
    // would be let in beside the other readers and the next check would fail.
    ASSERT_TRUE(YEventually([&] { return lock.WaitingWriters() == 1; }));
    EXPECT_FALSE(YFinished(written));

    EXPECT_TRUE(late.Do([&] { return Take(lock, R, 0); }));  // a first read waits behind the writer
    auto lateRead = late.Run([&] { return Take(lock, R); });
    EXPECT_FALSE(r1.Do([&] { return Take(lock, R, 0); }));  // a nested read does not
    // Holds are counted, not threads: two of r1 and one of r2 make 3.
    EXPECT_EQ(lock.Readers(), 3);

    // Both holds of r1 go, 3 - 2 = 1, so the one left with r2 still keeps the writer out.
    r1.Do([&] { return Give(lock, R) && Give(lock, R); });
    EXPECT_FALSE(YFinished(written));
    r2.Do([&] { return Give(lock, R); });
    EXPECT_FALSE(written.get());
    EXPECT_EQ(lock.Writers(), 1);
    EXPECT_FALSE(YFinished(lateRead));
    writer.Do([&] { return Give(lock, W); });
    EXPECT_FALSE(lateRead.get());
    EXPECT_EQ(lock.Readers(), 1);
    late.Do([&] { return Give(lock, R); });
    EXPECT_EQ(lock.WaitingWriters(), 0);
    EXPECT_EQ(lock.ReadsOfWaitingWriters(), 0);
}

TEST(YERWLockTest, SoleReaderUpgradesAndKeepsItsReadHold) {
    YERWLock lock;
    YScriptedThread other;
    EXPECT_FALSE(Take(lock, R));
    // With a time-out of 0 this passes only if the caller's own read hold does not count against
    // its write.
    EXPECT_FALSE(Take(lock, W, 0));
    EXPECT_FALSE(Take(lock, R, 0));  // a writer may read too
    EXPECT_FALSE(Take(lock, W, 0));  // and nest its write
    EXPECT_EQ(lock.OwnShared(), 2);
    EXPECT_EQ(lock.OwnExclusive(), 2);
    EXPECT_TRUE(other.Do([&] { return Take(lock, R, 0); }));
    // Two writes need two releases. Only the second ends the exclusive phase, and the two reads
    // taken before and during it are still held afterwards.
    Give(lock, W);
    Give(lock, W);
    EXPECT_EQ(lock.Writers(), 0);
    EXPECT_EQ(lock.Readers(), 2);
    // The two remaining read holds belong to the test thread, so another thread may join them as a
    // reader but cannot write.
    EXPECT_TRUE(other.Do([&] { return Take(lock, W, 0); }));
    EXPECT_FALSE(other.Do([&] { return Take(lock, R, 0); }));
    other.Do([&] { return Give(lock, R); });
    Give(lock, R);
    Give(lock, R);
    EXPECT_EQ(lock.Readers(), 0);
    EXPECT_EQ(lock.OwnShared(), 0);
}

TEST(YERWLockTest, TwoUpgradersTakeTurns) {
    YERWLock lock;
    YScriptedThread a, b;
    a.Do([&] { return !Take(lock, R); });
    b.Do([&] { return !Take(lock, R); });
    // Both threads keep their read hold while asking to write. If each waited for the other's read
    // to go, neither would ever proceed, so a read whose owner is itself waiting to write must not
    // block the other upgrade.
    auto upA = a.Run([&] { return Take(lock, W); });
    auto upB = b.Run([&] { return Take(lock, W); });
    ASSERT_TRUE(YEventually([&] { return YFinished(upA) || YFinished(upB); }));
    // Scheduling decides who gets in first, so the roles are assigned from the outcome. Both
    // cannot be finished here, since the winner still holds its write.
    bool aWon = YFinished(upA);
    YScriptedThread& winner = aWon ? a : b;
    std::future<bool>& lost = aWon ? upB : upA;
    EXPECT_FALSE((aWon ? upA : upB).get());
    EXPECT_EQ(lock.Writers(), 1);
    EXPECT_EQ(lock.WaitingWriters(), 1);

    winner.Do([&] { return Give(lock, W); });
    // The loser still waits: the winner's read hold is not a waiting one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(YFinished(lost));
    // Now the loser's own read is the only one left, which lets its upgrade through.
    winner.Do([&] { return Give(lock, R); });
    EXPECT_FALSE(lost.get());
    EXPECT_EQ(lock.Writers(), 1);
    EXPECT_EQ(lock.Readers(), 1);
    EXPECT_EQ(lock.WaitingWriters(), 0);
    EXPECT_EQ(lock.ReadsOfWaitingWriters(), 0);
    YScriptedThread& loser = aWon ? b : a;
    loser.Do([&] { return Give(lock, W) && Give(lock, R); });
    EXPECT_EQ(lock.Readers() + lock.Writers(), 0);
}

TEST(YERWLockTest, TimeOutZeroWithdrawsTheRequest) {
    YERWLock lock;
    YScriptedThread holder, other;
    // The holder reads and writes at once, so Readers and Writers both stay at 1 through the loop
    // and any change would come from the refused requests.
    holder.Do([&] { return !Take(lock, R); });
    holder.Do([&] { return !Take(lock, W); });
    for (int32 flags : {R, W, W | kYSyncNoYield}) {
        SCOPED_TRACE(flags);
        EXPECT_TRUE(other.Do([&] { return Take(lock, flags, 0); }));
        // A time-out of 5 really waits, so this also covers a request that was registered as
        // waiting and has to be taken back.
        EXPECT_TRUE(other.Do([&] { return Take(lock, flags, 5); }));
        EXPECT_EQ(lock.WaitingWriters(), 0);
        EXPECT_EQ(lock.ReadsOfWaitingWriters(), 0);
        EXPECT_EQ(lock.Readers(), 1);
        EXPECT_EQ(lock.Writers(), 1);
    }
    // A reader that times out on its upgrade leaves the counters as they were.
    holder.Do([&] { return Give(lock, W); });
    other.Do([&] { return !Take(lock, R); });
    // The holder gave up its write but still reads, so this upgrade has to fail, and the read hold
    // of the failing thread must survive it.
    EXPECT_TRUE(other.Do([&] { return Take(lock, W, 0); }));
    EXPECT_EQ(lock.WaitingWriters(), 0);
    EXPECT_EQ(lock.ReadsOfWaitingWriters(), 0);
    other.Do([&] { return Give(lock, R); });
    holder.Do([&] { return Give(lock, R); });
}

// A plain int is enough, because the fixture's test takes and releases on one thread.
int gYields = 0;
int CountYield() {
    ++gYields;
    return 0;
}
// A result other than 0 tells the caller that the yield failed, which YYieldThread turns into an
// exception.
int RefuseYield() { return EPERM; }

class YieldTest : public testing::Test {
protected:
    void SetUp() override {
        gYields = 0;
        YSetYieldFunction(&CountYield);
    }
    // The hook outlives the fixture object, and the test ends with the refusing one installed.
    // Left in place, it would be called by releases in later tests.
    void TearDown() override { YSetYieldFunction(nullptr); }
};

TEST_F(YieldTest, OnlyAReleaseThatFreesTheLockYieldsUnlessAskedNotTo) {
    YERWLock lock;
    // One row takes the lock nested + 1 times and counts the yields of a single release. For
    // nested = 1 that is two takes, one measured release and one clean-up release.
    struct Step {
        int32 takeFlags;
        int32 releaseFlags;
        int nested;
        int yields;
    } steps[] = {
        {R, R, 0, 1},
        {W, W, 0, 1},
        {R, R | kYSyncNoYield, 0, 0},
        {W, W | kYSyncNoYield, 0, 0},
        {W | kYSyncNoYield, W, 0, 1},  // the flag counts on the release only
        {R, R, 1, 0},                  // a release that leaves a hold frees nothing
    };
    for (const Step& s : steps) {
        for (int i = 0; i <= s.nested; ++i)
            ASSERT_FALSE(Take(lock, s.takeFlags));
        // Reset after the takes, so that the count covers the measured release alone.
        gYields = 0;
        YReleaseSynchronizationObject(&lock, s.releaseFlags);
        EXPECT_EQ(gYields, s.yields);
        // Clean-up releases ask for no yield and leave the lock free for the next row.
        for (int i = 0; i < s.nested; ++i)
            YReleaseSynchronizationObject(&lock, s.releaseFlags | kYSyncNoYield);
    }
    EXPECT_EQ(lock.Readers() + lock.Writers(), 0);

    YSetYieldFunction(&RefuseYield);
    try {
        YYieldThread();
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Could not change current thread.");
        // The hook's EPERM is not passed on as the exception's code.
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST(YERWLockTest, GuardsHoldUntilTheyGo) {
    YERWLock lock;
    YScriptedThread other;
    {
        // The cast gives the null the type of an object pointer. Such a guard holds nothing and
        // has nothing to release at the end of the scope.
        YSynchronizationGuard empty(static_cast<YSynchronizationObject*>(nullptr), W);
        EXPECT_EQ(empty.Object(), nullptr);
        YSynchronizationGuard guard(lock, W);
        EXPECT_EQ(lock.Writers(), 1);
        // The exception is caught inside the step and reduced to a bool, so its message and code
        // are checked on the thread that raised it.
        bool threw = other.Do([&] {
            try {
                YSynchronizationGuard refused(&lock, R, 0);
            } catch (const YException& e) {
                return U16(e.Message()) == u"Could not acquire emulated synchronization object." && e.Code() == 0;
            }
            return false;
        });
        EXPECT_TRUE(threw);
        bool quiet = other.Do([&] {
            YSynchronizationGuard g;
            // TryEnter reports a time-out by returning true where the constructor throws, and the
            // guard stays empty.
            bool timedOut = g.TryEnter(lock, R, 0);
            return timedOut && g.Object() == nullptr;
        });
        EXPECT_TRUE(quiet);
    }
    EXPECT_EQ(lock.Writers(), 0);
    YSynchronizationGuard g;
    // A null object counts as no time-out and leaves the guard empty; otherwise the next call
    // would throw as already holding.
    EXPECT_FALSE(g.TryEnter(nullptr, R, 0));
    EXPECT_FALSE(g.TryEnter(lock, R, 0));
    EXPECT_EQ(lock.Readers(), 1);
    EXPECT_THROW(g.TryEnter(lock, R, 0), YException);  // already holding
    // The refusal must come before the lock is touched, or a read hold would be left that no guard
    // gives back.
    EXPECT_EQ(lock.Readers(), 1);
}

TEST(YERWLockTest, HoldCountsStayWithinTheirHalves) {
    YERWLock lock;
    for (int32 flags : {R, W}) {
        SCOPED_TRACE(flags);
        // 0xFFFF = 65535 nested holds are accepted and the 65536th throws. The other kind's count
        // is checked to be 0, which would show a carry from one half into the other.
        for (int i = 0; i < 0xFFFF; ++i)
            ASSERT_FALSE(Take(lock, flags, 0));
        EXPECT_THROW(Take(lock, flags, 0), YException);
        EXPECT_EQ(lock.WaitingWriters(), 0);
        EXPECT_EQ(flags == R ? lock.OwnShared() : lock.OwnExclusive(), 0xFFFF);
        EXPECT_EQ(flags == R ? lock.OwnExclusive() : lock.OwnShared(), 0);
        for (int i = 0; i < 0xFFFF; ++i)
            YReleaseSynchronizationObject(&lock, flags | kYSyncNoYield);
    }
    // Giving back what this thread does not hold changes nothing.
    YScriptedThread other;
    // A reader elsewhere keeps the lock in use, so the releases below are judged by what the
    // calling thread holds and not by the lock's total.
    other.Do([&] { return !Take(lock, R); });
    EXPECT_THROW(YReleaseSynchronizationObject(&lock, R), YException);
    EXPECT_THROW(YReleaseSynchronizationObject(&lock, W), YException);
    EXPECT_THROW(YAcquireSynchronizationObject(nullptr, R, 0), YException);
    EXPECT_THROW(YReleaseSynchronizationObject(nullptr, R), YException);
    EXPECT_EQ(lock.Readers(), 1);
    other.Do([&] { return Give(lock, R); });
}

TEST(YERWLockTest, MutexAndSemaphore) {
    YEMutex mutex;
    YESemaphore semaphore;
    YScriptedThread other;
    EXPECT_FALSE(Take(mutex, 0, 0));
    EXPECT_FALSE(Take(mutex, 0, 0));  // its owner nests
    EXPECT_TRUE(other.Do([&] { return Take(mutex, 0, 0); }));
    // The exception raised on the other thread comes out of Do on this one.
    EXPECT_THROW(other.Do([&] { return Give(mutex, 0); }), YException);  // not the owner's
    // The owner took the mutex twice, so after this first release it is still held and the other
    // thread is refused again.
    Give(mutex, kYSyncNoYield);
    EXPECT_TRUE(other.Do([&] { return Take(mutex, 0, 0); }));
    Give(mutex, kYSyncNoYield);
    EXPECT_FALSE(other.Do([&] { return Take(mutex, 0, 0); }));
    other.Do([&] { return Give(mutex, kYSyncNoYield); });

    EXPECT_TRUE(Take(semaphore, 0, 0));  // starts empty
    auto waiting = other.Run([&] { return Take(semaphore, 0); });
    // Two releases make two units: one wakes the waiting thread, the other is left for the try
    // below, and the try after that finds none.
    Give(semaphore, kYSyncNoYield);
    Give(semaphore, kYSyncNoYield);
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(Take(semaphore, 0, 0));
    EXPECT_TRUE(Take(semaphore, 0, 0));
}

// Threads read, write, upgrade and try with short time-outs at random; at
// every moment there is one writer at work or readers only.
TEST(YERWLockStressTest, OneWriterOrReadersOnly) {
    YERWLock lock;
    std::atomic<int> reading{0}, writing{0}, violations{0}, writes{0};
    // The counters go up after a hold is obtained and down before it is released, so a counted
    // span lies inside the hold and an overlap means that the lock failed.
    auto checkRead = [&] {
        if (writing.load() != 0)
            ++violations;
    };
    // Expects no counted reader at all, so a read nested in a write must not be added to the
    // reading counter.
    auto checkWrite = [&] {
        if (writing.load() != 1 || reading.load() != 0)
            ++violations;
    };
    // Fixed seeds make each thread's choices repeatable, though their interleaving still varies
    // between runs.
    auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 400; ++i) {
            switch (random() % 5) {
            case 0: {  // nested reads
                YSynchronizationGuard outer(lock, R);
                ++reading;
                checkRead();
                {
                    YSynchronizationGuard inner(lock, R);
                    checkRead();
                }
                --reading;
                break;
            }
            case 1: {  // write, reading inside it
                YSynchronizationGuard guard(lock, W);
                ++writing;
                checkWrite();
                ++writes;
                {
                    YSynchronizationGuard read(lock, R);
                    checkWrite();
                }
                --writing;
                break;
            }
            case 2: {  // upgrade
                YSynchronizationGuard read(lock, R);
                ++reading;
                checkRead();
                // The hold stays but stops being counted, because while this thread waits for its
                // upgrade another upgrader may rightly be writing.
                --reading;
                {
                    YSynchronizationGuard write(lock, W);
                    ++writing;
                    checkWrite();
                    ++writes;
                    --writing;
                }
                // The write guard is gone but the outer read hold remains, so no other thread can
                // be writing here and the read may be counted again.
                ++reading;
                checkRead();
                --reading;
                break;
            }
            // Covers 3 and 4, so two steps in five are tries, with time-outs of 0 to 2.
            default: {  // timed tries
                int32 flags = random() % 2 ? W : R;
                YSynchronizationGuard guard;
                if (guard.TryEnter(lock, flags, static_cast<int32>(random() % 3))) {
                    break;
                }
                std::atomic<int>& mine = flags == W ? writing : reading;
                ++mine;
                flags == W ? checkWrite() : checkRead();
                --mine;
                break;
            }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 6; ++t)
        threads.emplace_back(worker, 1234 + t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_GT(writes.load(), 0);
    // Zero counters after all threads have ended show that no time-out or upgrade left a hold or a
    // request behind.
    EXPECT_EQ(lock.Readers(), 0);
    EXPECT_EQ(lock.Writers(), 0);
    EXPECT_EQ(lock.WaitingWriters(), 0);
    EXPECT_EQ(lock.ReadsOfWaitingWriters(), 0);
}

}  // namespace
