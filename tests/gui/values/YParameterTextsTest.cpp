/*
 * Pins down a family of text functions that work in two directions through one call. Given an
 * empty text they format the parameter's current value; given any other text they parse it, write
 * the result into the same parameter and answer an empty string. The table tests drive the two
 * directions separately, and the later ones reuse one parameter across calls, so there the order
 * of the statements matters. Most functions work on the real value, while note lengths work on the
 * enumeration index.
 */
#include "gui/values/YParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/gui/values/YValueTestUtil.h"

namespace {

// Builds a fresh real parameter whose fourth initializer is the current value. The list is
// positional, so reordering the fields of the real part would silently change what the cases test.
YPluginParameter Real(double value) {
    YPluginParameter p;
    p.type = YPluginParameter::kReal;
    p.real = {0.0, 1.0, 0.0, value, 0.0};
    return p;
}

// The degree sign as its two UTF-8 bytes. Being a std::string, it lets the expected texts below be
// joined with plus.
const std::string kDegree = "\xC2\xB0";

struct ShowCase {
    YPluginParameterTextFunction function;
    double value;
    const char* shown;
};

// The rows fix units, precision and limits. Log frequency 3.0 shows 10^3 = 1000 Hz, squared time
// 0.25 shows sqrt(0.25) s = 500 ms, and square-root volume 0.5 is a gain of 0.25, about -12.0 dB.
// Halves round upwards: 12.5 gives 13%, but -12.5 gives -12%. The word "Disabled" still applies at
// 0.00001 and gives way to a number just above it.
TEST(YParameterTextsTest, AnEmptyTextShowsTheValueAndChangesNothing) {
    const ShowCase cases[] = {
        {YFrequencyParameterText, 440.0, "440 Hz"},
        {YFrequencyParameterText, 15500.0, "15.5 kHz"},
        {YFrequencyParameterText, 0.5, "0.5000 Hz"},
        {YLogFrequencyParameterText, 3.0, "1000 Hz"},
        {YLogFrequencyParameterText, 2.0, "100 Hz"},
        {YTimeParameterText, 0.25, "250 ms"},
        {YTimeParameterText, 0.005, "5.0 ms"},
        {YTimeOrDisabledParameterText, 0.25, "250 ms"},
        {YTimeOrDisabledParameterText, 0.0, "Disabled"},
        {YTimeOrDisabledParameterText, 0.00001, "Disabled"},
        {YTimeOrDisabledParameterText, 0.0000101, "0.010 ms"},
        {YTimeOrPeakParameterText, 0.0, "Peak"},
        {YTimeOrPeakParameterText, -1.0, "Peak"},
        {YTimeOrPeakParameterText, 0.002, "2.0 ms"},
        {YRoundPercentsParameterText, 0.5, "50%"},
        {YRoundPercentsParameterText, 0.125, "13%"},
        {YRoundPercentsParameterText, 0.1249, "12%"},
        {YRoundPercentsParameterText, -0.125, "-12%"},
        {YDistanceParameterText, 0.1, "33 m"},
        {YDistanceParameterText, 0.01, "3.3 m"},
        {YDistanceParameterText, 0.001, "0.33 m"},
        {YDistanceParameterText, 10.0 / 330.0, "10.0 m"},
        {YSquaredTimeParameterText, 0.25, "500 ms"},
        {YSquaredTimeParameterText, 0.0000009, "0 ms"},
        {YSquaredTimeParameterText, 0.00000099, "0 ms"},
        {YSquaredTimeParameterText, 0.01, "100 ms"},
        {YVolumeParameterText, 1.0, "0.00 dB"},
        {YVolumeParameterText, 0.1, "-20.0 dB"},
        {YVolumeParameterText, 0.0, "silence"},
        {YSqrtVolumeParameterText, 0.5, "-12.0 dB"},
        {YSqrtVolumeParameterText, 1.0, "0.00 dB"},
        {YPanParameterText, 0.5, "50% right"},
        {YPanParameterText, -1.0, "100% left"},
        {YPanParameterText, 0.0, "center"},
        {YPercentsParameterText, 0.5, "50.0%"},
        {YPercentsParameterText, 0.005, "0.50%"},
    };
    for (const ShowCase& c : cases) {
        YPluginParameter p = Real(c.value);
        EXPECT_EQ(Str(c.function(p, YString())), c.shown) << c.value << " " << c.shown;
        // Compared exactly, because formatting must not write to the parameter, not even a rounded
        // value.
        EXPECT_EQ(p.real.value, c.value);
    }
    // A phase of 1.0 is a full turn, so 0.25 gives 90 degrees. Zero drops the decimals of the
    // percentage.
    YPluginParameter phase = Real(0.25);
    EXPECT_EQ(Str(YDegreesParameterText(phase, YString())), "90" + kDegree + " (25.0%)");
    phase.real.value = 0.0;
    EXPECT_EQ(Str(YDegreesParameterText(phase, YString())), "0" + kDegree + " (0%)");
}

// One parse: the text handed in and the real value expected afterwards.
struct StoreCase {
    YPluginParameterTextFunction function;
    const char* text;
    double stored;
};

TEST(YParameterTextsTest, ATextIsReadByItsLeadingNumberStoredUnclampedAndAnswersEmpty) {
    // Differs from every stored result in the table, so a row expecting kStart proves that the
    // text was rejected without a write. Frequencies reject zero, negative and unreadable input
    // this way, whereas a time without a number stores 0.0.
    const double kStart = 0.75;
    const StoreCase cases[] = {
        {YFrequencyParameterText, "440 Hz", 440.0},
        {YFrequencyParameterText, "0", kStart},
        {YFrequencyParameterText, "-5", kStart},
        {YFrequencyParameterText, "kHz", kStart},
        {YLogFrequencyParameterText, "1000", 3.0},
        {YLogFrequencyParameterText, "0", kStart},
        {YDegreesParameterText, "90", 0.25},
        {YDegreesParameterText, "720", 2.0},
        {YTimeParameterText, "250 ms", 0.25},
        {YTimeParameterText, "abc", 0.0},
        {YTimeOrDisabledParameterText, "Disabled", 0.0},
        {YTimeOrDisabledParameterText, "20", 0.02},
        {YTimeOrPeakParameterText, "3", 0.003},
        {YRoundPercentsParameterText, "25%", 0.25},
        {YDistanceParameterText, "33 m", 0.1},
        {YSquaredTimeParameterText, "500", 0.25},
        {YVolumeParameterText, "-6 dB", std::pow(10.0, -0.3)},
        {YVolumeParameterText, "+6", std::pow(10.0, 0.3)},
        {YVolumeParameterText, "silence", 1.0},
        {YSqrtVolumeParameterText, "-6", std::sqrt(std::pow(10.0, -0.3))},
        {YPanParameterText, "-100", -1.0},
        {YPanParameterText, "25% left", 0.25},
        {YPanParameterText, "300", 3.0},
        {YPercentsParameterText, "250", 2.5},
    };
    for (const StoreCase& c : cases) {
        YPluginParameter p = Real(kStart);
        EXPECT_EQ(Str(c.function(p, YString(c.text))), "") << c.text;
        // The tolerance absorbs rounding in the divisions, powers and roots. Results beyond 1.0
        // are expected too: 720 degrees stores 720 / 360 = 2.0.
        EXPECT_NEAR(p.real.value, c.stored, 1e-12) << c.text;
    }
}

// -6 dB is a gain of 10^(-6/20) = 0.501187. The square-root variant stores the root of that,
// 0.70795, and must square it again before showing decibels.
TEST(YParameterTextsTest, VolumesGoBackToTheirText) {
    YPluginParameter p = Real(0.0);
    YSqrtVolumeParameterText(p, YString("-6"));
    EXPECT_NEAR(p.real.value, 0.70795, 1e-5);
    EXPECT_EQ(Str(YSqrtVolumeParameterText(p, YString())), "-6.00 dB");
    // Overwrites the root stored above; the same parameter now holds the plain gain.
    YVolumeParameterText(p, YString("-6"));
    EXPECT_NEAR(p.real.value, 0.501187, 1e-6);
    EXPECT_EQ(Str(YVolumeParameterText(p, YString())), "-6.00 dB");
}

TEST(YParameterTextsTest, TheSecondValueDecidesTheWordWhenFlagged) {
    YPluginParameter p = Real(0.25);
    // Zero would select the word, but without the flag it is ignored and 0.25 alone decides.
    p.real.second = 0.0;
    EXPECT_EQ(Str(YTimeOrDisabledParameterText(p, YString())), "250 ms");
    p.flags |= YPluginParameter::kUseSecondValue;
    EXPECT_EQ(Str(YTimeOrDisabledParameterText(p, YString())), "Disabled");
    EXPECT_EQ(Str(YTimeOrPeakParameterText(p, YString())), "Peak");
    // The word only replaces the text; the value shown is still the current one.
    p.real.second = 0.5;
    // The reverse combination: the current value is zero, yet the flagged second value of 0.5
    // keeps the word away, so a plain "0 ms" appears.
    p.real.value = 0.0;
    EXPECT_EQ(Str(YTimeOrDisabledParameterText(p, YString())), "0 ms");
    // Storing ignores the flag.
    EXPECT_EQ(Str(YTimeOrPeakParameterText(p, YString("40"))), "");
    // 40 ms goes into the current value as seconds, and the second value keeps its 0.5.
    EXPECT_DOUBLE_EQ(p.real.value, 0.04);
    EXPECT_EQ(p.real.second, 0.5);
}

// Index n stands for the note length 1 / 2^n. Parsing skips the first four characters whatever
// they are, as "xxxx128" shows, and rounds the base-2 logarithm of the rest to the nearest index:
// 23 gives 4.52 and so 5, 22 gives 4.46 and so 4.
TEST(YParameterTextsTest, NoteLengthsWorkOnTheListIndex) {
    YPluginParameter p;
    p.type = YPluginParameter::kEnumeration;
    // A marker in the real part, checked after the stores to prove that only the enumeration part
    // is written.
    p.real.value = 123.0;
    struct Case {
        const char* text;
        int32 index;
    } stores[] = {
        {"1 / 16", 4}, {"1 / 1", 0}, {"1 / 2", 1}, {"1 / 24", 5}, {"1 / 23", 5}, {"1 / 22", 4}, {"xxxx128", 7},
    };
    for (const Case& c : stores) {
        // An index no row expects, so a missing write cannot pass, not even for index 0.
        p.enumeration.value = -7;
        EXPECT_EQ(Str(YNoteLengthParameterText(p, YString(c.text))), "") << c.text;
        EXPECT_EQ(p.enumeration.value, c.index) << c.text;
    }
    EXPECT_EQ(p.real.value, 123.0);
    // No denominator: the index stays.
    for (const char* text : {"1 / ", "1 /", "1 / 0", "1 / -4", "1 / x"}) {
        // Set again for each text, so that one wrong write cannot affect the next check.
        p.enumeration.value = 3;
        YNoteLengthParameterText(p, YString(text));
        EXPECT_EQ(p.enumeration.value, 3) << text;
    }
    // Indices wrap modulo 32: 32 shows the same as 0, and -1 the same as 31. The denominator for
    // 31 is 2^31, which needs an unsigned 32-bit or wider type to print as positive.
    struct Shown {
        int32 index;
        const char* text;
    } shown[] = {{4, "1 / 16"}, {0, "1 / 1"}, {30, "1 / 1073741824"}, {31, "1 / 2147483648"},
                 {32, "1 / 1"}, {-1, "1 / 2147483648"}};
    for (const Shown& s : shown) {
        p.enumeration.value = s.index;
        EXPECT_EQ(Str(YNoteLengthParameterText(p, YString())), s.text) << s.index;
    }
}

}  // namespace
