#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawerToYBitmap.h"

namespace {

// Draws into a bitmap of its own and records the three calls a hint box
// makes, with their rectangles, colours, flags and operations.
class HintDrawer : public YDrawerToYBitmap {
public:
    struct Call {
        std::string what;
        YRect rect;
        YColor color;
        uint32 op;
        int32 flags;
        std::string text;
    };

    explicit HintDrawer(YColor shape) : picture(60, 40), shape_(shape) {
        picture.Fill(YColor{255, 255, 255, 255});
        bitmap = &picture;
    }
    YColor GetStdColor(int32 index) override { return index == YStdColor::Shape ? shape_ : YColor{}; }
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back({"outline", YRect{x1, y1, x2, y2}, c, op, -1, ""});
        YDrawerToYBitmap::DrawRectangle(x1, y1, x2, y2, c, op);
    }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back({"fill", YRect{x1, y1, x2, y2}, c, op, -1, ""});
        YDrawerToYBitmap::FillRectangle(x1, y1, x2, y2, c, op);
    }
    void AlignedTextOut(YFont*, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& c, uint32 op) override {
        calls.push_back({"text", YRect{x1, y1, x2, y2}, c, op, flags, ykit::Ascii(text)});
    }

    YBitmap picture;
    std::vector<HintDrawer::Call> calls;

private:
    YColor shape_;
};

bool Same(const YColor& a, const YColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool Same(const YRect& a, const YRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Any control draws hint boxes; w is one.
class ControlHintBoxTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = MakeWindow("w", 100, 60);
    }
    void TearDown() override {
        delete w;
        WindowTest::TearDown();
    }
    YControl* w = nullptr;
};

TEST_F(ControlHintBoxTest, TheBoxIsOutlinedFilledAtAlmostTwoFifthsAndHoldsTheTextTwoPixelsIn) {
    HintDrawer drawer(YColor{10, 20, 30, 255});
    const YColor ink{1, 2, 3, 200}, box{90, 90, 90, 255};
    w->DrawHintBox(&drawer, YString("50%"), ink, box, nullptr, YRect{5, 6, 40, 25});

    ASSERT_EQ(3u, drawer.calls.size());
    const HintDrawer::Call& outline = drawer.calls[0];
    const HintDrawer::Call& fill = drawer.calls[1];
    const HintDrawer::Call& text = drawer.calls[2];
    EXPECT_EQ("outline", outline.what);
    EXPECT_TRUE(Same(YRect{5, 6, 40, 25}, outline.rect));
    EXPECT_TRUE(Same(box, outline.color));
    EXPECT_EQ("fill", fill.what);
    EXPECT_TRUE(Same(YRect{6, 7, 39, 24}, fill.rect)) << "the inside";
    EXPECT_TRUE(Same(YColor{90, 90, 90, 100}, fill.color)) << "(255 * 100 + 100) >> 8";
    EXPECT_EQ("text", text.what);
    EXPECT_EQ("50%", text.text);
    EXPECT_TRUE(Same(YRect{7, 8, 38, 23}, text.rect));
    EXPECT_EQ(0, text.flags) << "from the top left";
    EXPECT_TRUE(Same(ink, text.color));
    for (const HintDrawer::Call& c : drawer.calls)
        EXPECT_EQ(uint32(YColorOp::Alphablend), c.op) << c.what;

    // The pixels: the outline opaque, the inside a blend with the white below.
    const uint8* edge = drawer.picture.PixelAt(5, 15);
    const uint8* inside = drawer.picture.PixelAt(20, 15);
    const uint8* outside = drawer.picture.PixelAt(4, 15);
    EXPECT_LE(std::abs(edge[0] - 90), 1);
    EXPECT_GT(inside[0], 90 + 20);
    EXPECT_LT(inside[0], 255 - 20);
    EXPECT_EQ(255, outside[0]);
}

TEST_F(ControlHintBoxTest, TheInsideAlphaFollowsTheBoxColoursAlpha) {
    struct Case {
        uint8 alpha, inside;
    } cases[] = {{255, 100}, {0, 0}, {1, 0}, {2, 1}, {127, 50}, {128, 50}, {200, 78}};
    for (const Case& c : cases) {
        HintDrawer drawer(YColor{10, 20, 30, 255});
        w->DrawHintBox(&drawer, YString("x"), YColor{0, 0, 0, 255}, YColor{7, 8, 9, c.alpha}, nullptr,
                       YRect{0, 0, 9, 9});
        ASSERT_EQ(3u, drawer.calls.size());
        EXPECT_TRUE(Same(YColor{7, 8, 9, c.inside}, drawer.calls[1].color)) << int32(c.alpha);
        EXPECT_EQ(c.alpha, drawer.calls[0].color.alpha) << "the outline keeps the box colour";
    }
}

TEST_F(ControlHintBoxTest, AnUnsetTextColourIsTheShapeColourInverted) {
    struct Case {
        YColor ink, expected;
    } cases[] = {
        {YColor{0, 0, 0, 0}, YColor{245, 235, 225, 180}},        // unset: the shape colour inverted, its alpha
        {YColor{50, 60, 70, 0}, YColor{245, 235, 225, 180}},     // any colour of alpha 0 counts as unset
        {YColor{50, 60, 70, 1}, YColor{50, 60, 70, 1}},          // kept
    };
    for (const Case& c : cases) {
        HintDrawer drawer(YColor{10, 20, 30, 180});
        w->DrawHintBox(&drawer, YString("x"), c.ink, YColor{0, 0, 0, 255}, nullptr, YRect{0, 0, 9, 9});
        ASSERT_EQ(3u, drawer.calls.size());
        const YColor& got = drawer.calls[2].color;
        EXPECT_TRUE(Same(c.expected, got))
            << int32(got.red) << "," << int32(got.green) << "," << int32(got.blue) << "," << int32(got.alpha);
    }
}

}  // namespace
