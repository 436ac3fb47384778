/*
 * Checks the arithmetic that relates a control's outer size to its client and layout areas, and
 * the thumb and hit-test arithmetic of scroll bars. GeometryTest starts from a 50 x 30 panel
 * without caption, window border or collapse; a test then changes a border, metric or flag and
 * asks the style again. Within a test these changes add up, so the order of the steps matters. The
 * scroll bar tests need neither style nor control.
 */
#include <gtest/gtest.h>

#include "gui/style/YScrollBarGeometry.h"
#include "tests/gui/style/YStyleFixture.h"

using namespace ystyletest;

namespace {

struct GeometryTest : ::testing::Test {
    GeometryTest() {
        control.sizex = 50;
        control.sizey = 30;
        control.captiontype = YCaptionType::None;
        control.controltype = YControlType::Panel;
        control.SetFlag(YControl::Flag::WindowBorder, false);
        control.SetFlag(YControl::Flag::Collapsed, false);
    }
    TestBaseStyle style;
    YControl control;
};

// Right and bottom are the last pixels inside, not one past them: 50 wide with a border of 2 gives
// 2 to 47.
void ExpectRect(const YRect& r, int32 l, int32 t, int32 rr, int32 b) {
    EXPECT_EQ(l, r.left);
    EXPECT_EQ(t, r.top);
    EXPECT_EQ(rr, r.right);
    EXPECT_EQ(b, r.bottom);
}

}  // namespace

TEST_F(GeometryTest, WindowBordersComeFromTheMetricsWhateverTheType) {
    style.SetMetric(YStdMetric::WindowBorderSizeX, 4);
    style.SetMetric(YStdMetric::WindowBorderSizeY, 6);
    // Differ from the metrics so that a mix-up would show: with the flag on, 100 becomes 100 + 2 x
    // 4 = 108 across and 100 + 2 x 6 = 112 down; once it is off, 100 + 2 x 1 = 102.
    style.borderX = 1;
    style.borderY = 1;
    control.SetFlag(YControl::Flag::WindowBorder, true);
    EXPECT_EQ(108, style.ClientToOuter(&control, false, 100));
    EXPECT_EQ(112, style.ClientToOuter(&control, true, 100));
    EXPECT_EQ(92, style.OuterToClient(&control, false, 100));
    EXPECT_EQ(88, style.OuterToClient(&control, true, 100));
    control.SetFlag(YControl::Flag::WindowBorder, false);
    EXPECT_EQ(102, style.ClientToOuter(&control, true, 100));
    EXPECT_EQ(98, style.OuterToClient(&control, false, 100));
}

TEST_F(GeometryTest, ClientRectanglesLieInsideTheBordersAndBelowTheCaption) {
    YRect client, layout;
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 2, 2, 47, 27);
    ExpectRect(layout, 2, 2, 47, 27);
    // The caption replaces the top border.
    control.captiontype = YCaptionType::Normal;
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 2, 18, 47, 27);
    ExpectRect(layout, 2, 18, 47, 27);
    // Each rectangle has its own border kind.
    control.captiontype = YCaptionType::None;
    style.layoutBorderX = 5;
    style.layoutBorderY = 3;
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 2, 2, 47, 27);
    ExpectRect(layout, 5, 3, 44, 26);
    // A window border serves both.
    style.SetMetric(YStdMetric::WindowBorderSizeX, 4);
    style.SetMetric(YStdMetric::WindowBorderSizeY, 6);
    control.SetFlag(YControl::Flag::WindowBorder, true);
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 4, 6, 45, 23);
    ExpectRect(layout, 4, 6, 45, 23);
}

