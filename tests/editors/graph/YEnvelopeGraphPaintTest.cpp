/*
 * Checks what an envelope graph paints by rendering it into a recording drawer and reading back
 * single pixels and the texts drawn. The fixture sets a blue curve without fill on a white ground,
 * and a test sets points, flags or drag state before it calls Paint(), which replaces the drawer.
 * The expected pixels follow from a plot 200 pixels wide and 100 high: a point at (0.25, 0.5)
 * lands on column 50, row 50. The last test leaves painting aside and checks the help items the
 * graph adds to the editor's export.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "io/YXmlItem.h"
#include "tests/editors/graph/YEnvelopeGraphKit.h"

using namespace ygraphtest;

namespace {

using P = YEnvelopePoint;

const YColor kWhite{255, 255, 255, 255};
const YColor kGreen{0, 255, 0, 255};
const YColor kRed{255, 0, 0, 255};

// Within the rounding of a blend.
bool Near(const YColor& a, const YColor& b) {
    // Alpha is left out of the comparison. Each colour channel may be off by 2, so (2, 253, 0)
    // still passes as green.
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
}

class EnvelopePaintTest : public EnvelopeTest {
protected:
    void SetUp() override {
        EnvelopeTest::SetUp();
        graph.color = YColor{0, 0, 255, 255};
        // With the fill off, a pixel away from the curve and its handles stays white, which is
        // what Blank() relies on. The fill test switches it on again.
        graph.SetFlags(YEnvelopeGraph::Filled, false);
    }
    // A fresh picture of the graph alone.
    RecordingDrawer& Paint() {
        // Replacing the drawer destroys the previous one, so a reference kept from an earlier
        // Paint(), such as one to its texts, must not be used after the next call.
        drawer.reset(new RecordingDrawer(editor, 260, 160));
        graph.Paint(editor, drawer.get());
        return *drawer;
    }
    // Reads the drawer made by the latest Paint(), so a test has to paint before it asks.
    bool Blank(int32 x, int32 y) { return Same(kWhite, drawer->At(x, y)); }

    std::unique_ptr<RecordingDrawer> drawer;
};

TEST_F(EnvelopePaintTest, AnEmptyListDrawsNothingAndKeepsTheClip) {
    RecordingDrawer& d = Paint();
    const YRect clip = d.GetClipRect();
    for (int32 y = 0; y < 160; y += 3)
        for (int32 x = 0; x < 260; x += 3)
            ASSERT_TRUE(Blank(x, y)) << x << "," << y;
    // The right edge is inclusive: a picture 260 pixels wide has its full clip at 0 to 259. A clip
    // narrowed while painting and not restored would show here.
    EXPECT_EQ(0, clip.left);
    EXPECT_EQ(259, clip.right);
}

TEST_F(EnvelopePaintTest, SelectedPointsAreGreenLockedOnesRedAndBothGreen) {
    Add(0.25, 0.5, P::Selected);
    Add(0.5, 0.5, P::Locked);
    Add(0.75, 0.5, P::Selected | P::Locked);
    Paint();
    EXPECT_TRUE(Near(kGreen, drawer->At(50, 50)));
    EXPECT_TRUE(Near(kRed, drawer->At(100, 50)));
    EXPECT_TRUE(Near(kGreen, drawer->At(150, 50)));
    // Column 90 is ten pixels left of the middle point, far enough from its handle that a coloured
    // pixel there has to come from the curve.
    EXPECT_FALSE(Blank(90, 50)) << "the curve";
    // Only the curve: not interactive, or in drawing mode.
    for (int32 k = 0; k < 2; ++k) {
        // The first pass is not interactive with drawing mode off, the second is interactive with
        // drawing mode on. Each condition is thus shown to hide the handles by itself.
        graph.SetFlags(YGraph::Interactive, k != 0);
        Points().drawingMode = k != 0;
        Paint();
        EXPECT_FALSE(Near(kGreen, drawer->At(50, 50))) << k;
        EXPECT_FALSE(Near(kRed, drawer->At(100, 50))) << k;
        EXPECT_TRUE(Blank(50, 46)) << "no controller " << k;
        EXPECT_FALSE(Blank(90, 50)) << "the curve " << k;
    }
}

TEST_F(EnvelopePaintTest, AControllerReachesAtLeastEightPixelsEachSide) {
    Add(0.25, 0.5);
    Add(0.75, 0.5);
    Paint();
    // The points sit on columns 50 and 150, so the ticks are expected at 50 - 8, 50 + 8, 150 - 8
    // and 150 + 8. Row 46 lies four rows above the curve and does not pick up its pixels.
    for (int32 x : {42, 58, 142, 158})
        EXPECT_FALSE(Blank(x, 46)) << "tick at " << x;
    for (int32 x : {39, 61, 139, 161})
        EXPECT_TRUE(Blank(x, 46)) << x;
    Points().Point(0).smoothX1 = 1.0;  // the left side reaches the mirrored middle, column 0
    Paint();
    EXPECT_FALSE(Blank(0, 46)) << "a wider span gets a longer bar";
}

TEST_F(EnvelopePaintTest, TheFillRunsFromTheCurveToTheBase) {
    Add(0.0, 0.5, P::FixedX);
    Add(1.0, 0.5, P::FixedX);
    graph.SetFlags(YEnvelopeGraph::Filled, true);
    graph.SetFlags(YGraph::Interactive, false);
    Paint();
    EXPECT_FALSE(Blank(30, 90)) << "below the curve down to 0";
    EXPECT_TRUE(Blank(30, 40));
    // Row 52 is just under the curve at row 50 and row 98 just above the base at row 100. The blue
    // channel has to fall on the way down.
    EXPECT_GT(drawer->At(30, 52).blue, drawer->At(30, 98).blue) << "the top colour at the top";
    // Moving the base to 1 flips the filled area to rows 0 to 50, so row 60, coloured before, must
    // now be blank. The stronger blue still belongs to the higher row.
    graph.fillBase = 1.0;
    Paint();
    EXPECT_FALSE(Blank(30, 10)) << "above the curve up to 1";
    EXPECT_TRUE(Blank(30, 60));
    EXPECT_GT(drawer->At(30, 2).blue, drawer->At(30, 48).blue);
}

TEST_F(EnvelopePaintTest, TheTipTellsWhatTheDragChanges) {
    Add(0.25, 0.5);
    Add(0.75, 0.5);
    const struct {
        YEnvelopeDragMode mode;
        int32 type;
        double c, smooth1, smooth2;
        const char* tip;
    } cases[] = {
        {YEnvelopeDragMode::Curvature, YEnvelopePointType::Stairs, 0.5, 0, 0, "16 stairs"},
        {YEnvelopeDragMode::Curvature, YEnvelopePointType::Stairs, 0.1, 0, 0, "1 stair"},
        {YEnvelopeDragMode::SmoothLeft, YEnvelopePointType::Mode2, 0, 0.005, 0, "0.50%"},
        {YEnvelopeDragMode::SmoothRight, YEnvelopePointType::Mode2, 0, 0, 0.25, "25.0%"},
        {YEnvelopeDragMode::MovePoint, YEnvelopePointType::Mode2, 0, 0, 0, "25.0%\n50.0%"},
    };
    graph.SetFlags(YEnvelopeGraph::Dragging, true);
    // The tip is taken from the hit point. Each case rewrites the shape of point 0 but leaves its
    // position, hence "25.0%" and "50.0%" for the plain move.
    graph.hitIndex = 0;
    for (const auto& c : cases) {
        P& p = Points().Point(0);
        p.type = c.type;
        p.c = c.c;
        p.smoothX1 = c.smooth1;
        p.smoothX2 = c.smooth2;
        graph.dragMode = c.mode;
        const std::vector<std::string>& texts = Paint().texts;
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), c.tip)) << c.tip;
    }
}

TEST_F(EnvelopePaintTest, TheRubberBandIsDrawnOrderedAndItsTipAsMade) {
    Add(0.375, 0.5);
    graph.SetFlags(YEnvelopeGraph::Dragging, true);
    graph.dragMode = YEnvelopeDragMode::Select;
    // The corners are given as x, y, x, y, with the first x larger than the second. The painted
    // band has to be ordered, covering columns 50 to 100 and rows 25 to 75, while the tip keeps
    // the corners in the order given.
    const double rect[4] = {0.5, 0.25, 0.25, 0.75};
    std::copy(rect, rect + 4, graph.selectionRect);
    const std::vector<std::string>& texts = Paint().texts;
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "50.0%, 25.0%\n25.0%, 75.0%"));
    const YColor inside = drawer->At(60, 40);
    EXPECT_GT(inside.green, inside.red) << "the band's green fill";
    // The point at 0.375 falls on column 75, inside the band. It carries no Selected flag, so the
    // green comes from the band covering it.
    const YColor dot = drawer->At(75, 50);
    EXPECT_LT(dot.blue, 64) << "a point inside the band shows as selected, not in the curve's colour";
    EXPECT_GT(dot.green, 200);
}

TEST_F(EnvelopePaintTest, HelpAddsSixItemsAfterTheEditors) {
    // The export without the graph gives the baseline count, so the test does not depend on how
    // many items the editor itself writes.
    editor->RemoveAllGraphs();
    YXmlItem alone;
    editor->ExportHelp(alone);
    editor->AddGraph(&graph, true);
    YXmlItem both;
    editor->ExportHelp(both);
    const int32 n = both.ChildCount();
    ASSERT_EQ(alone.ChildCount() + 6, n);
    EXPECT_EQ(0, Text(both.Child(n - 6)->Text()).find("<control>Left mouse button</control> can be used to select"));
    EXPECT_EQ("<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
              Text(both.Child(n - 1)->Text()));
    for (int32 i = n - 6; i < n; ++i)
        EXPECT_EQ("controlitem", Text(both.Child(i)->Name()));
}

}  // namespace
