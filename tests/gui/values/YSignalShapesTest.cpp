/*
 * Checks the global tables holding sixteen signal shapes of 8192 samples, and the functions that
 * split a fractional table position, describe it in words and find a shape by name. The tables are
 * filled by YBuildSignalShapes(), so a test that reads them builds them first, through Table() or
 * directly. Expected samples come from formulas or literals at chosen indexes, while symmetry and
 * value ranges are checked over whole tables.
 */
#include "gui/values/YSignalShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/gui/values/YValueTestUtil.h"

namespace {

// Builds on every call, so a test using it can run alone; repeating the build leaves the samples
// unchanged. The code must be 0 to 15, as it is used as an index unchecked.
const float* Table(int32 code) {
    YBuildSignalShapes();
    return YSignalShapeTables[code];
}

TEST(YSignalShapes, QuarterWavesAreMirroredHalfWaves) {
    for (int32 code : {0, 1, 2, 3, 4, 5, 9, 10}) {
        SCOPED_TRACE(code);
        const float* t = Table(code);
        EXPECT_EQ(0.0f, t[0]);
        EXPECT_EQ(0.0f, t[4096]);
        EXPECT_FLOAT_EQ(1.0f, t[2048]);
        EXPECT_EQ(-t[2048], t[6144]);
        // Samples 0 to 2048 fix the rest: they are mirrored around 2048, and that half wave
        // follows negated from 4096. For i = 1000 the samples 3096, 5096 and 7192 are tied to
        // sample 1000.
        for (int32 i = 1; i <= 2048; ++i) {
            ASSERT_EQ(t[i], t[4096 - i]) << i;
            ASSERT_EQ(-t[i], t[4096 + i]) << i;
            ASSERT_EQ(-t[i], t[8192 - i]) << i;
        }
    }
    // Values inside the rise.
    EXPECT_FLOAT_EQ(0.0625f, Table(0)[1024]);  // (1/2)^4
    // Sample 1024 is halfway up the rise and an eighth of the period, where a sine has the phase
    // pi/4.
    EXPECT_FLOAT_EQ(0.5f, Table(1)[1024]);
    EXPECT_FLOAT_EQ(float(std::sin(M_PI / 4)), Table(5)[1024]);
    EXPECT_FLOAT_EQ(float(std::pow(std::sin(M_PI / 4), 0.2)), Table(10)[1024]);
}

TEST(YSignalShapes, FullPeriodShapes) {
    const float* harmonics = Table(6);
    const double theta = 2 * M_PI * 1000 / 8192;
    EXPECT_NEAR(0.5 * std::sin(theta) + 0.3 * std::sin(2 * theta) + 0.1 * std::sin(4 * theta), harmonics[1000], 1e-6);
    EXPECT_NEAR(harmonics[1000] + 0.05 * std::sin(8 * theta) + 0.02 * std::sin(16 * theta), Table(7)[1000], 1e-6);

    const float* dis = Table(8);
    EXPECT_EQ(0.0f, dis[0]);
    EXPECT_EQ(0.0f, dis[8191]);
    // theta belongs to sample 1000, so sample 2000 has the phase 2 * theta, and the factors 2 to
    // 2.8 are partials at 1 to 1.4 times the base frequency. These do not close after one period:
    // without the fade the end would sit near 0.56 instead of 0.
    EXPECT_NEAR(0.3 * std::sin(theta * 2) + 0.2 * std::sin(theta * 2.2) + 0.2 * std::sin(theta * 2.4) +
                    0.2 * std::sin(theta * 2.6) + 0.1 * std::sin(theta * 2.8),
                dis[2000] / 1.0, 1e-6);  // outside the fades

    const float* rect = Table(11);
    struct Entry {
        int32 index;
        float value;
    } entries[] = {{0, 0}, {15, 1}, {16, 1}, {4080, 1}, {4095, 0}, {4096, 0}, {4111, -1}, {6000, -1}, {8191, 0}};
    for (const Entry& e : entries) EXPECT_EQ(e.value, rect[e.index]) << e.index;
    // EXPECT_EQ takes -0 and 0 as equal, so the sign of the zeros in the negative half needs its
    // own check.
    EXPECT_TRUE(std::signbit(rect[4096]));
    EXPECT_TRUE(std::signbit(rect[8191]));
    EXPECT_FLOAT_EQ(1.0f / 15, rect[1]);

    EXPECT_EQ(1.0f, Table(12)[0]);
    // 1 - i / 8192 leaves 1/8192 at the last sample; the full saw falls twice as fast, to 1 - 2 *
    // 8191 / 8192.
    EXPECT_EQ(0.0001220703125f, Table(12)[8191]);
    EXPECT_EQ(1.0f, Table(13)[0]);
    EXPECT_EQ(-0.999755859375f, Table(13)[8191]);
}

TEST(YSignalShapes, PseudoRandomShapesAreFixed) {
    const float* noise = Table(14);
    const int raw[4] = {38, 7719, 21238, 2437};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(raw[i] * (1.0 / 32767.0)), noise[i]) << i;
    const float* mess = Table(15);
    EXPECT_EQ(float((0xCCDD1122u % 1000000u) * 0.000001), mess[0]);
    EXPECT_EQ(float(((1111917978u ^ 0xCCDD1122u) % 1000000u) * 0.000001), mess[1]);
    for (int32 j = 0; j < kSignalShapeLength; ++j) {
        // Dividing by 32767 lets noise reach exactly 1, while a remainder below 1000000 keeps the
        // other table at 0.999999 or less.
        ASSERT_TRUE(noise[j] >= 0 && noise[j] <= 1) << j;
        ASSERT_TRUE(mess[j] >= 0 && mess[j] < 1) << j;
    }

