/*
 * Follows a repaint request from a control to the screen. Invalidating clips a rectangle to the
 * visible part of the control, stores it as pending, and tells the renderer and the native window;
 * CollectPaintRects later turns pending rectangles into the ones to paint, from the window down.
 * The fixture holds a 100 by 80 window with a 20 by 10 child at 30,40, and its Layout has to run
 * before a request is recorded. Results are read from the logs of the test system and renderer and
 * from the pending and paint fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YSynchronization.h"
#include "core/YException.h"

using Flag = YControl::Flag;

namespace {

// Counts entries; refuses them when told to.
class CountingSynchronizer : public YSynchronizer {
public:
    // True means the lock was not obtained, which RequestRepaint and CollectPaintRects turn into a
    // YException. A refused call is not counted, so entered and left can be compared directly.
    bool Enter(int32 timeoutMs) override {
        lastTimeout = timeoutMs;
        if (refuse)
            return true;
        ++entered;
        return false;
    }
    void Leave() override { ++left; }

    bool refuse = false;
    int32 entered = 0;
    int32 left = 0;
    int32 lastTimeout = 0;
};

class RepaintTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 100, 80);
        child = Child(window, "c", 20, 10);
        // An overlay control sits exactly at its posx and posy, so the expected native rectangles
        // can be worked out from 30,40.
        child->SetFlag(Flag::OverlayControl, true);
        child->posx = 30;
        child->posy = 40;
    }
    void TearDown() override {
        // The pointer is static and may still hold a test's local synchronizer, which is gone by
        // now. It is cleared before the window is deleted so that neither the destructor nor a
        // later test can reach it.
        YControl::paintSynchronizer = nullptr;
        delete window;
        WindowTest::TearDown();
    }
    void Layout() {
        WindowTest::Layout(window);
        // As a paint would: the first layout's own repaint request is taken.
        window->CollectPaintRects(nullptr);
        system->log.clear();
        style->Renderer().invalidated.clear();
    }

    YControl* window = nullptr;
    YControl* child = nullptr;
};

}  // namespace

TEST_F(RepaintTest, InvalidateDoesNothingUntilTheControlCanBeSeen) {
    child->Invalidate();  // never laid out
    EXPECT_TRUE(system->Lines("invalidate").empty());
    Layout();
    // Each step brings in one obstacle and removes the one before: hidden, zero width, painting
    // suspended on the window. SetFlag is used because SetVisible would cause repaints of its own.
    child->SetFlag(Flag::Visible, false);
    child->Invalidate();
    child->SetFlag(Flag::Visible, true);
    child->sizex = 0;
    child->Invalidate();
    child->sizex = 20;
    window->SetFlag(Flag::PaintSuspended, true);
    child->Invalidate();
    EXPECT_TRUE(system->Lines("invalidate").empty());
    EXPECT_TRUE(style->Renderer().invalidated.empty());
}

TEST_F(RepaintTest, InvalidateRecordsTheVisiblePartAndTellsTheWindowOneLarger) {
    Layout();
    child->Invalidate();
    // Renderer rectangles are relative to the control with inclusive edges, so 20 by 10 ends at
    // 19,9. The native one uses window coordinates with exclusive edges: 30 + 19 + 1 = 50 and 40 +
    // 9 + 1 = 50.
    std::vector<std::string> renderer = {"c 0,0,19,9"};
    EXPECT_EQ(renderer, style->Renderer().invalidated);
    std::vector<std::string> native = {"invalidate w 30,40,50,50 1"};
    EXPECT_EQ(native, system->Lines("invalidate"));
    EXPECT_EQ(1, child->pendingFlag);
    EXPECT_EQ(19, child->pendingRect.right);
}

TEST_F(RepaintTest, InvalidateRectIsClippedToTheVisibleRectangle) {
    child->posx = 90;  // half of it beyond the window's right edge
    Layout();
    EXPECT_EQ(9, child->visibleRect.right);
    // Only columns 0 to 9 are visible, so this is cut to 5,0,9,4. In the window that is 90 + 5 =
    // 95 to 90 + 9 + 1 = 100, and 40 to 45.
    child->InvalidateRect({5, -3, 15, 4});
    std::vector<std::string> renderer = {"c 5,0,9,4"};
    EXPECT_EQ(renderer, style->Renderer().invalidated);
    std::vector<std::string> native = {"invalidate w 95,40,100,45 1"};
    EXPECT_EQ(native, system->Lines("invalidate"));
    style->Renderer().invalidated.clear();
    // Starts at column 12, past the last visible column 9, so nothing is left to report.
    child->InvalidateRect({12, 0, 15, 4});
    EXPECT_TRUE(style->Renderer().invalidated.empty());
}

TEST_F(RepaintTest, RefreshNowRendersTheWindowAfterInvalidating) {
    child->RefreshNow();
    EXPECT_TRUE(system->log.empty());
    Layout();
    child->OnTimer();
    ASSERT_EQ(2u, system->log.size());
    EXPECT_EQ("invalidate w 30,40,50,50 1", system->log[0]);
    EXPECT_EQ("render w", system->log[1]);
}

TEST_F(RepaintTest, InvalidateWholeControlTellsOnlyTheRenderer) {
    child->SetFlag(Flag::Collapsed, true);
    // The zero width leaves sizex in force (right edge 19), while the height 5 gives the bottom
    // edge 4. No layout is needed for this call.
    child->collapsedSize = {0, 5};
    child->InvalidateWholeControl();
    std::vector<std::string> renderer = {"c 0,0,19,4"};
    EXPECT_EQ(renderer, style->Renderer().invalidated);
    EXPECT_TRUE(system->log.empty());
}

TEST_F(RepaintTest, CollectPaintRectsPushesDirtyAreasDownTheTree) {
    YControl* far = Child(window, "far", 10, 10);
    far->SetFlag(Flag::OverlayControl, true);
    far->posx = 80;
    far->posy = 0;
    YControl* hidden = Child(window, "hidden", 10, 10);
    hidden->SetFlag(Flag::Visible, false);
    hidden->pendingRect = {0, 0, 3, 3};
    hidden->pendingFlag = 1;
    hidden->paintFlag = 1;
    Layout();
    far->RequestRepaint({1, 1, 2, 2});
    // Relative to the child at 30,40 this is -5,-5 to 4,4, of which 0,0 to 4,4 lies inside it. It
    // does not touch far, which begins at column 80.
    window->RequestRepaint({25, 35, 34, 44});

    window->CollectPaintRects(nullptr);

    EXPECT_EQ(1, window->paintFlag);
    EXPECT_EQ(25, window->paintRect.left);
    // The child gets the overlapping part in its own coordinates.
    EXPECT_EQ(1, child->paintFlag);
    EXPECT_EQ(0, child->paintRect.left);
    EXPECT_EQ(0, child->paintRect.top);
    EXPECT_EQ(4, child->paintRect.right);
    EXPECT_EQ(4, child->paintRect.bottom);
    // A child outside the parent's area keeps its own pending rectangle.
    EXPECT_EQ(1, far->paintFlag);
    EXPECT_EQ(1, far->paintRect.left);
    EXPECT_EQ(2, far->paintRect.bottom);
    // A child that is not displayed is cleared and not visited.
    EXPECT_EQ(0, hidden->paintFlag);
    EXPECT_EQ(0, hidden->pendingFlag);
    EXPECT_TRUE(hidden->pendingRect.IsEmpty());
    for (YControl* c : {window, child, far}) {
        EXPECT_EQ(0, c->pendingFlag) << ykit::Name(c);
        EXPECT_TRUE(c->pendingRect.IsEmpty()) << ykit::Name(c);
    }
}

TEST_F(RepaintTest, CollectPaintRectsJoinsTheGivenRectangleWithThePendingOne) {
    Layout();
    child->RequestRepaint({0, 0, 1, 1});
    // The result is the box around both rectangles, 0,0 to 8,9, including the gap between them.
    YRect given = {5, 5, 8, 9};
    child->CollectPaintRects(&given);
    EXPECT_EQ(0, child->paintRect.left);
    EXPECT_EQ(8, child->paintRect.right);
    EXPECT_EQ(9, child->paintRect.bottom);
    YRect empty = {0, 0, -1, -1};
    child->CollectPaintRects(&empty);
    // The flag is set although the rectangle is empty, so the flag alone does not mean there is
    // anything to paint.
    EXPECT_EQ(1, child->paintFlag);
    EXPECT_TRUE(child->paintRect.IsEmpty());
}

TEST_F(RepaintTest, NothingIsCollectedWhilePaintingIsSuspended) {
    Layout();
    child->RequestRepaint({0, 0, 1, 1});
    window->SetFlag(Flag::PaintSuspended, true);
    // The flag on the window also stops its child. The refused request must not widen the pending
    // rectangle, whose right edge stays 1, and collecting leaves it for later.
    EXPECT_FALSE(child->RequestRepaint({0, 0, 3, 3}));
    window->CollectPaintRects(nullptr);
    EXPECT_EQ(1, child->pendingFlag);
    EXPECT_EQ(1, child->pendingRect.right);
}

TEST_F(RepaintTest, PaintSynchronizerGuardsTheBookkeeping) {
    Layout();
    CountingSynchronizer synchronizer;
    YControl::paintSynchronizer = &synchronizer;
    // An empty rectangle is turned down before the lock is taken.
    EXPECT_FALSE(child->RequestRepaint({0, 0, -1, -1}));
    EXPECT_EQ(0, synchronizer.entered);
    EXPECT_TRUE(child->RequestRepaint({0, 0, 1, 1}));
    EXPECT_EQ(1, synchronizer.entered);
    EXPECT_EQ(0x7FFFFFFF, synchronizer.lastTimeout);
    window->CollectPaintRects(nullptr);
    EXPECT_EQ(synchronizer.entered, synchronizer.left);
    // One entry came from the request and two from collecting a tree of two controls.
    EXPECT_EQ(3, synchronizer.entered);

    synchronizer.refuse = true;
    try {
        child->RequestRepaint({0, 0, 1, 1});
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(YString("Could not acquire mutex.").Length(), e.Message().Length());
    }
    EXPECT_THROW(window->CollectPaintRects(nullptr), YException);
    // A failed Enter must not be followed by Leave.
    EXPECT_EQ(synchronizer.entered, synchronizer.left);
}
