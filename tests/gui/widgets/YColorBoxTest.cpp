/*
 * Compares what a colour box and a time line draw with lists of expected shapes. The recorder
 * below takes the place of the drawer and turns each shape into a string, so position, size and,
 * for filled rectangles, colour can be checked without reading pixels. The time line also draws
 * labels, which go to a real bitmap drawer set as the recorder's target. Layout is skipped: the
 * tests set clientRect themselves before painting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YColorBox.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;

namespace {

std::string Color(const YColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// Answers colour index i as (i, 2i, 3i, 199) at control alpha 128 and
// records the shapes drawn.
class ShapeRecorder : public YDrawer {
public:
    YColor GetStdColor(int32 i) override { return {uint8(i), uint8(2 * i), uint8(3 * i), 199}; }
    uint8 GetControlAlpha() override { return 128; }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back("rect " + Box(x1, y1, x2, y2) + " " + Color(c) + " op" + std::to_string(op));
    }
    void FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 r, const YColor& c, uint32 op) override {
        calls.push_back("round " + Box(x1, y1, x2, y2) + " r" + std::to_string(r) + " " + Color(c) + " op" +
                        std::to_string(op));
    }
    // Colour and operation are left out of the string, so the dots are compared by place and
    // radius alone.
    void FillCircle(int32 cx, int32 cy, int32 r, const YColor&, uint32) override {
        calls.push_back("dot " + std::to_string(cx) + "," + std::to_string(cy) + " r" + std::to_string(r));
    }
    void MoveTo(const YVector2DT<int>& p) override { from = p; }
    // The start point is not advanced here, so a second LineTo without a MoveTo would be recorded
    // from the same start.
    void LineTo(const YVector2DT<int>& p, const YColor&, uint32) override {
        calls.push_back("line " + Box(from.x, from.y, p.x, p.y));
    }
    static std::string Box(int32 a, int32 b, int32 c, int32 d) {
        return std::to_string(a) + "," + std::to_string(b) + "-" + std::to_string(c) + "," + std::to_string(d);
    }
    YVector2DT<int> from{0, 0};
    std::vector<std::string> calls;
};

class ColorBoxTest : public ywidgettest::WidgetTest {};

}  // namespace

TEST_F(ColorBoxTest, ABoxFillsItsClientAreaLessTheInsetInItsColour) {
    YColorBox* box = new YColorBox(window, YString("box"));
    EXPECT_EQ(YControlType::NoBackground, box->controltype);
    EXPECT_FALSE(box->HasFlag(Flag::TabStop));
    int32 w = 0, h = 0;
    box->GetMinimalContentSize(w, h);
    EXPECT_EQ(1, w);
    EXPECT_EQ(1, h);

    box->clientRect = {0, 0, 39, 19};
    ShapeRecorder drawer;
    box->Paint(&drawer);  // index 1 at opacity 255: 199 -> 199, then * 128 -> 100
    // The inset moves each edge inwards by 3, from 0,0-39,19 to 3,3-36,16. The radius turns the
    // rectangle into a round one, and an index opacity of 0 makes the explicit colour count.
    box->inset = 3;
    box->cornerRadius = 5;
    box->indexOpacity = 0;
    box->explicitColor = {9, 8, 7, 255};
    box->Paint(&drawer);  // explicit: 255 * 128 -> 128
    EXPECT_EQ((std::vector<std::string>{"rect 0,0-39,19 1,2,3,100 op1", "round 3,3-36,16 r5 9,8,7,128 op1"}),
              drawer.calls);
}

TEST_F(ColorBoxTest, ATimeLineSpreadsItsStepsOverEqualSlots) {
    YList<YSharedContent*> labels;
    for (int i = 0; i < 3; ++i) {
        YSharedContent* c = nullptr;
        YSharedContent::Create(c);
        c->data.SetText(YString("step"));
        labels.Add(c);
    }
    YSharedContent* shared = labels.items[2];
    // The extra reference makes this label shared, which decides below whether it may be changed
    // in place.
    shared->AddRef();  // someone else shows the third label too

    YTimeLine* line = new YTimeLine(window, YString("line"), &labels);
    EXPECT_EQ(0, line->layoutratioy);
    EXPECT_EQ(10, line->layoutbordery);
    line->currentStep = 1;
    // Three steps over 300 pixels give slots of 100, with centres at 50, 150 and 250. The line
    // joins the first and last centre, and the current step, index 1, gets the larger dot.
    line->clientRect = {0, 0, 300, 40};
    ShapeRecorder drawer;
    YBitmap pixels(320, 50);
    YDrawerToYBitmap labelsDrawnHere(&pixels);
    drawer.target = &labelsDrawnHere;
    line->Paint(&drawer);
    EXPECT_EQ((std::vector<std::string>{"line 50,32-250,32", "dot 50,32 r2", "dot 150,32 r4", "dot 250,32 r2"}),
              drawer.calls);
    // Steps other than the current one are dimmed to 150. For the shared label this happens on a
    // copy that replaces it in the list, so the other holder still sees 255.
    EXPECT_EQ(150, labels.items[0]->data.textAlpha);
    EXPECT_EQ(255, labels.items[1]->data.imageAlpha);
    EXPECT_NE(shared, labels.items[2]) << "a shared label is copied before it is dimmed";
    EXPECT_EQ(255, shared->data.textAlpha);
    YSharedContent::Release(shared);

    YList<YSharedContent*> none;
    // Declared after its list, so it is destroyed before it.
    YTimeLine empty(window, YString("empty"), &none);
    int32 w = -1, h = -1;
    empty.GetMinimalContentSize(w, h);
    EXPECT_EQ(-1, w) << "no steps change nothing";
    // The list now holds the copy at index 2, and this loop releases that one. The original was
    // released separately above.
    for (int i = 0; i < labels.count; ++i)
        YSharedContent::Release(labels.items[i]);
}