    // A second build changes nothing.
    std::vector<float> before(&YSignalShapeTables[0][0], &YSignalShapeTables[0][0] + 16 * 8192);
    YBuildSignalShapes();
    EXPECT_EQ(0, std::memcmp(before.data(), &YSignalShapeTables[0][0], before.size() * sizeof(float)));
    EXPECT_TRUE(YSignalShapesBuilt());
}

// The index stops at 14 so that index + 1 is still a table; position 15 therefore becomes 14 with
// fraction 1. Positions outside the range are clamped, and NaN counts as 0.
TEST(YSignalShapes, SplitPositions) {
    struct Case {
        double position;
        int32 index;
        double fraction;
    } cases[] = {{15, 14, 1}, {99, 14, 1}, {-3, 0, 0}, {NAN, 0, 0}, {5.25, 5, 0.25}, {0, 0, 0}, {14.5, 14, 0.5}};
    for (const Case& c : cases) {
        // No case expects -7, so an index left unwritten is noticed.
        int32 index = -7;
        EXPECT_EQ(c.fraction, YSplitTablePosition(c.position, &index)) << c.position;
        EXPECT_EQ(c.index, index) << c.position;
    }
}

// Close to a whole shape the text gives one name without percentages: 4.004 is only 0.4% past
// shape 4, and 4.995 is 0.5% short of shape 5.
TEST(YSignalShapes, PositionTexts) {
    struct Case {
        double position;
        const char* text;
    } cases[] = {
        {5.3, "70% Sine, 30% Harmonics"},
        {5, "Sine"},
        {4.995, "Sine"},
        {4.004, "Sine square"},
        {15, "Mess"},
        {20, "Mess"},
        {-3, "Exponencial"},
        {0.5, "50% Exponencial, 50% Triangle"},
    };
    YBuildSignalShapes();
    for (const Case& c : cases) EXPECT_EQ(c.text, Str(YSignalShapePositionText(c.position))) << c.position;
    EXPECT_EQ("Sine", Str(YSignalShapePositionText(kDefaultSignalShapePosition)));
}

TEST(YSignalShapes, NamesRoundTrip) {
    YBuildSignalShapes();
    const char* words[16] = {"Exponencial", "Triangle",     "Sine power 8", "Sine power 4",
                             "Sine square", "Sine",         "Harmonics",    "More harmonics",
                             "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle",
                             "Saw",         "Full saw",     "Noise",        "Mess"};
    for (int32 code = 0; code < kSignalShapeCount; ++code) {
        ASSERT_NE(nullptr, YSignalShapeNames[code]) << code;
        EXPECT_STREQ(words[code], YSignalShapeNames[code]);
        EXPECT_EQ(code, YFindSignalShape(YString(YSignalShapeNames[code])));
    }
    EXPECT_EQ(13, YFindSignalShape(YString("FULL SAW")));
    EXPECT_EQ(-1, YFindSignalShape(YString("Square")));
    EXPECT_EQ(-1, YFindSignalShape(YString("")));
}

}  // namespace
