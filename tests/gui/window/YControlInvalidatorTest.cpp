/*
 * Checks that repaint requests for a control are gathered into one rectangle and reach the control
 * through the window manager's queue. A request only widens the pending rectangle; processing it
 * posts an event, and draining the queue does the repaint and empties the rectangle. The fixture
 * stops the background thread that normally does the processing, so the tests call that step
 * themselves and can count its effects. The last test starts the thread again and goes the whole
 * way from a worker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "gui/window/YControlInvalidator.h"

using Flag = YControl::Flag;

namespace {

// Compares the edges one by one, so two empty rectangles with different edges count as different.
bool SameRect(const YRect& a, const YRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A laid-out window w (200 x 100) with the control c at (10, 20), 50 x 40.
class InvalidatorTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The tests look for the thread themselves, except the one that
        // starts it again.
        YControlInvalidatorThread* thread = windows->GetInvalidatorThread();
        thread->Terminate();
        // Waiting for the end keeps a pass still under way from posting into a test's counts.
        thread->WaitFor(kYWaitForever);
        w = MakeWindow("w", 200, 100);
        c = ykit::Overlay(new YControl(w, YString("c")), 10, 20, 50, 40);
        Layout(w);
        w->CollectPaintRects(nullptr);
        style->Renderer().invalidated.clear();
        system->log.clear();
    }
    // The invalidators are locals of the test bodies, so they are gone before their control is
    // deleted here.
    void TearDown() override {
        delete w;
        WindowTest::TearDown();
    }
    std::vector<std::string>& Invalidated() { return style->Renderer().invalidated; }

    YControl* w = nullptr;
    YControl* c = nullptr;
};

}  // namespace

TEST_F(InvalidatorTest, RequestsGrowOneRectangleAndEmptyOnesLeaveIt) {
    YControlInvalidator invalidator(c);
    // The steps build on each other. The second has bottom 3 above top 5, so it is empty and adds
    // nothing; the last widens the left edge to -3, so requests are not clipped to the control.
    struct Step {
        YRect add;
        YRect expected;
    } steps[] = {
        {{0, 0, 9, 9}, {0, 0, 9, 9}},
        {{5, 5, 20, 3}, {0, 0, 9, 9}},
        {{5, 5, 20, 30}, {0, 0, 20, 30}},
        {{-3, 2, 4, 4}, {-3, 0, 20, 30}},
    };
    for (const Step& step : steps) {
        invalidator.AddDirtyRect(step.add);
        EXPECT_TRUE(SameRect(step.expected, invalidator.PendingRect()));
    }
    // Replaces the gathered rectangle instead of widening it, or the left edge would still be -3.
    // Edges are inclusive, so 50 x 40 ends at 49,39.
    invalidator.AddDirtyAll();
    EXPECT_TRUE(SameRect({0, 0, 49, 39}, invalidator.PendingRect()));
}

TEST_F(InvalidatorTest, PostedRequestsRepaintTheirUnionOnceWhenTheQueueIsDrained) {
    YControlInvalidator invalidator(c);
    invalidator.AddDirtyRect({1, 1, 2, 2});
    invalidator.AddDirtyRect({30, 5, 31, 6});
    // Looked at twice before the user-interface thread got round to it.
    invalidator.Process();
    invalidator.Process();
    EXPECT_TRUE(Invalidated().empty());
    EXPECT_EQ(2, system->wakes);
    // Two events are queued, but the first takes the whole pending rectangle and the second finds
    // it empty, so there is one repaint.
    windows->ProcessEvents();
    EXPECT_EQ(std::vector<std::string>{"c 1,1,31,6"}, Invalidated());
    EXPECT_TRUE(invalidator.PendingRect().IsEmpty());
    // Nothing pending: nothing posted.
    invalidator.Process();
    windows->ProcessEvents();
    EXPECT_EQ(1u, Invalidated().size());
}

TEST_F(InvalidatorTest, WithoutAControlOrAWindowManagerNothingIsRecorded) {
    YControlInvalidator none(nullptr);
    EXPECT_FALSE(none.CanInvalidate());
    none.AddDirtyRect({0, 0, 5, 5});
    none.AddDirtyAll();
    EXPECT_TRUE(none.PendingRect().IsEmpty());
    none.Process();
    none.OnInvalidateHandler(nullptr);
    windows->ProcessEvents();
    EXPECT_EQ(0, system->wakes);

    // The global pointer must be restored before the test ends; the checks in between are of the
    // kind that does not stop the test.
    YGlobalWindows = nullptr;
    YControlInvalidator early(c);
    early.AddDirtyRect({0, 0, 5, 5});
    EXPECT_TRUE(early.PendingRect().IsEmpty());
    early.InvalidateFromInvalidator({0, 0, 5, 5});
    YGlobalWindows = windows;
    EXPECT_TRUE(Invalidated().empty());
    // Once the window manager exists its requests count.
    early.AddDirtyRect({0, 0, 5, 5});
    EXPECT_FALSE(early.PendingRect().IsEmpty());
}

// Registration does not depend on having a control: the one built on null counts too.
TEST_F(InvalidatorTest, InvalidatorsAreRegisteredForTheirLifetime) {
    YControlInvalidatorThread* thread = windows->GetInvalidatorThread();
    int32 before = thread->Count();
    {
        YControlInvalidator first(c);
        YControlInvalidator second(nullptr);
        EXPECT_EQ(before + 2, thread->Count());
    }
    EXPECT_EQ(before, thread->Count());
}

// These calls skip both the pending rectangle and the queue, so the repaints show without
// draining.
TEST_F(InvalidatorTest, ImmediateRepaintsGoStraightToTheControl) {
    YControlInvalidator invalidator(c);
    invalidator.InvalidateFromInvalidator({2, 3, 4, 5});
    invalidator.InvalidateAllNow();
    EXPECT_EQ((std::vector<std::string>{"c 2,3,4,5", "c 0,0,49,39"}), Invalidated());
}

TEST_F(InvalidatorTest, AWorkersRequestReachesTheControlThroughTheThread) {
    YControlInvalidator invalidator(c);
    windows->GetInvalidatorThread()->Start();
    std::thread worker([&] { invalidator.AddDirtyRect({3, 4, 5, 6}); });
    // Joining first makes sure the request is recorded before the wait begins. The loop gives up
    // after 2000 rounds of 5 ms, at least 10 seconds, so a lost request fails the check instead of
    // hanging.
    worker.join();
    // The thread looks every 50 ms; the user-interface side drains the queue
    // until the repaint arrived.
    for (int i = 0; i < 2000 && Invalidated().empty(); ++i) {
        windows->ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(std::vector<std::string>{"c 3,4,5,6"}, Invalidated());
}