TEST_F(GeometryTest, ACollapsedControlMeasuresWithItsCollapsedSizeWhereSet) {
    control.SetFlag(YControl::Flag::Collapsed, true);
    // A collapsed size of 0 keeps the real size on that axis. With 20 for the height the bottom is
    // 20 - 1 - 2 = 17 while the width stays 50; then 10 for the width gives 10 - 1 - 2 = 7.
    control.collapsedSize.x = 0;
    control.collapsedSize.y = 20;
    YRect client, layout;
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 2, 2, 47, 17);
    control.collapsedSize.x = 10;
    control.collapsedSize.y = 0;
    style.ComputeClientRects(&control, client, layout);
    ExpectRect(client, 2, 2, 7, 27);
}

TEST_F(GeometryTest, CollapsedSizeIsTheCaptionOrTheFrame) {
    int32 w = -1, h = -1;
    style.layoutBorderY = 3;
    style.GetCollapsedSize(&control, w, h);
    EXPECT_EQ(0, w);
    // Without a caption the frame is left, twice the layout border of 3. The width of 0 means that
    // the width does not collapse.
    EXPECT_EQ(6, h);
    control.captiontype = YCaptionType::Small;
    style.GetCollapsedSize(&control, w, h);
    EXPECT_EQ(18, h);
    control.SetFlag(YControl::Flag::WindowBorder, true);
    style.windowCaptionExtra = 4;
    style.GetCollapsedSize(&control, w, h);
    EXPECT_EQ(22, h);
}

TEST_F(GeometryTest, ThePointTests) {
    control.visibleRect = YRect{0, 0, 49, 29};
    EXPECT_TRUE(style.IsInClientArea(&control, 49, 29));
    EXPECT_TRUE(style.IsInClientArea(&control, 0, 0));
    EXPECT_FALSE(style.IsInClientArea(&control, 50, 10));
    EXPECT_FALSE(style.IsInClientArea(&control, 10, 30));
    EXPECT_FALSE(style.IsInClientArea(&control, -1, 10));
    control.visibleRect = YRect{0, 0, -1, -1};
    EXPECT_FALSE(style.IsInClientArea(&control, 0, 0));

    // Without a caption the layout border's height is the drag area.
    style.layoutBorderY = 3;
    // x is not looked at: 1000 lies far beyond the 50 pixels of the control.
    EXPECT_TRUE(style.IsInCaption(&control, 1000, 2));
    EXPECT_FALSE(style.IsInCaption(&control, 0, 3));
    control.captiontype = YCaptionType::Large;
    control.SetFlag(YControl::Flag::WindowBorder, true);
    style.windowCaptionExtra = 4;
    // The caption is asked without the window border.
    EXPECT_TRUE(style.IsInCaption(&control, 0, 17));
    EXPECT_FALSE(style.IsInCaption(&control, 0, 18));
}

TEST_F(GeometryTest, MinimalAndDefaultSizesPerType) {
    style.SetSizes(YControlType::Panel, 40, 10, 30, 20);
    int32 w = 0, h = 0;
    style.GetMinimalClientSize(&control, w, h);
    EXPECT_EQ(26, w);
    EXPECT_EQ(16, h);
    // The caption is not taken off.
    control.captiontype = YCaptionType::Normal;
    style.GetMinimalClientSize(&control, w, h);
    EXPECT_EQ(16, h);
    style.GetDefaultSize(&control, w, h);
    // The larger of default and minimal size counts on each axis: 40 over 30, and 20 over 10.
    EXPECT_EQ(40, w);
    EXPECT_EQ(20, h);
    for (int32 type : {21, 40, -1}) {
        control.controltype = type;
        w = h = 7;
        style.GetMinimalClientSize(&control, w, h);
        EXPECT_EQ(0, w);
        EXPECT_EQ(0, h);
        w = h = 7;
        style.GetDefaultSize(&control, w, h);
        EXPECT_EQ(0, w);
        EXPECT_EQ(0, h);
    }
}

