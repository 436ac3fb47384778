/*
 * Checks number values that show themselves in a unit: frequency, time, pitch, degrees, volume,
 * pan, percent and stepped values. The tests set a value through typed text, stored text or a
 * position from 0 to 1, then read back the number, the text and the position. Typed text is in the
 * shown unit while the stored number may be a logarithm, a fraction or an amplitude, so many
 * checks are about that conversion. Comparisons are exact where the arithmetic is exact and use a
 * tolerance where logarithms or powers round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"
#include "gui/values/YValueUnits.h"
#include "YValueTestUtil.h"

TEST(YValueFrequencyTest, DefaultConstruction) {
    YValueFrequency value;
    EXPECT_EQ(1000.0, value.GetValue());
    EXPECT_EQ(1000.0, value.GetDefault());
    EXPECT_EQ(20.0, value.GetMinimum());
    EXPECT_EQ(20000.0, value.GetMaximum());
    EXPECT_EQ(1.0, value.GetIncrement());
    EXPECT_EQ(100.0, value.GetMaximalIncrement());
    EXPECT_DOUBLE_EQ(std::log10(20.0), value.GetLogMinimum());
    EXPECT_EQ("1000 Hz", Str(value.GetText()));
}

TEST(YValueFrequencyTest, PositionsAreLogarithmic) {
    YValueFrequency value;
    // This is the geometric mean of the bounds, sqrt(20 * 20000) = 632.4555, so its logarithm lies
    // halfway between theirs.
    value.SetStorageText("632.455532");
    EXPECT_NEAR(0.5, value.GetNormalized(), 1e-9);
    value.SetNormalized(0.0);
    EXPECT_NEAR(20.0, value.GetValue(), 1e-9);
    value.SetNormalized(1.0);
    EXPECT_NEAR(20000.0, value.GetValue(), 1e-9);
    // The range covers three decades, so a third of the way is one decade above the minimum: 20 *
    // 10 = 200.
    EXPECT_TRUE(value.SetNormalized(1.0 / 3.0));
    EXPECT_NEAR(200.0, value.GetValue(), 1e-9);
    EXPECT_EQ("2000 Hz", Take(value.GetContentForNormalized(2.0 / 3.0)));
    // Four thirds of three decades is four decades, 20 * 10000 = 200000 Hz, which is past the
    // maximum and far enough up to be written in kHz.
    EXPECT_EQ("200.0 kHz", Take(value.GetContentForNormalized(4.0 / 3.0)));  // not clamped
}

TEST(YValueFrequencyTest, FlatRangeReportsTheEnd) {
    // With equal bounds the logarithmic span is zero and a division by it would give no usable
    // position, so 1.0 is reported.
    YValueFrequency value(YLink<double>(50.0), 50.0, 50.0);
    EXPECT_EQ(1.0, value.GetNormalized());
}

TEST(YValueFrequencyTest, DefinitionRecomputesTheLogarithms) {
    YValueFrequency value;
    auto definition = Element({{"min", "50"}, {"max", "5000"}});
    value.LoadDefinition(*definition);
    EXPECT_DOUBLE_EQ(std::log10(50.0), value.GetLogMinimum());
    EXPECT_DOUBLE_EQ(std::log10(5000.0), value.GetLogMaximum());
    // The new range has two decades, and 500 is one decade above 50. With the old logarithms the
    // position would be about 0.47.
    value.SetStorageText("500");
    EXPECT_NEAR(0.5, value.GetNormalized(), 1e-12);
}

TEST(YValueFrequencyTest, RangesAtOrBelowZeroAreRefusedWithoutChange) {
    YValueFrequency value;
    for (const char* bad : {"0", "-20", "nan"}) {
        // The id and the value stand beside the bad minimum so that a definition applied halfway
        // would show up as a changed name or number.
        auto definition = Element({{"id", "cutoff"}, {"min", bad}, {"value", "440"}});
        EXPECT_THROW(value.LoadDefinition(*definition), YException) << bad;
        EXPECT_EQ(20.0, value.GetMinimum());
        EXPECT_EQ(1000.0, value.GetValue());
        EXPECT_EQ("value", Str(value.GetName()));
    }
    auto badMax = Element({{"max", "0"}});
    EXPECT_THROW(value.LoadDefinition(*badMax), YException);
    EXPECT_EQ(20000.0, value.GetMaximum());
    // The constructor keeps the same rule as the definition: a minimum of 0 has no logarithm.
    EXPECT_THROW(YValueFrequency(YLink<double>(1.0), 0.0, 100.0), YException);
}

TEST(YValueFrequencyTest, TypedTextsAreReadByTheirLeadingNumber) {
    YValueFrequency value;
    EXPECT_TRUE(value.SetText("440 Hz"));
    EXPECT_EQ(440.0, value.GetValue());
    // SetText returns whether the stored number changed. Here 440 becomes 2, is raised to the
    // minimum 20 and counts as a change; the next text also ends at 20 and therefore returns
    // false.
    EXPECT_TRUE(value.SetText("2 kHz"));  // the unit does not scale
    EXPECT_EQ(20.0, value.GetValue());
    EXPECT_FALSE(value.SetText("Hz"));  // 0, clamped back to the minimum
}

TEST(YValueFrequencyTest, LogarithmicValue) {
    YValueFrequencyLog value;
    // The stored number is the base 10 logarithm of the frequency, so 2.0 stands for 100 Hz. The
    // increments are a thousandth and a hundredth of the span of 3.
    EXPECT_EQ(2.0, value.GetValue());
    EXPECT_DOUBLE_EQ(0.003, value.GetIncrement());
    EXPECT_DOUBLE_EQ(0.03, value.GetMaximalIncrement());
    EXPECT_EQ("100 Hz", Str(value.GetText()));
    EXPECT_TRUE(value.SetText("1000"));
    EXPECT_EQ(3.0, value.GetValue());
    // Zero and negative frequencies have no logarithm, so ParseText refuses them and the 3.0 from
    // the text before stays.
    EXPECT_FALSE(value.ParseText("0"));
    EXPECT_FALSE(value.ParseText("-5"));
    EXPECT_EQ(3.0, value.GetValue());
    EXPECT_EQ("20.0 Hz", Take(value.GetContentForNormalized(0.0)));
    EXPECT_NEAR((3.0 - std::log10(20.0)) / 3.0, value.GetNormalized(), 1e-12);  // linear in log10

    YValueFrequencyLog defined;
    auto definition = Element({{"min", "100"}});
    defined.LoadDefinition(*definition);
    EXPECT_EQ(100.0, defined.GetMinimum());  // a logarithm, not hertz
}

TEST(YValueFrequencyTest, LinearValue) {
    YValueFrequencyLinear value;
    // The span is 20000 - 20 = 19980, and the two increments are a thousandth and a hundredth of
    // it.
    EXPECT_DOUBLE_EQ(19.98, value.GetIncrement());
    EXPECT_DOUBLE_EQ(199.8, value.GetMaximalIncrement());
    EXPECT_EQ("1000 Hz", Str(value.GetText()));
    // The middle is 20 + 0.5 * 19980 = 10010. Unlike GetText above, this text has four decimals
    // and no unit.
    EXPECT_EQ("10010.0000", Take(value.GetContentForNormalized(0.5)));  // the plain format
    EXPECT_TRUE(value.SetText("250 Hz"));
    EXPECT_EQ(250.0, value.GetValue());
    EXPECT_DOUBLE_EQ((250.0 - 20.0) / 19980.0, value.GetNormalized());
}

TEST(YValueTimeTest, MillisecondTexts) {
    YValueTimeMS value;
    EXPECT_EQ(1.0, value.GetValue());
    // The increments are float constants widened to double, so the expected numbers must take the
    // same way; a plain 0.001 would not compare equal.
    EXPECT_EQ(double(0.001f), value.GetIncrement());
    EXPECT_EQ(double(0.01f), value.GetMaximalIncrement());
    // Typed numbers are milliseconds and the stored number is seconds, so 250 is kept as 0.25. The
    // 2000 typed below would be 2.0 and is cut to the maximum 1.0.
    EXPECT_TRUE(value.SetText("250"));
    EXPECT_EQ(0.25, value.GetValue());
    EXPECT_EQ("250 ms", Str(value.GetText()));
    EXPECT_TRUE(value.SetText("2000"));
    EXPECT_EQ(1.0, value.GetValue());
    EXPECT_EQ("500 ms", Take(value.GetContentForNormalized(0.5)));
    value.SetNormalized(0.0);
    value.IncrementSteps(250);
    // 250 steps of the widened float 0.001 add up to slightly more than 0.25, which is why the
    // expected number has this tail.
    EXPECT_EQ(0.2500000118743628, value.GetValue());
}

TEST(YValuePitchTest, SignedTwoDecimals) {
    YValuePitch value;
    EXPECT_EQ("+1.00", Str(value.GetText()));
    EXPECT_EQ(double(0.1f), value.GetIncrement());
    EXPECT_EQ(1.0, value.GetMaximalIncrement());
    EXPECT_EQ("+0.25", Take(value.GetContentForNormalized(0.0)));
    EXPECT_TRUE(value.SetText("+2.5"));
    EXPECT_EQ(2.5, value.GetValue());
}

TEST(YValueDegreesTest, TurnsInDegrees) {
    // The number is a fraction of a full turn: 0.25 * 360 = 90 degrees, and a typed 180 goes back
    // to 180 / 360 = 0.5.
    YValueDegreesFrom01 value(YLink<double>(0.25), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(0.001, value.GetIncrement());
    // The two escaped bytes are the degree sign in UTF-8. The space after them ends the escape,
    // which would otherwise swallow following hex digits.
    EXPECT_EQ("90\xC2\xB0 (25.0%)", Str(value.GetText()));
    EXPECT_TRUE(value.SetText("180"));
    EXPECT_DOUBLE_EQ(0.5, value.GetValue());
    EXPECT_EQ("0\xC2\xB0 (0%)", Take(value.GetContentForNormalized(0.0)));
}

TEST(YValueVolumeTest, DecibelTexts) {
    YValueVolume value;
    EXPECT_EQ(1.0, value.GetValue());
    // These are the floats 0.0004 and 0.1 widened to double. They do not follow the range, as the
    // linked value from 0 to 2 below has the same small increment.
    EXPECT_EQ(0.00039999998989515007, value.GetIncrement());
    EXPECT_EQ(0.10000000149011612, value.GetMaximalIncrement());
    EXPECT_EQ("0.00 dB", Str(value.GetText()));
    // Typed decibels become an amplitude through 10^(dB / 20), so -6 gives 0.501187.
    EXPECT_TRUE(value.SetText("-6"));
    EXPECT_NEAR(0.501187, value.GetValue(), 1e-6);
    // +6 dB would be an amplitude of about 1.995 and is cut to 1.0. Typing it again changes
    // nothing, so the second call returns false.
    EXPECT_TRUE(value.SetText("+6 dB"));
    EXPECT_EQ(1.0, value.GetValue());
    EXPECT_FALSE(value.SetText("+6 dB"));
    EXPECT_FALSE(value.SetText("silence"));  // 0 dB
    EXPECT_EQ("-6.02 dB", Take(value.GetContentForNormalized(0.5)));

    YValueVolume linked(YLink<double>(0.5), 0.0, 2.0);
    EXPECT_EQ(0.00039999998989515007, linked.GetIncrement());
    YXmlItem state;
    value.SetNormalized(0.5);
    value.SaveToXml(state);
    EXPECT_EQ("0.500000000000", Attribute(state, "value"));  // the amplitude, not decibels
}

TEST(YValueVolumeTest, FourthPowerCurve) {
    YValueVolumeNonLinear value(YLink<double>(1.0), 0.0, 1.0);
    // The amplitude is the fourth power of the position: 0.5^4 = 0.0625, which is 20 *
    // log10(0.0625) = -24.1 dB.
    EXPECT_TRUE(value.SetNormalized(0.5));
    EXPECT_EQ(0.0625, value.GetValue());
    EXPECT_EQ("-24.1 dB", Str(value.GetText()));
    EXPECT_EQ(0.5, value.GetNormalized());
    EXPECT_EQ("-24.1 dB", Take(value.GetContentForNormalized(0.5)));
    YValueVolumeNonLinear flat(YLink<double>(0.5), 0.5, 0.5);
    EXPECT_EQ(1.0, flat.GetNormalized());
}

TEST(YValueVolumeTest, FourthPowerStepsMoveInPositions) {
    YValueVolumeNonLinear value(YLink<double>(0.0), 0.0, 1.0);
    EXPECT_FALSE(value.IncrementSteps(-1));
    EXPECT_EQ(0.0, value.GetValue());
    // A step moves the position by 0.001, so the amplitude goes from 0 to 0.001^4. At either end a
    // step that cannot move returns false.
    EXPECT_TRUE(value.IncrementSteps(1));
    EXPECT_DOUBLE_EQ(std::pow(0.001, 4.0), value.GetValue());
    value.SetNormalized(1.0);
    EXPECT_FALSE(value.IncrementSteps(1));
    EXPECT_EQ(1.0, value.GetValue());
    value.SetNormalized(0.5);
    EXPECT_TRUE(value.Increment(1, 0));  // linear in the amplitude
    EXPECT_DOUBLE_EQ(0.0625 + 0.001, value.GetValue());
}

TEST(YValuePanTest, LeftAndRight) {
    YValuePan value;
    EXPECT_EQ(0.0, value.GetValue());
    EXPECT_EQ(0.009999999776482582, value.GetIncrement());
    EXPECT_EQ("center", Str(value.GetText()));
    // Typed numbers are percents and the sign picks the side: 25 is a quarter to the right, -100
    // is fully left.
    EXPECT_TRUE(value.SetText("25"));
    EXPECT_EQ(0.25, value.GetValue());
    EXPECT_EQ("25% right", Str(value.GetText()));
    EXPECT_TRUE(value.SetText("-100"));
    EXPECT_EQ(-1.0, value.GetValue());
    // The number 25 has no minus sign, so the value lands on the right in spite of the word.
    EXPECT_TRUE(value.SetText("25% left"));  // the words are not read
    EXPECT_EQ(0.25, value.GetValue());
    EXPECT_EQ("100% left", Take(value.GetContentForNormalized(0.0)));
    // Positions run from -1 to 1, so 0.7 gives -1 + 0.7 * 2 = 0.4.
    EXPECT_EQ("40% right", Take(value.GetContentForNormalized(0.7)));
}

TEST(YValuePercentsTest, Fractions) {
    YValuePercents value;
    EXPECT_DOUBLE_EQ(0.001, value.GetIncrement());
    EXPECT_DOUBLE_EQ(0.01, value.GetMaximalIncrement());
    EXPECT_EQ("0.00%", Str(value.GetText()));
    EXPECT_TRUE(value.SetText("50 %"));
    EXPECT_EQ("50.0%", Str(value.GetText()));
    EXPECT_EQ("75.0%", Take(value.GetContentForNormalized(0.75)));
}

TEST(YValueStepTest, SnapsToTheGridThenClamps) {
    YValueStepDouble value(YLink<double>(0.0), 0.0, 1.0);
    value.SetStepSize(0.25);
    const struct {
        // 0.37 is 1.48 steps and goes down to one; 0.375 is exactly 1.5 steps and goes up to two.
        // 1.2 is 4.8 steps, snaps to 1.25 and is then clamped to 1.0.
        double in, out;
    } cases[] = {{0.37, 0.25}, {0.375, 0.5}, {1.2, 1.0}, {-0.1, 0.0}, {0.875, 1.0}};
    for (const auto& c : cases) {
        value.SetStorageText(YString::FromDouble(c.in, 6));
        value.Constrain();
        EXPECT_EQ(c.out, value.GetValue()) << c.in;
    }
}

TEST(YValueStepTest, NegativeHalvesRoundUp) {
    YValueStepDouble value(YLink<double>(0.0), -10.0, 10.0);
    value.SetStepSize(1.0);
    // Halves go towards the larger number, as with floor(x + 0.5): -0.5 becomes 0 and -1.5 becomes
    // -1. Rounding with std::round would give -1 and -2.
    value.SetStorageText("-0.5");
    value.Constrain();
    EXPECT_EQ(0.0, value.GetValue());
    value.SetStorageText("-1.5");
    value.Constrain();
    EXPECT_EQ(-1.0, value.GetValue());
}

TEST(YValueStepTest, OffGridBoundsStayReachable) {
    YValueStepDouble value(YLink<double>(0.0), 0.0, 0.9);
    value.SetStepSize(0.25);
    // Clamping has to come after snapping; the other way round, 0.9 would snap to 1.0 and stay
    // above the maximum.
    value.SetNormalized(1.0);
    EXPECT_EQ(0.9, value.GetValue());  // 1.0 on the grid, clamped to 0.9
}

TEST(YValueStepTest, ConstrainAlwaysMarksTheValueSet) {
    // An empty link leaves the value unset. Constrain writes its result back even when the number
    // does not move, and that write marks it as set.
    YValueStepDouble value(YLink<double>(), 0.0, 1.0);
    EXPECT_FALSE(value.IsSet());
    value.Constrain();
    EXPECT_TRUE(value.IsSet());
}

TEST(YValueStepTest, DefinitionReadsTheStep) {
    YValueStepDouble value;
    EXPECT_EQ(0.01, value.GetStepSize());
    EXPECT_DOUBLE_EQ(0.1, value.GetIncrement());
    auto definition = Element({{"step", "0.5"}, {"max", "10"}});
    value.LoadDefinition(*definition);
    EXPECT_EQ(0.5, value.GetStepSize());
    // 3.3 is 6.6 steps of 0.5, which rounds to 7 steps, or 3.5.
    EXPECT_TRUE(value.SetText("3.3"));
    EXPECT_EQ(3.5, value.GetValue());
    auto noStep = Element({{"max", "20"}});
    YValueStepDouble plain;
    plain.LoadDefinition(*noStep);
    EXPECT_EQ(0.01, plain.GetStepSize());
}

TEST(YValueStepTest, AStepThatIsNotAboveZeroIsRefusedWithoutChange) {
    YValueStepDouble value;
    for (const char* bad : {"0", "-0.5", "abc", "inf", "nan"}) {
        // The maximum comes along so that a partly applied definition would be seen as 10 instead
        // of 100.
        auto definition = Element({{"step", bad}, {"max", "10"}});
        EXPECT_THROW(value.LoadDefinition(*definition), YException) << bad;
        EXPECT_EQ(0.01, value.GetStepSize());
        EXPECT_EQ(100.0, value.GetMaximum());
    }
    EXPECT_THROW(value.SetStepSize(0.0), YException);
}

TEST(YValueStepTest, SteppedPercents) {
    YValueStepPercents value(YLink<double>(0.0), 0.0, 1.0);
    value.SetStepSize(0.1);
    // 33 percent is 0.33, or 3.3 steps of 0.1, and snaps to three steps. Three times 0.1 is not
    // exactly the literal 0.3, hence the tolerant comparison.
    EXPECT_TRUE(value.SetText("33"));
    EXPECT_DOUBLE_EQ(0.3, value.GetValue());
    EXPECT_EQ("30.0%", Str(value.GetText()));
    EXPECT_EQ("50.0%", Take(value.GetContentForNormalized(0.5)));
    YXmlItem state;
    value.SaveToXml(state);
    EXPECT_EQ("0.300000000000", Attribute(state, "value"));
}
