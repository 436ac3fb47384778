/*
 * Checks the hint box a control draws: its three calls, the colours and alpha they use, and the
 * choice of a text colour when none is set. The drawer records each call and also paints outline
 * and fill into a small bitmap, because that choice depends on the pixels present once the box is
 * drawn. Every test draws one box per drawer and then reads the calls by position: outline, fill,
 * text.
 */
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
        // -1 marks a call without flags; the text flags are a uint8, so they can never take that
        // value.
        int32 flags;
        std::string text;
    };

    // The paper colour is what the translucent inside blends with. The base drawer paints through
    // a pointer to this object's own picture, so the two must stay together.
    explicit HintDrawer(YColor shape, YColor paper = YColor{255, 255, 255, 255}) : picture(60, 40), shape_(shape) {
        picture.Fill(paper);
        bitmap = &picture;
    }
    YColor GetStdColor(int32 index) override { return index == YStdColor::Shape ? shape_ : YColor{}; }
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        // Recorded first and then really painted, so that later steps of the same box find its
        // pixels.
        calls.push_back({"outline", YRect{x1, y1, x2, y2}, c, op, -1, ""});
        YDrawerToYBitmap::DrawRectangle(x1, y1, x2, y2, c, op);
    }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        calls.push_back({"fill", YRect{x1, y1, x2, y2}, c, op, -1, ""});
        YDrawerToYBitmap::FillRectangle(x1, y1, x2, y2, c, op);
    }
    // Text is only recorded, not painted, so the picture holds nothing but paper and box.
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

    // An assertion that ends the test, since the lines below index three calls.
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
    // Row 15 is crossed at the outline's column 5, in the inside at 20 and just outside the box at
    // 4. The box and the paper are greys, so a single byte stands for the whole colour.
    const uint8* inside = drawer.picture.PixelAt(20, 15);
    const uint8* outside = drawer.picture.PixelAt(4, 15);
    EXPECT_LE(std::abs(edge[0] - 90), 1);
    // Box 90 at alpha 100 over white 255 gives about 190, well away from both ends.
    EXPECT_GT(inside[0], 90 + 20);
    EXPECT_LT(inside[0], 255 - 20);
    EXPECT_EQ(255, outside[0]);
}

// The inside alpha is (alpha * 100 + 100) >> 8. Alpha 1 gives 200 >> 8 = 0, alpha 2 gives 300 >> 8
// = 1, and 200 gives 20100 >> 8 = 78. The outline keeps the alpha as given.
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

TEST_F(ControlHintBoxTest, ASetTextColourIsKept) {
    // Alpha 1 already counts as set, and 250 on a box of 240 is kept although it hardly stands
    // out.
    for (const YColor& ink : {YColor{50, 60, 70, 1}, YColor{250, 250, 250, 255}}) {
        HintDrawer drawer(YColor{10, 20, 30, 180});
        w->DrawHintBox(&drawer, YString("x"), ink, YColor{240, 240, 240, 255}, nullptr, YRect{0, 0, 9, 9});
        ASSERT_EQ(3u, drawer.calls.size());
        EXPECT_TRUE(Same(ink, drawer.calls[2].color)) << int32(ink.red) << " at " << int32(ink.alpha);
    }
}

// The inverted standard colour vanished into boxes of its own lightness:
// an unset colour is black or white, whichever stands out more from the box
// blended over the paper, at the standard colour's alpha.
TEST_F(ControlHintBoxTest, AnUnsetTextColourIsTheInkThatStandsOutFromTheBoxAsDrawn) {
    const YColor white{255, 255, 255, 255}, black{0, 0, 0, 255}, unset{0, 0, 0, 0};
    // The ink is black or white with the alpha of the shape colour, hence 180 in two rows. A black
    // box at alpha 100 over white ends near 155, so black stands out more; a white box over black
    // ends near 100, so white does. The box colour alone would give the opposite answer in both.
    struct Case {
        const char* what;
        YColor text, shape, box, paper, ink;
    } cases[] = {
        // The inverted shape colour (175) on this box over white (186) read at 11.
        {"a dark grey box on white paper", unset, YColor{80, 80, 80, 255}, YColor{80, 80, 80, 255}, white,
         YColor{0, 0, 0, 255}},
        {"a black box on white paper", unset, YColor{10, 20, 30, 180}, black, white, YColor{0, 0, 0, 180}},
        {"a white box on black paper", unset, YColor{10, 20, 30, 180}, white, black, YColor{255, 255, 255, 180}},
        {"a black box on black paper", unset, YColor{250, 250, 250, 255}, black, black, YColor{255, 255, 255, 255}},
        {"a light box on dark blue paper", unset, YColor{10, 20, 30, 255}, YColor{230, 230, 230, 255},
         YColor{20, 40, 120, 255}, YColor{255, 255, 255, 255}},
        {"any colour of alpha 0 is unset", YColor{250, 250, 250, 0}, YColor{10, 20, 30, 255},
         YColor{80, 80, 80, 255}, white, YColor{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        // A new drawer for each row gives fresh paper and an empty list of calls.
        HintDrawer drawer(c.shape, c.paper);
        w->DrawHintBox(&drawer, YString("x"), c.text, c.box, nullptr, YRect{2, 2, 40, 20});
        ASSERT_EQ(3u, drawer.calls.size()) << c.what;
        const YColor& got = drawer.calls[2].color;
        EXPECT_TRUE(Same(c.ink, got)) << c.what << ": " << int32(got.red) << "," << int32(got.green) << ","
                                      << int32(got.blue) << "," << int32(got.alpha);
    }
}

TEST_F(ControlHintBoxTest, AnUnsetTextColourIsChosenFromThePixelsTheClipLetsBeDrawn) {
    // Only the top rows of the inside are drawn: they are light. Pixels
    // outside the clip read as opaque black and must not count.
    HintDrawer drawer(YColor{10, 20, 30, 255});
    // The inside spans rows 3 to 29, but only 3 to 5 are drawn, at about 233. If the 24 clipped
    // rows counted as black, the average would fall to about 26 and white would be chosen.
    drawer.SetClipRect(YRect{0, 0, 59, 5});
    w->DrawHintBox(&drawer, YString("x"), YColor{0, 0, 0, 0}, YColor{200, 200, 200, 255}, nullptr,
                   YRect{2, 2, 40, 30});
    ASSERT_EQ(3u, drawer.calls.size());
    EXPECT_TRUE(Same(YColor{0, 0, 0, 255}, drawer.calls[2].color));
}

}  // namespace
