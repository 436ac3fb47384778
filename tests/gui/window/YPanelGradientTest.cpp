/*
 * Checks which lines and gradient a panel draws and in which colours. A recording drawer replaces
 * the real one: Paint calls it, it turns each line and gradient into a string, and the tests
 * compare the list, so the order of the drawing calls counts too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YPanel.h"

namespace {

std::string Color(const YColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// Colour index i is (40 i, 50, 200, 99); records lines and gradients.
class GradientRecorder : public YDrawer {
public:
    // Each index gives a different red, so a recorded 120 points to index 3. The alpha of 99 shows
    // whether the panel passes it on or replaces it.
    YColor GetStdColor(int32 i) override { return {uint8(40 * i), 50, 200, 99}; }
    // Only MoveTo sets the start point; LineTo leaves it alone, so a line without its own MoveTo
    // would be recorded from the old start.
    void MoveTo(const YVector2DT<int>& p) override { from = p; }
    void LineTo(const YVector2DT<int>& p, const YColor& c, uint32 op) override {
        calls.push_back("line " + Span(from.x, from.y, p.x, p.y) + " " + Color(c) + " op" + std::to_string(op));
    }
    void FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& a, const YColor& b, int32 mode,
                               uint32 op) override {
        calls.push_back("gradient " + Span(x1, y1, x2, y2) + " " + Color(a) + " " + Color(b) + " mode" +
                        std::to_string(mode) + " op" + std::to_string(op));
    }
    static std::string Span(int32 a, int32 b, int32 c, int32 d) {
        return std::to_string(a) + "," + std::to_string(b) + "-" + std::to_string(c) + "," + std::to_string(d);
    }
    YVector2DT<int> from{0, 0};
    std::vector<std::string> calls;
};

class PanelGradientTest : public ykit::WindowTest {};

}  // namespace

TEST_F(PanelGradientTest, FourBordersFrameTheGradientWhichFillsOnlyTheInside) {
    YControl* window = MakeWindow("w", 100, 50);
    auto* panel = ykit::Overlay(new YPanelGradient(window, YString("g")), 0, 0, 20, 10);
    panel->leftBorderIndex = panel->topBorderIndex = panel->rightBorderIndex = panel->bottomBorderIndex = 1;
    panel->topBorderFactor = 2.0f;
    GradientRecorder drawer;
    panel->Paint(&drawer);
    // The lines share no corner pixel: the left one takes the full height, and the others start or
    // stop one pixel short. The factor 2 turns 40, 50, 200 into 80, 100 and 255, with 400 capped,
    // and leaves alpha at 99.
    EXPECT_EQ((std::vector<std::string>{"line 0,0-0,9 40,50,200,99 op1", "line 1,0-19,0 80,100,255,99 op1",
                                        "line 19,1-19,9 40,50,200,99 op1", "line 1,9-18,9 40,50,200,99 op1",
                                        "gradient 1,1-18,8 120,50,200,255 160,50,200,255 mode0 op1"}),
              drawer.calls);
    delete window;
}

TEST_F(PanelGradientTest, AnExplicitColourCountsOnlyWithAlpha) {
    YControl* window = MakeWindow("w", 100, 50);
    auto* panel = ykit::Overlay(new YPanelGradient(window, YString("g")), 0, 0, 20, 10);
    panel->startColor = {1, 2, 3, 0};
    panel->endColor = {4, 5, 6, 1};
    GradientRecorder drawer;
    // Alpha 0 makes the start colour fall back to index 3, while alpha 1 is enough for the end
    // colour to count; both are drawn with alpha 255. Without borders the gradient covers the
    // whole panel.
    panel->Paint(&drawer);
    EXPECT_EQ(std::vector<std::string>{"gradient 0,0-19,9 120,50,200,255 4,5,6,255 mode0 op1"}, drawer.calls);
    delete window;
}
