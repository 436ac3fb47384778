/*
 * Checks that geometry work on a control tree runs under the window's exclusive lock. One test
 * looks at the lock from inside a measuring pass, the other holds it and lets a second thread try
 * to resize a child.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "YWindowTestKit.h"
#include "app/YSynchronizationObject.h"

using Flag = YControl::Flag;

namespace {

class ControlLockTest : public ykit::WindowTest {};

// Notes how the calling thread holds the window lock while it is asked.
class LockProbe : public YControl {
public:
    explicit LockProbe(YControl* parent) : YControl(parent, YString("probe")) {}
    void GetMinimalContentSize(int32& width, int32& height) override {
        // Called back in the middle of ComputeMinimalSize, so it sees the lock as the pass holds
        // it.
        YERWLock* lock = GetWindowLock();
        exclusive = lock->OwnExclusive();
        width = 0;
        height = 0;
    }
    int32 exclusive = -1;
};

}  // namespace

TEST_F(ControlLockTest, GeometryPassesHoldTheWindowLockExclusively) {
    YControl* window = MakeWindow("w", 100, 100);
    LockProbe* probe = new LockProbe(window);
    probe->ComputeMinimalSize();
    EXPECT_GE(probe->exclusive, 1);
    EXPECT_EQ(0, window->windowLock->OwnExclusive());
    delete window;
}

TEST_F(ControlLockTest, AChangeFromAnotherThreadWaitsForTheLock) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* child = Child(window, "c", 10, 10);
    YERWLock* lock = window->windowLock;
    std::atomic<bool> done{false};
    std::thread worker;
    {
        YSynchronizationGuard held(lock, kYSyncExclusive);
        worker = std::thread([&] {
            child->SetSize(30, 30);
            done = true;
        });
        // Waits until the worker is queued for the lock. Without this, done could be false simply
        // because the thread had not started yet.
        while (lock->WaitingWriters() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(10, child->sizex);
    }
    // Joined after the guard's block ends; joining inside it would deadlock, as the worker needs
    // the lock held there.
    worker.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(30, child->sizex);
    delete window;
}
