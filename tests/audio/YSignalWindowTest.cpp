/*
 * Checks the weights that YMakeSignalWindow writes into a YSignalWindow, together with the size,
 * sum and energy stored beside them. Most tests take a fresh window from Build; those that reuse
 * storage, set the Kaiser attenuation or inspect a window after a refusal call YMakeSignalWindow
 * on their own object. Expected values come from closed forms, std::cyl_bessel_i or the stored
 * weights themselves.
 */
#include "audio/YSignalWindow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

const double kPi = 3.14159265358979323846;

YSignalWindow Build(int n, YSignalWindowType::Enum type, bool complementary = false) {
    YSignalWindow w;
    YMakeSignalWindow(w, n, type, complementary);
    return w;
}

TEST(YSignalWindowTest, RectangularSumAndEnergyEqualSize) {
    YSignalWindow w = Build(37, YSignalWindowType::Rectangular);
    EXPECT_EQ(37, w.size);
    EXPECT_EQ(37, w.values.count);
    EXPECT_FLOAT_EQ(37.0f, w.sum);
    EXPECT_FLOAT_EQ(37.0f, w.energy);
}

TEST(YSignalWindowTest, ShrinkingKeepsTheStorage) {
    YSignalWindow w;
    YMakeSignalWindow(w, 4096, YSignalWindowType::Hann, false);
    YMakeSignalWindow(w, 1024, YSignalWindowType::Hann, false);
    EXPECT_EQ(1024, w.values.count);
    // The capacity stays at 4096 after the shrink, so the later 3000 weights fit in the room
    // already there; count alone tells how many are valid.
    EXPECT_EQ(4096, w.values.capacity);
    YMakeSignalWindow(w, 3000, YSignalWindowType::Hann, false);
    EXPECT_EQ(3000, w.values.count);
    EXPECT_EQ(4096, w.values.capacity);
}

TEST(YSignalWindowTest, UnknownTypesAreRefusedAfterTheResize) {
    for (int bad : {9, -1}) {
        YSignalWindow w;
        YMakeSignalWindow(w, 8, YSignalWindowType::Rectangular, false);
        try {
            YMakeSignalWindow(w, 16, YSignalWindowType::Enum(bad), false);
            FAIL() << bad;
        } catch (const YException& e) {
            EXPECT_EQ("Unknown signal window type.", U8(e.Message()));
            EXPECT_EQ(0, e.Code());
        }
        // This refusal comes after type and size are stored and the sum is cleared: the first
        // build left a sum of 8. A caller that catches the exception must rebuild the window
        // before using it.
        EXPECT_EQ(bad, w.type);
        EXPECT_EQ(16, w.size);
        EXPECT_EQ(0.0f, w.sum);
    }
}

TEST(YSignalWindowTest, NegativeSizeIsRefusedUntouched) {
    YSignalWindow w = Build(8, YSignalWindowType::Hann);
    // Unlike an unknown type, a negative size is rejected before size or values change, so the 8
    // weights remain.
    EXPECT_THROW(YMakeSignalWindow(w, -3, YSignalWindowType::Hann, false), YException);
    EXPECT_EQ(8, w.size);
    EXPECT_EQ(8, w.values.count);
}

TEST(YSignalWindowTest, SingleWeightIsFinite) {
    for (int t = 0; t < 8; ++t) {
        YSignalWindow w = Build(1, YSignalWindowType::Enum(t));
        ASSERT_EQ(1, w.values.count);
        EXPECT_FLOAT_EQ(1.0f, w.values[0]) << t;
        EXPECT_FLOAT_EQ(1.0f, w.sum) << t;
    }
    // The periodic Kaiser form reaches its edge value at the single weight.
    YSignalWindow kaiser = Build(1, YSignalWindowType::Kaiser);
    // The expected weight is only about 2e-7, so the margin must be far smaller still; with 1e-6 a
    // weight of 0 would pass.
    EXPECT_NEAR(1.0 / std::cyl_bessel_i(0.0, 0.1102 * (170.0 - 8.7)), kaiser.values[0], 1e-12);
    YSignalWindow empty = Build(0, YSignalWindowType::Hamming);
    EXPECT_EQ(0, empty.values.count);
    EXPECT_EQ(0.0f, empty.sum);
    EXPECT_EQ(0.0f, empty.energy);
}

