/*
 * Checks how YBitmap scales, rotates and converts between direct and palettised pixels. Make
 * builds a bitmap from a formula, a conversion or sampling call changes it, and Pixel reads the
 * four result bytes back. Sampling darkens a value slightly even at a whole source position, so
 * the expected bytes are mostly written through AtWhole instead of being the source bytes. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YPalette.h"
#include "gfx/bitmap/YPaletteIndexCache.h"
#include "tests/gfx/bitmap/YImageTestUtil.h"

using imagetest::Failure;

namespace {

// The sampler at a whole position keeps (v x 255) >> 8 twice.
uint8 AtWhole(uint8 v) {
    // Each stage takes one off a non-zero value: 200 gives 51000 >> 8 = 199 and then 198, 255 ends
    // at 253, and 0 stays 0.
    return uint8((((v * 255) >> 8) * 255) >> 8);
}

// Copies the pixel into a vector, so that one comparison covers red, green, blue and alpha and a
// failure prints all four.
std::vector<uint8> Pixel(const YBitmap& b, int32 x, int32 y) {
    return std::vector<uint8>(b.PixelAt(x, y), b.PixelAt(x, y) + 4);
}

// Every pixel (v, v, v, 255) with v = value(x, y).
template <typename F>
YBitmap Make(int32 w, int32 h, F value) {
    YBitmap b(w, h);
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            // The cast wraps modulo 256, so a formula that must survive exactly has to stay within
            // 0 to 255.
            const uint8 v = uint8(value(x, y));
            const uint8 p[4] = {v, v, v, 255};
            std::memcpy(b.PixelAt(x, y), p, 4);
        }
    return b;
}

TEST(YBitmapScale, StrongReductionHalvesFirst) {
    // Uniform 4 x 4 blocks of multiples of 4 survive two halvings exactly;
    // direct sampling with steps of 399 / 99 would mix blocks.
    const YBitmap source = Make(400, 400, [](int32 x, int32 y) { return 4 * ((x / 4 + 3 * (y / 4)) % 64); });
    YBitmap b;
    // 400 halves to 200 and then to 100, which turns each 4 x 4 block into one pixel and leaves
    // the sampler on whole positions. Pixel (3, 7) comes from a block of value 4 x (3 + 21) = 96
    // and is read as 94.
    b.ScaleFrom(source, 100, 100);
    ASSERT_EQ(b.width, 100);
    for (int32 y = 0; y < 100; y += 7)
        for (int32 x = 0; x < 100; x += 3)
            ASSERT_EQ(Pixel(b, x, y)[0], AtWhole(uint8(4 * ((x + 3 * y) % 64)))) << x << "," << y;
    // Alpha 255 halves to 252 twice over (quarters 63 x 4).
    EXPECT_EQ(Pixel(b, 99, 99)[3], AtWhole(252));
}

TEST(YBitmapScale, ModerateReductionSamplesWithSteps) {
    // 199 < 2 x 100: no halving; steps 198 / 99 = 2.
    const YBitmap source = Make(199, 199, [](int32 x, int32 y) { return (x * 7 + y * 3) % 256; });
    YBitmap b;
    // Target pixel (x, y) reads source pixel (2x, 2y), with no blending of neighbours. For (5, 9)
    // that is 70 + 54 = 124, which is read as 122.
    b.ScaleFrom(source, 100, 100);
    for (int32 y = 0; y < 100; y += 9)
        for (int32 x = 0; x < 100; x += 5)
            ASSERT_EQ(Pixel(b, x, y)[0], AtWhole(uint8((2 * x * 7 + 2 * y * 3) % 256))) << x << "," << y;

    // A 1 x 1 target halves 3 x 3 once (quarters 50 + 49 + 49 + 49) and
    // samples that single pixel: one stage, (197 x 255) >> 8.
    YBitmap one;
    one.ScaleFrom(Make(3, 3, [](int32 x, int32 y) { return 200 - x - y; }), 1, 1);
    EXPECT_EQ(Pixel(one, 0, 0)[0], 196);
}

TEST(YBitmapScale, EdgeSizes) {
    YBitmap b;
    // An empty source is no error: the target still takes the requested size.
    b.ScaleFrom(YBitmap(), 5, 5);
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.height, 5);
    for (auto size : {std::make_pair(0, 5), std::make_pair(5, -1)}) {
        YBitmap t(2, 2);
        EXPECT_EQ(Failure([&] { t.ScaleFrom(Make(4, 4, [](int32, int32) { return 1; }), size.first, size.second); })
                      .first,
                  "Invalid image size (" + std::to_string(size.first) + " x " + std::to_string(size.second) + ").");
        // A refused size must leave the target as it was, so the check has to come before any
        // resize.
        EXPECT_EQ(t.width, 2);
    }
    // A line is never halved down to nothing: every pixel is sampled.
    YBitmap line;
    // The alpha of 253 tells the two paths apart: a halving would first turn 255 into 252, and
    // sampling would then give 250.
    line.ScaleFrom(Make(400, 1, [](int32, int32) { return 200; }), 100, 1);
    for (int32 x = 0; x < 100; ++x)
        ASSERT_EQ(Pixel(line, x, 0), (std::vector<uint8>{198, 198, 198, 253})) << x;
}

TEST(YBitmapScale, ScaleFromKeepsOutsideTheClip) {
    YBitmap b(4, 4);
    std::memset(b.pixels, 7, 64);
    b.SetClipRect(YRect{1, 1, 2, 2});
    // Source and target have the same size, so the target keeps its block and its clip. The clip
    // edges are inclusive: (1, 1) is written, while (0, 0) keeps the bytes set above.
    b.ScaleFrom(Make(4, 4, [](int32, int32) { return 100; }), 4, 4);
    EXPECT_EQ(Pixel(b, 0, 0), (std::vector<uint8>{7, 7, 7, 7}));
    EXPECT_EQ(Pixel(b, 1, 1), (std::vector<uint8>{AtWhole(100), AtWhole(100), AtWhole(100), AtWhole(255)}));
}

TEST(YBitmapScale, ScaleTo) {
    YBitmap b = Make(2, 2, [](int32 x, int32) { return x * 200; });
    uint8* before = b.pixels;
    // Scaling to the current size does nothing at all. Had the sampler run, the 200 would have
    // become 198.
    b.ScaleTo(2, 2);
    EXPECT_EQ(b.pixels, before);
    EXPECT_EQ(Pixel(b, 1, 0)[0], 200);
    // The step is (2 - 1) / (3 - 1) = 0.5, so column 1 lies midway between 0 and 200 and the
    // sampler's losses bring 100 down to 98. Column 2 falls on the last source column and gives
    // 198.
    b.ScaleTo(3, 2);
    ASSERT_EQ(b.width, 3);
    EXPECT_EQ(Pixel(b, 0, 1)[0], 0);
    EXPECT_EQ(Pixel(b, 1, 1)[0], 98);
    EXPECT_EQ(Pixel(b, 2, 1)[0], 198);
}

TEST(YBitmapScale, ConvertToPalette) {
    YColor palette[256];
    for (int32 i = 0; i < 256; ++i)
        palette[i] = YColor{0, 0, 0, 255};
    palette[7] = YColor{10, 200, 30, 255};
    palette[8] = YColor{250, 250, 250, 9};
    palette[9] = YColor{250, 250, 250, 1};  // equal to 8 over red, green, blue
    YBitmap b(3, 2);
    const YColor pixels[6] = {{10, 200, 30, 0}, {12, 190, 30, 5}, {255, 255, 240, 0},
                              {0, 0, 0, 0},     {10, 200, 30, 0}, {1, 1, 1, 1}};
    std::memcpy(b.pixels, pixels, sizeof pixels);
    // Only red, green and blue count in the search: the first pixel has alpha 0 and still finds
    // entry 7 with alpha 255. On a tie the lowest index wins, so the near-white pixel gets 8 and
    // not 9, and the blacks get 0.
    b.ConvertToPalette(palette);
    ASSERT_EQ(b.palettised, 1);
    const uint8 expected[6] = {7, 7, 8, 0, 7, 0};
    EXPECT_EQ(std::memcmp(b.Indices(), expected, 6), 0);
    EXPECT_EQ(b.Palette()[b.Indices()[0]].alpha, 255);
    // Already palettised: left alone.
    YColor other[256] = {};
    // A second conversion with this all-zero palette would have turned the green of entry 7 from
    // 200 to 0.
    b.ConvertToPalette(other);
    EXPECT_EQ(b.Palette()[7].green, 200);
}

TEST(YBitmapScale, PaletteCacheAnswersLikeTheSearch) {
    YColor palette[256];
    for (int32 i = 0; i < 256; ++i)
        palette[i] = YColor{uint8(i * 37), uint8(i * 11), uint8(255 - i), 255};
    YPaletteIndexCache cache(palette);
    // Colours that share a bucket (same low 12 bits) and repeats.
    for (int32 round = 0; round < 2; ++round)
        for (int32 g = 0; g < 256; g += 16)
            for (int32 b = 0; b < 256; b += 51) {
                // Red is fixed and the low four bits of green are always 5, so the 96 colours of a
                // round compete for one bucket. The cache must therefore compare the colour itself
                // before it reuses an answer. The second round changes only alpha, which must not
                // alter the index.
                const YColor c{77, uint8(g | 5), uint8(b), uint8(round)};
                ASSERT_EQ(cache.Lookup(c), YFindNearestPaletteIndexRGB(palette, c));
            }
}

TEST(YBitmapScale, ConvertToDirect) {
    YBitmap b;
    b.ResizePalettised(2, 1);
    for (int32 i = 0; i < 256; ++i)
        b.Palette()[i] = YColor{uint8(i), 2, 3, uint8(i + 1)};
    b.Indices()[0] = 3;
    b.Indices()[1] = 3;
    // Each index is replaced by its whole palette entry, alpha included: index 3 becomes (3, 2, 3,
    // 4).
    b.ConvertToDirect();
    ASSERT_EQ(b.palettised, 0);
    EXPECT_EQ(Pixel(b, 0, 0), (std::vector<uint8>{3, 2, 3, 4}));
    EXPECT_EQ(Pixel(b, 1, 0), (std::vector<uint8>{3, 2, 3, 4}));
    uint8* before = b.pixels;
    // On a direct bitmap the call is a no-op, so pointers into the block stay valid.
    b.ConvertToDirect();
    EXPECT_EQ(b.pixels, before);
}

TEST(YBitmapScale, Rotate) {
    const YBitmap source = Make(3, 3, [](int32 x, int32 y) { return 10 * x + 60 * y; });
    YBitmap still(source);
    // A zero angle is not a shortcut: the pixels still pass through the sampler and lose up to two
    // steps.
    still.Rotate(0.0);
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(still, x, y)[0], AtWhole(uint8(10 * x + 60 * y))) << x << "," << y;

    // An eighth turn: the centre stays, the corners come from outside.
    YBitmap turned = Make(5, 5, [](int32, int32) { return 100; });
    // The angle is in radians. A corner lies 2 x sqrt(2), about 2.83, from the centre, so its
    // source position is on an axis beyond the edge at distance 2.
    turned.Rotate(std::atan(1.0));
    EXPECT_EQ(Pixel(turned, 2, 2)[0], AtWhole(100));
    for (auto corner : {std::make_pair(0, 0), std::make_pair(4, 0), std::make_pair(0, 4), std::make_pair(4, 4)})
        EXPECT_EQ(Pixel(turned, corner.first, corner.second), (std::vector<uint8>{0, 0, 0, 0}));

    // One pixel wide: entirely transparent black.
    YBitmap thin = Make(1, 3, [](int32, int32) { return 50; });
    thin.Rotate(0.0);
    for (int32 y = 0; y < 3; ++y)
        EXPECT_EQ(Pixel(thin, 0, y), (std::vector<uint8>{0, 0, 0, 0}));

    // A palettised bitmap is turned as direct colour.
    YBitmap p;
    p.ResizePalettised(3, 3);
    for (int32 i = 0; i < 256; ++i)
        p.Palette()[i] = YColor{100, 100, 100, 255};
    std::memset(p.Indices(), 0, 9);
    // Even a zero turn replaces the indices by colours, so callers cannot rely on the palette
    // afterwards.
    p.Rotate(0.0);
    EXPECT_EQ(p.palettised, 0);
    EXPECT_EQ(Pixel(p, 1, 1)[0], AtWhole(100));
}

}  // namespace
