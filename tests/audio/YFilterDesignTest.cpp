/*
 * Checks filter coefficients by evaluating the response they produce, and by exact comparison
 * where rounding matters. The helpers turn a section into a magnitude at one frequency, so most
 * tests state expected gains rather than coefficients. The design calls record their parameters
 * and raise a change count even when they then refuse the input, and several tests depend on that
 * order. Later tests cover all-pass pairs, weighting bands, resonant two-pole sections and
 * windowed sinc taps.
 */
#include "audio/YFilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "core/YException.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

const double kPi = 3.14159265358979323846;
// The guard is a float constant widened to double, which differs slightly from the double 1e-15.
// The exact comparisons below need this very value.
const double kGuard = double(1e-15f);

// |H| of a section at frequency f, from its difference equation.
template <class S>
double Magnitude(const S& s, double f, double fs) {
    // z1 is a delay of one sample at frequency f, and z2 a delay of two. The feedback coefficients
    // are stored negated, ready to be added in the difference equation, which is why the
    // denominator subtracts them.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = double(s.b0) + double(s.b1) * z1 + double(s.b2) * z2;
    const std::complex<double> den = 1.0 - double(s.negA1) * z1 - double(s.negA2) * z2;
    return std::abs(num / den);
}

// A magnitude of 0 gives minus infinity, so points of full rejection are compared as plain
// magnitudes instead.
double Db(double m) { return 20.0 * std::log10(m); }

// Returns the message and code of the exception, or an empty text with -1 if nothing was thrown.
// It takes a plain function pointer, so a lambda passed in can't capture anything.
std::pair<std::string, int> Thrown(void (*call)()) {
    try {
        call();
    } catch (const YException& e) {
        return {U8(e.Message()), e.Code()};
    }
    return {"", -1};
}

// Gain in dB at chosen frequencies for each shape, in both precisions.
TEST(YFilterDesignTest, ShapesHaveTheirGainsWhereExpected) {
    const double fs = 48000.0;
    struct Case {
        YFilterType::Enum type;
        double gain, frequency, q;
        double probe;
        double expectedDb;
    };
    // A shelf reaches half its decibels at its corner, so 10 dB gives 5 there and -8 gives -4. The
    // two-pole low-pass and high-pass have a gain equal to q at the corner: 20 * log10(0.7071) =
    // -3.01 and 20 * log10(2) = 6.02. The one-pole shapes ignore q, so theirs can be 0.
    const Case cases[] = {
        {YFilterType::Peak, 6.0, 1000.0, 1.0, 1000.0, 6.0},
        {YFilterType::Peak, -9.0, 2000.0, 4.0, 2000.0, -9.0},
        {YFilterType::Peak, 6.0, 1000.0, 1.0, 20.0, 0.0},
        {YFilterType::LowShelf, 10.0, 500.0, 0.707, 5.0, 10.0},
        {YFilterType::LowShelf, 10.0, 500.0, 0.707, 500.0, 5.0},
        {YFilterType::LowShelf, 10.0, 500.0, 0.707, 23999.0, 0.0},
        {YFilterType::HighShelf, -8.0, 4000.0, 0.707, 23999.0, -8.0},
        {YFilterType::HighShelf, -8.0, 4000.0, 0.707, 4000.0, -4.0},
        {YFilterType::HighShelf, -8.0, 4000.0, 0.707, 5.0, 0.0},
        {YFilterType::LowPass, 0.0, 1000.0, 0.70710678, 1.0, 0.0},
        {YFilterType::LowPass, 0.0, 1000.0, 0.70710678, 1000.0, -3.0103},
        {YFilterType::LowPass, 0.0, 1000.0, 2.0, 1000.0, 6.0206},
        {YFilterType::HighPass, 0.0, 1000.0, 0.70710678, 23999.0, 0.0},
        {YFilterType::HighPass, 0.0, 1000.0, 0.70710678, 1000.0, -3.0103},
        {YFilterType::BandPass, 0.0, 3000.0, 2.0, 3000.0, 0.0},
        {YFilterType::LowPass6, 0.0, 1000.0, 0.0, 0.001, 0.0},
        {YFilterType::HighPass6, 0.0, 1000.0, 0.0, 24000.0, 0.0},
    };
    for (const Case& c : cases) {
        YBiquadSection d;
        YDesignFilter(d, c.type, c.gain, c.frequency, fs, c.q);
        EXPECT_NEAR(c.expectedDb, Db(Magnitude(d, c.probe, fs)), 0.02) << int(c.type) << " at " << c.probe;
        // The float design is measured in double by the same helper, so a difference comes from
        // its coefficients and not from the measurement.
        YBiquadSectionFloat f;
        YDesignFilterFloat(f, c.type, float(c.gain), float(c.frequency), float(fs), float(c.q));
        EXPECT_NEAR(c.expectedDb, Db(Magnitude(f, c.probe, fs)), 0.02) << int(c.type) << " float at " << c.probe;
    }
    // The stop points are zeros of the transfer function.
    YBiquadSection notch;
    YDesignFilter(notch, YFilterType::Notch, 0.0, 3000.0, fs, 2.0);
    EXPECT_LT(Magnitude(notch, 3000.0, fs), 1e-6);
    EXPECT_NEAR(1.0, Magnitude(notch, 10.0, fs), 1e-3);
    YBiquadSection lp;
    YDesignFilter(lp, YFilterType::LowPass, 0.0, 1000.0, fs, 0.7);
    // The two-pole low-pass has its zeros at half the sample rate.
    EXPECT_LT(Magnitude(lp, fs / 2, fs), 1e-6);
}

