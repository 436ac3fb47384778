/*
 * Checks a bar graph whose steps live in an array and a count owned by the fixture. The graph
 * holds pointers to both, so a test changes them directly and then paints or presses. Painting
 * turns a value into a row, the mouse turns a row back into a value, and both need steps at least
 * four pixels wide.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editors/graph/YStepSequencerGraph.h"
#include "tests/editors/graph/YGraphEditorKit.h"

using namespace ygraphtest;

namespace {

const YColor kPaper{255, 255, 255, 255};

// Bars over -1..1 from 0 in a graph area of width x 100 at (0, 0): value v
// has the row 99 - trunc((v + 1) 50).
class StepSequencerGraphTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        for (int32 i = 0; i < 32; ++i)
            values[i] = 0.0f;
        bars.stepValues = values;
        bars.stepCount = &count;
        bars.minValue = -1.0;
        bars.maxValue = 1.0;
        bars.color = YColor{0, 0, 255, 255};
        editor->AddGraph(&bars, false);
        Area(120);
    }
    void Area(int32 width) { SetArea(0, 0, width, 100); }
    RecordingDrawer& Paint() {
        drawer.reset(new RecordingDrawer(editor, 200, 120, kPaper));
        bars.Paint(editor, drawer.get());
        return *drawer;
    }
    // Looks at the last painting, so Paint has to run first.
    bool Painted(int32 x, int32 y) { return !Same(kPaper, drawer->At(x, y)); }
    // Used for moves as well as presses. The point is given in editor coordinates and moved by the
    // window offset before the graph sees it.
    int32 Press(int32 kind, int32 x, int32 y, uint8 flags = 0) {
        YControlMessage m = Message(kind, x + editor->windowOffset.x, y + editor->windowOffset.y, flags);
        return bars.OnMessage(editor, &m);
    }

    float values[32];
    int32 count = 32;
    YBarGraph<YStepSequencerGraphBase> bars;
    std::unique_ptr<RecordingDrawer> drawer;
};

}  // namespace

// In 120 columns 32 steps get 3.75 pixels each and are left out; with 30 steps each gets exactly
// four.
TEST_F(StepSequencerGraphTest, BarsNarrowerThanFourPixelsAreNeitherPaintedNorEdited) {
    for (float& v : values)
        v = 1.0f;
    Paint();
    for (int32 x = 0; x < 120; x += 5)
        ASSERT_FALSE(Painted(x, 30)) << x;
    EXPECT_EQ(0, Press(YControlMessage::LeftDown, 10, 10));
    count = 30;
    Paint();
    EXPECT_TRUE(Painted(2, 30));
    EXPECT_TRUE(Painted(117, 30));
    EXPECT_EQ(1, Press(YControlMessage::LeftDown, 10, 10));
}

TEST_F(StepSequencerGraphTest, BarsRunFromTheBaseToTheirValue) {
    count = 4;  // 30 columns each
    values[0] = 0.5f;
    values[1] = -0.5f;
    Paint();
    // The value 0.5 reaches row 99 - 75 = 24 and the base 0 is row 49, so the bar covers rows
    // 24..49. Step 1 at -0.5 runs down from 49 to 99 - 25 = 74.
    EXPECT_FALSE(Painted(10, 23));
    EXPECT_TRUE(Painted(10, 24)) << "three quarters up";
    EXPECT_TRUE(Painted(10, 49)) << "the middle";
    EXPECT_FALSE(Painted(10, 50));
    EXPECT_FALSE(Painted(40, 48));
    EXPECT_TRUE(Painted(40, 49));
    EXPECT_TRUE(Painted(40, 74));
    EXPECT_FALSE(Painted(40, 75));
    EXPECT_FALSE(Same(drawer->At(10, 30), drawer->At(40, 60))) << "even and odd steps differ";
}

TEST_F(StepSequencerGraphTest, TheMouseSetsTheStepUnderItFromTheTopRowToOneRowShortOfTheBottom) {
    count = 4;
    EXPECT_EQ(1, Press(YControlMessage::LeftDown, 10, 0));
    EXPECT_FLOAT_EQ(1.0f, values[0]);
    EXPECT_EQ(1, Press(YControlMessage::LeftDown, 40, 99));
    // A row gives 1 - row / 50: row 99 is -0.98, so the lowest value needs a point below the area,
    // such as row 150, which is clamped.
    EXPECT_FLOAT_EQ(-0.98f, values[1]);
    EXPECT_EQ(1, Press(YControlMessage::LeftDown, 70, 150));
    EXPECT_FLOAT_EQ(-1.0f, values[2]) << "clamped";
    EXPECT_EQ(1, Press(YControlMessage::LeftDown, 130, 10)) << "outside the steps";
    EXPECT_FLOAT_EQ(0.0f, values[3]);
    // A drag sets every step it passes; a move without the button nothing.
    for (int32 x = 5; x < 120; x += 10)
        Press(YControlMessage::MouseMove, x, 49, YControlMessage::LeftButton);
    for (int32 i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(0.02f, values[i]) << i;
    EXPECT_EQ(0, Press(YControlMessage::MouseMove, 10, 0));
    EXPECT_FLOAT_EQ(0.02f, values[0]);
}
