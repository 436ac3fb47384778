/*
 * Checks colour adjustments that run over a whole bitmap, with exact results for chosen pixels.
 * One table of operations, kAdjustments, feeds three tests: one compares results, one requires a
 * palettised bitmap to change its palette just as a direct bitmap changes its pixels, and one runs
 * the operations on an empty bitmap. The remaining tests cover inversion, channel tables with and
 * without noise, and filling index bytes. The noise test sets the process-wide YRandomSeed and
 * replays the generator beside the code under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"

namespace {

std::string Show(const uint8* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

// One pixel through a whole-image operation.
std::string OnPixel(YColor c, const std::function<void(YBitmap&)>& op) {
    YBitmap b(1, 1);
    std::memcpy(b.pixels, &c, 4);
    op(b);
    return Show(b.pixels);
}

// The operation is stored as a function on a bitmap, so the same entry can be applied to direct,
// palettised and empty bitmaps. The expected colour is kept as text in the form Show produces.
struct Adjustment {
    const char* what;
    std::function<void(YBitmap&)> op;
    YColor before;
    const char* after;
};

// Entries added here are also run on palettised and empty bitmaps, so an operation must accept
// both. Alpha is expected unchanged in each entry. Contrast scales the distance from 127: at 128,
// value 0 gives -127 x 128 / 255 = -63 after truncation, so 64, and 255 gives 64 + 127 = 191.
// Multiplying by a full channel still costs a unit through the shift by 8: 255 x 255 >> 8 = 254
// and 100 x 255 >> 8 = 99.
const Adjustment kAdjustments[] = {
    {"saturation to zero gives grey at the pixel's value", [](YBitmap& b) { b.AdjustSaturation(-255, 1.0f); },
     {200, 100, 50, 9}, "(200, 200, 200, 9)"},
    {"saturation factor 0", [](YBitmap& b) { b.AdjustSaturation(0, 0.0f); }, {10, 40, 20, 9}, "(40, 40, 40, 9)"},
    {"saturation raised to full", [](YBitmap& b) { b.AdjustSaturation(255, 1.0f); }, {200, 100, 50, 9},
     "(200, 65, 0, 9)"},
    {"saturation factor clamps at 255", [](YBitmap& b) { b.AdjustSaturation(0, 1.5f); }, {200, 100, 50, 9},
     "(200, 65, 0, 9)"},
    {"saturation of grey stays grey", [](YBitmap& b) { b.AdjustSaturation(0, 1.0f); }, {100, 100, 100, 9},
     "(100, 100, 100, 9)"},
    {"saturation with a huge factor", [](YBitmap& b) { b.AdjustSaturation(-10, 3.0e38f); }, {200, 100, 50, 9},
     "(200, 65, 0, 9)"},

    {"contrast kept, brightness 10", [](YBitmap& b) { b.AdjustContrast(255, 10); }, {0, 100, 250, 7},
     "(10, 110, 255, 7)"},
    {"contrast 0 flattens to 127", [](YBitmap& b) { b.AdjustContrast(0, 0); }, {0, 100, 250, 7},
     "(127, 127, 127, 7)"},
    {"contrast 128 truncates toward zero", [](YBitmap& b) { b.AdjustContrast(128, 0); }, {0, 127, 255, 7},
     "(64, 127, 191, 7)"},
    {"contrast 255 and brightness 0 change nothing", [](YBitmap& b) { b.AdjustContrast(255, 0); },
     {0, 100, 250, 7}, "(0, 100, 250, 7)"},

    {"multiply by transparent changes nothing", [](YBitmap& b) { b.MultiplyColor(YColor{0, 0, 0, 0}); },
     {200, 1, 255, 5}, "(200, 1, 255, 5)"},
    {"multiply by opaque white", [](YBitmap& b) { b.MultiplyColor(YColor{255, 255, 255, 255}); },
     {255, 100, 0, 5}, "(254, 99, 0, 5)"},
    {"multiply at alpha 128", [](YBitmap& b) { b.MultiplyColor(YColor{0, 255, 128, 128}); },
     {200, 200, 200, 5}, "(99, 199, 149, 5)"},

    {"colorize opaque red", [](YBitmap& b) { b.Colorize(YColor{255, 0, 0, 255}); }, {100, 50, 25, 5},
     "(99, 0, 0, 5)"},
    {"colorize red at alpha 128", [](YBitmap& b) { b.Colorize(YColor{255, 0, 0, 128}); }, {100, 50, 25, 5},
     "(99, 24, 12, 5)"},
    {"replace hue by blue", [](YBitmap& b) { b.ReplaceHue(YColor{0, 0, 255, 255}); }, {200, 100, 50, 5},
     "(49, 50, 199, 5)"},

    {"invert colours", [](YBitmap& b) { b.InvertColors(); }, {0, 100, 255, 7}, "(255, 155, 0, 7)"},
    {"greyscale", [](YBitmap& b) { b.Greyscale(); }, {255, 0, 0, 7}, "(76, 76, 76, 7)"},
};

TEST(BitmapColor, AdjustmentsOfOnePixel) {
    for (const Adjustment& a : kAdjustments)
        EXPECT_EQ(a.after, OnPixel(a.before, a.op)) << a.what;
}

// A palettised bitmap gets exactly what a direct one holding its 256
// palette colours gets; its index bytes stay.
TEST(BitmapColor, PalettisedBitmapsChangeOnlyTheirPalette) {
    // Three tables of 256 bytes in a row: red at 0, green at 256, blue at 512.
    uint8 table[768];
    for (int32 i = 0; i < 256; ++i) {
        table[i] = uint8(255 - i);
        table[256 + i] = uint8(i / 2);
        table[512 + i] = 7;
    }
    std::vector<Adjustment> all(std::begin(kAdjustments), std::end(kAdjustments));
    // The palettised bitmap gets noise 5 and the direct one 0, so equal results show that noise
    // has no effect on a palette. The colour and the text stay empty because this test uses just
    // op and what.
    all.push_back({"channel tables, noise ignored", [&](YBitmap& b) { b.ApplyChannelTables(table, b.palettised ? 5 : 0); },
                   {}, ""});
    for (const Adjustment& a : all) {
        YBitmap p;
        p.ResizePalettised(3, 2);
        // One pixel per palette entry, so pixel i and entry i can be compared directly after the
        // operation.
        YBitmap d(256, 1);
        for (int32 i = 0; i < 256; ++i) {
            const YColor c{uint8(i), uint8(255 - i), uint8(i * 7), uint8(i ^ 0x5A)};
            p.Palette()[i] = c;
            std::memcpy(d.PixelAt(i, 0), &c, 4);
        }
        for (int32 i = 0; i < 6; ++i)
            p.Indices()[i] = uint8(40 * i);
        a.op(p);
        a.op(d);
        for (int32 i = 0; i < 256; ++i)
            ASSERT_EQ(Show(d.PixelAt(i, 0)), Show(&p.Palette()[i].red)) << a.what << ", entry " << i;
        for (int32 i = 0; i < 6; ++i)
            ASSERT_EQ(40 * i, p.Indices()[i]) << a.what;
    }
}

TEST(BitmapColor, EmptyBitmapsAreLeftAlone) {
    // Has no pixels at all, so each call must return before it touches memory. It must not create
    // a bitmap either, as IsValid shows at the end.
    YBitmap empty;
    uint8 table[768] = {};
    for (const Adjustment& a : kAdjustments)
        a.op(empty);
    empty.ApplyChannelTables(table, 3);
    empty.FillIndices(3);
    EXPECT_FALSE(empty.IsValid());
}

TEST(BitmapColor, InvertColorsTwiceRestores) {
    YBitmap b(7, 5);
    for (int32 i = 0; i < 35 * 4; ++i)
        b.pixels[i] = uint8(i * 37);
    // Keeps the 7 x 5 x 4 = 140 bytes as a string, which may contain zero bytes because the length
    // is given. Reading them back needs a cast to uint8, as char can be signed.
    const std::string before(reinterpret_cast<char*>(b.pixels), 35 * 4);
    b.InvertColors();
    for (int32 i = 0; i < 35; ++i)
        ASSERT_EQ(uint8(before[i * 4 + 3]), b.pixels[i * 4 + 3]);
    b.InvertColors();
    EXPECT_EQ(before, std::string(reinterpret_cast<char*>(b.pixels), 35 * 4));
}

TEST(BitmapColor, ChannelTables) {
    uint8 table[768];
    for (int32 i = 0; i < 256; ++i) {
        table[i] = uint8(255 - i);
        table[256 + i] = uint8(i);
        table[512 + i] = 7;
    }
    // Red 0 is looked up as 255 - 0, green 100 stays, blue becomes 7 and alpha passes through. A
    // negative noise counts as none.
    EXPECT_EQ("(255, 100, 7, 3)", OnPixel(YColor{0, 100, 200, 3}, [&](YBitmap& b) { b.ApplyChannelTables(table, 0); }));
    EXPECT_EQ("(255, 100, 7, 3)", OnPixel(YColor{0, 100, 200, 3}, [&](YBitmap& b) { b.ApplyChannelTables(table, -4); }));
    YBitmap b(1, 1);
    EXPECT_THROW(b.ApplyChannelTables(nullptr, 0), YException);
}

// With noise n every pixel after the first moves by one offset in -n..n,
// drawn from the process-wide generator, clamped at 0 and 255.
TEST(BitmapColor, ChannelTablesWithNoise) {
    // Each of the three tables maps a value to itself, so any change in the pixels comes from the
    // noise.
    uint8 identity[768];
    for (int32 i = 0; i < 768; ++i)
        identity[i] = uint8(i & 255);
    const int32 n = 64;
    YBitmap b(n, 1);
    for (int32 x = 0; x < n; ++x) {
        // Red and blue sit at the two ends to show clamping, while green at 128 cannot clamp with
        // offsets up to 3 and so reveals the offset itself. Alpha carries the column number to
        // show that it is left alone.
        const uint8 p[4] = {0, 128, 255, uint8(x)};
        std::memcpy(b.PixelAt(x, 0), p, 4);
    }
    // The generator is shared by the whole process, so it is set right before the call. It keeps
    // its advanced state after the test.
    YRandomSeed = 12345;
    b.ApplyChannelTables(identity, 3);

    uint32 seed = 12345;
    int32 offset = 0;
    bool sawNegative = false, sawPositive = false;
    for (int32 x = 0; x < n; ++x) {
        const uint8* p = b.PixelAt(x, 0);
        // The same offset has to apply to the three colour channels of a pixel; green gives its
        // size, and the checks on red and blue follow from it.
        const int32 moved = int32(p[1]) - 128;
        if (x == 0) {
            EXPECT_EQ(0, moved);
        }
        EXPECT_EQ(offset, moved) << x;
        EXPECT_EQ(offset < 0 ? 0 : offset, p[0]) << x;
        EXPECT_EQ(offset > 0 ? 255 : 255 + offset, p[2]) << x;
        EXPECT_EQ(x, p[3]);
        sawNegative |= offset < 0;
        sawPositive |= offset > 0;
        // Replays the generator's step after each pixel, so the new offset belongs to the next
        // one. From 12345 the first step yields 7584 in the upper bits, and 7584 % 7 - 3 = 0 is
        // the offset of column 1.
        seed = seed * 214013u + 2531011u;
        offset = int32((seed >> 16) & 0x7FFF) % 7 - 3;
        ASSERT_LE(std::abs(offset), 3);
    }
    EXPECT_TRUE(sawNegative && sawPositive);
    // Equal seeds mean one draw per pixel, including one after the last pixel whose offset is not
    // used. Fewer or more draws would shift what later users of the generator get.
    EXPECT_EQ(seed, YRandomSeed);

    // The largest noise neither overflows nor divides by zero.
    YBitmap c(3, 1);
    std::memset(c.pixels, 100, 12);
    // With this noise, 2 x n + 1 no longer fits an int32. The first pixel gets no offset, so its
    // value is still predictable.
    c.ApplyChannelTables(identity, 0x7FFFFFFF);
    EXPECT_EQ(100, c.pixels[0]);
}

TEST(BitmapColor, FillIndices) {
    YBitmap d(2, 2);
    std::memset(d.pixels, 9, 16);
    // A direct bitmap has no index bytes, so the call must leave its pixels alone.
    d.FillIndices(3);
    for (int32 i = 0; i < 16; ++i)
        ASSERT_EQ(9, d.pixels[i]);

    YBitmap p;
    p.ResizePalettised(3, 3);
    p.Palette()[0] = YColor{1, 2, 3, 4};
    p.FillIndices(200);
    for (int32 i = 0; i < 9; ++i)
        ASSERT_EQ(200, p.Indices()[i]);
    EXPECT_EQ("(1, 2, 3, 4)", Show(&p.Palette()[0].red));
}

}  // namespace