TEST(YFilterDesignTest, PeakAtZeroDecibelsPassesUnchanged) {
    YBiquadSection s;
    YDesignFilter(s, YFilterType::Peak, 0.0, 1234.0, 44100.0, 0.9);
    // At 0 dB the numerator and denominator are the same polynomial, so b1 and b2 equal the
    // feedback coefficients with their sign turned back and the response is 1 at any frequency. b0
    // is 1 plus the guard.
    EXPECT_NEAR(1.0 + kGuard, s.b0, 1e-15);
    EXPECT_NEAR(-s.negA1, s.b1, 1e-14);
    EXPECT_NEAR(-s.negA2, s.b2, 1e-14);
    EXPECT_NEAR(1.0, Magnitude(s, 777.0, 44100.0), 1e-12);
}

TEST(YFilterDesignTest, LowPassAtQuarterRate) {
    YBiquadSection s;
    // A quarter of the rate makes the angle 90 degrees, with cosine 0 and sine 1, so negA1
    // vanishes. With q = 0.7071 the term sine / (2q) is 0.7071, giving b0 = 0.5 / 1.7071 = 0.2929,
    // b1 twice that, and negA2 = -(1 - 0.7071) / 1.7071 = -0.1716.
    YDesignFilter(s, YFilterType::LowPass, 0.0, 11025.0, 44100.0, 1.0 / std::sqrt(2.0));
    EXPECT_NEAR(0.292893, s.b0, 1e-6);
    EXPECT_NEAR(0.292893, s.b2, 1e-6);
    EXPECT_NEAR(0.585786, s.b1, 1e-6);
    EXPECT_NEAR(0.0, s.negA1, 1e-12);
    EXPECT_NEAR(-0.171573, s.negA2, 1e-6);
    EXPECT_EQ(1, s.changeCount);
    EXPECT_EQ(YFilterType::LowPass, s.type);
}

