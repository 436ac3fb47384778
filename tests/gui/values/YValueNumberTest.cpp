/*
 * Exercises a numeric value template over double, float, short, int and long long. A value starts
 * from a link, which holds a number, an outside variable or nothing, and from a range that also
 * yields its increments. Changes then arrive as steps, normalized positions, typed text, stored
 * text or a definition, and the tests follow them to the resulting number, its clamping and the
 * returned flag. Stored text and definitions can leave a number outside the range until Constrain
 * or a later change runs. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/YException.h"
#include "gui/values/YValueNumber.h"
#include "YValueTestUtil.h"

namespace {

// The last argument is 0 for the floating types and 1 for the integer ones. The two groups differ
// below: integers round positions, truncate scaled steps and ignore the size of a step count.
typedef YValueNumber<double, double, 0> DoubleValue;
typedef YValueNumber<float, double, 0> FloatValue;
typedef YValueNumber<short, int, 1> ShortValue;
typedef YValueNumber<int, int, 1> IntValue;
typedef YValueNumber<long long, long long, 1> Int64Value;

}  // namespace

TEST(YValueNumberTest, PlainLinkAboveTheRangeClampsButKeepsItsDefault) {
    DoubleValue value(YLink<double>(150.0), 0.0, 100.0);
    EXPECT_EQ(100.0, value.GetValue());
    EXPECT_TRUE(value.IsSet());
    EXPECT_EQ(150.0, value.GetDefault());
    // The flag comes from comparing 150 with the current 100. The clamp then brings 150 back to
    // 100, so true does not mean that the number ended up different.
    EXPECT_TRUE(value.SetDefault());  // 150 differs from 100
    EXPECT_EQ(100.0, value.GetValue());
}

TEST(YValueNumberTest, BoundVariableIsClampedInPlaceAndGivesTheDefault) {
    double outside = -4.0;
    // The value works on the variable itself, so the variable must outlive it. Clamping comes
    // before the default is taken: -4 becomes 0 and the default is 0, whereas a plain link keeps
    // its unclamped number as default.
    DoubleValue value(YLink<double>::Bind(&outside), 0.0, 10.0);
    EXPECT_EQ(0.0, outside);
    EXPECT_EQ(0.0, value.GetDefault());
    EXPECT_TRUE(value.IsBound());
    value.SetNormalized(0.5);
    EXPECT_EQ(5.0, outside);
    outside = 8.0;  // read in place
    EXPECT_EQ(0.8, value.GetNormalized());
}

TEST(YValueNumberTest, EmptyLinkLeavesTheSetFlagClear) {
    IntValue value(YLink<int>(), 2, 9);
    EXPECT_EQ(2, value.GetValue());  // 0 clamped to the minimum, which sets the flag
    EXPECT_TRUE(value.IsSet());
    // Here 0 already lies within -5..5, so the clamp has nothing to write and the flag stays
    // clear.
    IntValue inside(YLink<int>(), -5, 5);
    EXPECT_EQ(0, inside.GetValue());
    EXPECT_FALSE(inside.IsSet());
}

TEST(YValueNumberTest, ConstructorDerivesIncrements) {
    // The increment is a thousandth of the range and the maximal one ten times that: 100 / 1000 =
    // 0.1, then 1.
    DoubleValue d(YLink<double>(0.0), 0.0, 100.0);
    EXPECT_DOUBLE_EQ(0.1, d.GetIncrement());
    EXPECT_DOUBLE_EQ(1.0, d.GetMaximalIncrement());
    // A range of zero width would give an increment of 0, so 1 and 10 stand in.
    DoubleValue flat(YLink<double>(0.0), 3.0, 3.0);
    EXPECT_EQ(1.0, flat.GetIncrement());
    EXPECT_EQ(10.0, flat.GetMaximalIncrement());
    FloatValue f(YLink<float>(0.0f), 0.0f, 100.0f);
    EXPECT_EQ(float(0.1), f.GetIncrement());
    // In integers 100 / 1000 is 0, which is raised to 1 so that a step still moves the value. A
    // range of 25000 gives 25 without that floor.
    IntValue small(YLink<int>(0), 0, 100);
    EXPECT_EQ(1, small.GetIncrement());
    EXPECT_EQ(10, small.GetMaximalIncrement());
    IntValue large(YLink<int>(0), 0, 25000);
    EXPECT_EQ(25, large.GetIncrement());
    EXPECT_EQ(250, large.GetMaximalIncrement());
    // The upper bound does not fit 32 bits, so the width has to be computed in 64.
    Int64Value wide(YLink<long long>(0), 0, 5000000000LL);
    EXPECT_EQ(5000000, wide.GetIncrement());
}

TEST(YValueNumberTest, InvertedRangeEndsAtTheMinimum) {
    // The minimum is applied last: 3 is cut to the maximum 1, then lifted to 5. With the opposite
    // order the result would be 1.
    DoubleValue value(YLink<double>(3.0), 5.0, 1.0);
    EXPECT_EQ(5.0, value.GetValue());
    value.SetNormalized(0.0);
    EXPECT_EQ(5.0, value.GetValue());
    // Storing the text does not clamp, so -7 is in place when Constrain runs.
    value.SetStorageText("-7");
    value.Constrain();
    EXPECT_EQ(5.0, value.GetValue());
}

TEST(YValueNumberTest, IncrementScalesByPowersOfTwoUpToTheMaximalIncrement) {
    DoubleValue d(YLink<double>(10.0), 0.0, 100.0);
    d.SetIncrements(0.1, 1.0);
    // The step is the increment times two to the power, capped, and then multiplied by the count:
    // 0.1 * 2 * 3 = 0.6.
    EXPECT_TRUE(d.Increment(3, 1));
    EXPECT_DOUBLE_EQ(10.6, d.GetValue());
    d.Increment(1, -1);
    EXPECT_DOUBLE_EQ(10.65, d.GetValue());
    // The cap applies to the single step, not to the total, so two steps of 1 add 2.
    d.Increment(2, 10);  // 0.1 * 1024 capped at 1
    EXPECT_DOUBLE_EQ(12.65, d.GetValue());

    // The range 0..100 gives the derived increments 1 and 10 used below.
    IntValue i(YLink<int>(10), 0, 100);
    EXPECT_FALSE(i.Increment(1, -1));  // trunc(0.5) = 0
    EXPECT_EQ(10, i.GetValue());
    EXPECT_TRUE(i.IsSet());
    i.Increment(2, 2);
    EXPECT_EQ(18, i.GetValue());
    i.Increment(-1, 8);  // 256 capped at 10
    EXPECT_EQ(8, i.GetValue());
}

TEST(YValueNumberTest, IncrementStepsMovesIntegersByOneIncrementWhateverTheCount) {
    IntValue i(YLink<int>(10), 0, 100);
    i.SetIncrements(2, 20);
    // For integers only the sign of the count matters: 5 adds 2 once, -3 takes 2 off once, and 0
    // does nothing.
    EXPECT_TRUE(i.IncrementSteps(5));
    EXPECT_EQ(12, i.GetValue());
    i.IncrementSteps(-3);
    EXPECT_EQ(10, i.GetValue());
    EXPECT_FALSE(i.IncrementSteps(0));

    DoubleValue d(YLink<double>(10.0), 0.0, 100.0);
    d.SetIncrements(2.0, 20.0);
    // Floating values multiply by the count: 10 + 5 * 2 = 20.
    d.IncrementSteps(5);
    EXPECT_EQ(20.0, d.GetValue());
    // 20 + 2000 is clamped to 100. The flag is true because 100 differs from 20, and false for the
    // next step, which ends at 100 again.
    EXPECT_TRUE(d.IncrementSteps(1000));
    EXPECT_EQ(100.0, d.GetValue());
    EXPECT_FALSE(d.IncrementSteps(1));
    EXPECT_TRUE(d.IncrementSteps(-1));
    EXPECT_EQ(98.0, d.GetValue());
}

TEST(YValueNumberTest, StepsAtTheBoundsReportNoChange) {
    // Steps compare the number before and after the clamp. Increment(4, 3) asks for 100 + 4 * 8 =
    // 132, is cut back to 100 and so reports no change, unlike SetNormalized, which compares
    // before clamping.
    ShortValue s(YLink<short>(100), 0, 100);
    EXPECT_FALSE(s.IncrementSteps(1));
    EXPECT_FALSE(s.Increment(4, 3));
    EXPECT_EQ(100, s.GetValue());
    EXPECT_TRUE(s.Increment(-4, 1));
    EXPECT_EQ(92, s.GetValue());
}

TEST(YValueNumberTest, IntegerArithmeticSaturatesInsteadOfWrapping) {
    // The width of this range does not fit a signed 64-bit integer, so taking the minimum from the
    // maximum in that type would overflow.
    Int64Value big(YLink<long long>(0), std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    big.SetIncrements(std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max());
    big.IncrementSteps(1);
    // The value already sits at the largest number, and adding the increment once more must stop
    // there rather than wrap to a negative one.
    big.IncrementSteps(1);
    EXPECT_EQ(std::numeric_limits<long long>::max(), big.GetValue());
    big.Increment(-3, 62);
    EXPECT_EQ(std::numeric_limits<long long>::min(), big.GetValue());
    EXPECT_EQ(0.0, big.GetNormalized());
    // As a double the largest long long rounds up to 2^63, one past what the type holds, so even
    // position 1 needs a saturating conversion.
    big.SetNormalized(1.0);
    EXPECT_EQ(std::numeric_limits<long long>::max(), big.GetValue());
    big.SetNormalized(1e300);
    EXPECT_EQ(std::numeric_limits<long long>::max(), big.GetValue());

    // The second step reaches 60000, which would wrap to -5536 in 16 bits.
    ShortValue s(YLink<short>(0), -32768, 32767);
    s.SetIncrements(30000, 30000);
    s.IncrementSteps(1);
    s.IncrementSteps(1);
    EXPECT_EQ(32767, s.GetValue());
}

TEST(YValueNumberTest, IntegerPositionsRoundHalvesUp) {
    IntValue i(YLink<int>(0), 0, 3);
    EXPECT_TRUE(i.SetNormalized(0.5));  // trunc(1.5 + 0.5)
    EXPECT_EQ(2, i.GetValue());
    EXPECT_DOUBLE_EQ(2.0 / 3.0, i.GetNormalized());
    EXPECT_EQ(4, i.GetStepCount());
    // 0.9 * 3 + 0.5 = 3.2 truncates to 3. The next line gives 1.6 * 3 + 0.5 = 5.3, hence 5:
    // content is text for a position and leaves the value alone.
    EXPECT_EQ("3", Take(i.GetContentForNormalized(0.9)));
    EXPECT_EQ("5", Take(i.GetContentForNormalized(1.6)));  // not clamped
}

TEST(YValueNumberTest, NormalizedPositionIsLimitedAndZeroForAFlatRange) {
    // With equal bounds the position would be 0 / 0, so it is defined as 0.
    DoubleValue flat(YLink<double>(1.0), 1.0, 1.0);
    EXPECT_EQ(0.0, flat.GetNormalized());
    IntValue flatInt(YLink<int>(4), 4, 4);
    EXPECT_EQ(0.0, flatInt.GetNormalized());
    DoubleValue d(YLink<double>(0.0), 0.0, 10.0);
    d.SetStorageText("15");  // unclamped storage
    EXPECT_EQ(1.0, d.GetNormalized());
    d.SetStorageText("-15");
    EXPECT_EQ(0.0, d.GetNormalized());
}

TEST(YValueNumberTest, SetNormalizedReportsTheAssignmentBeforeClamping) {
    DoubleValue d(YLink<double>(10.0), 0.0, 10.0);
    // Position 2 assigns 20, which differs from 10, so the result is true although the clamp
    // restores 10. Position 1 assigns 10 and reports nothing.
    EXPECT_TRUE(d.SetNormalized(2.0));
    EXPECT_EQ(10.0, d.GetValue());
    EXPECT_FALSE(d.SetNormalized(1.0));
    FloatValue f(YLink<float>(0.0f), 0.0f, 1.0f);
    f.SetNormalized(0.1);
    EXPECT_EQ(float(0.1), f.GetValue());
    EXPECT_EQ("0.1000", Take(f.GetContentForNormalized(0.1)));
}

TEST(YValueNumberTest, StepCounts) {
    // Counts are floor(max) - ceil(min) + 1, the whole numbers in the range: -1.5..1.5 holds -1, 0
    // and 1, while 0.2..0.8 gives 0 - 1 + 1 = 0. The last case is -2147483648 - 0 + 1, so callers
    // must expect negative counts.
    const struct {
        double min, max;
        int32 steps;
    } cases[] = {
        {0.0, 100.0, 101}, {0.0, 1.0, 2},    {0.2, 0.8, 0},           {-1.5, 1.5, 3},
        {0.0, 1e10, -2147483647},  // floor(max) is outside 32 bits: continuous
    };
    for (const auto& c : cases) {
        DoubleValue d(YLink<double>(c.min), c.min, c.max);
        EXPECT_EQ(c.steps, d.GetStepCount()) << c.min << " " << c.max;
    }
    Int64Value wide(YLink<long long>(0), 0, 4294967296LL);
    // The true count 4294967297 is 2^32 + 1, and its low 32 bits are 1.
    EXPECT_EQ(1, wide.GetStepCount());  // kept to 32 bits
    DoubleValue unit(YLink<double>(0.5), 0.0, 1.0);
    unit.SetStep(1);
    EXPECT_EQ(1.0, unit.GetValue());
    unit.SetStep(0);
    EXPECT_EQ(0.0, unit.GetValue());
}

TEST(YValueNumberTest, StorageAndXmlTexts) {
    DoubleValue d(YLink<double>(0.1), 0.0, 1.0);
    FloatValue f(YLink<float>(0.1f), 0.0f, 1.0f);
    IntValue i(YLink<int>(-42), -100, 100);
    Int64Value l(YLink<long long>(5000000000LL), 0, 9000000000LL);
    EXPECT_EQ("0.100000", Str(d.GetStorageText()));
    EXPECT_EQ("0.100000", Str(f.GetStorageText()));
    EXPECT_EQ("-42", Str(i.GetStorageText()));
    YXmlItem item;
    // Attributes are filed under the value's name, so four values saved to one item need different
    // names.
    d.SetName("d");
    f.SetName("f");
    i.SetName("i");
    l.SetName("l");
    EXPECT_TRUE(d.SaveToXml(item));
    f.SaveToXml(item);
    i.SaveToXml(item);
    l.SaveToXml(item);
    // Doubles are saved with twelve decimals, twice as many as the storage text shows. Floats get
    // six in both.
    EXPECT_EQ("0.100000000000", Attribute(item, "d"));
    EXPECT_EQ("0.100000", Attribute(item, "f"));
    EXPECT_EQ("-42", Attribute(item, "i"));
    EXPECT_EQ("5000000000", Attribute(item, "l"));
}

TEST(YValueNumberTest, SaveAndLoadRoundTrip) {
    // The number has exactly twelve decimals, as many as the saved text, so the comparison below
    // can be exact.
    DoubleValue saved(YLink<double>(0.123456789012), 0.0, 1.0);
    YXmlItem item;
    saved.SaveToXml(item);
    DoubleValue loaded(YLink<double>(0.0), 0.0, 1.0);
    loaded.LoadFromXml(item);
    EXPECT_EQ(saved.GetValue(), loaded.GetValue());
    EXPECT_TRUE(loaded.IsSet());
}

TEST(YValueNumberTest, LoadedNumbersStayAsStoredUntilTheNextMutator) {
    const struct {
        const char* stored;
        double loaded;       // what the value holds after the load
        double constrained;  // and after the next Constrain
    } ints[] = {{"500", 500, 100}, {"-7", -7, 0}, {"42", 42, 42}},
      doubles[] = {{"-20", -20, 0}, {"12.5", 12.5, 10}, {"2.5", 2.5, 2.5}};
    for (const auto& c : ints) {
        IntValue i(YLink<int>(50), 0, 100);
        // The number load does not constrain a stored attribute, unlike the base class load that
        // YValueTest.cpp checks.
        i.LoadFromXml(*Element({{"value", c.stored}}));
        EXPECT_EQ(int(c.loaded), i.GetValue()) << c.stored;
        EXPECT_TRUE(i.IsSet());
        i.Constrain();
        EXPECT_EQ(int(c.constrained), i.GetValue()) << c.stored;
    }
    for (const auto& c : doubles) {
        DoubleValue d(YLink<double>(5.0), 0.0, 10.0);
        d.LoadFromXml(*Element({{"value", c.stored}}));
        EXPECT_EQ(c.loaded, d.GetValue()) << c.stored;
        d.Constrain();
        EXPECT_EQ(c.constrained, d.GetValue()) << c.stored;
    }
    // The mutators clamp what was loaded.
    IntValue i(YLink<int>(50), 0, 100);
    i.LoadFromXml(*Element({{"value", "500"}}));
    // 500 - 1 = 499 is clamped to 100, so one step down from a loaded number can move it much
    // further than the increment.
    EXPECT_TRUE(i.IncrementSteps(-1));
    EXPECT_EQ(100, i.GetValue());
    ShortValue s(YLink<short>(0), -10, 10);
    s.LoadFromXml(*Element({{"value", "99999"}}));
    EXPECT_EQ(32767, s.GetValue());  // saturated to 16 bits, not clamped
    // A missing attribute gives the default, clamped.
    DoubleValue d(YLink<double>(150.0), 0.0, 100.0);
    d.LoadFromXml(*Element({{"other", "1"}}));
    EXPECT_EQ(100.0, d.GetValue());
}

TEST(YValueNumberTest, NotANumberLiesInNoRangeAndStays) {
    const double nan = std::nan("");
    DoubleValue d(YLink<double>(5.0), 0.0, 10.0);
    EXPECT_TRUE(d.SetNormalized(nan));  // differs from everything
    EXPECT_TRUE(std::isnan(d.GetValue()));
    // Comparisons with not-a-number are false, so neither bound catches it. Only a new assignment,
    // such as the position 0.5 below, gets the value out of this state.
    d.Constrain();
    EXPECT_TRUE(std::isnan(d.GetValue()));
    EXPECT_EQ(0.0, d.GetNormalized());
    EXPECT_TRUE(d.SetNormalized(0.5));
    EXPECT_EQ(5.0, d.GetValue());
    // An integer position of not-a-number truncates to 0: the minimum.
    IntValue i(YLink<int>(2), 1, 3);
    EXPECT_TRUE(i.SetNormalized(nan));
    EXPECT_EQ(1, i.GetValue());
}

TEST(YValueNumberTest, LoadingUnreadableTextsFollowsTheType) {
    auto letters = Element({{"value", "abc"}});
    auto empty = Element({{"value", ""}});
    IntValue i(YLink<int>(7), 0, 100);
    // Letters leave int and short at 7 but turn long long and double into 0.
    i.LoadFromXml(*letters);
    EXPECT_EQ(7, i.GetValue());
    i.LoadFromXml(*empty);
    EXPECT_EQ(7, i.GetValue());
    ShortValue s(YLink<short>(7), 0, 100);
    s.LoadFromXml(*letters);
    EXPECT_EQ(7, s.GetValue());
    Int64Value l(YLink<long long>(7), 0, 100);
    l.LoadFromXml(*letters);
    EXPECT_EQ(0, l.GetValue());
    DoubleValue d(YLink<double>(7.0), 0.0, 100.0);
    d.LoadFromXml(*letters);
    EXPECT_EQ(0.0, d.GetValue());
    // Puts 7 back after the letters left 0. The product 0.07 * 100 is not exactly 7 in binary,
    // hence the tolerant comparison.
    d.SetNormalized(0.07);
    d.LoadFromXml(*empty);
    EXPECT_DOUBLE_EQ(7.0, d.GetValue());
}

TEST(YValueNumberTest, MissingAttributeRestoresTheDefault) {
    IntValue i(YLink<int>(150), 0, 100);
    // Moves the value to 30 first, so that the return to the default can be seen.
    i.SetNormalized(0.3);
    auto other = Element({{"other", "1"}});
    i.LoadFromXml(*other);
    EXPECT_EQ(100, i.GetValue());  // default 150, clamped
}

TEST(YValueNumberTest, ParseTextReadsThroughTheFormat) {
    DoubleValue hz(YLink<double>(0.0), 0.0, 1000.0);
    hz.SetFormat("{0} Hz");
    // The text around the number is optional on input: both "250 Hz" and a bare "300" are read.
    EXPECT_TRUE(hz.ParseText("250 Hz"));
    EXPECT_EQ(250.0, hz.GetValue());
    EXPECT_TRUE(hz.ParseText("300"));
    EXPECT_EQ(300.0, hz.GetValue());
    EXPECT_FALSE(hz.ParseText("300"));
    EXPECT_TRUE(hz.ParseText("5000"));
    EXPECT_EQ(1000.0, hz.GetValue());
    EXPECT_EQ("1000.0000 Hz", Str(hz.GetText()));

    DoubleValue plain(YLink<double>(5.0), -10.0, 10000.0);
    // Reading stops at the space, so digits grouped with spaces lose all but the first group.
    EXPECT_TRUE(plain.ParseText("1 000"));
    EXPECT_EQ(1.0, plain.GetValue());
    EXPECT_TRUE(plain.ParseText(" 4"));  // an empty field: 0 for a double
    EXPECT_EQ(0.0, plain.GetValue());

    IntValue i(YLink<int>(5), -10, 10);
    // Without digits an int rejects the text and keeps its number, whereas a double takes an empty
    // field and a long long takes "x" as 0.
    EXPECT_FALSE(i.ParseText(" 4"));
    EXPECT_FALSE(i.ParseText(""));
    EXPECT_FALSE(i.ParseText("x"));
    EXPECT_EQ(5, i.GetValue());
    EXPECT_TRUE(i.ParseText("-3"));
    EXPECT_EQ(-3, i.GetValue());
    EXPECT_TRUE(i.SetText("99999999999"));  // saturates, then clamps
    EXPECT_EQ(10, i.GetValue());

    Int64Value l(YLink<long long>(5), -10, 10);
    EXPECT_TRUE(l.ParseText("x"));
    EXPECT_EQ(0, l.GetValue());
    // A wholly empty text is refused even by a double, although " 4" was accepted as 0 above.
    EXPECT_FALSE(DoubleValue(YLink<double>(1.0), 0.0, 2.0).ParseText(""));
}

TEST(YValueNumberTest, HexadecimalFormatsReadAndWriteHex) {
    IntValue i(YLink<int>(0), 0, 1000);
    i.SetFormat("{0x}");
    EXPECT_TRUE(i.ParseText("1F"));
    EXPECT_EQ(31, i.GetValue());
    EXPECT_EQ("1F", Str(i.GetText()));
}

TEST(YValueNumberTest, FormatTextUsesThePattern) {
    DoubleValue d(YLink<double>(2.5), 0.0, 10.0);
    EXPECT_EQ("2.5000", Str(d.GetText()));
    d.SetFormat("{0;.1} s");
    EXPECT_EQ("2.5 s", Str(d.GetText()));
    EXPECT_EQ("10.0 s", Take(d.GetContentForNormalized(1.0)));
    // 1.2 * 10 = 12 lies above the maximum and is shown as it is.
    EXPECT_EQ("12.0 s", Take(d.GetContentForNormalized(1.2)));
    IntValue i(YLink<int>(-3), -10, 10);
    i.SetFormat("{0;+}");
    EXPECT_EQ("-3", Str(i.GetText()));
}

TEST(YValueNumberTest, BadFormatIsAClearError) {
    DoubleValue d(YLink<double>(2.5), 0.0, 10.0);
    // Setting the format does not check it. The missing brace surfaces when text is parsed, before
    // anything is assigned, so 2.5 survives.
    d.SetFormat("{0");
    EXPECT_THROW(d.ParseText("1"), YException);
    EXPECT_EQ(2.5, d.GetValue());
}

TEST(YValueNumberTest, DefinitionKeys) {
    DoubleValue d(YLink<double>(0.0), 0.0, 100.0);
    auto definition = Element({{"id", "gain"}, {"min", "-10"}, {"max", "10"}, {"inc", "5"}, {"format", "{0;.1}"}});
    d.LoadDefinition(*definition);
    EXPECT_EQ("gain", Str(d.GetName()));
    EXPECT_EQ(-10.0, d.GetMinimum());
    EXPECT_EQ(10.0, d.GetMaximum());
    EXPECT_EQ(5.0, d.GetIncrement());
    EXPECT_EQ(5.0, d.GetMaximalIncrement());  // max(1, 5)
    EXPECT_EQ("{0;.1}", Str(d.GetFormat()));

    DoubleValue v(YLink<double>(0.0), 0.0, 100.0);
    auto valueOnly = Element({{"value", "40"}});
    // A value without a default key sets both the number and its default. When both keys are
    // present, as below, each goes to its own place.
    v.LoadDefinition(*valueOnly);
    EXPECT_EQ(40.0, v.GetValue());
    EXPECT_EQ(40.0, v.GetDefault());

    DoubleValue both(YLink<double>(0.0), 0.0, 100.0);
    auto withDefault = Element({{"default", "20"}, {"value", "60"}, {"maxinc", "0.5"}});
    both.LoadDefinition(*withDefault);
    EXPECT_EQ(60.0, both.GetValue());
    EXPECT_EQ(20.0, both.GetDefault());
    EXPECT_EQ(0.5, both.GetMaximalIncrement());
}

TEST(YValueNumberTest, DefinitionDoesNotClamp) {
    double outside = 1.0;
    IntValue i(YLink<int>(0), 0, 100);
    auto definition = Element({{"max", "5"}, {"value", "50"}});
    i.LoadDefinition(*definition);
    EXPECT_EQ(50, i.GetValue());
    i.Constrain();
    EXPECT_EQ(5, i.GetValue());

    DoubleValue bound(YLink<double>::Bind(&outside), 0.0, 10.0);
    auto value = Element({{"value", "3.5"}});
    bound.LoadDefinition(*value);
    EXPECT_EQ(3.5, outside);  // written through the binding
    // Integer keys are read as integers: "2.9" stops at the point, and "x" gives an increment of
    // 0, without the floor of 1 that the constructor applies.
    auto intDefinition = Element({{"min", "2.9"}, {"inc", "x"}});
    IntValue j(YLink<int>(0), 0, 100);
    j.LoadDefinition(*intDefinition);
    EXPECT_EQ(2, j.GetMinimum());  // leading digits
    EXPECT_EQ(0, j.GetIncrement());
}
