/*
 * Posts mouse, wheel and key events to an open envelope graph and checks the points, flags and
 * change events that result. A case fills the point list, opens the window, zeroes the event
 * counter and then aims input at pixels computed from graph values. Those pixels are whole
 * numbers, so exact expectations come from UnmapX and UnmapY of the pixel and not from the value
 * aimed at. Two cases call the graph's OnMessage directly to read its return value, the last one
 * while a second thread holds the lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/YSynchronization.h"
#include "platform/YCarbon.h"
#include "tests/editors/graph/YEnvelopeGraphKit.h"

using namespace ygraphtest;

namespace {

using P = YEnvelopePoint;
using YCarbon::kEventMouseDown;
using YCarbon::kEventMouseDragged;
using YCarbon::kEventMouseUp;

// Editing through input posted to the open window.
class EnvelopeInputTest : public EnvelopeTest {
protected:
    // The points go in before Open, so the window starts with the complete list. Add takes no
    // type, so it is set through the returned reference. Zeroing the counter last drops events
    // counted during setup.
    void OpenWith(std::initializer_list<YEnvelopePoint> list) {
        for (const YEnvelopePoint& p : list) {
            YEnvelopePoint& q = Add(p.x, p.y, p.flags);
            q.type = p.type;
        }
        Open();
        changes.calls = 0;
    }
    static YEnvelopePoint Pt(double x, double y, uint8 flags = 0, int32 type = YEnvelopePointType::Mode2) {
        YEnvelopePoint p(x, y);
        p.flags = flags;
        p.type = type;
        return p;
    }
    int32 Px(double x) { return int32(graph.MapX(x)); }
    int32 Py(double y) { return int32(graph.MapY(y)); }
    void Drag(int32 x1, int32 y1, int32 x2, int32 y2, uint32_t keys = 0) {
        PostMouse(kEventMouseDown, x1, y1, keys);
        PostMouse(kEventMouseDragged, x2, y2, keys);
        PostMouse(kEventMouseUp, x2, y2, keys);
    }
    void Key(uint32_t keyCode, uint8_t character, uint32_t modifiers) {
        YCarbon::Headless::PostKey(YCarbon::kEventRawKeyDown, keyCode, character, modifiers);
        YCarbon::Headless::PostKey(YCarbon::kEventRawKeyUp, keyCode, character, modifiers);
        ui.Settle();
    }
};

TEST_F(EnvelopeInputTest, APointMovesToTheValueUnderTheMouseOrByTheFineStepWithShift) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.5, 0.5), Pt(1, 0.5, P::FixedX)});
    // The press lands 3 columns beside the point, yet the point must end at the mouse's own value,
    // without keeping that distance. With Shift the move is relative: 10 columns times 0.0001 add
    // 0.001 to the old x.
    const int32 x = Px(0.5) + 3, y = Py(0.5);
    Drag(x, y, x + 10, y);
    EXPECT_DOUBLE_EQ(graph.UnmapX(x + 10), Points().Point(1).x);
    EXPECT_DOUBLE_EQ(graph.UnmapY(y), Points().Point(1).y);

    const double before = Points().Point(1).x;
    const int32 at = Px(before) + 1;
    Drag(at, y, at + 10, y, YCarbon::shiftKey);
    EXPECT_NEAR(before + 10 * 0.0001, Points().Point(1).x, 1e-12);
}

TEST_F(EnvelopeInputTest, SelectedPointsMoveTogether) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.3, 0.2, P::Selected), Pt(0.5, 0.5, P::Selected), Pt(0.7, 0.4, P::Selected),
              Pt(1, 0.5, P::FixedX)});
    const double x1 = Points().Point(1).x, x3 = Points().Point(3).x;
    const double y1 = Points().Point(1).y;
    // Rows count downwards, so 5 rows up raise y. The shift is measured on the grabbed point 2,
    // and points 1 and 3 must have moved by the same amounts.
    Drag(Px(0.5), Py(0.5), Px(0.5) + 10, Py(0.5) - 5);
    const double dx = Points().Point(2).x - 0.5, dy = Points().Point(2).y - 0.5;
    EXPECT_GT(dx, 0.0);
    EXPECT_GT(dy, 0.0);
    EXPECT_NEAR(x1 + dx, Points().Point(1).x, 1e-12);
    EXPECT_NEAR(x3 + dx, Points().Point(3).x, 1e-12);
    EXPECT_NEAR(y1 + dy, Points().Point(1).y, 1e-12);
    EXPECT_EQ(0.0, Points().Point(0).x) << "not selected";
}

TEST_F(EnvelopeInputTest, ARubberBandReplacesTheSelectionOrAddsWithShift) {
    OpenWith({Pt(0.2, 0.1, P::Selected), Pt(0.4, 0.5), Pt(0.6, 0.5), Pt(0.8, 0.9)});
    auto selected = [this]() {
        std::string s;
        for (int32 i = 0; i < Points().Count(); ++i)
            s += (Points().Point(i).flags & P::Selected) != 0 ? '1' : '0';
        return s;
    };
    // Drawn from the lower right to the upper left: the corners are ordered.
    Drag(Px(0.7), Py(0.3), Px(0.3), Py(0.7));
    EXPECT_EQ("0110", selected());
    // This band encloses just the point at (0.8, 0.9). Without Shift the result would be 0001.
    Drag(Px(0.75), Py(0.95), Px(0.85), Py(0.85), YCarbon::shiftKey);
    EXPECT_EQ("0111", selected());
}

TEST_F(EnvelopeInputTest, CurvatureHandlesFollowTheMouseOrMoveRelatively) {
    OpenWith({Pt(0, 0.2, P::FixedX), Pt(1, 0.8, P::FixedX)});
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    Drag(Px(hx), Py(hy), Px(hx), Py(hy) - 20);
    EXPECT_NEAR(-0.1, Points().Point(0).c, 1e-12) << "Mode 2, rising, 20 px up";

    Points().Point(0).type = YEnvelopePointType::Free1;
    Points().Point(0).cx = 0.5;
    Points().Point(0).c = 0.5;
    graph.GetCurvatureHandle(0, hx, hy);
    // The segment runs from (0, 0.2) to (1, 0.8), so the drop at (0.5, 0.5) is its centre, where
    // cx and c are 0. cx spans -1 to 1 across the segment, so an error of one column changes it by
    // 2 * pixel.
    Drag(Px(hx), Py(hy), Px(0.5), Py(0.5));
    const double pixel = 1.0 / (editor->graphArea.right - editor->graphArea.left);
    EXPECT_NEAR(0.0, Points().Point(0).cx, 2 * pixel);
    EXPECT_NEAR(0.0, Points().Point(0).c, 4 * pixel);
}

TEST_F(EnvelopeInputTest, AHandleOnTheValueOfAFlatSegmentKeepsItsCurvature) {
    // Opened while empty, because y0 has to be the value of a whole pixel row in the open window.
    // Both ends and the mouse then share one y, and the offset relative to the segment's height is
    // 0 / 0. cx still follows the mouse: near x = 0.4 it becomes 2 * 0.4 - 1 = -0.2.
    Open();
    const int32 row = Py(0.4);
    const double y0 = graph.UnmapY(row);
    YEnvelopePoint& a = Add(0, y0, P::FixedX);
    a.type = YEnvelopePointType::Free1;
    a.c = 0.3;
    Add(1, y0, P::FixedX);
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    Drag(Px(hx), row, Px(0.4), row);
    EXPECT_EQ(0.3, Points().Point(0).c) << "0 / 0 leaves the curvature";
    EXPECT_NEAR(2 * graph.UnmapX(Px(0.4)) - 1, Points().Point(0).cx, 1e-12);
}

TEST_F(EnvelopeInputTest, DoubleClicksZeroATensionOrInsertAPointThatFollowsTheButton) {
    OpenWith({Pt(0, 0.2, P::FixedX), Pt(1, 0.8, P::FixedX)});
    Points().Point(0).c = 0.5;
    ui.Settle();
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    // The last argument is the click count. On the handle a double click resets c and adds no
    // point; on the free spot further down it inserts one at index 1, between the ends.
    PostMouse(kEventMouseDown, Px(hx), Py(hy), 0, 1, 2);
    PostMouse(kEventMouseUp, Px(hx), Py(hy), 0, 1, 2);
    EXPECT_EQ(0.0, Points().Point(0).c);
    EXPECT_EQ(2, Points().Count());

    const int32 x = Px(0.25), y = Py(0.9);
    PostMouse(kEventMouseDown, x, y, 0, 1, 2);
    PostMouse(kEventMouseDragged, x + 20, y + 10, 0, 1, 2);
    PostMouse(kEventMouseUp, x + 20, y + 10, 0, 1, 2);
    ASSERT_EQ(3, Points().Count());
    EXPECT_DOUBLE_EQ(graph.UnmapX(x + 20), Points().Point(1).x) << "dragged while the button was held";
    EXPECT_DOUBLE_EQ(graph.UnmapY(y + 10), Points().Point(1).y);
}

TEST_F(EnvelopeInputTest, AtTheLeastAndMostCountsADoubleClickChangesNothing) {
    OpenWith({Pt(0, 0.2, P::FixedX), Pt(0.5, 0.5), Pt(1, 0.8, P::FixedX)});
    // With 3 points both limits are reached at once, so the double click on point 1 may neither
    // remove it nor insert another.
    graph.minimumPointCount = 3;
    graph.maximumPointCount = 3;
    PostMouse(kEventMouseDown, Px(0.5), Py(0.5), 0, 1, 2);
    PostMouse(kEventMouseUp, Px(0.5), Py(0.5), 0, 1, 2);
    EXPECT_EQ(3, Points().Count());
    EXPECT_DOUBLE_EQ(0.5, Points().Point(1).x);
    EXPECT_FALSE(graph.HasFlags(YEnvelopeGraph::Dragging));
}

TEST_F(EnvelopeInputTest, TheWheelStepsTheSmoothingOfThePointUnderIt) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.5, 0.5), Pt(1, 0.5, P::FixedX)});
    // One notch is a step of 0.05, held within 0 and 1. With LockSides the second side takes the
    // first side's result: 0.98 steps to 1.0, and the 0.1 beside it becomes 1.0 too, not 0.15.
    // Without the flag each side steps from its own value.
    const struct {
        uint8 flags;
        double before1, before2;
        int32 notches;
        double after1, after2;
    } cases[] = {{P::LockSides, 0.3, 0.3, 1, 0.35, 0.35},
                 {P::LockSides, 0.0, 0.0, -1, 0.0, 0.0},
                 {P::LockSides, 0.98, 0.1, 1, 1.0, 1.0},
                 {0, 0.3, 0.98, 1, 0.35, 1.0}};
    for (const auto& c : cases) {
        P& p = Points().Point(1);
        p.flags = c.flags;
        p.smoothX1 = c.before1;
        p.smoothX2 = c.before2;
        const YVector2DT<int32> g = Global(Px(0.5), Py(0.5));
        YCarbon::Headless::PostWheel(g.x, g.y, c.notches);
        ui.Settle();
        EXPECT_DOUBLE_EQ(c.after1, p.smoothX1) << c.before1;
        EXPECT_DOUBLE_EQ(c.after2, p.smoothX2) << c.before2;
    }
}

TEST_F(EnvelopeInputTest, CtrlAThenDeleteLeavesTheFixedEnds) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.3, 0.5), Pt(0.6, 0.5, P::Locked), Pt(1, 0.5, P::FixedX)});
    editor->SetFocus();
    Key(0, 'a', YCarbon::cmdKey);
    EXPECT_EQ(4, Points().CountSelected());
    // Locked does not protect the point at 0.6; FixedX is what keeps the ends. Both deletions
    // share one change event.
    Key(117, 8, 0);
    ASSERT_EQ(2, Points().Count());
    EXPECT_EQ(0.0, Points().Point(0).x);
    EXPECT_EQ(1.0, Points().Point(1).x);
    EXPECT_EQ(1, Changes());
}

TEST_F(EnvelopeInputTest, EachChangePostsOrTheReleasePostsOnce) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.5, 0.5), Pt(1, 0.5, P::FixedX)});
    for (bool each : {true, false}) {
        graph.SetFlags(YEnvelopeGraph::NotifyEachChange, each);
        // Both passes must start alike, so the point goes back to 0.5. Changes() runs before the
        // release to deliver what the press and the moves posted, which separates those events
        // from the release's own.
        Points().Point(1).x = 0.5;
        changes.calls = 0;
        PostMouse(kEventMouseDown, Px(0.5), Py(0.5));
        PostMouse(kEventMouseDragged, Px(0.5) + 5, Py(0.5));
        PostMouse(kEventMouseDragged, Px(0.5) + 9, Py(0.5));
        const int during = Changes();
        PostMouse(kEventMouseUp, Px(0.5) + 9, Py(0.5));
        EXPECT_EQ(each ? 3 : 0, during) << "the press and two moves";
        EXPECT_EQ(each ? 3 : 1, Changes()) << each;
    }
}

TEST_F(EnvelopeInputTest, DrawingWithCtrlReplacesThePointsUnderTheStroke) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.4, 0.5), Pt(0.45, 0.5), Pt(1, 0.5, P::FixedX)});
    Drag(Px(0.35), Py(0.8), Px(0.5), Py(0.8), YCarbon::cmdKey);
    for (int32 i = 0; i < Points().Count(); ++i) {
        const P& p = Points().Point(i);
        EXPECT_FALSE(p.x == 0.4 || p.x == 0.45) << "drawn over";
    }
    EXPECT_GE(Points().Count(), 3);
    EXPECT_FALSE(graph.HasFlags(YEnvelopeGraph::Dragging));
}

TEST_F(EnvelopeInputTest, ARightPressWithoutCtrlIsLeftToTheEditor) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(1, 0.5, P::FixedX)});
    YControlMessage m = Message(YControlMessage::RightDown, editor->windowOffset.x + Px(0.5),
                                editor->windowOffset.y + Py(0.5));
    // The press must not start a stroke, so the move after it adds no point and leaves the first
    // point's y alone.
    EXPECT_EQ(0, graph.OnMessage(editor, &m));
    m.kind = YControlMessage::MouseMove;
    m.x += 10;
    EXPECT_EQ(1, graph.OnMessage(editor, &m));
    EXPECT_EQ(2, Points().Count());
    EXPECT_EQ(0.5, Points().Point(0).y);
}

// The owner's lock: counts who asks for it.
class CountingLock : public YSynchronizer {
public:
    // Counts before it waits on the mutex, so another thread can see a request that is still
    // blocked.
    bool Enter(int32 timeout) override {
        ++enters;
        return mutex.Enter(timeout);
    }
    void Leave() override { mutex.Leave(); }
    YMutex mutex;
    std::atomic<int> enters{0};
};

TEST_F(EnvelopeInputTest, TheDeleteKeyWaitsForAThreadThatHoldsTheLock) {
    OpenWith({Pt(0, 0.5, P::FixedX), Pt(0.5, 0.5, P::Selected), Pt(1, 0.5, P::FixedX)});
    CountingLock lock;
    graph.lock = &lock;
    std::atomic<bool> holding{false};
    int seenWhileHeld = -1;
    // This thread's Enter makes the count 1; the key handler's makes it 2 and blocks. The points
    // are read at that moment, so 3 shows that the deletion waited.
    std::thread renderer([&] {
        lock.Enter(kYWaitForever);
        holding = true;
        // Until the key handler asks for the lock.
        while (lock.enters.load() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seenWhileHeld = Points().Count();
        lock.Leave();
    });
    while (!holding.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    YControlMessage m = Message(YControlMessage::KeyUp, 0, 0);
    m.key = 8;
    EXPECT_EQ(1, graph.OnMessage(editor, &m));
    renderer.join();
    EXPECT_EQ(3, seenWhileHeld) << "nothing deleted under the other thread";
    EXPECT_EQ(2, Points().Count());
    // The lock is a local and the graph belongs to the fixture, so the pointer is cleared before
    // the lock is destroyed.
    graph.lock = nullptr;
}

}  // namespace