TEST(YFilterDesignTest, OnePoleShapesLeaveTheirZerosExact) {
    // The pole of the one-pole shapes: 2 * pi * 1000 / 44100 is 0.1425, and exp(-0.1425) is about
    // 0.867.
    const double e = std::exp(-2.0 * kPi * 1000.0 / 44100.0);
    YBiquadSection lp;
    YDesignFilter(lp, YFilterType::LowPass6, 0.0, 1000.0, 44100.0, 0.0);
    EXPECT_NEAR(0.867, lp.negA1, 1e-3);
    EXPECT_EQ(e + kGuard, lp.negA1);
    // These are exact comparisons, so the order of operations counts: the coefficient is finished
    // first and the guard added last.
    EXPECT_EQ((1.0 - e) + kGuard, lp.b0);
    // The guard goes only to coefficients in use. The unused ones must stay exactly zero, not
    // 1e-15.
    EXPECT_EQ(0.0, lp.b1);
    EXPECT_EQ(0.0, lp.b2);
    EXPECT_EQ(0.0, lp.negA2);

    YBiquadSection hp;
    YDesignFilter(hp, YFilterType::HighPass6, 0.0, 1000.0, 44100.0, 0.0);
    EXPECT_EQ((1.0 + e) / 2 + kGuard, hp.b0);
    // The guard is added after the sign change, so b1 isn't the exact negative of b0.
    EXPECT_EQ(-(1.0 + e) / 2 + kGuard, hp.b1);
    EXPECT_EQ(0.0, hp.b2);
    EXPECT_EQ(0.0, hp.negA2);

    YBiquadSectionFloat f;
    YDesignFilterFloat(f, YFilterType::LowPass6, 0.0f, 1000.0f, 44100.0f, 0.0f);
    EXPECT_EQ(0.0f, f.b2);
    EXPECT_EQ(0.0f, f.negA2);
    EXPECT_NEAR(e, f.negA1, 1e-7);
}

TEST(YFilterDesignTest, FloatDesignFollowsTheDoubleDesign) {
    // Runs through the filter types 0 to 9; the next test shows that 10 and -1 are refused.
    for (int t = 0; t <= 9; ++t) {
        YBiquadSection d;
        YBiquadSectionFloat f;
        YDesignFilter(d, YFilterType::Enum(t), 4.5, 2500.0, 44100.0, 0.8);
        YDesignFilterFloat(f, YFilterType::Enum(t), 4.5f, 2500.0f, 44100.0f, 0.8f);
        EXPECT_NEAR(d.b0, f.b0, 2e-6) << t;
        EXPECT_NEAR(d.b1, f.b1, 2e-6) << t;
        EXPECT_NEAR(d.b2, f.b2, 2e-6) << t;
        EXPECT_NEAR(d.negA1, f.negA1, 2e-6) << t;
        EXPECT_NEAR(d.negA2, f.negA2, 2e-6) << t;
    }
}

TEST(YFilterDesignTest, BadTypeKeepsCoefficientsAndCountsTheCall) {
    YBiquadSection s;
    YDesignFilter(s, YFilterType::Notch, 0.0, 500.0, 44100.0, 1.0);
    // A copy taken after a valid design, to compare with once the refused call has run.
    const YBiquadSection before = s;
    EXPECT_EQ(std::make_pair(std::string("Invalid filter type."), 2), Thrown([] {
                  YBiquadSection t;
                  YDesignFilter(t, YFilterType::Enum(10), 0.0, 1.0, 44100.0, 1.0);
              }));
    EXPECT_THROW(YDesignFilter(s, YFilterType::Enum(10), 3.0, 900.0, 48000.0, 2.0), YException);
    // The refused call still counts and stores its type, frequency and rate, so these fields
    // describe the last request. The five coefficients keep describing the last design that
    // succeeded.
    EXPECT_EQ(before.changeCount + 1, s.changeCount);
    EXPECT_EQ(10, s.type);
    EXPECT_EQ(900.0, s.frequency);
    EXPECT_EQ(48000.0, s.sampleRate);
    EXPECT_EQ(before.b0, s.b0);
    EXPECT_EQ(before.b1, s.b1);
    EXPECT_EQ(before.b2, s.b2);
    EXPECT_EQ(before.negA1, s.negA1);
    EXPECT_EQ(before.negA2, s.negA2);

    YBiquadSectionFloat f;
    EXPECT_THROW(YDesignFilterFloat(f, YFilterType::Enum(-1), 0.0f, 1.0f, 44100.0f, 1.0f), YException);
    EXPECT_EQ(1, f.changeCount);
}

