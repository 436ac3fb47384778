/*
 * Checks bilinear sampling and the clipped block operations of a bitmap with exact channel values.
 * Sampling works in integers with weights up to 255 and a shift by 8, so each stage loses a
 * little, and the tests pin that loss. The block tests draw with rectangles that reach past the
 * clip or the bitmap and then look at pixels on both sides of the border. Show turns colours into
 * text, so a mismatch names its channels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"

namespace {

std::string Show(const YColor& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha);
}

std::string Show(const uint8* p) {
    return Show(YColor{p[0], p[1], p[2], p[3]});
}

// Copies the colour's four bytes as they lie in memory, which relies on YColor having the same
// channel order as a pixel.
void Set(YBitmap& b, int32 x, int32 y, const YColor& c) {
    std::memcpy(b.PixelAt(x, y), &c, 4);
}

}  // namespace

TEST(YBitmapSample, EachStageAttenuates) {
    YBitmap white(3, 3);
    white.Fill(YColor{255, 255, 255, 255});
    // The weights of a stage add up to 255, not 256: 255 x 255 >> 8 = 254 after the first stage
    // and 254 x 255 >> 8 = 253 after the second, wherever the sample lies.
    for (float p : {0.0f, 0.5f, 1.0f, 1.75f, 2.0f})
        EXPECT_EQ(Show(white.SampleBilinear(p, 2.0f - p)), "253 253 253 253") << p;
    YBitmap column(1, 3), row(3, 1), one(1, 1);
    column.Fill(YColor{255, 255, 255, 255});
    row.Fill(YColor{255, 255, 255, 255});
    one.Fill(YColor{255, 255, 255, 255});
    // One pixel wide: the horizontal stage passes the pixel; one high: the
    // vertical stage runs at weight 0.
    EXPECT_EQ(Show(column.SampleBilinear(0.0f, 1.5f)), "254 254 254 254");
    EXPECT_EQ(Show(row.SampleBilinear(1.5f, 0.0f)), "253 253 253 253");
    EXPECT_EQ(Show(one.SampleBilinear(0.0f, 0.0f)), "254 254 254 254");
}

TEST(YBitmapSample, InterpolatesBetweenNeighbours) {
    YBitmap b(2, 2);
    Set(b, 0, 0, YColor{0, 0, 0, 255});
    Set(b, 1, 0, YColor{200, 0, 0, 255});
    Set(b, 0, 1, YColor{0, 200, 0, 255});
    Set(b, 1, 1, YColor{200, 200, 0, 255});
    // wx = trunc(0.5 x 255) = 127: (200 x 127) >> 8 = 99, then (99 x 255) >> 8.
    EXPECT_EQ(Show(b.SampleBilinear(0.5f, 0.0f)), "98 0 0 253");
    // The last column is reached from the column before with weight 255.
    EXPECT_EQ(Show(b.SampleBilinear(1.0f, 0.0f)), "198 0 0 253");
    EXPECT_EQ(Show(b.SampleBilinear(0.0f, 1.0f)), "0 198 0 253");
}

// Positions outside the bitmap sample the nearest position inside and read
// nothing beyond the pixels.
TEST(YBitmapSample, OutsideTakesTheNearestInside) {
    YBitmap b(3, 2);
    for (int32 y = 0; y < 2; ++y)
        for (int32 x = 0; x < 3; ++x)
            Set(b, x, y, YColor{uint8(60 * x), uint8(90 * y), 7, 255});
    // Comparisons with NaN are false, so clamping has to be written in a way that still lands on a
    // position; 0 is expected.
    const float nan = std::nanf("");
    struct Row {
        float x, y, nx, ny;
    };
    const Row rows[] = {{-4.0f, 0.5f, 0.0f, 0.5f},
                        {2.5f, 1.0f, 2.0f, 1.0f},
                        {9.0f, 9.0f, 2.0f, 1.0f},
                        {1.5f, -0.1f, 1.5f, 0.0f},
                        {nan, nan, 0.0f, 0.0f}};
    for (const Row& row : rows)
        EXPECT_EQ(Show(b.SampleBilinear(row.x, row.y)), Show(b.SampleBilinear(row.nx, row.ny)))
            << row.x << "," << row.y;
}

TEST(YBitmapBlockOps, SetAndCopyWholePixelsWithinTheClip) {
    YBitmap b(5, 4);
    b.Fill(YColor{1, 1, 1, 1});
    b.SetClipRect(YRect{1, 1, 3, 2});
    // The edges are inclusive. Cut to the clip, the rectangle becomes columns 1 to 2 and rows 1 to
    // 2, so column 3 keeps its old value although the clip would allow it.
    b.SetRect(-5, -5, 2, 9, YColor{9, 8, 7, 0});
    EXPECT_EQ(Show(b.PixelAt(1, 1)), "9 8 7 0");
    EXPECT_EQ(Show(b.PixelAt(2, 2)), "9 8 7 0");
    EXPECT_EQ(Show(b.PixelAt(3, 1)), "1 1 1 1");
    EXPECT_EQ(Show(b.PixelAt(0, 1)), "1 1 1 1");
    EXPECT_EQ(Show(b.PixelAt(1, 3)), "1 1 1 1");

    YBitmap src(2, 2);
    src.Fill(YColor{50, 60, 70, 80});
    Set(src, 1, 1, YColor{5, 6, 7, 8});
    // The clip cuts this to columns 2 to 3 and rows 1 to 2. The source position stays tied to the
    // unclipped corner, so (3, 2) receives source pixel (1, 1).
    b.CopyRect(2, 1, 9, 9, src, 0, 0);
    EXPECT_EQ(Show(b.PixelAt(2, 1)), "50 60 70 80");
    EXPECT_EQ(Show(b.PixelAt(3, 2)), "5 6 7 8");
    EXPECT_EQ(Show(b.PixelAt(4, 1)), "1 1 1 1");
    // A palettised source has no 4-byte pixels to copy.
    YBitmap pal;
    pal.ResizePalettised(2, 2);
    b.CopyRect(1, 1, 3, 2, pal, 0, 0);
    EXPECT_EQ(Show(b.PixelAt(2, 1)), "50 60 70 80");
}

TEST(YBitmapBlockOps, DrawableClipStaysInsideTheBlock) {
    YBitmap b(4, 3);
    // Assigned directly to get a clip larger than the bitmap. YDrawableClip must cut it to the
    // inclusive 0 to 3 and 0 to 2, and SetRect must not write beyond the pixels.
    b.clip = YRect{-2, -1, 10, 10};
    const YRect r = YDrawableClip(b);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 3, 2}));
    b.SetRect(-100, -100, 100, 100, YColor{1, 2, 3, 4});
    EXPECT_EQ(Show(b.PixelAt(3, 2)), "1 2 3 4");
    YBitmap pal;
    pal.ResizePalettised(4, 3);
    EXPECT_TRUE(YDrawableClip(pal).IsEmpty());
    YBitmap none;
    EXPECT_TRUE(YDrawableClip(none).IsEmpty());
}
