/*
 * Checks operations that derive something new from a bitmap or a coverage mask: histograms and the
 * level tables made from them, resampling, halving, softening, quarter turns, and the conversion,
 * sampling and distance maps of masks. The inputs are a few pixels whose results can be worked out
 * by hand, including the truncation of the integer steps. Level tables are tested in the order
 * they are used, with the histogram computed first. Several cases pass a bitmap as both source and
 * target, or a palettised one, where indices must not be treated as colours.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YHistogram.h"
#include "tests/gfx/bitmap/YImageTestUtil.h"

using imagetest::Failure;

namespace {

void Set(YBitmap& b, int32 x, int32 y, uint8 r, uint8 g, uint8 bl, uint8 a) {
    uint8* p = b.PixelAt(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = bl;
    p[3] = a;
}

std::vector<uint8> Pixel(const YBitmap& b, int32 x, int32 y) {
    return std::vector<uint8>(b.PixelAt(x, y), b.PixelAt(x, y) + 4);
}

// A bitmap of pixels with red values r, every channel the same, alpha 255.
YBitmap Grey(int32 w, int32 h, const std::vector<uint8>& values) {
    // Expects w x h values, one per pixel in row order. The memset fills the three colour bytes
    // and alpha is set apart.
    YBitmap b(w, h);
    for (int32 i = 0; i < w * h; ++i)
        std::memset(b.pixels + 4 * i, values[size_t(i)], 3), b.pixels[4 * i + 3] = 255;
    return b;
}

TEST(YBitmapProcessing, HistogramOfTwoPixels) {
    YBitmap b(2, 1);
    Set(b, 0, 0, 10, 20, 30, 255);
    Set(b, 1, 0, 30, 20, 10, 255);
    YHistogram h;
    b.ComputeHistogram(h);
    const YHistogramChannel& red = h.channels[YHistogram::kRed];
    EXPECT_EQ(red.counts[10], 1u);
    EXPECT_EQ(red.counts[30], 1u);
    EXPECT_EQ(red.counts[20], 0u);
    EXPECT_EQ(red.minimum, 10);
    EXPECT_EQ(red.maximum, 30);
    EXPECT_EQ(red.mean, 20);
    // The value channel counts the largest of a pixel's colour channels, which is 30 for both
    // pixels although the 30 sits in different channels.
    EXPECT_EQ(h.channels[YHistogram::kValue].counts[30], 2u);
    EXPECT_EQ(h.channels[YHistogram::kValue].peak, 2u);
    EXPECT_EQ(h.channels[YHistogram::kGreen].peak, 2u);
    EXPECT_EQ(h.channels[YHistogram::kGreen].meanCount, 0u);
    EXPECT_EQ(h.channels[YHistogram::kBlue].mean, 20);
}

TEST(YBitmapProcessing, HistogramEdgeCases) {
    // An empty bitmap counts as one pixel for the mean.
    YBitmap empty;
    YHistogram h;
    empty.ComputeHistogram(h);
    EXPECT_EQ(h.channels[0].peak, 0u);
    // With no pixels counted, the minimum stays above the maximum: 255 and 0.
    EXPECT_EQ(h.channels[0].minimum, 255);
    EXPECT_EQ(h.channels[0].maximum, 0);
    EXPECT_EQ(h.channels[0].mean, 0);

    // A palettised bitmap counts the colours its indices name.
    YBitmap p;
    p.ResizePalettised(3, 1);
    // 1024 bytes are the 256 palette entries of 4 bytes. Clearing them first leaves entries 4 and
    // 9 as the sole colours.
    std::memset(p.pixels, 0, 1024);
    p.Palette()[4] = YColor{40, 50, 60, 255};
    p.Palette()[9] = YColor{90, 0, 0, 255};
    const uint8 indices[3] = {4, 4, 9};
    std::memcpy(p.Indices(), indices, 3);
    p.ComputeHistogram(h);
    EXPECT_EQ(h.channels[YHistogram::kRed].counts[40], 2u);
    EXPECT_EQ(h.channels[YHistogram::kRed].counts[90], 1u);
    EXPECT_EQ(h.channels[YHistogram::kValue].counts[60], 2u);
    // (40 + 40 + 90) / 3 = 56.7, truncated to 56.
    EXPECT_EQ(h.channels[YHistogram::kRed].mean, 56);
}

// 64 pixels of a, 64 of b and 128 of c per channel.
YBitmap ThreeLevels(const uint8 a[3], const uint8 b[3], const uint8 c[3]) {
    // The shares 64, 64 and 128 weigh the levels 1 : 1 : 2. Red 100, 150 and 125 therefore has the
    // mean 125, halfway between its ends.
    YBitmap bitmap(256, 1);
    for (int32 x = 0; x < 256; ++x) {
        const uint8* v = x < 64 ? a : x < 128 ? b : c;
        Set(bitmap, x, 0, v[0], v[1], v[2], 255);
    }
    return bitmap;
}

TEST(YBitmapProcessing, LevelTablesStretchEachChannel) {
    // Red lies in 100..150 with mean 125; green in 50..200; blue is flat.
    const uint8 a[3] = {100, 50, 125}, b[3] = {150, 200, 125}, c[3] = {125, 125, 125};
    YHistogram h;
    ThreeLevels(a, b, c).ComputeHistogram(h);
    uint8 table[768];
    YMakeLevelTables(table, h);
    struct Case {
        int32 channel, v, expected;
    };
    const Case cases[] = {
        {0, 100, 0}, {0, 150, 255}, {0, 125, 128}, {0, 99, 0}, {0, 151, 255},
        {1, 50, 0},  {1, 200, 255}, {1, 125, 128}, {1, 60, 17},
        // Blue: one value; low = high = the mean, then high = low + 1.
        {2, 124, 0}, {2, 125, 0},   {2, 126, 255},
    };
    // Values outside a channel's range clamp to 0 or 255. For green, 60 gives (60 - 50) x 255 /
    // 150 = 17, and 125 gives 127.5, which becomes 128.
    for (const Case& k : cases)
        EXPECT_EQ(table[256 * k.channel + k.v], k.expected) << k.channel << " " << k.v;
}

TEST(YBitmapProcessing, LinkedLevelTablesShareTheWidestRange) {
    const uint8 a[3] = {100, 50, 125}, b[3] = {150, 200, 125}, c[3] = {125, 125, 125};
    YHistogram h;
    ThreeLevels(a, b, c).ComputeHistogram(h);
    uint8 table[768];
    YMakeLinkedLevelTables(table, h);
    // The three tables are equal and use green's range of 50 to 200, the widest of them, so 100
    // gives 50 x 255 / 150 = 85 in red and blue too.
    for (int32 ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(table[256 * ch + 50], 0);
        EXPECT_EQ(table[256 * ch + 200], 255);
        EXPECT_EQ(table[256 * ch + 125], 128);
        EXPECT_EQ(table[256 * ch + 100], 85);
    }
}

TEST(YBitmapProcessing, ResampleBilinear) {
    // Sampling at whole positions loses one unit per stage: 200 -> 198.
    YBitmap source = Grey(2, 2, {0, 200, 0, 200});
    YBitmap b;
    // Ends map onto ends: three columns from two are sampled at 0, 0.5 and 1, giving 0, 98 and
    // 198.
    b.ResampleBilinear(source, 3, 2);
    for (int32 y = 0; y < 2; ++y) {
        EXPECT_EQ(Pixel(b, 0, y), (std::vector<uint8>{0, 0, 0, 253}));
        EXPECT_EQ(Pixel(b, 1, y), (std::vector<uint8>{98, 98, 98, 253}));
        EXPECT_EQ(Pixel(b, 2, y), (std::vector<uint8>{198, 198, 198, 253}));
    }
    // A width of 1 samples every row at x = 0 only.
    YBitmap column;
    column.ResampleBilinear(Grey(3, 2, {200, 0, 0, 200, 0, 0}), 1, 4);
    for (int32 y = 0; y < 4; ++y)
        EXPECT_EQ(Pixel(column, 0, y), (std::vector<uint8>{198, 198, 198, 253}));
    // Already at the size: a copy of the source, whatever its size.
    YBitmap same(3, 2);
    same.ResampleBilinear(source, 3, 2);
    // The target's old size is compared with the requested one, not the source's, so the result
    // here is 2 wide although 3 was asked for. A caller cannot rely on the requested size in this
    // case.
    EXPECT_EQ(same.width, 2);
    EXPECT_EQ(Pixel(same, 1, 1), (std::vector<uint8>{200, 200, 200, 255}));
    // Into itself.
    source.ResampleBilinear(source, 3, 2);
    // Same value as with a separate target, so the source's pixels must stay readable until the
    // result is complete.
    EXPECT_EQ(Pixel(source, 1, 0), (std::vector<uint8>{98, 98, 98, 253}));
}

TEST(YBitmapProcessing, ResampleNearest) {
    YBitmap source = Grey(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    YBitmap corners;
    // Two columns from three are taken at positions 0 and 2, so the result holds the four corners
    // 1, 3, 7 and 9.
    corners.ResampleNearest(source, 2, 2);
    EXPECT_EQ(Pixel(corners, 0, 0)[0], 1);
    EXPECT_EQ(Pixel(corners, 1, 0)[0], 3);
    EXPECT_EQ(Pixel(corners, 0, 1)[0], 7);
    EXPECT_EQ(Pixel(corners, 1, 1)[0], 9);
    // Positions 0, 0.5 and 1 round half up to 0, 1, 1.
    YBitmap grown;
    grown.ResampleNearest(Grey(2, 1, {10, 20}), 3, 1);
    EXPECT_EQ(Pixel(grown, 1, 0), (std::vector<uint8>{20, 20, 20, 255}));
}

TEST(YBitmapProcessing, HalveFrom) {
    YBitmap source(5, 3);
    std::memset(source.pixels, 255, 5 * 3 * 4);
    Set(source, 2, 0, 3, 3, 3, 3);
    Set(source, 3, 0, 3, 3, 3, 3);
    Set(source, 2, 1, 3, 3, 3, 3);
    Set(source, 3, 1, 3, 3, 3, 3);
    YBitmap half;
    half.HalveFrom(source);
    // 5 x 3 halves to 2 x 1: the odd last column and row are dropped.
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    // Quarters are truncated before the sum: 4 x 255 gives 252, 4 x 3 gives 0.
    EXPECT_EQ(Pixel(half, 0, 0), (std::vector<uint8>{252, 252, 252, 252}));
    EXPECT_EQ(Pixel(half, 1, 0), (std::vector<uint8>{0, 0, 0, 0}));

    YBitmap p;
    p.ResizePalettised(4, 2);
    for (int32 i = 0; i < 256; ++i)
        p.Palette()[i] = YColor{uint8(i), 1, 2, 3};
    for (int32 i = 0; i < 8; ++i)
        p.Indices()[i] = uint8(10 + i);
    // Indices cannot be averaged like colours, so the upper left index of each 2 x 2 group is
    // taken: 10 and 12 from the first row. The target held a direct bitmap before and has to
    // change its kind.
    half.HalveFrom(p);
    ASSERT_EQ(half.palettised, 1);
    EXPECT_EQ(half.Indices()[0], 10);
    EXPECT_EQ(half.Indices()[1], 12);
    EXPECT_EQ(std::memcmp(half.Palette(), p.Palette(), 1024), 0);
}

TEST(YBitmapProcessing, Soften) {
    YBitmap b = Grey(3, 3, {200, 200, 200, 200, 0, 200, 200, 200, 200});
    YBitmap unchanged(b);
    unchanged.Soften(0.0f);
    EXPECT_EQ(std::memcmp(unchanged.pixels, b.pixels, 36), 0);

    YBitmap light(b);
    light.Soften(0.2f);  // k = 51
    // The dark centre moves towards its neighbours: 200 x 51 >> 8 = 39. The border pixel checked
    // next has no full set of neighbours and stays as it was.
    EXPECT_EQ(Pixel(light, 1, 1), (std::vector<uint8>{39, 39, 39, 253}));
    EXPECT_EQ(Pixel(light, 0, 1), (std::vector<uint8>{200, 200, 200, 255}));

    // k = 255; the second inner pixel sees the first one's new value.
    YBitmap row = Grey(4, 3, {100, 100, 100, 100, 100, 0, 100, 100, 100, 100, 100, 100});
    row.Soften(1.0f);
    EXPECT_EQ(Pixel(row, 1, 1)[0], 99);
    // The left neighbour already holds 99, so the average is a little below 100 and ends at 98.
    // Had the old 0 been read, the average would be 75. The result thus depends on going from left
    // to right in place.
    EXPECT_EQ(Pixel(row, 2, 1)[0], 98);

    // Two columns leave no inner pixel, so nothing changes even at full strength.
    YBitmap narrow = Grey(2, 5, std::vector<uint8>(10, 77));
    narrow.Soften(1.0f);
    EXPECT_EQ(Pixel(narrow, 1, 2)[0], 77);

    YBitmap p;
    p.ResizePalettised(3, 3);
    EXPECT_EQ(Failure([&] { p.Soften(0.5f); }).second, YException::kInvalidArgument);
}

TEST(YBitmapProcessing, QuarterRotations) {
    YBitmap b = Grey(3, 2, {1, 2, 3, 4, 5, 6});
    YBitmap cw, ccw;
    b.RotateClockwiseInto(cw);
    b.RotateCounterClockwiseInto(ccw);
    ASSERT_EQ(cw.width, 2);
    ASSERT_EQ(cw.height, 3);
    // Source rows are 1 2 3 and 4 5 6. Clockwise, target (x, y) comes from source (y, 1 - x), so
    // the first target row is 4, 1. Counterclockwise it comes from (2 - y, x), which starts with
    // 3, 6.
    const uint8 clockwise[6] = {4, 1, 5, 2, 6, 3};
    const uint8 counter[6] = {3, 6, 2, 5, 1, 4};
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(cw.pixels[4 * i], clockwise[i]) << i;
        EXPECT_EQ(ccw.pixels[4 * i], counter[i]) << i;
    }
    // A palettised bitmap turns its indices and keeps its palette; a
    // bitmap may turn into itself.
    YBitmap p;
    p.ResizePalettised(3, 2);
    for (int32 i = 0; i < 256; ++i)
        p.Palette()[i] = YColor{uint8(i), 9, 9, 9};
    for (int32 i = 0; i < 6; ++i)
        p.Indices()[i] = uint8(i + 1);
    // The width changes from 3 to 2 here, so the old indices and palette must survive until the
    // turned ones are written.
    p.RotateClockwiseInto(p);
    ASSERT_EQ(p.palettised, 1);
    ASSERT_EQ(p.width, 2);
    EXPECT_EQ(std::memcmp(p.Indices(), clockwise, 6), 0);
    EXPECT_EQ(p.Palette()[200].red, 200);
}

YAlphaMask Filled(int32 w, int32 h, uint8 coverage) {
    // Written pixel by pixel, so for a non-zero coverage the tiles get blocks instead of the
    // shared value ResetTiles would give them.
    YAlphaMask m(w, h);
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x)
            m.SetCoverage(x, y, coverage);
    return m;
}

TEST(YBitmapProcessing, MaskToBitmap) {
    YAlphaMask m(2, 1);
    m.SetCoverage(0, 0, 200);
    m.SetCoverage(1, 0, 255);
    YBitmap b;
    const YColor opaque{10, 20, 30, 255};
    m.ToBitmap(b, &opaque);
    // At full opacity the coverage becomes the alpha without loss.
    EXPECT_EQ(Pixel(b, 0, 0), (std::vector<uint8>{10, 20, 30, 200}));
    EXPECT_EQ(Pixel(b, 1, 0), (std::vector<uint8>{10, 20, 30, 255}));
    const YColor clear{10, 20, 30, 0};
    m.ToBitmap(b, &clear);
    EXPECT_EQ(Pixel(b, 1, 0)[3], 0);
    const YColor half{1, 2, 3, 127};
    m.ToBitmap(b, &half);
    // 200 x 127 / 255 = 99.6, which comes out as 100.
    EXPECT_EQ(Pixel(b, 0, 0)[3], 100);
    EXPECT_EQ(Failure([&] { m.ToBitmap(b, nullptr); }).second, YException::kInvalidArgument);
}

TEST(YBitmapProcessing, MaskSampleBilinear) {
    YAlphaMask m(2, 2);
    m.SetCoverage(1, 0, 200);
    m.SetCoverage(1, 1, 100);
    struct Case {
        float x, y;
        int32 expected;
    };
    // Unlike the bitmap's sampling, whole positions return the exact coverage, so (1, 0) gives
    // 200. Halfway down that column it is (200 + 100) / 2 = 150, and (5, -3) clamps to (1, 0).
    const Case cases[] = {{0.5f, 0.0f, 100}, {1.0f, 0.0f, 200}, {1.0f, 0.5f, 150},
                          {0.5f, 0.5f, 75},  {5.0f, -3.0f, 200}, {0.25f, 1.0f, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(m.SampleBilinear(c.x, c.y), c.expected) << c.x << "," << c.y;
    YAlphaMask thin(1, 1);
    thin.SetCoverage(0, 0, 9);
    EXPECT_EQ(thin.SampleBilinear(0.7f, 0.0f), 9);
    // An empty mask samples as 0, where GetCoverage would throw.
    EXPECT_EQ(YAlphaMask().SampleBilinear(0.0f, 0.0f), 0);
}

TEST(YBitmapProcessing, MarkInterior) {
    YAlphaMask m = Filled(5, 4, 255);
    m.SetCoverage(4, 3, 51);
    m.MarkInterior(7.0f);
    // The float map is one row of 5 after another. The lambda looks it up through m on each call,
    // so it also reads the map made by the second MarkInterior.
    auto at = [&](int32 x, int32 y) { return m.floatMap[y * 5 + x]; };
    EXPECT_FLOAT_EQ(at(0, 0), 1.0f);
    // Pixels that are not interior hold their coverage as a fraction: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(at(4, 3), 0.2f);
    EXPECT_FLOAT_EQ(at(1, 1), 7.0f);
    EXPECT_FLOAT_EQ(at(3, 2), 7.0f);
    // Outside the clip rectangle nothing is interior.
    m.clip = YRect{0, 0, 3, 3};
    m.MarkInterior(7.0f);
    // This pixel was 7 after the first call. It now lies on the clip's edge and is back at its
    // coverage, so the map is worked out afresh each time.
    EXPECT_FLOAT_EQ(at(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(at(2, 2), 7.0f);
}

TEST(YBitmapProcessing, DistanceMap) {
    struct Case {
        const char* name;
        int32 w, h;
        int32 lowX, lowY;  // one pixel of coverage 51, or -1
        std::vector<float> expected;
    };
    // The values match a pixel's coverage as a fraction plus the smallest value among its eight
    // neighbours, with border pixels keeping their own coverage. In the full 5 x 5 mask that gives
    // 1, 2 and 3 towards the centre. With a corner of 51 / 255 = 0.2, the pixel at (1, 1) becomes
    // 1 + 0.2 = 1.2 and the centre 1 + 1.2 = 2.2, while pixels not touching that diagonal keep
    // their values.
    const Case cases[] = {
        {"5 x 5 full", 5, 5, -1, -1,
         {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 3, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
        {"7 x 3 full", 7, 3, -1, -1, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a faint corner", 5, 5, 0, 0,
         {0.2f, 1, 1, 1, 1, 1, 1.2f, 2, 2, 1, 1, 2, 2.2f, 2, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YAlphaMask m = Filled(c.w, c.h, 255);
        if (c.lowX >= 0)
            m.SetCoverage(c.lowX, c.lowY, 51);
        m.ComputeDistanceMap();
        for (int32 i = 0; i < c.w * c.h; ++i)
            EXPECT_NEAR(m.floatMap[i], c.expected[size_t(i)], 1e-5) << i;
    }
}

TEST(YBitmapProcessing, CompactMakesUniformBlocksShared) {
    YAlphaMask m(32, 16);
    m.SetCoverage(0, 0, 5);
    for (int32 y = 0; y < 16; ++y)
        for (int32 x = 16; x < 32; ++x)
            m.SetCoverage(x, y, 9);
    // Changes one pixel and then restores it, so tile 1 ends with a block in which each byte is 9.
    // Compact has to look at the bytes, since the tile's history does not tell that they are
    // equal.
    m.SetCoverage(17, 0, 0);
    m.SetCoverage(17, 0, 9);
    m.Compact();
    // Tile 0 holds a single 5 among zeros, so it is not uniform and must keep its block.
    EXPECT_NE(m.tiles[0].block, nullptr);
    EXPECT_EQ(m.tiles[1].block, nullptr);
    EXPECT_EQ(m.tiles[1].value, 9);
    EXPECT_EQ(m.GetCoverage(20, 5), 9);
}

}  // namespace
