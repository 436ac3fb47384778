/*
 * Checks the colour operations on single pixels: their exact integer results, the weight they
 * share, and how an operation number selects one. A table of worked values runs row by row through
 * YDispatchColorOp, and loops then cover the weight formula and both ends of the blend for all
 * byte values. The remaining tests follow parsed words to their operation, make sure other numbers
 * draw nothing, and check that clipped plotting stays in its rectangle. Results are compared
 * exactly, since the operations round down and being off by one is part of what is pinned.
 */
#include "gfx/kernels/YPixelOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"

namespace {

// One pixel through the instance the dispatcher picks for the operation.
template <class Op>
struct PlotOne {
    // YDispatchColorOp turns the runtime number into a type Op and calls the static Run of this
    // template with the remaining arguments, so Run's parameters must match what the tests pass
    // after the number.
    static void Run(uint8* pixel, const YColor& color, uint8 coverage) { YPlot<Op>(pixel, color, coverage); }
};

// Records which instance ran.
template <class Op>
struct WhichOp {
    // Reports the operation's own number instead of drawing, so a wrong choice shows even where
    // two operations would give the same pixel.
    static void Run(int32* seen) { *seen = Op::kOp; }
};

// One row of the table: the pixel before, the colour and coverage applied, and the pixel wanted
// after. The weight k is ((alpha + 1) x coverage) >> 8, and a blend gives (source x k + old x (255
// - k)) / 256. For "modulate alpha 128", k is 128 and the red source is 200 x 128 / 256 = 100, so
// red becomes (100 x 128 + 200 x 127) / 256 = 149.
struct Case {
    const char* what;
    uint32 op;
    uint8 pixel[4];
    YColor color;
    uint8 coverage;
    uint8 want[4];
};

// Comparing text makes a failure print all four channels as numbers. EXPECT_EQ on the arrays
// themselves would compare their addresses.
std::string Show(const uint8* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

using namespace YColorOp;

// Every worked value of the three descriptions of the operations, one row
// each: (operation, destination pixel, colour, coverage) -> pixel.
const Case kCases[] = {
    // Blends divide by 256: neither weight 255 nor weight 0 is exact.
    {"source 255 at weight 255 gives 254", Alphablend, {0, 0, 0, 9}, {255, 255, 255, 255}, 255, {254, 254, 254, 9}},
    {"source 1 at weight 255 gives 0", Alphablend, {0, 0, 0, 9}, {1, 1, 1, 255}, 255, {0, 0, 0, 9}},
    {"weight 0 lowers 255 to 254, 0 stays", Alphablend, {255, 0, 255, 9}, {77, 77, 77, 0}, 255, {254, 0, 254, 9}},
    {"transparent source under full alpha", Alphablend, {10, 20, 0, 50}, {200, 200, 200, 0}, 255, {9, 19, 0, 50}},
    {"coverage halves the weight", Alphablend, {0, 0, 0, 9}, {255, 255, 255, 255}, 128, {127, 127, 127, 9}},

    {"modulate opaque", Modulate, {200, 100, 50, 255}, {128, 64, 0, 255}, 255, {99, 24, 0, 255}},
    {"modulate alpha 128", Modulate, {200, 100, 50, 255}, {128, 64, 0, 128}, 255, {149, 62, 24, 255}},

    {"copy at full coverage is the colour", Copy, {1, 2, 3, 4}, {10, 20, 30, 200}, 255, {10, 20, 30, 200}},
    {"copy at coverage 0 keeps channels, alpha 0", Copy, {1, 2, 3, 4}, {10, 20, 30, 200}, 0, {10, 20, 30, 0}},

    {"overlay onto alpha 0 writes the colour", Overlay, {1, 2, 3, 0}, {10, 20, 30, 255}, 255, {10, 20, 30, 255}},
    {"overlay onto alpha 0 at weight 100", Overlay, {1, 2, 3, 0}, {10, 20, 30, 100}, 255, {10, 20, 30, 100}},
    {"overlay onto alpha 0 at weight 0", Overlay, {1, 2, 3, 0}, {10, 20, 30, 0}, 255, {10, 20, 30, 0}},
    {"overlay onto alpha 200 at weight 100", Overlay, {100, 100, 100, 200}, {200, 0, 50, 100}, 255,
     {138, 60, 80, 255}},

    {"color opaque", Color, {153, 102, 51, 77}, {200, 100, 50, 255}, 255, {152, 83, 50, 77}},
    {"color alpha 128", Color, {153, 102, 51, 77}, {200, 100, 50, 128}, 255, {152, 92, 50, 77}},
    {"color coverage 0", Color, {153, 102, 51, 77}, {200, 100, 50, 255}, 0, {152, 101, 50, 77}},
    {"color blue hue", Color, {153, 102, 51, 77}, {0, 0, 255, 255}, 255, {50, 51, 152, 77}},
    {"color of the pixel's own hue", Color, {153, 102, 51, 77}, {153, 102, 51, 255}, 255, {152, 100, 50, 77}},
    {"color on grey, green", Color, {100, 100, 100, 7}, {0, 255, 0, 255}, 255, {99, 99, 99, 7}},
    {"color on grey, weight 0", Color, {100, 100, 100, 7}, {20, 40, 60, 0}, 255, {99, 99, 99, 7}},

    {"invert opaque", Invert, {200, 100, 50, 255}, {1, 2, 3, 255}, 255, {54, 154, 204, 255}},
    {"invert alpha 128", Invert, {200, 100, 50, 255}, {1, 2, 3, 128}, 255, {126, 127, 127, 255}},
    {"invert black", Invert, {0, 0, 0, 255}, {1, 2, 3, 255}, 255, {254, 254, 254, 255}},

    {"add alpha 128", Add, {200, 100, 50, 255}, {100, 200, 30, 128}, 255, {250, 200, 65, 255}},
    {"add saturates", Add, {100, 100, 128, 255}, {200, 50, 128, 128}, 255, {200, 125, 192, 255}},
    {"add coverage 128", Add, {200, 100, 50, 255}, {100, 200, 30, 255}, 128, {250, 200, 65, 255}},
    {"add 255 at weight 255", Add, {1, 100, 255, 9}, {255, 255, 255, 255}, 255, {255, 255, 255, 9}},
    {"subtract 0 takes nothing, 255 clears", Subtract, {10, 10, 10, 9}, {0, 255, 0, 255}, 255, {10, 0, 10, 9}},
    {"subtract 255 at weight 255", Subtract, {1, 100, 255, 9}, {255, 255, 255, 255}, 255, {0, 0, 0, 9}},

    {"lighten", Lighten, {10, 20, 40, 9}, {100, 200, 30, 255}, 255, {60, 120, 240, 9}},
    {"lighten red colour", Lighten, {10, 20, 40, 9}, {255, 0, 0, 255}, 255, {63, 127, 255, 9}},
    {"lighten alpha 128", Lighten, {10, 20, 40, 9}, {100, 200, 30, 128}, 255, {35, 70, 140, 9}},
    {"lighten black", Lighten, {0, 0, 0, 9}, {100, 200, 30, 255}, 255, {200, 200, 200, 9}},
    {"lighten black, alpha 128", Lighten, {0, 0, 0, 9}, {100, 200, 30, 128}, 255, {100, 100, 100, 9}},
    {"lighten black with white", Lighten, {0, 0, 0, 9}, {255, 255, 255, 255}, 255, {255, 255, 255, 9}},
    {"lighten saturates", Lighten, {200, 100, 50, 9}, {100, 200, 30, 255}, 255, {255, 127, 63, 9}},
    {"lighten keeps ratios", Lighten, {7, 3, 9, 9}, {100, 200, 30, 255}, 255, {162, 69, 209, 9}},
    {"lighten by blue", Lighten, {100, 50, 0, 9}, {0, 0, 255, 255}, 255, {255, 127, 0, 9}},

    {"darken grey", Darken, {200, 100, 50, 9}, {128, 128, 128, 255}, 255, {73, 36, 18, 9}},
    {"darken black alpha 128", Darken, {200, 100, 50, 9}, {0, 0, 0, 128}, 255, {72, 36, 18, 9}},
    {"darken with black", Darken, {200, 100, 0, 9}, {0, 0, 0, 255}, 255, {0, 0, 0, 9}},
    {"darken with white", Darken, {200, 100, 0, 9}, {255, 255, 255, 255}, 255, {200, 100, 0, 9}},
    {"darken black stays", Darken, {0, 0, 0, 9}, {100, 200, 30, 255}, 255, {0, 0, 0, 9}},

    {"difference", Difference, {100, 100, 128, 9}, {200, 50, 128, 255}, 255, {99, 0, 0, 9}},
    {"difference alpha 128", Difference, {100, 100, 128, 9}, {200, 50, 128, 128}, 255, {99, 49, 63, 9}},
    {"difference one-sided", Difference, {200, 100, 50, 9}, {100, 200, 30, 255}, 255, {0, 99, 0, 9}},
    {"difference of equals", Difference, {100, 100, 100, 9}, {100, 100, 100, 255}, 255, {0, 0, 0, 9}},
    {"difference 50 over 100", Difference, {100, 100, 100, 9}, {50, 50, 50, 255}, 255, {0, 0, 0, 9}},

    {"inc contrast", IncContrast, {150, 100, 0, 9}, {200, 100, 0, 255}, 255, {228, 0, 0, 9}},
    {"inc contrast at 128 clamps", IncContrast, {255, 255, 255, 9}, {0, 0, 0, 128}, 255, {254, 254, 254, 9}},
    {"inc contrast white keeps d", IncContrast, {130, 1, 0, 9}, {255, 255, 255, 255}, 255, {129, 0, 0, 9}},
    {"inc contrast black", IncContrast, {130, 130, 130, 9}, {0, 0, 0, 255}, 255, {177, 177, 177, 9}},

    {"dec contrast", DecContrast, {200, 20, 200, 9}, {100, 100, 100, 255}, 255, {154, 85, 154, 9}},
    {"dec contrast at 128", DecContrast, {200, 200, 200, 9}, {100, 100, 100, 128}, 255, {176, 176, 176, 9}},
    {"dec contrast black flattens", DecContrast, {200, 20, 255, 9}, {0, 0, 0, 255}, 255, {126, 126, 126, 9}},
    {"dec contrast white keeps d", DecContrast, {200, 20, 0, 9}, {255, 255, 255, 255}, 255, {199, 19, 0, 9}},

    {"lighten by contrast", LightenByContrast, {100, 50, 200, 9}, {100, 100, 100, 255}, 255, {164, 82, 255, 9}},
    {"lighten by contrast at 128", LightenByContrast, {200, 200, 200, 9}, {100, 100, 100, 128}, 255,
     {248, 248, 248, 9}},
    {"lighten by contrast white", LightenByContrast, {0, 100, 254, 9}, {255, 255, 255, 255}, 255,
     {255, 255, 255, 9}},

    {"darken by contrast", DarkenByContrast, {200, 100, 10, 9}, {100, 100, 250, 255}, 255, {114, 0, 5, 9}},
    {"darken by contrast white", DarkenByContrast, {200, 100, 10, 9}, {255, 255, 255, 255}, 255,
     {200, 100, 10, 9}},
    {"darken by contrast black", DarkenByContrast, {255, 100, 1, 9}, {0, 0, 0, 255}, 255, {0, 0, 0, 9}},

    {"add and overflow wraps", AddAndOverflow, {200, 200, 200, 9}, {100, 100, 100, 255}, 255, {44, 44, 44, 9}},
    {"add and overflow ignores coverage and alpha", AddAndOverflow, {200, 200, 200, 9}, {100, 100, 100, 0}, 0,
     {44, 44, 44, 9}},

    // Weight 0 (a transparent colour): the blends lower each non-zero
    // channel by one, the others keep the pixel, Copy writes alpha 0 and
    // AddAndOverflow adds in full.
    {"weight 0", Alphablend, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", Modulate, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", Copy, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {100, 200, 30, 0}},
    {"weight 0", Overlay, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", Color, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", Invert, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", Add, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", Subtract, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", Lighten, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", Darken, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", Difference, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", IncContrast, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", DecContrast, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {9, 0, 254, 50}},
    {"weight 0", LightenByContrast, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", DarkenByContrast, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {10, 0, 255, 50}},
    {"weight 0", AddAndOverflow, {10, 0, 255, 50}, {100, 200, 30, 0}, 255, {110, 200, 29, 50}},
};

class PixelOpTable : public ::testing::TestWithParam<Case> {};

// Runs once per row of kCases, so one wrong value does not hide the others. Alpha is compared
// along with the colour channels: many rows start with alpha 9, an unlikely result of a
// calculation, so an operation that should leave alpha alone is caught if it writes it.
TEST_P(PixelOpTable, GivesTheWorkedValue) {
    const Case& c = GetParam();
    uint8 pixel[4];
    // The parameter is const and the plot changes its pixel in place, so it works on a copy.
    std::memcpy(pixel, c.pixel, 4);
    // If no operation ran, the pixel would be unchanged and comparing it would mislead, so the
    // test stops here.
    ASSERT_TRUE(YDispatchColorOp<PlotOne>(c.op, pixel, c.color, c.coverage));
    // The operation number is needed in the message because many rows share the description
    // "weight 0".
    EXPECT_EQ(Show(c.want), Show(pixel)) << "operation " << c.op << ": " << c.what;
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, PixelOpTable, ::testing::ValuesIn(kCases));

// The weight ((A + 1) x B) >> 8, seen through Copy, which stores it as alpha.
TEST(PixelOpWeight, HoldsForEveryAlphaAndFactor) {
    for (int32 a = 0; a < 256; ++a) {
        // Starts at 0, the weight for coverage 0, and then follows the weight as coverage grows,
        // so it can be checked never to fall. After the inner loop it holds the weight at coverage
        // 255. There (a + 1) x 255 / 256 lies just below a + 1 and rounds down to a; for alpha 128
        // it is 32895 / 256, which gives 128.
        int32 previous = 0;
        for (int32 b = 0; b < 256; ++b) {
            uint8 pixel[4] = {0, 0, 0, 0};
            YPlot<YPixelOp::Copy>(pixel, YColor{1, 2, 3, uint8(a)}, uint8(b));
            const int32 k = pixel[3];
            // Written as a division, which equals the shift for values that are not negative.
            // Alpha 100 at coverage 128 gives 12928 / 256 = 50.
            ASSERT_EQ((a + 1) * b / 256, k) << a << " " << b;
            // The weight never exceeds either factor, because a + 1 is at most 256 and b is below
            // 256.
            ASSERT_LE(k, a);
            ASSERT_LE(k, b);
            ASSERT_GE(k, previous);
            previous = k;
        }
        // Full coverage gives the colour's alpha exactly.
        ASSERT_EQ(a, previous);
    }
}

// Neither end of the blend is exact, for every channel value.
TEST(PixelOpWeight, BlendEndsMoveEveryNonZeroChannelByOne) {
    for (int32 v = 0; v < 256; ++v) {
        // A channel weighted by 255 but divided by 256 falls just short of itself and rounds down:
        // 200 x 255 / 256 is 199. Only 0 has nothing to lose.
        const uint8 lowered = uint8(v == 0 ? 0 : v - 1);
        // Three different old values must give the same result, which shows that at weight 255
        // nothing of the old pixel is left.
        uint8 pixel[4] = {77, 0, 255, 9};
        YPlot<YPixelOp::Alphablend>(pixel, YColor{uint8(v), uint8(v), uint8(v), 255}, 255);
        ASSERT_EQ(lowered, pixel[0]) << v;
        ASSERT_EQ(lowered, pixel[1]) << v;
        ASSERT_EQ(lowered, pixel[2]) << v;
        // The opposite end: at weight 0 the colour's channels, 255, 0 and 128, must leave no
        // trace, and the old pixel still loses one.
        uint8 kept[4] = {uint8(v), uint8(v), uint8(v), 9};
        YPlot<YPixelOp::Alphablend>(kept, YColor{255, 0, 128, 0}, 255);
        ASSERT_EQ(lowered, kept[0]) << v;
        ASSERT_EQ(9, kept[3]);
    }
}

TEST(PixelOpDispatch, ParsedWordsReachTheirOperation) {
    // The order matters: the word at index i must reach operation number i + 1. The mixed spelling
    // shows that case is ignored.
    const char* words[] = {"alphablend", "MODULATE", "Copy", "overlay", "Color", "invert", "Add", "Subtract",
                           "Lighten", "Darken", "difference", "IncContrast", "DecContrast",
                           "LightenByContrast", "DarkenByContrast", "addandoverflow"};
    for (int32 i = 0; i < 16; ++i) {
        // No operation has the number -1, so a dispatch that ran nothing cannot pass by chance.
        int32 seen = -1;
        EXPECT_TRUE(YDispatchColorOp<WhichOp>(uint32(YColorOp::Parse(YString(words[i]))), &seen));
        EXPECT_EQ(i + 1, seen) << words[i];
    }
    int32 seen = -1;
    EXPECT_TRUE(YDispatchColorOp<WhichOp>(uint32(YColorOp::Parse(YString(""))), &seen));
    EXPECT_EQ(int32(YColorOp::Alphablend), seen);
    try {
        // Parsing must throw. FAIL reports the case where it returns, and an exception of another
        // type is not caught here, so the test framework reports it as a failure.
        YColorOp::Parse(YString("Blend"));
        FAIL() << "an unknown word parsed";
    } catch (const YException& e) {
        EXPECT_EQ(0, e.Context().Length());
    }
}

TEST(PixelOpDispatch, NoneOutOfRangeAndAlphaOperationWordsDrawNothing) {
    // Each value guards a different shortcut. 0 and 17 lie just outside the range 1 to 16.
    // 0xFFFFFFFF becomes -1 if treated as signed and would pass a check for at most 16. 0x101 has
    // 1 in its low byte, so cutting it to eight bits would run Alphablend. The last two carry a
    // parsed alpha word, once combined with a valid colour operation and once alone.
    const uint32 ops[] = {0u, 17u, 0xFFFFFFFFu, 0x101u,
                          uint32(YAlphaOp::Parse(YString("Max"))) | uint32(YColorOp::Alphablend),
                          uint32(YAlphaOp::Parse(YString("set")))};
    for (uint32 op : ops) {
        uint8 pixel[4] = {10, 20, 30, 40};
        EXPECT_FALSE(YDispatchColorOp<PlotOne>(op, pixel, YColor{200, 200, 200, 255}, 255)) << op;
        EXPECT_EQ(Show(pixel), "(10, 20, 30, 40)") << op;
    }
}

// Plotting touches only pixels inside the clip rectangle; a pixel plotted
// twice gets the operation twice.
TEST(PixelOpPlot, StaysInsideTheClipRectangle) {
    YBitmap bitmap(4, 3);
    bitmap.Fill(YColor{200, 0, 0, 255});
    // Right and bottom are inclusive, so this clip holds just two pixels, (1, 1) and (2, 1).
    bitmap.SetClipRect(YRect{1, 1, 2, 1});
    // Both loops run one step past each side of the bitmap, so positions without any memory behind
    // them must be turned away as well.
    for (int32 y = -1; y <= 3; ++y)
        for (int32 x = -1; x <= 4; ++x)
            YPlotClipped<YPixelOp::AddAndOverflow>(bitmap, x, y, YColor{100, 1, 0, 0}, 0);
    YPlotClipped<YPixelOp::AddAndOverflow>(bitmap, 2, 1, YColor{100, 1, 0, 0}, 0);
    for (int32 y = 0; y < 3; ++y) {
        for (int32 x = 0; x < 4; ++x) {
            const uint8* p = bitmap.PixelAt(x, y);
            // Red wraps instead of saturating: 200 + 100 = 300 leaves 44, and the second plot on
            // (2, 1) makes it 144 and green 2. The colour's alpha and the coverage are both 0 and
            // have no effect on this operation.
            const std::string want = (y == 1 && x == 1)   ? "(44, 1, 0, 255)"
                                     : (y == 1 && x == 2) ? "(144, 2, 0, 255)"
                                                          : "(200, 0, 0, 255)";
            EXPECT_EQ(want, Show(p)) << x << "," << y;
        }
    }
    // An empty clip rectangle lets nothing through.
    bitmap.SetClipRect(YRect{3, 0, 2, 2});
    YPlotClipped<YPixelOp::Copy>(bitmap, 2, 1, YColor{1, 1, 1, 1}, 255);
    EXPECT_EQ("(144, 2, 0, 255)", Show(bitmap.PixelAt(2, 1)));
}

TEST(PixelOpPlot, FillPixelWeightsTheColourByCoverage) {
    YBitmap bitmap(2, 2);
    bitmap.Fill(YColor{0, 0, 0, 0});
    // Coverage 128 with an opaque colour gives weight 256 x 128 / 256 = 128. The old alpha is 0,
    // so the colour is written unblended. The second call blends at weight 255, which takes one
    // off each channel: 10 x 255 / 256 is 9. With x = 1 and y = 0, swapped coordinates would show
    // up too.
    YColorOpFillPixel<YPixelOp::Overlay>(YColor{10, 20, 30, 255}, bitmap, 1, 0, 128);
    YColorOpFillPixel<YPixelOp::Overlay>(YColor{10, 20, 30, 255}, bitmap, 1, 0, 255);
    EXPECT_EQ("(0, 0, 0, 0)", Show(bitmap.PixelAt(0, 0)));
    // First write: the colour at alpha 128; second: a blend, alpha 128 + 255 held at 255.
    EXPECT_EQ("(9, 19, 29, 255)", Show(bitmap.PixelAt(1, 0)));
}

}  // namespace
