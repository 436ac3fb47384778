/*
 * Runs designed filter sections over blocks of samples and compares the result with a plain
 * double-precision loop, with other ways of splitting the signal, or with the same filters applied
 * by hand. A section holds the coefficients and a YBiquadState the delay line, so one state must
 * stay with one signal while sections can be redesigned between runs. Separate tests follow the
 * state's handles and version numbers. The last ones cover the weighting bands and the all-pass
 * pairs, which process whole signals.
 */
#include "audio/YBiquadState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"

namespace {

const double kPi = 3.14159265358979323846;

// The difference equation run in double, guard included, as the reference.
template <class S>
std::vector<float> Reference(const S& s, const std::vector<float>& x) {
    // The feedback taps are stored negated, so all five products are added. The tiny 1e-15f goes
    // only onto the output and is not fed back through y1; beside ordinary sample values it is
    // lost in rounding and matters only near zero.
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double v = double(s.b0) * x[n] + double(s.b1) * x1 + double(s.b2) * x2 + double(s.negA1) * y1 +
                         double(s.negA2) * y2;
        // The older value has to move first; the other order would put x[n] into both delays.
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
        y[n] = float(v) + 1e-15f;
    }
    return y;
}

// n must be at least 1, since the first sample is written unconditionally.
std::vector<float> Impulse(int n) {
    std::vector<float> x(n, 0.0f);
    x[0] = 1.0f;
    return x;
}

std::vector<float> Sine(int n, double f, double fs) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = float(std::sin(2.0 * kPi * f * i / fs));
    return x;
}

// S appears in no parameter, so callers have to name it. A failed ASSERT leaves only this helper,
// and the calling test goes on.
template <class S>
void ExpectClose(const std::vector<float>& expected, const std::vector<float>& actual, double tolerance) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(expected[i], actual[i], tolerance) << i;
}

TEST(YBiquadStateTest, ImpulseAndStepResponsesInBothPrecisions) {
    YBiquadSection d;
    YDesignFilter(d, YFilterType::LowPass, 0.0, 3000.0, 44100.0, 2.0);
    YBiquadSectionFloat f;
    YDesignFilterFloat(f, YFilterType::Peak, 6.0f, 800.0f, 44100.0f, 1.5f);
    const std::vector<float> inputs[] = {Impulse(200), std::vector<float>(200, 1.0f)};
    for (const std::vector<float>& x : inputs) {
        std::vector<float> y(x.size());
        // Each run gets a new state, because the reference starts from a silent delay line too.
        YBiquadState sd;
        sd.Run(d, x.data(), y.data(), int(x.size()));
        ExpectClose<YBiquadSection>(Reference(d, x), y, 1e-6);
        YBiquadState sf;
        sf.Run(f, x.data(), y.data(), int(x.size()));
        ExpectClose<YBiquadSectionFloat>(Reference(f, x), y, 1e-5);
    }
    // A step through a low-pass settles at its DC gain of one.
    std::vector<float> step(4000, 1.0f);
    YBiquadState s;
    // Input and output are the same buffer, which Run has to allow.
    s.Run(d, step.data(), step.data(), 4000);
    EXPECT_NEAR(1.0f, step.back(), 1e-6);
}

TEST(YBiquadStateTest, BlocksSplitAnywhereGiveTheSameOutput) {
    YBiquadSection d;
    YDesignFilter(d, YFilterType::HighShelf, 9.0, 5000.0, 48000.0, 0.7);
    const std::vector<float> x = Sine(301, 7000.0, 48000.0);
    std::vector<float> whole(x.size());
    YBiquadState a;
    a.Run(d, x.data(), whole.data(), int(x.size()));
    std::vector<float> parts(x);  // in place, in uneven blocks
    YBiquadState b;
    int at = 0;
    // The sizes add up to 301. The block of 0 must leave the delay line alone, and the blocks of 1
    // and 17 make sure that short runs round exactly as long ones do, since the comparison below
    // has no tolerance.
    for (int block : {1, 17, 0, 64, 100, 119}) {
        b.Run(d, parts.data() + at, parts.data() + at, block);
        at += block;
    }
    ASSERT_EQ(301, at);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(whole[i], parts[i]) << i;
}