// Closed forms of the symmetric shapes at chosen points.
TEST(YSignalWindowTest, ShapesAtKnownPoints) {
    struct Case {
        YSignalWindowType::Enum type;
        int n;
        int index;
        double expected;
    };
    // The symmetric forms divide by n - 1: Hamming with n = 9 and index 2 has the angle 2 * pi * 2
    // / 8 = pi / 2. For n = 2 the Hann, Blackman and Bartlett formulas would give 0 at both ends,
    // but the rows for that size expect 1.
    const Case cases[] = {
        {YSignalWindowType::Hamming, 9, 0, 0.53836 - 0.46164},
        {YSignalWindowType::Hamming, 9, 4, 1.0},
        {YSignalWindowType::Hamming, 9, 2, 0.53836 - 0.46164 * std::cos(kPi / 2)},
        {YSignalWindowType::Hann, 5, 0, 0.0},
        {YSignalWindowType::Hann, 5, 1, 0.5},
        {YSignalWindowType::Hann, 5, 2, 1.0},
        {YSignalWindowType::Blackman, 5, 0, 0.0},
        {YSignalWindowType::Blackman, 5, 2, 1.0},
        {YSignalWindowType::Blackman, 5, 1, 0.42 - 0.5 * std::cos(kPi / 2) + 0.08 * std::cos(kPi)},
        {YSignalWindowType::Cosine, 7, 0, 0.0},
        {YSignalWindowType::Cosine, 7, 3, 1.0},
        {YSignalWindowType::Cosine, 7, 1, std::sin(kPi / 6)},
        {YSignalWindowType::Bartlett, 5, 0, 0.0},
        {YSignalWindowType::Bartlett, 5, 1, 0.5},
        {YSignalWindowType::Bartlett, 5, 2, 1.0},
        {YSignalWindowType::Lanczos, 2, 0, std::sin(1.0)},
        {YSignalWindowType::Lanczos, 2, 1, std::sin(1.0)},
        {YSignalWindowType::Lanczos, 8, 0, 0.841471},
        {YSignalWindowType::Lanczos, 8, 7, 0.841471},
        {YSignalWindowType::Lanczos, 9, 4, 1.0},
        {YSignalWindowType::Lanczos, 9, 8, 0.841471},
        {YSignalWindowType::Gauss, 9, 0, std::exp(-3.125)},
        {YSignalWindowType::Gauss, 9, 8, std::exp(-3.125)},
        {YSignalWindowType::Gauss, 9, 4, 1.0},
        {YSignalWindowType::Hann, 2, 0, 1.0},
        {YSignalWindowType::Hann, 2, 1, 1.0},
        {YSignalWindowType::Blackman, 2, 1, 1.0},
        {YSignalWindowType::Bartlett, 2, 0, 1.0},
    };
    for (const Case& c : cases) {
        YSignalWindow w = Build(c.n, c.type);
        EXPECT_NEAR(c.expected, w.values[c.index], 2e-6) << int(c.type) << " " << c.n << " " << c.index;
    }
}

TEST(YSignalWindowTest, SumAndEnergyFollowTheWeights) {
    for (int t = 0; t <= 8; ++t) {
        YSignalWindow w = Build(33, YSignalWindowType::Enum(t));
        double sum = 0.0, energy = 0.0;
        for (float v : w.values) {
            sum += v;
            energy += double(v) * v;
        }
        EXPECT_NEAR(sum, w.sum, 1e-4) << t;
        EXPECT_NEAR(energy, w.energy, 1e-4) << t;
    }
}

TEST(YSignalWindowTest, BesselSeriesMatchesTheFunction) {
    for (double z : {0.0, 0.5, 2.0, 8.0, 17.77526}) {
        const double reference = std::cyl_bessel_i(0.0, z);
        // The ratio makes the margin relative, because the function grows from 1 at z = 0 to about
        // 5e6 at 17.77526.
        EXPECT_NEAR(1.0, YBesselI0(z) / reference, 1e-7) << z;
    }
}

TEST(YSignalWindowTest, KaiserIsPeriodicWithItsPeakAtTheMiddle) {
    YSignalWindow w = Build(8, YSignalWindowType::Kaiser);
    const double beta = 0.1102 * (170.0 - 8.7);
    EXPECT_NEAR(17.77526, beta, 1e-5);
    // The peak sits at N / 2 = 4, not at (N - 1) / 2 = 3.5, so the edge value occurs at index 0
    // alone. Its mirror would be index 8, past the stored weights, which is why the loop below
    // starts at 1.
    EXPECT_EQ(1.0f, w.values[4]);
    EXPECT_NEAR(1.0 / std::cyl_bessel_i(0.0, beta), w.values[0], 1e-12);
    EXPECT_NE(w.values[0], w.values[7]);
    // Weight i and weight N - i agree: symmetric about N/2.
    for (int i = 1; i < 4; ++i)
        EXPECT_FLOAT_EQ(w.values[i], w.values[8 - i]) << i;
}

TEST(YSignalWindowTest, KaiserBelowTwentyDecibelsIsFlat) {
    YSignalWindow w;
    // YMakeSignalWindow reads the attenuation from the window, so it must be set before the call;
    // Build has no parameter for it.
    w.kaiserAttenuation = 19.9;
    YMakeSignalWindow(w, 16, YSignalWindowType::Kaiser, false);
    for (float v : w.values)
        EXPECT_EQ(1.0f, v);
    EXPECT_FLOAT_EQ(16.0f, w.sum);
}

TEST(YSignalWindowTest, ComplementaryFirstHalf) {
    YSignalWindow hann = Build(8, YSignalWindowType::Hann, true);
    YSignalWindow plain = Build(8, YSignalWindowType::Hann);
    // Each weight in the first half is 1 minus the weight half a window later, and the second half
    // stays plain: entry 1 is 1 minus entry 5.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(1.0f, hann.values[i] + hann.values[i + 4]) << i;
        EXPECT_EQ(plain.values[i + 4], hann.values[i + 4]) << i;
    }
    // An odd size rounds the half down: 7 / 2 = 3 entries become 1 - 1 = 0 and four stay 1. The
    // sum of 4 shows that the totals include the replacement.
    YSignalWindow rect = Build(7, YSignalWindowType::Rectangular, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.0f, rect.values[i]);
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(1.0f, rect.values[i]);
    EXPECT_FLOAT_EQ(4.0f, rect.sum);
}

}  // namespace