TEST_F(GeometryTest, OuterSizeAddsBordersAndCaption) {
    int32 w = 0, h = 0;
    style.layoutBorderX = 5;
    style.layoutBorderY = 3;
    // Returns the height and puts the width into w. The last argument picks the border: 0 the
    // client's 2, giving 20 + 4 = 24, and 1 the layout's 5 and 3, giving 110 and 26. A caption of
    // 18 replaces the upper border: 20 + 18 + 2 = 40.
    EXPECT_EQ(24, style.GetOuterSize(&control, 100, 20, w, h, 0));
    EXPECT_EQ(104, w);
    EXPECT_EQ(26, style.GetOuterSize(&control, 100, 20, w, h, 1));
    EXPECT_EQ(110, w);
    control.captiontype = YCaptionType::Normal;
    EXPECT_EQ(40, style.GetOuterSize(&control, 100, 20, w, h, 0));
    EXPECT_EQ(41, style.GetOuterSize(&control, 100, 20, w, h, 1));
}

TEST(ScrollBarGeometryTest, ThumbCoversThePageShareOfTheTrack) {
    struct Case {
        const char* what;
        YScrollBarRange bar;
        int32 arrow, minLength, start, end;
    };
    // Thumb edges are the arrow plus a share of the track. In quarter, a length of 202 less two
    // arrows of 1 leaves 200 for 100 positions, so position 50 starts at 1 + 100 = 101 and 25 more
    // end at 151. Grown starts as 501 to 504 and becomes 499 to 506, eight pixels counted with
    // both ends.
    const Case cases[] = {
        // The page covers the whole range: the whole track.
        {"whole", {0, 99, 0, 100, true, false, 102}, 1, 8, 1, 101},
        // Half-way through, a quarter page.
        {"quarter", {0, 99, 50, 25, false, false, 202}, 1, 8, 101, 151},
        // A 3-pixel thumb grows to the minimal length around its place.
        {"grown", {0, 999, 500, 3, true, false, 1002}, 1, 8, 499, 506},
        // ... and is kept inside the track at both ends.
        {"at start", {0, 999, 0, 3, true, false, 1002}, 1, 8, 1, 8},
        {"at end", {0, 999, 999, 3, true, false, 1002}, 1, 8, 994, 1001},
        // No range: the whole track.
        {"empty range", {5, 4, 0, 0, true, false, 52}, 10, 8, 10, 42},
        // Positions outside the range are clamped.
        {"beyond", {0, 9, 20, 5, true, false, 30}, 0, 0, 30, 30},
    };
    for (const Case& c : cases) {
        int32 s = -1, e = -1;
        YScrollBarGeometry::ComputeThumb(c.bar, c.arrow, c.minLength, s, e);
        EXPECT_EQ(c.start, s) << c.what;
        EXPECT_EQ(c.end, e) << c.what;
    }
}

TEST(ScrollBarGeometryTest, HitTestTellsArrowsTrackAndThumb) {
    YScrollBarRange bar{0, 99, 0, 10, false, false, 100};
    const struct {
        int32 y;
        int32 part;
    } cases[] = {{0, 4}, {4, 4}, {5, 0}, {19, 0}, {20, 9}, {30, 9}, {31, 0}, {95, 0}, {96, 4}, {99, 4}};
    // The part numbers are 4 for an arrow, 0 for the track and 9 for the thumb, whose two ends
    // both count. x is 1000 to show that a vertical bar goes by y alone.
    for (const auto& c : cases)
        EXPECT_EQ(c.part, YScrollBarGeometry::HitTest(bar, 1000, c.y, 5, 20, 30)) << c.y;
    bar.horizontal = true;
    EXPECT_EQ(9, YScrollBarGeometry::HitTest(bar, 25, 0, 5, 20, 30));
    EXPECT_EQ(4, YScrollBarGeometry::HitTest(bar, 2, 25, 5, 20, 30));
    bar.dragging = true;
    // While dragging, the answer is the thumb wherever the pointer is; at x = 2 the call above
    // still got the arrow.
    EXPECT_EQ(9, YScrollBarGeometry::HitTest(bar, 2, 2, 5, 20, 30));
}