TEST(YBiquadStateTest, HandlesFollowTheDesignByVersion) {
    YBiquadSectionFloat f;
    YDesignFilterFloat(f, YFilterType::LowPass, 0.0f, 1000.0f, 44100.0f, 0.7f);
    std::vector<float> x = Sine(64, 500.0, 44100.0);
    std::vector<float> y(64);
    YBiquadState s;
    // -1 can't match a designed section, whose count is 1 after its first design, so the first run
    // always loads the taps.
    EXPECT_EQ(-1, s.floatVersion);
    EXPECT_EQ(nullptr, s.floatState);
    s.Run(f, x.data(), y.data(), 64);
    YVecIirState* const handle = s.floatState;
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1, s.floatVersion);
    // Each precision has its own handle, created at its first use; a float run leaves the mixed
    // one null.
    EXPECT_EQ(nullptr, s.mixedState);
    // An unchanged design must neither replace the handle nor change the stored version.
    s.Run(f, x.data(), y.data(), 64);
    EXPECT_EQ(handle, s.floatState);
    EXPECT_EQ(1, s.floatVersion);

    // A redesign reloads the taps into the same handle and keeps the delay
    // line: the output differs from a state that starts silent.
    YDesignFilterFloat(f, YFilterType::HighPass, 0.0f, 1000.0f, 44100.0f, 0.7f);
    std::vector<float> kept(64), fresh(64);
    s.Run(f, x.data(), kept.data(), 64);
    EXPECT_EQ(handle, s.floatState);
    EXPECT_EQ(2, s.floatVersion);
    YBiquadState t;
    t.Run(f, x.data(), fresh.data(), 64);
    // The first sample shows the delay line that was kept. After 64 samples most of that
    // difference has died away, hence the wide tolerance on the last one.
    EXPECT_NE(fresh[0], kept[0]);
    EXPECT_NEAR(fresh[63], kept[63], 0.2);

    // A refused design still counts, so the next run reloads the old taps.
    EXPECT_THROW(YDesignFilterFloat(f, YFilterType::Enum(12), 0.0f, 1.0f, 44100.0f, 1.0f), YException);
    s.Run(f, x.data(), y.data(), 64);
    EXPECT_EQ(3, s.floatVersion);

    YBiquadSection d;
    YDesignFilter(d, YFilterType::Notch, 0.0, 1000.0, 44100.0, 1.0);
    s.Run(d, x.data(), y.data(), 64);
    EXPECT_NE(nullptr, s.mixedState);
    // The mixed version follows the count of d, designed once, and is independent of the float
    // version, now at 3.
    EXPECT_EQ(1, s.mixedVersion);

    // Release drops the handles but leaves the version numbers, and a second call with nothing
    // left to drop must be accepted.
    s.Release();
    EXPECT_EQ(nullptr, s.floatState);
    EXPECT_EQ(nullptr, s.mixedState);
    EXPECT_EQ(3, s.floatVersion);
    EXPECT_EQ(1, s.mixedVersion);
    s.Release();
}

TEST(YBiquadStateTest, WeightingSkipsTheBandAboveHalfTheRate) {
    YAudioBuffer buffer;
    // Half of 11025 Hz is 5512.5 Hz; bands above that can't be designed at this rate and have to
    // be left out.
    buffer.Prepare(2, 11025, 500, true);
    const std::vector<float> x = Sine(500, 3000.0, 11025.0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 500; ++i)
            buffer.data[c][i] = x[i];
    // The result is the number of channels, not of bands: the next test gets 2 for two empty
    // channels and 0 for none.
    EXPECT_EQ(2, YApplyWeightingBands(buffer));

    // Bands 0 to 2 alone, run by hand.
    std::vector<float> expected(x);
    for (int band = 0; band < 3; ++band) {
        YBiquadSectionFloat s;
        YDesignWeightingBandFloat(s, band, 11025.0f);
        // The bands run in series, each on the output of the one before, and each with a state of
        // its own.
        YBiquadState state;
        state.Run(s, expected.data(), expected.data(), 500);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 500; ++i)
            ASSERT_NEAR(expected[i], buffer.data[c][i], 1e-6) << c << " " << i;

    // Nothing carries over from one call to the next.
    YAudioBuffer again;
    again.Prepare(1, 11025, 500, true);
    for (int i = 0; i < 500; ++i)
        again.data[0][i] = x[i];
    YApplyWeightingBands(again);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(buffer.data[0][i], again.data[0][i]) << i;
}

TEST(YBiquadStateTest, WeightingOfEmptyBuffers) {
    YAudioBuffer silent;
    silent.Prepare(2, 44100, 0, true);
    EXPECT_EQ(2, YApplyWeightingBands(silent));
    EXPECT_EQ(0, silent.length);
    YAudioBuffer none;
    none.Prepare(0, 44100, 16, true);
    EXPECT_EQ(0, YApplyWeightingBands(none));
}

// Both chains are all-pass: a steady sine keeps its level on each output,
// and the two outputs stand about a quarter period apart.
TEST(YBiquadStateTest, AllPassPairsKeepLevelAndShiftPhase) {
    YAllPassPairBank bank;
    YDesignAllPassPairs(bank, 44100.0, 1);
    const int n = 8192;
    for (double f : {300.0, 1000.0, 5000.0}) {
        const std::vector<float> x = Sine(n, f, 44100.0);
        std::vector<float> a(n), b(n);
        // Every frequency starts with silent states, so no tail of the previous sine gets into the
        // sums.
        YBiquadState states[8];
        YRunAllPassPairs(bank, states, x.data(), a.data(), b.data(), n);
        double ex = 0, ea = 0, eb = 0, cross = 0;
        // The first half is left out, because the filters are still settling there.
        for (int i = n / 2; i < n; ++i) {
            ex += double(x[i]) * x[i];
            ea += double(a[i]) * a[i];
            eb += double(b[i]) * b[i];
            cross += double(a[i]) * b[i];
        }
        EXPECT_NEAR(1.0, ea / ex, 0.01) << f;
        EXPECT_NEAR(1.0, eb / ex, 0.01) << f;
        // cos of the phase difference
        EXPECT_LT(std::fabs(cross / std::sqrt(ea * eb)), 0.1) << f;

        // The input may be the first output.
        std::vector<float> shared(x), b2(n);
        YBiquadState other[8];
        YRunAllPassPairs(bank, other, shared.data(), shared.data(), b2.data(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(a[i], shared[i]) << i;
            ASSERT_EQ(b[i], b2[i]) << i;
        }
    }
    std::vector<float> x(16, 0.5f), a(16);
    YBiquadState states[8];
    // The input may not double as the second output; that is refused with an exception.
    EXPECT_THROW(YRunAllPassPairs(bank, states, x.data(), a.data(), x.data(), 16), YException);
}

}  // namespace
