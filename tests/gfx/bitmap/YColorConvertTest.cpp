/*
 * Checks the conversions between HSV and RGB, in whole bytes and in floating point, against worked
 * examples and a round trip over a grid of colours. Output buffers are filled beforehand, so a
 * byte that a conversion must not write, such as the fourth, can be seen to keep its value.
 */
#include "gfx/bitmap/YColorConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Show(const uint8* p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

TEST(HSVToRGB, Examples) {
    struct {
        uint8 h, s, v;
        const char* want;
    } cases[] = {
        {0, 0, 200, "(200, 200, 200, 99)"},
        {0, 255, 255, "(255, 0, 0, 99)"},
        {85, 255, 255, "(1, 255, 0, 99)"},
        {255, 255, 255, "(255, 0, 5, 99)"},
        {14, 170, 153, "(153, 84, 51, 99)"},
        {170, 170, 153, "(51, 52, 153, 99)"},
        {21, 170, 153, "(153, 101, 51, 99)"},
    };
    // The results fit six sectors of 256 steps. Hue 85 x 6 = 510 is step 254 of the second sector,
    // where red has fallen to 1; hue 255 x 6 = 1530 is step 250 of the last, where blue has fallen
    // to 5.
    for (const auto& c : cases) {
        uint8 out[4] = {1, 2, 3, 99};
        YHSVToRGB(out, c.h, c.s, c.v);
        EXPECT_EQ(c.want, Show(out)) << int(c.h) << "," << int(c.s) << "," << int(c.v);
    }
}

TEST(HSVToRGBFloat, Examples) {
    struct {
        float h, s, v;
        const char* want;
    } cases[] = {
        {0.5f, 1.0f, 1.0f, "(0, 255, 255, 99)"},
        // Saturation 0 truncates; any other rounds half up.
        {0.3f, 0.0f, 0.999f, "(254, 254, 254, 99)"},
        {0.0f, 0.5f, 1.0f, "(255, 128, 128, 99)"},
        {0.0f, 1.0f, 1.0f, "(255, 0, 0, 99)"},
        // Hue 1 lies in no sector: nothing is written.
        {1.0f, 1.0f, 1.0f, "(1, 2, 3, 99)"},
    };
    // 0.999 x 255 = 254.7 is cut to 254 for a grey, while 0.5 x 255 = 127.5 rounds up to 128.
    // Callers must keep the hue below 1 or the output stays unset.
    for (const auto& c : cases) {
        uint8 out[4] = {1, 2, 3, 99};
        YHSVToRGBFloat(out, c.h, c.s, c.v);
        EXPECT_EQ(c.want, Show(out)) << c.h << "," << c.s << "," << c.v;
    }
}

TEST(RGBToHSVFloat, ExamplesAndTheWayBack) {
    float h, s, v;
    const uint8 cyan[3] = {0, 255, 255};
    YRGBToHSVFloat(cyan, &h, &s, &v);
    EXPECT_FLOAT_EQ(0.5f, h);
    EXPECT_FLOAT_EQ(1.0f, s);
    EXPECT_NEAR(1.0f, v, 1e-6);
    const uint8 grey[3] = {51, 51, 51};
    // Equal components have no spread to divide by, so hue and saturation are set to 0.
    YRGBToHSVFloat(grey, &h, &s, &v);
    EXPECT_EQ(0.0f, h);
    EXPECT_EQ(0.0f, s);
    EXPECT_NEAR(0.2f, v, 1e-6);
    // A red maximum with blue above green wraps into the top of the circle.
    const uint8 rose[3] = {255, 0, 51};
    // (0 - 51) / 255 = -0.2 sixths of the circle is negative, so a full turn is added: about
    // 0.967.
    YRGBToHSVFloat(rose, &h, &s, &v);
    EXPECT_NEAR(1.0f - 0.2f / 6.0f, h, 1e-6);

    for (int32 r = 0; r < 256; r += 15)
        for (int32 g = 0; g < 256; g += 15)
            for (int32 b = 0; b < 256; b += 15) {
                const uint8 c[4] = {uint8(r), uint8(g), uint8(b), 7};
                uint8 back[4] = {0, 0, 0, 7};
                YRGBToHSVFloat(c, &h, &s, &v);
                ASSERT_GE(h, 0.0f);
                // The bound is strict because the way back writes nothing at hue 1.
                ASSERT_LT(h, 1.0f);
                ASSERT_LE(s, 1.0f);
                YHSVToRGBFloat(back, h, s, v);
                ASSERT_EQ(Show(c), Show(back));
            }
}

}  // namespace
