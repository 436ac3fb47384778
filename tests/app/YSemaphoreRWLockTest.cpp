/*
 * Scripts several threads step by step to pin down who may enter a YSemaphoreRWLock while others
 * read, write or wait, and ends with a random load test. The lock counts holds per thread, so a
 * Leave has to run on the same YScriptedThread as its Enter. Enter calls answer 0 when granted and
 * -1 when the time runs out. Calls expected to block are started with Run and collected through
 * their future, the others go through Result or Do.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/YSemaphoreRWLock.h"
#include "core/YException.h"
#include "tests/app/YScriptedThread.h"

namespace {

// Runs an Enter on the scripted thread and returns its result as a bool step.
int32 Result(YScriptedThread& t, std::function<int32()> step) {
    // No Enter answers 99, so a step that never stored its result would show.
    int32 result = 99;
    t.Do([&] {
        result = step();
        return true;
    });
    return result;
}

TEST(YSemaphoreRWLock, ReadersShareAndAWaitingWriterHoldsNewOnesBack) {
    YSemaphoreRWLock lock;
    YScriptedThread r1, r2, writer, late;
    EXPECT_EQ(Result(r1, [&] { return lock.EnterRead(0); }), 0);
    EXPECT_EQ(Result(r2, [&] { return lock.EnterRead(kYWaitForever); }), 0);
    EXPECT_EQ(Result(writer, [&] { return lock.EnterWrite(0); }), -1);

    std::atomic<int32> written{99};
    auto writing = writer.Run([&] {
        written = lock.EnterWrite(kYWaitForever);
        return true;
    });
    // Once the writer waits, a first read waits too, but a nested one does not.
    ASSERT_TRUE(YEventually([&] {
        // The test cannot see when the writer starts waiting, so it tries until a read is refused.
        // A read granted too early is given back, or it would keep the writer out for good.
        return late.Do([&] {
            const int32 r = lock.EnterRead(0);
            if (r == 0)
                lock.LeaveRead();
            return r == -1;
        });
    }));
    // If a nested read waited behind the writer, the writer would in turn wait for this thread's
    // first read, and neither could go on.
    EXPECT_EQ(Result(r1, [&] { return lock.EnterRead(0); }), 0);
    r1.Do([&] {
        lock.LeaveRead();
        lock.LeaveRead();
        return true;
    });
    // r1 has given back both reads, but r2 still holds one.
    EXPECT_FALSE(YFinished(writing));
    r2.Do([&] {
        lock.LeaveRead();
        return true;
    });
    writing.get();
    EXPECT_EQ(written.load(), 0);
    EXPECT_EQ(Result(writer, [&] { return lock.OwnWrites(); }), 1);
    EXPECT_EQ(Result(late, [&] { return lock.EnterRead(5); }), -1);
    EXPECT_EQ(Result(writer, [&] { return lock.EnterRead(0); }), 0);  // a writer may read
    writer.Do([&] {
        lock.LeaveRead();
        lock.LeaveWrite();
        return true;
    });
    EXPECT_EQ(Result(late, [&] { return lock.EnterRead(0); }), 0);
    late.Do([&] {
        lock.LeaveRead();
        return true;
    });
}

TEST(YSemaphoreRWLock, UpgradersTakeTurns) {
    YSemaphoreRWLock lock;
    YScriptedThread a, b;
    // A sole reader upgrades at once and keeps its read.
    EXPECT_EQ(Result(a, [&] { return lock.EnterRead(0); }), 0);
    EXPECT_EQ(Result(a, [&] { return lock.EnterWrite(0); }), 0);
    // Gives up the write alone; the read taken before the upgrade is still counted.
    a.Do([&] {
        lock.LeaveWrite();
        return true;
    });
    EXPECT_EQ(Result(a, [&] { return lock.OwnReads(); }), 1);

    // Now both threads read and both ask to write. If each waited for the other's read to end,
    // neither would ever get in.
    EXPECT_EQ(Result(b, [&] { return lock.EnterRead(0); }), 0);
    std::atomic<int32> aResult{99}, bResult{99};
    auto aUp = a.Run([&] {
        aResult = lock.EnterWrite(kYWaitForever);
        return true;
    });
    auto bUp = b.Run([&] {
        bResult = lock.EnterWrite(kYWaitForever);
        return true;
    });
    // Either thread may win, so what follows is written in terms of first and second.
    ASSERT_TRUE(YEventually([&] { return YFinished(aUp) || YFinished(bUp); }));
    const bool aFirst = YFinished(aUp);
    YScriptedThread& first = aFirst ? a : b;
    std::future<bool>& second = aFirst ? bUp : aUp;
    EXPECT_EQ(aFirst ? aResult.load() : bResult.load(), 0);
    first.Do([&] {
        lock.LeaveWrite();
        return true;
    });
    EXPECT_FALSE(YFinished(second));  // the first still reads
    first.Do([&] {
        lock.LeaveRead();
        return true;
    });
    second.get();
    EXPECT_EQ(aFirst ? bResult.load() : aResult.load(), 0);
    YScriptedThread& other = aFirst ? b : a;
    other.Do([&] {
        lock.LeaveWrite();
        lock.LeaveRead();
        return true;
    });
    // Granted without waiting, which shows that no hold was left behind.
    EXPECT_EQ(lock.EnterWrite(0), 0);
    lock.LeaveWrite();
}

TEST(YSemaphoreRWLock, ATimedOutWriterLetsReadersThroughAgain) {
    YSemaphoreRWLock lock;
    YScriptedThread reader, writer, late;
    EXPECT_EQ(Result(reader, [&] { return lock.EnterRead(0); }), 0);
    // On giving up, the writer must stop holding back new readers, or the read below would be
    // refused as well.
    EXPECT_EQ(Result(writer, [&] { return lock.EnterWrite(20); }), -1);
    EXPECT_EQ(Result(late, [&] { return lock.EnterRead(0); }), 0);
    late.Do([&] {
        lock.LeaveRead();
        return true;
    });
    reader.Do([&] {
        lock.LeaveRead();
        return true;
    });
}

TEST(YSemaphoreRWLock, GivingBackWhatIsNotHeldChangesNothing) {
    YSemaphoreRWLock lock;
    YScriptedThread other;
    EXPECT_THROW(lock.LeaveRead(), YException);
    EXPECT_THROW(lock.LeaveWrite(), YException);
    EXPECT_EQ(lock.EnterRead(0), 0);
    EXPECT_THROW(lock.LeaveWrite(), YException);
    // The read belongs to the main thread, so another thread cannot give it back. The refused
    // write then proves that the failed attempt did not lower the count.
    EXPECT_TRUE(other.Do([&] {
        try {
            lock.LeaveRead();
        } catch (const YException&) {
            return lock.EnterWrite(0) == -1;
        }
        return false;
    }));
    EXPECT_EQ(lock.OwnReads(), 1);
    lock.LeaveRead();
    EXPECT_EQ(Result(other, [&] { return lock.EnterWrite(0); }), 0);
    other.Do([&] {
        lock.LeaveWrite();
        return true;
    });
}

// Threads read and write at random; at every moment there is one writer at
// work or readers only.
TEST(YSemaphoreRWLock, OneWriterOrReadersOnly) {
    YSemaphoreRWLock lock;
    std::atomic<int> reading{0}, writing{0}, violations{0};
    auto work = [&](unsigned seed) {
        for (int i = 0; i < 200; ++i) {
            // A sequence per thread, repeatable from its seed; unsigned overflow wraps and is well
            // defined. Bits 16 and 17 decide, so about one turn in four writes.
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 4 == 0) {
                if (lock.EnterWrite(kYWaitForever) != 0) {
                    violations.fetch_add(1);
                    continue;
                }
                if (writing.fetch_add(1) != 0 || reading.load() != 0)
                    violations.fetch_add(1);
                // Lowered before the lock is left. The other way round, the next thread in could
                // still see the old count and report a violation that never happened.
                writing.fetch_sub(1);
                lock.LeaveWrite();
            } else {
                if (lock.EnterRead(kYWaitForever) != 0) {
                    violations.fetch_add(1);
                    continue;
                }
                reading.fetch_add(1);
                if (writing.load() != 0)
                    violations.fetch_add(1);
                reading.fetch_sub(1);
                lock.LeaveRead();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(violations.load(), 0);
}

}  // namespace
