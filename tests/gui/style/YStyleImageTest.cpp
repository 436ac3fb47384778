/*
 * Checks how a style's state images are reset, copied, chosen and drawn. Small solid bitmaps stand
 * for the pictures, and a drawer that records its calls as text stands for the screen, so a test
 * can compare the exact order, rectangle, alpha and operation of what is drawn. The flags given to
 * the set are bits: 1 for enabled, 2 for focused, 4 for highlighted and 8 for clicked; without bit
 * 1 the disabled look is taken whatever else is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/draw/YDrawer.h"
#include "gui/style/YStyleImage.h"
#include "tests/gui/style/YRecordingDrawer.h"

namespace {

using ystyletest::RecordingDrawer;

// Makes a square picture of one opaque colour whose minimum size is set apart from its bitmap
// size, so a test can steer the choice by room alone. The caller gets a bare pointer and hands it
// to a state's image list.
YStyleImage* Image(int32 size, int32 minw, int32 minh) {
    YStyleImage* image = new YStyleImage();
    image->bitmap.Resize(size, size);
    image->bitmap.Fill(YColor{1, 2, 3, 255});
    image->minw = minw;
    image->minh = minh;
    return image;
}

}  // namespace

TEST(StyleImageTest, ResetRestoresTheLookButKeepsTheImages) {
    YStyleStateImage state;
    state.width = 5;
    state.height = 6;
    state.minimalsizebycorners = 1;
    state.cornersize = 3;
    state.op = 4;
    state.alpha = 9;
    state.color = YColor{1, 1, 1, 1};
    state.rectanglecolor = YColor{2, 2, 2, 2};
    state.rectangleborderx = 7;
    state.rectanglebordery = 8;
    state.gradient = 0;
    state.images.Add(Image(4, 0, 0));
    // Each field above was given a value other than its default, so a field that Reset skipped
    // would show. The defaults are not all zero: op returns to 1, alpha to 255 and gradient to 16.
    state.Reset();
    EXPECT_EQ(0, state.width);
    EXPECT_EQ(0, state.height);
    EXPECT_EQ(0, state.minimalsizebycorners);
    EXPECT_EQ(0, state.cornersize);
    EXPECT_EQ(1u, state.op);
    EXPECT_EQ(255, state.alpha);
    EXPECT_EQ(0, state.color.alpha);
    EXPECT_EQ(0, state.rectanglecolor.red);
    EXPECT_EQ(0, state.rectangleborderx);
    EXPECT_EQ(0, state.rectanglebordery);
    EXPECT_EQ(16, state.gradient);
    EXPECT_EQ(1, state.images.count);
}

TEST(StyleImageTest, CopiedImagesAreTheirOwn) {
    YStyleStateImage source;
    source.images.Add(Image(4, 3, 2));
    source.images[0]->hcorner = 1;
    source.images[0]->changecolortomain[2] = 77;
    YStyleStateImage copy;
    // The target starts with a picture of its own, 9 pixels wide. One image of width 4 afterwards
    // shows that copying replaces the list and does not append to it.
    copy.images.Add(Image(9, 0, 0));
    copy.CopyImages(source);
    ASSERT_EQ(1, copy.images.count);
    EXPECT_NE(source.images[0], copy.images[0]);
    EXPECT_NE(source.images[0]->bitmap.pixels, copy.images[0]->bitmap.pixels);
    EXPECT_EQ(4, copy.images[0]->bitmap.width);
    EXPECT_EQ(3, copy.images[0]->minw);
    EXPECT_EQ(1, copy.images[0]->hcorner);
    EXPECT_EQ(77, copy.images[0]->changecolortomain[2]);
    // The fill colour was 1, 2, 3, so index 2 of a pixel, its blue, must read 3: the pixels
    // themselves were copied, not just the size.
    EXPECT_EQ(3, copy.images[0]->bitmap.PixelAt(1, 1)[2]);
}

TEST(StyleImageTest, SelectFallsBackToDefinedStates) {
    typedef YStyleImageSet S;
    struct Case {
        std::vector<int32> defined;
        uint32 flags;
        int32 state;
    };
    // The seven states of the full set, for the cases where no fallback is needed and the flags
    // alone decide.
    const std::vector<int32> all = {S::Normal,  S::Focused,           S::Highlighted, S::FocusedHighlighted,
                                    S::Clicked, S::ClickedHighlighted, S::Disabled};
    // Each case lists the defined states, the flags and the state expected. With Normal and
    // Highlighted defined, flags 13 (enabled, highlighted, clicked) want ClickedHighlighted, then
    // Clicked, and end at Highlighted.
    const Case cases[] = {
        {all, 0, S::Disabled},
        {{S::Normal}, 0, S::Normal},
        {{S::Normal, S::Clicked}, 8, S::Normal},  // disabled wins over clicked
        {all, 1, S::Normal},
        {all, 1 | 4, S::Highlighted},
        {all, 1 | 8, S::Clicked},
        {all, 1 | 8 | 4, S::ClickedHighlighted},
        {{S::Normal, S::Clicked}, 1 | 8 | 4, S::Clicked},
        {{S::Normal, S::Highlighted}, 1 | 8 | 4, S::Highlighted},
        {all, 1 | 2, S::Focused},
        {all, 1 | 2 | 4, S::FocusedHighlighted},
        {{S::Normal, S::Focused}, 1 | 2 | 4, S::Focused},
        {{S::Normal, S::Focused}, 1 | 2 | 8, S::Focused},  // not clicked: focused
        {{S::Normal, S::Highlighted}, 1 | 2 | 4, S::Highlighted},
        {{S::Normal}, 1 | 2 | 4 | 8, S::Normal},
    };
    for (const Case& c : cases) {
        YStyleImageSet set;
        for (int32 d : c.defined)
            set.states[d].defined = true;
        // Addresses are compared, so the very state object of the set must come back, not an equal
        // one.
        EXPECT_EQ(&set.states[c.state], &set.Select(c.flags)) << "flags " << c.flags;
    }
}

TEST(StyleImageTest, SelectAlphaFollowsTheBitsAlone) {
    YStyleImageSet set;
    // Every state gets an alpha of 10 plus its index, so the answer tells which index was read: 16
    // is index 6. No state is marked as defined, yet the choice does not fall back to Normal.
    for (int32 i = 0; i < YStyleImageSet::kStates; ++i)
        set.alphas[i] = uint8(10 + i);
    const struct {
        uint32 flags;
        uint8 alpha;
    } cases[] = {{0, 16}, {8 | 4, 16}, {1, 10}, {1 | 4, 12}, {1 | 2, 11}, {1 | 2 | 4, 13},
                 {1 | 8, 14}, {1 | 8 | 4, 15}, {1 | 8 | 2, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(c.alpha, set.SelectAlpha(c.flags)) << "flags " << c.flags;
}

TEST(StyleImageTest, FittedDrawingTakesTheFirstImageWithRoomThenColours) {
    YStyleImageSet set;
    YStyleStateImage& normal = set.states[YStyleImageSet::Normal];
    normal.defined = true;
    normal.images.Add(Image(40, 40, 10));
    normal.images.Add(Image(20, 20, 10));
    normal.images.Add(Image(10, 5, 5));
    normal.alpha = 127;
    normal.op = 3;
    normal.color = YColor{9, 0, 0, 255};
    normal.rectanglecolor = YColor{8, 0, 0, 0};
    set.alphas[YStyleImageSet::Normal] = 200;

    RecordingDrawer drawer;
    // The rectangle includes its last pixel, so it is 30 x 20. The first image needs a width of 40
    // and is passed over; the second needs 20 x 10 and is taken, although the third would fit too.
    set.DrawFitted(drawer, YRect{10, 10, 39, 29}, YDrawer::kFitLeft, 1);
    ASSERT_EQ(2u, drawer.calls.size());
    // 30 x 20: the second image; alpha (200 x 128) >> 8.
    EXPECT_EQ("fitted 10,10,39,29 w20 src 0,0,19,19 f1 a100 op3", drawer.calls[0]);
    // The state's own alpha of 127 dims only the picture; the colour fill keeps the set's 200
    // because its colour is opaque. The outline colour has alpha 0, so no third call follows.
    EXPECT_EQ("fill 10,10,39,29 c9/200 op3", drawer.calls[1]);

    // No image has room; an outline colour and rounded corners.
    drawer.calls.clear();
    normal.rectanglecolor = YColor{8, 0, 0, 128};
    normal.cornersize = 4;
    // A 4 x 4 rectangle is below even the smallest minimum of 5 x 5, so only the colours are
    // drawn. The corner size of 4 turns both the fill and the outline into their rounded forms.
    set.DrawFitted(drawer, YRect{0, 0, 3, 3}, 0, 1);
    ASSERT_EQ(2u, drawer.calls.size());
    EXPECT_EQ("roundfill 0,0,3,3 r4 c9/200 op3", drawer.calls[0]);
    EXPECT_EQ("roundoutline 0,0,3,3 r4 c8/100 op3", drawer.calls[1]);
}

TEST(StyleImageTest, TheSetAnswersItsBorderAndOffset) {
    YStyleImageSet set;
    set.borderx = 3;
    set.bordery = 4;
    set.contentoffsetx = -1;
    set.contentoffsety = 2;
    int32 x = 0, y = 0;
    set.GetBorderSize(x, y);
    EXPECT_EQ(3, x);
    EXPECT_EQ(4, y);
    set.GetContentOffset(x, y);
    EXPECT_EQ(-1, x);
    EXPECT_EQ(2, y);
    YStyleItemCheckIcons icons;
    EXPECT_EQ(0, icons.on.width);
    EXPECT_EQ(0, icons.grayed.height);
}
