/*
 * Checks the conversion of 8-bit red, green and blue to hue, saturation and value, and the
 * hexadecimal text form of a colour. One test compares hand-computed triples exactly. A second
 * sweeps a grid of colours and checks only the range the hue falls in. The last writes a colour as
 * text and reads it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YColor.h"

namespace {

// Keeps the low byte of each character, which loses nothing for hex digits.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s.CharAt(i));
    return out;
}

TEST(ColorHSV, ToHSVExamples) {
    struct {
        uint8 rgb[3];
        uint8 hue, saturation, value;
    } cases[] = {
        {{255, 0, 0}, 0, 255, 255},
        {{0, 255, 0}, 85, 255, 255},
        {{0, 0, 255}, 170, 255, 255},
        {{128, 128, 128}, 0, 0, 128},
        {{0, 0, 0}, 0, 0, 0},
        // -2550 / 1530 truncates toward zero to -1, stored as 255.
        {{255, 0, 10}, 255, 255, 255},
        // Ties go to the first channel: 255 x 255 / 1530.
        {{255, 255, 0}, 42, 255, 255},
        {{0, 255, 255}, 127, 255, 255},
        {{200, 100, 50}, 14, 191, 200},
        {{153, 102, 51}, 21, 170, 153},
    };
    // {200, 100, 50} by hand: the spread is 150, so saturation is 150 x 255 / 200 = 191 and hue is
    // (100 - 50) x 255 / (6 x 150) = 14, both cut down to whole numbers.
    for (const auto& c : cases) {
        // Starts at 1 so that an expected 0 proves the output was written.
        uint8 h = 1, s = 1, v = 1;
        YColor::ToHSV(c.rgb, &h, &s, &v);
        EXPECT_EQ(c.hue, h) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
        EXPECT_EQ(c.saturation, s) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
        EXPECT_EQ(c.value, v) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    }
}

// Hue ranges per dominant channel: 214..255 or 0..42 for the first, 43..127
// for the second, 128..212 for the third; 213 never occurs.
TEST(ColorHSV, HueRangesOfEveryColour) {
    // 255 is a multiple of 3, so the sweep includes both ends of each channel.
    for (int32 r = 0; r < 256; r += 3)
        for (int32 g = 0; g < 256; g += 3)
            for (int32 b = 0; b < 256; b += 3) {
                const uint8 c[3] = {uint8(r), uint8(g), uint8(b)};
                uint8 h, s, v;
                YColor::ToHSV(c, &h, &s, &v);
                ASSERT_NE(213, h);
                // Greys have no dominant channel and zero saturation, so the checks below do not
                // apply to them.
                if (r == g && g == b)
                    continue;
                ASSERT_GE(s, 1);
                // The order of the branches settles ties as the conversion does: red before green,
                // green before blue.
                if (r >= g && r >= b)
                    ASSERT_TRUE(h >= 214 || h <= 42) << r << "," << g << "," << b;
                else if (g >= b)
                    ASSERT_TRUE(h >= 43 && h <= 127) << r << "," << g << "," << b;
                else
                    ASSERT_TRUE(h >= 128 && h <= 212) << r << "," << g << "," << b;
            }
}

TEST(ColorHSV, TextForm) {
    EXPECT_EQ("01020304", Narrow(YColor::ToText(YColor{1, 2, 3, 4})));
    EXPECT_EQ("FF8000FF", Narrow(YColor::ToText(YColor{255, 128, 0, 255})));
    // 0x0C needs its leading zero in the text, or the digits after it would shift.
    const YColor c{0xAB, 0x0C, 0xD0, 0x7F};
    const YColor back = YColor::ParseHex(YColor::ToText(c));
    EXPECT_EQ(0xAB, back.red);
    EXPECT_EQ(0x0C, back.green);
    EXPECT_EQ(0xD0, back.blue);
    EXPECT_EQ(0x7F, back.alpha);
}

}  // namespace
