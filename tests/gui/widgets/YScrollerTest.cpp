/*
 * Checks how a scroller divides its area between content and bars, and how a viewer built on it
 * sizes its text. The tests give the container a minimal size, run the layout and compare the
 * container's size and place with the bars' ranges. A bar is enabled when the content exceeds the
 * viewport along its axis and is reset otherwise; without its bar an axis asks for the full
 * content size instead. Text whose size follows from a fixed area makes the viewer's results
 * computable by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YScroller.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;

namespace {

// A scroller of 200 x 80 at the window's corner whose bars are 12 pixels
// thick, so that the viewport is 188 x 68 with both bars.
class ScrollerTest : public ywidgettest::WidgetTest {
protected:
    // The argument is a set of bits: 1 for the horizontal bar, 2 for the vertical one, 3 for both.
    YScroller* MakeScroller(int32 bars) {
        YScroller* s = ykit::Overlay(new YScroller(window, YString("scroller"), bars, 3), 0, 0, 200, 80);
        // A bar takes its thickness from its minimal size across its direction: 200 - 12 = 188 is
        // left beside the vertical bar and 80 - 12 = 68 above the horizontal one.
        s->horizontalBar->minclientsizey = 12;
        s->verticalBar->minclientsizex = 12;
        return s;
    }
};

// Text of a fixed area: as many rows as that area needs at a width.
struct AreaText : YContentObject {
    AreaText(int32 w, int32 h) : width(w), height(h) {}
    int32 width, height;
    YContentObject* Clone() const override { return new AreaText(*this); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    void Measure(YSharedContent*, YDrawer&, int32& w, int32& h) override {
        w = width;
        h = height;
    }
    bool CanWrap(YSharedContent*) override { return true; }
    // The area is the same whichever side is given, so width and height use the same division.
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32 given) override { return Rows(given); }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32 given, int32*) override { return Rows(given); }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return 1; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return 1; }
    // Rounds up, so that a partly filled row counts as a whole one: an area of 20000 at 163 across
    // gives 20162 / 163 = 123. The maximum with 1 avoids a division by zero.
    int32 Rows(int32 across) const { return (width * height + across - 1) / std::max(1, across); }
};

}  // namespace

TEST_F(ScrollerTest, WideContentScrollsAndTheContainerMovesLeft) {
    YScroller* s = MakeScroller(YScroller::kHorizontalBar);
    s->container->minclientsizex = 500;
    LayOut();
    YScrollBar* bar = s->horizontalBar;
    EXPECT_EQ(0, bar->minimum);
    EXPECT_EQ(500, bar->maximum);
    // Without a vertical bar the page is the scroller's full width of 200 rather than 188.
    EXPECT_EQ(200, bar->pageSize);
    EXPECT_TRUE(bar->HasFlag(Flag::Enabled));
    EXPECT_EQ(500, s->container->sizex);
    EXPECT_EQ(68, s->container->sizey) << "without the vertical bar the container takes the viewport's height";

    // Passing true asks for the notice that leads to the container's move; its place is read after
    // the events have been processed.
    bar->SetPosition(150, true);
    windows->ProcessEvents();
    EXPECT_EQ(-150, s->container->GetWindowX() - s->layoutRect.left);
    EXPECT_EQ(0, s->container->GetWindowY() - s->layoutRect.top);
}

TEST_F(ScrollerTest, EachBarFollowsTheContentAlongItsAxis) {
    struct Case {
        int32 bars, minimalWidth, minimalHeight;
        int32 width, height;  // the container's
        bool horizontalEnabled, verticalEnabled;
    } cases[] = {
        // Smaller than the viewport: both bars reset, the content fills it.
        {3, 50, 30, 188, 68, false, false},
        {3, 400, 30, 400, 68, true, false},
        {3, 50, 300, 188, 300, false, true},
        // A hidden vertical bar keeps the container at the viewport's height.
        {1, 50, 300, 200, 68, false, false},
    };
    for (const Case& c : cases) {
        // The trace joins both numbers: bars 3 with a height of 300 show as 3300.
        SCOPED_TRACE(c.bars * 1000 + c.minimalHeight);
        YScroller* s = MakeScroller(c.bars);
        s->container->minclientsizex = c.minimalWidth;
        s->container->minclientsizey = c.minimalHeight;
        s->horizontalBar->SetRange(0, 900, 40, 10, false);  // a stale position from before
        s->verticalBar->SetRange(0, 900, 40, 10, false);
        // Clearing the flag makes the layout work out the minimal sizes again with the values just
        // set.
        window->SetFlag(Flag::MinimalSizeValid, false);
        LayOut();
        EXPECT_EQ(c.width, s->container->sizex);
        EXPECT_EQ(c.height, s->container->sizey);
        EXPECT_EQ(c.horizontalEnabled, s->horizontalBar->HasFlag(Flag::Enabled));
        // With bars 1 the vertical bar is hidden, so its enabled state is left unchecked.
        if (c.bars == 3) {
            EXPECT_EQ(c.verticalEnabled, s->verticalBar->HasFlag(Flag::Enabled));
        }
        if (!c.horizontalEnabled) {
            EXPECT_EQ(100, s->horizontalBar->maximum);
            EXPECT_EQ(100, s->horizontalBar->pageSize);
            EXPECT_EQ(0, s->horizontalBar->position);
        }
        if (c.verticalEnabled) {
            // The offset is compared with the position the bar has now, so the check holds whether
            // the earlier 40 was kept or limited by the new range.
            EXPECT_EQ(-s->verticalBar->position, s->container->GetWindowY() - s->layoutRect.top);
        }
        // Each case makes its own scroller in the same window; deleting it keeps it out of the
        // next case's layout.
        delete s;
    }
}

TEST_F(ScrollerTest, DescriptionsShowAndHideTheBars) {
    YScroller* s = MakeScroller(3);
    YXmlItem item;
    item.SetAttribute(YString("vscrollbar"), YString("0"));
    s->LoadFromXml(item);
    EXPECT_FALSE(s->verticalBar->HasFlag(Flag::Visible));
    EXPECT_TRUE(s->horizontalBar->HasFlag(Flag::Visible)) << "an absent key leaves the bar as it was";
    // The same item is used again, so the second load sees both keys and changes both bars.
    item.SetAttribute(YString("hscrollbar"), YString("0"));
    item.SetAttribute(YString("vscrollbar"), YString("1"));
    s->LoadFromXml(item);
    EXPECT_FALSE(s->horizontalBar->HasFlag(Flag::Visible));
    EXPECT_TRUE(s->verticalBar->HasFlag(Flag::Visible));
}

TEST_F(ScrollerTest, ResettingABarDisablesItAtTheStart) {
    YScroller* s = MakeScroller(1);
    // The bar starts with a range and position unlike the reset ones, so each value checked below
    // must have been written by the reset.
    s->horizontalBar->SetRange(0, 1000, 300, 50, false);
    YResetScrollBar(s->horizontalBar, false);
    EXPECT_EQ(0, s->horizontalBar->position);
    EXPECT_EQ(100, s->horizontalBar->maximum);
    EXPECT_EQ(100, s->horizontalBar->pageSize);
    EXPECT_FALSE(s->horizontalBar->HasFlag(Flag::Enabled));
}

TEST_F(ScrollerTest, AViewerShowsItsTextInABorderedStaticWithOnlyTheVerticalBar) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YString("text"));
    YViewer* v = new YViewer(window, YString("viewer"), content, false);
    // The test gives up its own hold once the viewer is built, so the viewer has to keep the
    // content alive. Further down the pointer is merely compared.
    YSharedContent::Release(content);
    EXPECT_EQ(3, v->controltype);
    EXPECT_TRUE(v->verticalBar->HasFlag(Flag::Visible));
    EXPECT_FALSE(v->horizontalBar->HasFlag(Flag::Visible));
    ASSERT_NE(nullptr, v->text);
    EXPECT_EQ(v->text, v->container->clientControl);
    EXPECT_EQ(v->container, v->text->parent);
    EXPECT_EQ(content, v->text->content);
    EXPECT_TRUE(v->text->HasFlag(Flag::Plastic));
    EXPECT_EQ(200, v->text->minclientsizex);
}

TEST_F(ScrollerTest, AFittedViewerGivesItsTextTheProportionsOfTheWindow) {
    // The text may take half of 800 by 600, so 400 by 300. For 1000 by 30, measuring at 400 gives
    // 75 rows and an area of 30000; the square root of 30000 * 400 / 300 is 200, which needs 150
    // rows. For 10 by 10 the root is about 11, below the least width of 400 / 4 = 100, so 100 is
    // taken and one row is enough.
    struct Case {
        int32 naturalWidth, naturalHeight;
        int32 width, height;
    } cases[] = {
        {200, 100, 163, (200 * 100 + 162) / 163},  // trunc(sqrt(200 * 100 * 400 / 300))
        {1000, 30, 200, 150},                      // measured at 400 first: 75 high
        {1000, 1000, 400, 300},                    // too tall even at 400: half the window
        {10, 10, 100, 1},                          // at least a quarter of the half width
    };
    YBitmap bitmap;
    YDrawerToYBitmap drawer(&bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.naturalWidth);
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetObject(new AreaText(c.naturalWidth, c.naturalHeight), true);
        // Without borders the expected sizes are those of the text alone.
        content->data.SetBorders(0, 0);
        YViewer* v = new YViewer(window, YString("viewer"), content, false);
        YSharedContent::Release(content);
        v->FitInto(800, 600, drawer);
        EXPECT_EQ(c.width, v->text->minclientsizex);
        EXPECT_EQ(c.height, v->text->minclientsizey);
        EXPECT_EQ(c.width, v->minclientsizex);
        EXPECT_EQ(c.height, v->minclientsizey);
        delete v;
    }
}

TEST_F(ScrollerTest, AnAxisWithoutItsBarAsksForTheWholeContentSoTheWindowGrows) {
    struct Case {
        int32 bars;
        bool contentWidth, contentHeight;  // else what was passed in
    } cases[] = {{3, false, false}, {1, false, true}, {2, true, false}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        YScroller* s = MakeScroller(3);
        // The scroller is built with both bars and they are hidden afterwards, so the answer must
        // follow what is visible now and not what the constructor was given.
        s->horizontalBar->SetVisible((c.bars & YScroller::kHorizontalBar) != 0);
        s->verticalBar->SetVisible((c.bars & YScroller::kVerticalBar) != 0);
        s->container->minclientsizex = 340;
        s->container->minclientsizey = 260;
        // GetMinimalContentSize hands out the container's minimal size, so that has to be computed
        // first.
        s->container->ComputeMinimalSizeRecursive();
        ASSERT_GE(s->container->minimalSize.x, 340);
        // 7 and 9 are far below the content's size, so finding them unchanged shows that the axis
        // was left to its bar.
        int32 w = 7, h = 9;
        s->GetMinimalContentSize(w, h);
        EXPECT_EQ(c.contentWidth ? s->container->minimalSize.x : 7, w);
        EXPECT_EQ(c.contentHeight ? s->container->minimalSize.y : 9, h);
        delete s;
    }

    YScroller* s = MakeScroller(YScroller::kHorizontalBar);
    // Lower than the screen, so the window can grow to it.
    s->container->minclientsizex = 50;
    s->container->minclientsizey = 600;
    // As the window's client control the scroller passes its minimal size on to the window. The
    // height has no visible bar here, so the content's 600 must come through both levels.
    window->SetClientControl(s);
    window->ComputeMinimalSizeRecursive();
    EXPECT_GE(s->minimalSize.y, 600) << "the scroller is not squeezed to its viewport";
    EXPECT_GE(window->minimalSize.y, 600) << "the window grows to show the content";
}