// A quality or rate of zero would fill the section with non-finite numbers.
TEST(YFilterDesignTest, NonFiniteDesignsAreRefused) {
    EXPECT_EQ(std::make_pair(std::string("Invalid filter parameters."), 2), Thrown([] {
                  YBiquadSection t;
                  YDesignFilter(t, YFilterType::Peak, 0.0, 100.0, 44100.0, 0.0);
              }));
    YBiquadSection s;
    // A valid design comes first, so there are real coefficients to preserve. It and the three
    // refused calls below bring the count to 4.
    YDesignFilter(s, YFilterType::BandPass, 0.0, 100.0, 44100.0, 1.0);
    const double b0 = s.b0;
    EXPECT_THROW(YDesignFilter(s, YFilterType::BandPass, 0.0, 100.0, 0.0, 1.0), YException);
    EXPECT_THROW(YDesignFilter(s, YFilterType::LowPass6, 0.0, 100.0, -1.0, 1.0), YException);
    // NaN compares false with everything, so a plain test for q <= 0 would let it through; it must
    // be refused as well.
    EXPECT_THROW(YDesignFilter(s, YFilterType::BandPass, 0.0, 100.0, 44100.0, std::nan("")), YException);
    EXPECT_EQ(b0, s.b0);
    EXPECT_EQ(4, s.changeCount);
    YBiquadSectionFloat f;
    EXPECT_THROW(YDesignFilterFloat(f, YFilterType::HighPass, 0.0f, 100.0f, 44100.0f, -1.0f), YException);
    // The one-pole shapes do not use the quality.
    EXPECT_NO_THROW(YDesignFilterFloat(f, YFilterType::HighPass6, 0.0f, 100.0f, 44100.0f, 0.0f));
}

TEST(YFilterDesignTest, AllPassPairsHaveUnitMagnitude) {
    for (int preset = 0; preset < 4; ++preset) {
        YAllPassPairBank bank;
        YDesignAllPassPairs(bank, 44100.0, preset);
        for (int i = 0; i < 8; ++i) {
            const YBiquadSection& s = bank.sections[i];
            // Two chains of four sections are interleaved in the bank: even indices belong to
            // chain 0, odd ones to chain 1. The preset row keeps the chains apart, with 8 numbers
            // for each and a frequency and q per stage. Section 5 is chain 1, stage 2, and reads
            // entries 12 and 13.
            const int j = i % 2, stage = i / 2;
            EXPECT_EQ(kFilterTypeAllPass, s.type);
            EXPECT_EQ(YAllPassPairPresets[preset][8 * j + 2 * stage], s.frequency);
            EXPECT_EQ(YAllPassPairPresets[preset][8 * j + 2 * stage + 1], s.q);
            // An all-pass numerator is the denominator in reverse order, so b2 equals the leading
            // 1 and b0 equals the last feedback coefficient with its sign turned back.
            EXPECT_NEAR(1.0, s.b2, 1e-12);
            EXPECT_NEAR(-s.negA2, s.b0, 1e-12);
            for (double f : {20.0, 440.0, 5000.0, 15000.0, 22000.0})
                EXPECT_NEAR(1.0, Magnitude(s, f, 44100.0), 1e-9) << preset << " " << i << " " << f;
        }
    }
    YAllPassPairBank bank;
    // The presets run from 0 to 3, so 4 is the first one past the end.
    EXPECT_THROW(YDesignAllPassPairs(bank, 44100.0, 4), YException);
}

