/*
 * Checks what PaintWindowTree paints, in which order and clipped to what, along with draw states,
 * background bitmaps and control timers. Controls collect invalidated rectangles, and a paint pass
 * uses them up, going from parent to child. The result is read from three records: the rectangles
 * given to the renderer, the backgrounds drawn by the style, and the log in which each Painted
 * control notes its content and after-paint calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YSynchronizationObject.h"
#include "core/YColor.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/window/YControlMessage.h"

using Flag = YControl::Flag;

namespace {

// Writes its content paint and its after-paint call into a shared log.
class Painted : public YControl {
public:
    Painted(YControl* parent, const char* name, std::vector<std::string>* log)
        : YControl(parent, YString(name)), log_(log), name_(name) {
        // The control listens to itself. The handler expects a direct call, with a null processor
        // and itself as sender; anything else adds a mark to the entry and so fails the comparison
        // of the log.
        OnPainted.AddHandler(this, &Painted::AfterPaint);
    }
    void Paint(YDrawer*) override { log_->push_back(name_ + " content"); }
    void AfterPaint(YOnNotifyParams* p) {
        log_->push_back(name_ + " after" + (p->processor == nullptr && p->sender == this ? "" : " (wrong record)"));
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A window w of 200 x 100 with overlay children a (10,10 60x40, holding a1
// at 5,5 20x20) and b (100,10 60x40).
class ControlPaintTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = MakeWindow("w", 200, 100);
        a = ykit::Overlay(new Painted(w, "a", &log), 10, 10, 60, 40);
        a1 = ykit::Overlay(new Painted(a, "a1", &log), 5, 5, 20, 20);
        b = ykit::Overlay(new Painted(w, "b", &log), 100, 10, 60, 40);
        Layout(w);
        // Uses up the invalidations left by creation and layout, so each test begins with nothing
        // pending.
        Paint();
    }
    void TearDown() override {
        // The tree goes first, while the style and window system it reports its release to are
        // still in place.
        delete w;
        WindowTest::TearDown();
    }
    // Paints the window; answers what the renderer was asked to paint.
    std::vector<std::string> Paint() {
        // Empties the records but not the pending rectangles, so the answer covers this one pass.
        log.clear();
        style->drawnBackgrounds.clear();
        style->Renderer().painted.clear();
        w->PaintWindowTree();
        return style->Renderer().painted;
    }

    std::vector<std::string> log;
    YControl* w = nullptr;
    YControl* a = nullptr;
    YControl* a1 = nullptr;
    YControl* b = nullptr;
};

}  // namespace

TEST_F(ControlPaintTest, TheFirstPaintDrawsTheWholeTreeParentsFirst) {
    w->InvalidateWholeControl();
    // Rectangles are in each control's own coordinates with inclusive edges, so a, 60 by 40, is
    // 0,0,59,39 wherever it lies in the window.
    std::vector<std::string> expected = {"w 0,0,199,99", "a 0,0,59,39", "a1 0,0,19,19", "b 0,0,59,39"};
    EXPECT_EQ(expected, Paint());
    // Background before content; after-paint handlers once a subtree is done.
    std::vector<std::string> order = {"a content", "a1 content", "a1 after", "a after", "b content", "b after"};
    EXPECT_EQ(order, log);
    EXPECT_EQ((std::vector<std::string>{"w", "a", "a1", "b"}), style->drawnBackgrounds);
}

TEST_F(ControlPaintTest, OnlyWhatWasInvalidatedIsPaintedClippedToEachControl) {
    EXPECT_TRUE(Paint().empty());
    // Only a1 is painted; its parents are not drawn again beneath it.
    a1->InvalidateRect({2, 3, 4, 5});
    EXPECT_EQ(std::vector<std::string>{"a1 2,3,4,5"}, Paint());
    // A parent's rectangle reaches the children it overlaps, in their coordinates.
    a->InvalidateRect({0, 0, 9, 9});
    // a1 lies at 5,5 in a, so the part shared with 0..9 is 5..9, which is 0..4 in its own
    // coordinates.
    EXPECT_EQ((std::vector<std::string>{"a 0,0,9,9", "a1 0,0,4,4"}), Paint());
    // Nothing pending: nothing painted again.
    EXPECT_TRUE(Paint().empty());
}

TEST_F(ControlPaintTest, AHiddenParentHidesItsWholeSubtreeFromPainting) {
    // a1 keeps its own Visible flag and is still left out, because a hidden parent cuts off
    // everything below it.
    a->SetFlag(Flag::Visible, false);
    w->InvalidateWholeControl();
    EXPECT_EQ((std::vector<std::string>{"w 0,0,199,99", "b 0,0,59,39"}), Paint());
}

TEST_F(ControlPaintTest, ACollapsedControlPaintsOnlyItsBackground) {
    a1->SetFlag(Flag::Collapsed, true);
    a1->InvalidateWholeControl();
    EXPECT_EQ(std::vector<std::string>{"a1 0,0,19,19"}, Paint());
    EXPECT_EQ(std::vector<std::string>{"a1"}, style->drawnBackgrounds);
    // The content call is missing, but the after-paint handlers run all the same.
    EXPECT_EQ(std::vector<std::string>{"a1 after"}, log);
}

TEST_F(ControlPaintTest, WhilePaintIsSuspendedEveryDisplayedControlIsPaintedWhole) {
    // Nothing has been invalidated since SetUp, so the full rectangles below come from the flag
    // alone.
    w->SetFlag(Flag::PaintSuspended, true);
    std::vector<std::string> expected = {"w 0,0,199,99", "a 0,0,59,39", "a1 0,0,19,19", "b 0,0,59,39"};
    EXPECT_EQ(expected, Paint());
}

TEST_F(ControlPaintTest, TheDrawStateReportsEnabledFocusHoverAndPress) {
    // The state is a sum of bits: 1 enabled, 2 focused, 4 hovered, 8 pressed. An enabled control
    // with focus gives 1 + 2 = 3, with hover 1 + 4 = 5, pressed 1 + 8 = 9. Hover and press count
    // only if the control has the flag for showing them.
    struct Case {
        const char* name;
        void (*set)(YControl* c);
        uint32 state;
    } cases[] = {
        {"plain", [](YControl*) {}, 1},
        {"disabled", [](YControl* c) { c->SetFlag(Flag::Enabled, false); }, 0},
        {"focused", [](YControl* c) { c->SetFocus(); }, 3},
        {"hover without highlight", [](YControl* c) { c->SetFlag(Flag::MouseOver, true); }, 1},
        {"hover with highlight",
         [](YControl* c) {
             c->SetFlag(Flag::MouseOver, true);
             c->SetFlag(Flag::HighlightOnHover, true);
         },
         5},
        {"pressed", [](YControl* c) { c->SetFlag(Flag::LeftPressed, true); }, 9},
        {"pressed without showing it",
         [](YControl* c) {
             c->SetFlag(Flag::LeftPressed, true);
             c->SetFlag(Flag::ShowsPressed, false);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YControl* control = new YControl(w, YString("probe"));
        control->sizex = control->sizey = 10;
        c.set(control);
        EXPECT_EQ(c.state, control->GetDrawState());
        // The style's colour is asked with that state.
        YColor color = control->GetStyleColor(3);
        // The test style returns the colour index as red and the state as green, which shows that
        // both were passed on.
        EXPECT_EQ(3, color.red);
        EXPECT_EQ(c.state, color.green);
        delete control;
    }
}

TEST_F(ControlPaintTest, AWindowWithABackgroundBitmapCopiesItInsteadOfAskingTheStyle) {
    YBitmap background;
    background.Resize(200, 100);
    background.Fill(YColor{200, 100, 50, 255});
    YBitmap target;
    target.Resize(200, 100);
    target.Fill(YColor{0, 0, 0, 255});
    YDrawerToYBitmap drawer(&target);
    style->drawnBackgrounds.clear();
    w->backgroundBitmap = &background;
    w->PaintBackground(&drawer);
    // The bitmap is a local while the window lives on until TearDown, so the pointer is taken back
    // before any check.
    w->backgroundBitmap = nullptr;
    EXPECT_TRUE(style->drawnBackgrounds.empty());
    // Two opposite corners are enough to show that the copy is neither shifted nor cut short.
    for (YVector2DT<int32> p : {YVector2DT<int32>{0, 0}, YVector2DT<int32>{199, 99}}) {
        const uint8* pixel = target.PixelAt(p.x, p.y);
        EXPECT_EQ(200, pixel[0]);
        EXPECT_EQ(100, pixel[1]);
        EXPECT_EQ(50, pixel[2]);
    }
    // A child with a bitmap is drawn by the style all the same.
    a->backgroundBitmap = &background;
    // The bitmap is used for windows only, so the same pointer on a child changes nothing.
    a->PaintBackground(&drawer);
    a->backgroundBitmap = nullptr;
    EXPECT_EQ(std::vector<std::string>{"a"}, style->drawnBackgrounds);
}

TEST_F(ControlPaintTest, TimersGoThroughTheWindowSystemAndATickRepaintsAtOnce) {
    system->log.clear();
    a->StartTimer(200);
    // A second start sends the new interval straight away, without a stop in between.
    a->StartTimer(50);
    a->StopTimer();
    EXPECT_EQ((std::vector<std::string>{"timer a 200", "timer a 50", "timer a 0"}), system->Lines("timer"));
    // A tick renders the window within the call and does not leave the work to a later paint pass.
    a->OnTimer();
    EXPECT_EQ(1u, system->Lines("render w").size());
    // The area is in window coordinates and, unlike the rectangles above, ends one past the last
    // pixel: 10 + 60 = 70 and 10 + 40 = 50.
    EXPECT_EQ(1u, system->Lines("invalidate w 10,10,70,50").size());
}
