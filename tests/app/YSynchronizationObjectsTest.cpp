#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "tests/app/YScriptedThread.h"
#include "tests/core/YStringTestUtil.h"

namespace {

constexpr int32 W = kYSyncExclusive;
constexpr int32 R = kYSyncShared;

// True when the semaphore had a count to give (it is given back at once).
bool HasCount(YESemaphore& s) {
    if (YAcquireSynchronizationObject(&s, 0, 0))
        return false;
    YReleaseSynchronizationObject(&s, kYSyncNoYield);
    return true;
}

TEST(YSynchronizationObjects, ArgumentFormsAndTheirRefusals) {
    YEMutex a;
    YERWLock b;
    YESemaphore c;
    YReleaseSynchronizationObject(&c, kYSyncNoYield);

    // The three acquisition forms and the two release forms.
    EXPECT_FALSE(YAcquireSynchronizationObjects(&a, 0, 0, &b, W, &c, 0, nullptr));
    EXPECT_EQ(b.OwnExclusive(), 1);
    EXPECT_FALSE(HasCount(c));
    YReleaseSynchronizationObjects(&a, 0, &b, W, &c, 0, nullptr);
    EXPECT_EQ(b.OwnExclusive(), 0);
    EXPECT_TRUE(HasCount(c));

    EXPECT_FALSE(YAcquireSynchronizationObjects(&a, 0, &b, R, nullptr));
    EXPECT_EQ(b.OwnShared(), 1);
    YReleaseSynchronizationObjects(&a, 0, &b, R, nullptr);
    EXPECT_FALSE(YAcquireSynchronizationObjects(&a, &b, &c, nullptr));  // flags 0: b shared
    EXPECT_EQ(b.OwnShared(), 1);
    EXPECT_FALSE(HasCount(c));
    YReleaseSynchronizationObjects(&a, &b, &c, nullptr);
    EXPECT_EQ(b.Readers(), 0);
    EXPECT_FALSE(YAcquireSynchronizationObjects(&b, W, 0, nullptr));  // one object alone
    YReleaseSynchronizationObjects(&b, W, nullptr);

    // Shapes that are not one of the forms, and objects given twice.
    std::vector<std::function<void()>> refused = {
        [&] { YAcquireSynchronizationObjects(&a); },                       // no terminating null
        [&] { YAcquireSynchronizationObjects(&a, 0, &b, nullptr); },       // b has no flags
        [&] { YAcquireSynchronizationObjects(&a, &b, 1, nullptr); },       // a number among objects
        [&] { YAcquireSynchronizationObjects(&a, 0, 0, 0, nullptr); },     // three numbers
        [&] { YAcquireSynchronizationObjects(&a, nullptr, &b, nullptr); }, // something after the end
        [&] { YAcquireSynchronizationObjects(nullptr, nullptr); },
        [&] { YAcquireSynchronizationObjects(&a, &b, &a, nullptr); },
        [&] { YReleaseSynchronizationObjects(&a, 0, 0, nullptr); },        // no time-out on release
        [&] { YReleaseSynchronizationObjects(&b, &b, nullptr); },
        [&] { YReleaseSynchronizationObjects(&a); },
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(refused[i](), YException);
    }
    // Nothing was taken or given by a refused call.
    EXPECT_EQ(b.Readers() + b.Writers() + b.WaitingWriters(), 0);
    EXPECT_TRUE(HasCount(c));
    YScriptedThread other;
    EXPECT_FALSE(other.Do([&] {
        bool timedOut = YAcquireSynchronizationObject(&a, 0, 0);
        if (!timedOut)
            YReleaseSynchronizationObject(&a, kYSyncNoYield);
        return timedOut;
    }));
}

TEST(YSynchronizationObjects, AllOrNone) {
    YESemaphore full, empty;
    YReleaseSynchronizationObject(&full, kYSyncNoYield);
    YERWLock lock;
    YScriptedThread other;

    // One object refuses: nothing is taken, and the writer's request is
    // withdrawn from the lock again.
    EXPECT_TRUE(YAcquireSynchronizationObjects(&full, 0, 0, &lock, W, &empty, 0, nullptr));
    EXPECT_TRUE(HasCount(full));
    EXPECT_EQ(lock.Writers() + lock.WaitingWriters(), 0);

    // A request that waits forever takes everything once the last one frees.
    auto taken = other.Run([&] { return YAcquireSynchronizationObjects(&full, 0, &lock, W, &empty, 0, nullptr); });
    ASSERT_TRUE(YEventually([&] { return lock.WaitingWriters() == 1; }));
    EXPECT_FALSE(YFinished(taken));
    EXPECT_TRUE(HasCount(full));
    YReleaseSynchronizationObject(&empty, kYSyncNoYield);
    EXPECT_FALSE(taken.get());
    EXPECT_FALSE(HasCount(full));
    EXPECT_FALSE(HasCount(empty));
    EXPECT_EQ(lock.Writers(), 1);
    EXPECT_EQ(lock.WaitingWriters(), 0);
    EXPECT_TRUE(YAcquireSynchronizationObject(&lock, R, 0));
    other.Do([&] {
        YReleaseSynchronizationObjects(&lock, W, &full, 0, nullptr);
        return true;
    });
    EXPECT_EQ(lock.Writers(), 0);
    EXPECT_TRUE(HasCount(full));
}

TEST(YSynchronizationObjects, TimedWaitEndsAndHeldReadersBlockAWriter) {
    YERWLock first, second;
    YScriptedThread reader, other;
    reader.Do([&] { return !YAcquireSynchronizationObject(&second, R, kYWaitForever); });
    // The reader of the second lock holds the pair back until it goes.
    EXPECT_TRUE(other.Do([&] { return YAcquireSynchronizationObjects(&first, W, 20, &second, W, nullptr); }));
    EXPECT_EQ(first.WaitingWriters() + second.WaitingWriters(), 0);
    EXPECT_EQ(first.Writers(), 0);
    auto pair = other.Run([&] { return YAcquireSynchronizationObjects(&first, W, &second, W, nullptr); });
    ASSERT_TRUE(YEventually([&] { return second.WaitingWriters() == 1; }));
    reader.Do([&] {
        YReleaseSynchronizationObject(&second, R);
        return true;
    });
    EXPECT_FALSE(pair.get());
    EXPECT_EQ(first.Writers(), 1);
    EXPECT_EQ(second.Writers(), 1);
    other.Do([&] {
        YReleaseSynchronizationObjects(&second, W, &first, W, nullptr);
        return true;
    });
    EXPECT_EQ(first.Writers() + second.Writers(), 0);
}

TEST(YSynchronizationObjects, AReleaseOfSomethingNotHeldGivesNothingBack) {
    YESemaphore semaphore;
    YEMutex mutex;
    YScriptedThread owner;
    owner.Do([&] { return !YAcquireSynchronizationObject(&mutex, 0, 0); });
    EXPECT_THROW(YReleaseSynchronizationObjects(&semaphore, &mutex, nullptr), YException);
    EXPECT_FALSE(HasCount(semaphore));
    EXPECT_TRUE(YAcquireSynchronizationObject(&mutex, 0, 0));  // still the owner's
    owner.Do([&] {
        YReleaseSynchronizationObject(&mutex, kYSyncNoYield);
        return true;
    });
}

TEST(YSynchronizationObjects, AGrantThatFailsPartWayGivesEverythingBack) {
    YESemaphore semaphore;
    YReleaseSynchronizationObject(&semaphore, kYSyncNoYield);
    YERWLock lock;
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_FALSE(YAcquireSynchronizationObject(&lock, R, 0));
    // The semaphore is granted first, then the lock refuses a further hold.
    EXPECT_THROW(YAcquireSynchronizationObjects(&semaphore, 0, 0, &lock, R, nullptr), YException);
    EXPECT_TRUE(HasCount(semaphore));
    EXPECT_EQ(lock.OwnShared(), 0xFFFF);
    EXPECT_EQ(lock.Readers(), 0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i)
        YReleaseSynchronizationObject(&lock, R | kYSyncNoYield);
    EXPECT_EQ(lock.Readers(), 0);
}

int gYields = 0;
int CountYield() {
    ++gYields;
    return 0;
}

TEST(YSynchronizationObjects, AReleaseThatFreesYieldsOnceWhateverItsFlags) {
    YSetYieldFunction(&CountYield);
    YERWLock a, b;
    struct Case {
        int nested;  // extra shared holds of a kept over the release
        int32 flags;
        int yields;
    } cases[] = {
        {0, R, 1},
        {0, R | kYSyncNoYield, 1},  // the several-object release does not look at it
        {1, R, 1},                  // b became free, a did not
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.nested; ++i)
            ASSERT_FALSE(YAcquireSynchronizationObject(&a, R, 0));
        ASSERT_FALSE(YAcquireSynchronizationObjects(&a, R, 0, &b, R, nullptr));
        gYields = 0;
        YReleaseSynchronizationObjects(&a, c.flags, &b, c.flags, nullptr);
        EXPECT_EQ(gYields, c.yields);
        for (int i = 0; i < c.nested; ++i)
            YReleaseSynchronizationObject(&a, R | kYSyncNoYield);
    }
    gYields = 0;
    ASSERT_FALSE(YAcquireSynchronizationObjects(&a, R, 0, &b, R, nullptr));
    ASSERT_FALSE(YAcquireSynchronizationObject(&a, R, 0));
    ASSERT_FALSE(YAcquireSynchronizationObject(&b, R, 0));
    YReleaseSynchronizationObjects(&a, &b, nullptr);
    EXPECT_EQ(gYields, 0);  // both still held once
    YReleaseSynchronizationObjects(&a, &b, nullptr);
    EXPECT_EQ(gYields, 1);
    YSetYieldFunction(nullptr);
}