TEST(YFilterDesignTest, WeightingBandsAboveHalfTheRateAreIdentity) {
    YBiquadSection s[4];
    for (int band = 0; band < 4; ++band)
        YDesignWeightingBand(s[band], band, 11025.0);
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ(1, s[band].changeCount) << band;
    // Half of 11025 is 5512.5, below the roughly 6396.5 Hz of band 3. No design is counted for it,
    // and its coefficients pass the signal unchanged.
    EXPECT_EQ(0, s[3].changeCount);
    EXPECT_EQ(1.0, s[3].b0);
    EXPECT_EQ(0.0, s[3].b1);
    EXPECT_EQ(0.0, s[3].b2);
    EXPECT_EQ(0.0, s[3].negA1);
    EXPECT_EQ(0.0, s[3].negA2);
    EXPECT_NEAR(93.999, s[0].frequency, 1e-3);
    EXPECT_NEAR(1371.286, s[2].frequency, 1e-3);
    // Band 2 is 3 dB down at its own frequency, even at this low rate.
    EXPECT_NEAR(-3.0, Db(Magnitude(s[2], s[2].frequency, 11025.0)), 1e-6);

    YBiquadSectionFloat f[4];
    for (int band = 0; band < 4; ++band)
        YDesignWeightingBandFloat(f[band], band, 44100.0f);
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ(1, f[band].changeCount) << band;
    EXPECT_NEAR(6396.524, f[3].frequency, 1e-2);
    // The tolerance is wide here because 22000 Hz lies just under half the rate.
    EXPECT_NEAR(13.152, Db(Magnitude(f[3], 22000.0, 44100.0)), 0.6);
}

TEST(YFilterDesignTest, ResonantTwoPolesPassAndStopTheRightEnds) {
    struct Case {
        bool highPass;
        double resonance;
    };
    for (const Case c : {Case{false, 0.0}, Case{false, 1.0}, Case{true, 0.0}, Case{true, 1.0}}) {
        YResonantBiquad s;
        if (c.highPass)
            YDesignBilinearHighPassCoefficients(s, 2000.0, c.resonance, 44100.0);
        else
            YDesignBilinearCoefficients(s, 2000.0, c.resonance, 44100.0);
        EXPECT_EQ(2000.0, s.frequency);
        EXPECT_EQ(c.resonance, s.resonance);
        // 0 Hz and half the rate are the two ends of the spectrum. Each shape passes one at unit
        // gain and blocks the other, whatever the resonance.
        const double low = Magnitude(s, 0.0, 44100.0);
        const double high = Magnitude(s, 22050.0, 44100.0);
        EXPECT_NEAR(c.highPass ? 0.0 : 1.0, low, 1e-9);
        EXPECT_NEAR(c.highPass ? 1.0 : 0.0, high, 1e-9);
        // Resonance raises the response at the corner: damping 1.4 down to 0.1 or 0.02.
        const double damping = 1.4 + ((c.highPass ? 0.02 : 0.1) - 1.4) * c.resonance;
        // The gain at the corner is 1 / damping. At full resonance that is 10 for the low-pass and
        // 50 for the high-pass, and without resonance about 0.71 for both, so the product is 1 in
        // each case.
        EXPECT_NEAR(1.0, Magnitude(s, 2000.0, 44100.0) * damping, 1e-6);
    }
}

TEST(YFilterDesignTest, SincLengths) {
    struct Case {
        int length;
        double transition;
        int expectedLength, expectedActive;
    };
    // An even length becomes the next odd one, so that there is a centre tap, and the result stays
    // within 1 to 513: 100 gives 101, 0 gives 1 and 514 gives 513. A transition width can shorten
    // the active part, to 277 here, but not lengthen it: 64 gives 65 for both. A tiny width would
    // ask for far more taps and is held to the full length.
    const Case cases[] = {
        {1000, 0.0, 513, 513}, {100, 0.0, 101, 101}, {101, 0.0, 101, 101}, {514, 0.0, 513, 513},
        {0, 0.0, 1, 1},        {1000, 2000.0, 513, 277}, {64, 2000.0, 65, 65}, {1000, 1e-9, 513, 513},
    };
    for (const Case& c : cases) {
        YSincLowPass s;
        s.Design(10000.0f, 44100.0f, c.length, c.transition, false);
        EXPECT_EQ(c.expectedLength, s.length) << c.length;
        EXPECT_EQ(c.expectedActive, s.activeLength) << c.length;
    }
}

