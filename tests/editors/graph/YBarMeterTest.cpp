/*
 * Checks how a bar meter turns value ranges into lit segments, how it shades them, how ranges of
 * two or three colours split, and how the caption is sized and clicked. The fixture sets the
 * client rectangle by hand, paints into a fresh probe drawer and reads back pixels or recorded
 * fills. Paint has to run before fills or columns are read, since it creates the drawer they come
 * from. Ranges are added by address and their bounds are links, so a test can change either
 * between two paints.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/graph/YBarMeter.h"
#include "tests/editors/graph/YProbeDrawer.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YPanel.h"
#include "tests/support/YUiWindowTest.h"

using namespace ygraphtest;

namespace {

const YColor kPaper{255, 255, 255, 255};
const YColor kRed{255, 0, 0, 255};
const YColor kGreen{0, 255, 0, 255};

struct NotifyCounter : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

// A meter whose client rectangle is set by hand; the standard "shape"
// colour is invisible so that only the ranges show, unless a test says so.
class BarMeterTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        meter = new YBarMeter(window, YString("m"), false, false);
    }
    void Client(int32 width, int32 height) { meter->clientRect = {0, 0, width - 1, height - 1}; }
    // Every call starts with a new drawer, so nothing from an earlier paint can satisfy a check.
    // The drawer's size follows the client rectangle, so Client has to be called first.
    ProbeDrawer& Paint(uint8 shapeAlpha = 0) {
        drawer.reset(new ProbeDrawer(meter->clientRect.right + 1, meter->clientRect.bottom + 1, kPaper));
        drawer->stdColors[1].alpha = shapeAlpha;
        meter->Paint(drawer.get());
        return *drawer;
    }
    // Reuses one range object. It is added only while the meter's list is empty, so repeated calls
    // change that range in place and do not stack up copies. The returned reference lets a test
    // replace a single bound afterwards.
    YBarMeter::RangeColor& Single(double from, double to, YColor color = kRed) {
        single.lowerBound = YLink<double>(from);
        single.upperBound = YLink<double>(to);
        single.color = color;
        if (meter->ranges.count == 0)
            meter->ranges.Add(&single);
        return single;
    }
    // The fills of the ranges: the background bar is invisible here.
    std::vector<ProbeDrawer::Fill> RangeFills() {
        // Tells ranges from the background by alpha, which works only after a Paint with shape
        // alpha 0.
        std::vector<ProbeDrawer::Fill> out;
        for (const ProbeDrawer::Fill& f : drawer->fills)
            if (f.from.alpha != 0)
                out.push_back(f);
        return out;
    }
    // The columns of row y that are exactly the colour.
    std::vector<int32> Columns(const YColor& c, int32 y = 0) {
        // Looks at a single row, so it suits horizontal meters; the vertical tests read pixels by
        // row instead.
        std::vector<int32> out;
        for (int32 x = 0; x <= meter->clientRect.right; ++x)
            if (SameColor(c, drawer->At(x, y)))
                out.push_back(x);
        return out;
    }

    YBarMeter* meter = nullptr;
    YBarMeter::RangeColor single;
    std::unique_ptr<ProbeDrawer> drawer;
};

}  // namespace

TEST_F(BarMeterTest, TheWholeScaleLightsEveryOtherColumn) {
    // Column x stands for the value x / 100. Segments start at the even columns, which gives 51
    // lit columns and 50 gaps.
    Client(101, 6);
    Single(0, 1);
    Paint();
    std::vector<int32> expected;
    for (int32 x = 0; x <= 100; x += 2)
        expected.push_back(x);
    EXPECT_EQ(expected, Columns(kRed));
    EXPECT_EQ(50u, Columns(kPaper, 3).size());
    EXPECT_FALSE(meter->HasFlag(YControl::Flag::TabStop));
    EXPECT_EQ(YControlType::NoBackground, meter->controltype);
}

TEST_F(BarMeterTest, ARangeLightsTheSegmentsItCoversAndNothingOutsideTheScale) {
    // Both bounds light the segment they fall in, so -1.0 to 0.04 gives columns 0, 2 and 4. A
    // range that only touches the start of the scale from below lights nothing, not even column 0.
    struct Case {
        double from, to;
        std::vector<int32> columns;
    } cases[] = {
        {0.5, 0.5, {50}},          // one segment
        {0.6, 0.5, {}},            // reversed
        {-1.0, 0.0, {}},           // at the start of the scale
        {-1.0, -0.5, {}},          // below it
        {1.1, 2.0, {}},            // above it
        {-1.0, 0.04, {0, 2, 4}},   // drawn from the first segment
        {0.95, 3.0, {96, 98, 100}},
    };
    Client(101, 4);
    for (const Case& c : cases) {
        Single(c.from, c.to);
        Paint();
        EXPECT_EQ(c.columns, Columns(kRed)) << c.from << ".." << c.to;
    }
}

TEST_F(BarMeterTest, ASquareMeterFillsUpwardsFromTheBottomRow) {
    // Equal sides already count as a vertical meter. Value 0 is row 20 and 0.5 is row 10, so the
    // even rows from 10 to 20 are lit.
    Client(21, 21);
    Single(0, 0.5);
    Paint();
    for (int32 y = 0; y <= 20; ++y) {
        const bool lit = y >= 10 && y % 2 == 0;
        EXPECT_EQ(lit, SameColor(kRed, drawer->At(5, y))) << y;
    }
}

// In these cases the strongest component moves by 64 and the others keep their ratio to it: 200
// becomes 136, so 100 becomes 100 * 136 / 200 = 68. Likewise 100 becomes 164 and 10 becomes 16.4,
// cut to 16. Black has no ratio to keep and becomes an even grey. Alpha is left alone.
TEST_F(BarMeterTest, TheSecondColourDarkensBrightColoursAndLightensDarkOnes) {
    struct Case {
        YColor in, out;
    } cases[] = {
        {{0, 0, 0, 77}, {64, 64, 64, 77}},
        {{200, 100, 0, 255}, {136, 68, 0, 255}},
        {{100, 50, 10, 9}, {164, 82, 16, 9}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameColor(c.out, YBarMeter::SecondColor(c.in))) << int(c.in.red);
}

TEST_F(BarMeterTest, FourPixelSegmentsAreThreeRowsAroundTheColourWithAGap) {
    const YColor colour{200, 100, 0, 255}, second{136, 68, 0, 255};
    Client(9, 17);  // n = 4: segments end at rows 16, 12, 8, 4, 0
    meter->segmentSize = 4;
    Single(0, 1, colour);
    Paint();
    // The segment ending at row 0 is not checked, because its other rows would lie above the
    // client area.
    for (int32 bottom = 16; bottom >= 4; bottom -= 4) {
        EXPECT_TRUE(SameColor(second, drawer->At(3, bottom))) << bottom;
        EXPECT_TRUE(SameColor(colour, drawer->At(3, bottom - 1))) << bottom;
        EXPECT_TRUE(SameColor(second, drawer->At(3, bottom - 2))) << bottom;
        EXPECT_TRUE(SameColor(kPaper, drawer->At(3, bottom - 3))) << bottom;
    }
}

TEST_F(BarMeterTest, LargerSegmentsAreGradientsTowardsTheSecondColour) {
    Client(41, 5);
    meter->segmentSize = 8;  // n = 5
    // 0.2 of five segments reaches segment 1, so the segments starting at columns 0 and 8 are lit.
    Single(0, 0.2, YColor{0, 0, 0, 255});
    Paint();
    const std::vector<ProbeDrawer::Fill> fills = RangeFills();
    ASSERT_EQ(2u, fills.size());
    EXPECT_EQ(0, fills[0].x1);
    // A segment of 8 pixels fills columns 0 to 6 and leaves column 7 as the gap.
    EXPECT_EQ(6, fills[0].x2);
    EXPECT_EQ(1, fills[0].mode);
    // The gradient ends in the second colour, which for black is 64 in each component.
    EXPECT_TRUE(SameColor(YColor{64, 64, 64, 255}, fills[0].to));
    EXPECT_EQ(8, fills[1].x1);
}

TEST_F(BarMeterTest, TwoZonesSplitAtTheirSplitValue) {
    // The zones meet at 0.5, and column 50 shows colour B. A range that lies on one side of the
    // split leaves the other colour out entirely.
    struct Case {
        double from, to;
        std::vector<int32> a, b;
    } cases[] = {
        {0.2, 0.4, {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}, {}},
        {0.2, 0.8, {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48},
         {50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80}},
        {0.7, 0.9, {}, {70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90}},
    };
    Client(101, 4);
    YBarMeter::Range2Colors two;
    two.colorA = kRed;
    two.colorB = kGreen;
    // Added once by address; the loop then changes the bounds of this same object.
    meter->ranges.Add(&two);
    for (const Case& c : cases) {
        two.lowerBound = YLink<double>(c.from);
        two.upperBound = YLink<double>(c.to);
        Paint();
        EXPECT_EQ(c.a, Columns(kRed)) << c.from << ".." << c.to;
        EXPECT_EQ(c.b, Columns(kGreen)) << c.from << ".." << c.to;
    }
}

TEST_F(BarMeterTest, ThreeZonesAndStandardColoursForZonesWithoutAlpha) {
    Client(101, 4);
    YBarMeter::Range3Colors three;
    three.lowerBound = YLink<double>(0.0);
    three.upperBound = YLink<double>(1.0);
    three.colorB = YColor{0, 0, 0, 1};  // kept: only alpha 0 means unset
    meter->ranges.Add(&three);
    // The first zone has no colour of its own, so it takes the drawer's standard colour with this
    // index. The third zone is left at its default index, which the last check shows to be 5.
    three.stdColorA = 2;
    ProbeDrawer& d = Paint();
    const std::vector<ProbeDrawer::Fill> fills = RangeFills();
    // 51 segments cover the scale, and the segments at the two zone borders are each filled twice:
    // 51 + 2 = 53.
    ASSERT_EQ(101u / 2 + 1 + 2, fills.size()) << "zone ends share a segment";
    EXPECT_TRUE(SameColor(d.stdColors[2], fills.front().from));
    EXPECT_TRUE(SameColor(YColor{0, 0, 0, 1}, fills[20].from));
    EXPECT_TRUE(SameColor(d.stdColors[5], fills.back().from));
}

TEST_F(BarMeterTest, TheBackgroundBarIsTheShapeColourAtAnEighthOfItsOpacity) {
    Client(11, 3);
    ProbeDrawer& d = Paint(255);
    // No range is added, so the fills are the background alone: columns 0, 2, 4, 6, 8 and 10.
    ASSERT_EQ(6u, d.fills.size());
    for (const ProbeDrawer::Fill& f : d.fills)
        EXPECT_EQ(32, f.from.alpha);
}

TEST_F(BarMeterTest, LinkedBoundsAreReadAtEveryPaint) {
    Client(101, 4);
    double level = 0.1;
    // The link holds the address of level, so level must live until the last Paint. The lower
    // bound stays a constant 0.
    Single(0, 0).upperBound = YLink<double>::Bind(&level);
    Paint();
    // Up to 0.1 the even columns 0 to 10 are lit, which is 6; up to 0.5 it is 26.
    EXPECT_EQ(6u, Columns(kRed).size());
    level = 0.5;
    Paint();
    EXPECT_EQ(26u, Columns(kRed).size());
}

TEST_F(BarMeterTest, SegmentsBelowTwoPixelsOrAScaleWithoutWidthDrawNothing) {
    Client(101, 4);
    Single(0, 1);
    // Painted with a visible shape colour, so an empty list of fills means that the background bar
    // is left out too.
    for (int32 size : {0, 1, -3}) {
        meter->segmentSize = size;
        EXPECT_TRUE(Paint(255).fills.empty()) << size;
    }
    // Back to a valid size, so that the empty scale is the only reason left for drawing nothing.
    meter->segmentSize = 2;
    meter->scaleMaximum = meter->scaleMinimum;
    EXPECT_TRUE(Paint(255).fills.empty());
}

TEST_F(BarMeterTest, MinimalSizesAndTheCaptionsPlace) {
    int32 w = 0, h = 0;
    meter->GetMinimalContentSize(w, h);
    EXPECT_EQ(10, w);
    EXPECT_EQ(10, h);
    // The fixture's meter is created without a caption, so it has no button at all.
    EXPECT_EQ(nullptr, meter->textButton);
    // The third argument asks for a caption. The last one puts it to the right, with a minimal
    // width of 32, or below, with a minimal height of 16 and no horizontal stretch.
    auto* right = new YBarMeter(window, YString("r"), true, true);
    auto* bottom = new YBarMeter(window, YString("b"), true, false);
    ASSERT_NE(nullptr, right->textButton);
    EXPECT_EQ(32, right->textButton->minclientsizex);
    EXPECT_EQ(16, bottom->textButton->minclientsizey);
    EXPECT_EQ(0, bottom->textButton->layoutratiox);
}

TEST_F(BarMeterTest, EachClickOnTheCaptionNotifiesOnce) {
    // The fixture's meter has no caption to click. The new one takes the name m again, which the
    // click path w_m_text relies on.
    delete meter;
    meter = new YBarMeter(window, YString("m"), true, true);
    window->SetClientControl(meter);
    YSharedContent* caption = nullptr;
    YSharedContent::Create(caption);
    caption->data.SetText(YString("-6 dB"));
    meter->textButton->SetContent(caption);
    // Gives up the reference from Create, once the button has been handed the content.
    YSharedContent::Release(caption);
    NotifyCounter counter;
    meter->notifyEvent.AddHandler(&counter, &NotifyCounter::On);
    window->ComputeMinimalSizeRecursive();
    Open();
    ui.Click("w_m_text");
    EXPECT_EQ(1, counter.calls);
    ui.Click("w_m_text");
    // The counter is not reset, so 2 means one further notification and not two for the second
    // click.
    EXPECT_EQ(2, counter.calls);
}