// Two threads take the same pair in opposite orders again and again, beside a
// third that takes one of them alone: none deadlocks and each pair is held by
// one thread at a time.
TEST(YSynchronizationObjects, OppositeOrdersDoNotDeadlock) {
    YEMutex a, b;
    std::atomic<int> inside{0}, violations{0};
    auto work = [&](YSynchronizationObject* x, YSynchronizationObject* y) {
        for (int i = 0; i < 300; ++i) {
            if (y != nullptr) {
                YAcquireSynchronizationObjects(x, y, nullptr);
            } else {
                YAcquireSynchronizationObject(x, 0, kYWaitForever);
            }
            if (inside.fetch_add(1) != 0)
                violations.fetch_add(1);
            inside.fetch_sub(1);
            if (y != nullptr)
                YReleaseSynchronizationObjects(x, kYSyncNoYield, y, kYSyncNoYield, nullptr);
            else
                YReleaseSynchronizationObject(x, kYSyncNoYield);
        }
    };
    std::thread t1(work, &a, &b), t2(work, &b, &a), t3(work, &a, nullptr);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_FALSE(YAcquireSynchronizationObjects(&a, 0, 0, &b, 0, nullptr));
    YReleaseSynchronizationObjects(&a, &b, nullptr);
}

}  // namespace