TEST(YFilterDesignTest, SincTapsAndWindow) {
    YSincLowPass centre;
    // The centre tap is twice the cutoff over the rate: 2 * 0.49 * 44100 / 88200 = 0.49. It sits
    // at index 256, the middle of 513 taps.
    centre.Design(0.49f * 44100.0f, 88200.0f, 1000, 0.0, false);
    EXPECT_FLOAT_EQ(0.49f, centre.taps[256]);

    YSincLowPass s;
    // 8000 / 176400 is the same ratio as 2000 / 44100 in the length test, so the active length is
    // again 277.
    s.Design(0.49f * 88200.0f, 176400.0f, 1000, 8000.0, false);
    ASSERT_EQ(277, s.activeLength);
    EXPECT_FLOAT_EQ(0.49f, s.taps[256]);
    // The active part reaches (277 - 1) / 2 = 138 taps to each side of the centre. They follow the
    // ideal low-pass sin(0.49 * pi * k) / (pi * k), and both sides hold identical values.
    for (int k = 1; k <= 138; ++k) {
        EXPECT_FLOAT_EQ(float(std::sin(k * double(0.49f) * kPi) / (k * kPi)), s.taps[256 + k]) << k;
        EXPECT_EQ(s.taps[256 + k], s.taps[256 - k]) << k;
    }
    // Outside the active part the taps are exactly zero, while the stored length stays 513.
    for (int k = 139; k <= 256; ++k) {
        EXPECT_EQ(0.0f, s.taps[256 + k]);
        EXPECT_EQ(0.0f, s.taps[256 - k]);
    }

    // Kept aside because the windowed design below overwrites the taps in place.
    float plain[513];
    for (int i = 0; i < 513; ++i)
        plain[i] = s.taps[i];
    s.Design(0.49f * 88200.0f, 176400.0f, 1000, 8000.0, true);
    EXPECT_EQ(YSignalWindowType::Kaiser, s.window.type);
    ASSERT_EQ(277, s.window.size);
    // The window spans only the active taps, which start at 256 - 138 = 118. Window value i
    // therefore belongs to tap 118 + i.
    for (int i = 0; i < 277; ++i)
        EXPECT_EQ(plain[118 + i] * s.window.values[i], s.taps[118 + i]) << i;
    EXPECT_EQ(0.0f, s.taps[117]);
    EXPECT_EQ(0.0f, s.taps[0]);

    // A windowed low-pass passes DC at unit gain.
    YSincLowPass lp;
    lp.Design(5000.0f, 44100.0f, 255, 0.0, true);
    double dc = 0.0;
    for (int i = 0; i < lp.length; ++i)
        dc += lp.taps[i];
    EXPECT_NEAR(1.0, dc, 1e-3);
}

TEST(YFilterDesignTest, SincRefusesImpossibleSizes) {
    YSincLowPass s;
    // A valid design first, so the check at the end can show that the refused calls leave its
    // length alone. A negative length is refused, unlike 0, which the length test shows becoming
    // 1.
    s.Design(1000.0f, 44100.0f, 11, 0.0, false);
    EXPECT_THROW(s.Design(1000.0f, 44100.0f, -5, 0.0, false), YException);
    EXPECT_THROW(s.Design(1000.0f, 0.0f, 11, 0.0, false), YException);
    EXPECT_EQ(11, s.length);
}

}  // namespace
