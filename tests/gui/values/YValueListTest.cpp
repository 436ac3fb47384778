/*
 * Checks two kinds of values: YValueList, which picks one item of a string array by index, and the
 * YValueScale wrappers, which put a power curve between a position from 0 to 1 and an inner value.
 * The list tests centre on keeping the index within the items, even when a bound variable is
 * changed from outside. The scale tests show that positions and small steps go through the curve
 * while texts, storage and defaults go straight to the inner value, and who deletes that value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"
#include "gui/values/YValueList.h"
#include "gui/values/YValueNumber.h"
#include "gui/values/YValueScale.h"
#include "gui/values/YValueUnits.h"
#include "YValueTestUtil.h"

namespace {

typedef YValueList<char const*, char const* const*, int> ListValue;

// Tests pass the count separately, so a count of 3 gives a list that ends at "Fast".
const char* const kModes[] = {"Off", "Slow", "Fast", "Turbo"};

// Adds one to a counter of the test when destroyed, which makes ownership visible. The counter
// must outlive the object.
struct Tracked : YValueNumber<double, double, 0> {
    Tracked(int32* deaths) : YValueNumber(YLink<double>(25.0), 0.0, 100.0), deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int32* deaths_;
};

// The cast is unchecked, so the inner value must be a YValueNumber<double, double, 0> or derived
// from it. The test with percentages keeps its own pointer instead.
double InnerOf(const YValueScaleSqr& scaled) {
    return static_cast<YValueNumber<double, double, 0>*>(scaled.GetInner())->GetValue();
}

}  // namespace

TEST(YValueListTest, ConstructorBringsABoundIndexIntoTheItems) {
    int32 outside = 7;
    ListValue value(YLink<int32>::Bind(&outside), kModes, 3);
    // The corrected index is written back to the variable, 7 becoming the last index 2, and the
    // default is taken after that.
    EXPECT_EQ(2, outside);
    EXPECT_EQ(2, value.GetDefault());
    EXPECT_TRUE(value.IsSet());
    EXPECT_EQ("Fast", Str(value.GetText()));
    outside = -3;
    ListValue low(YLink<int32>::Bind(&outside), kModes, 3);
    EXPECT_EQ(0, outside);
}

TEST(YValueListTest, ParseTextIgnoresCaseAndReportsChanges) {
    ListValue value(YLink<int32>(0), kModes, 4);
    EXPECT_TRUE(value.ParseText("sLOW"));
    EXPECT_EQ(1, value.GetIndex());
    // False means "no change" and does not tell a known word from an unknown one, which is why the
    // index is read as well. Unknown words and mere beginnings such as "Slo" leave the index
    // alone.
    EXPECT_FALSE(value.ParseText("slow"));
    EXPECT_EQ(1, value.GetIndex());
    EXPECT_FALSE(value.ParseText("Medium"));
    EXPECT_FALSE(value.ParseText("Slo"));
    EXPECT_EQ(1, value.GetIndex());
}

TEST(YValueListTest, PositionsAndSteps) {
    ListValue value(YLink<int32>(0), kModes, 4);
    EXPECT_TRUE(value.SetNormalized(0.5));  // trunc(1.5 + 0.5)
    EXPECT_EQ(2, value.GetIndex());
    // Four items make three intervals, so item 2 sits at 2/3 rather than at the 0.5 that chose it.
    EXPECT_DOUBLE_EQ(2.0 / 3.0, value.GetNormalized());
    EXPECT_EQ(4, value.GetStepCount());
    EXPECT_EQ("Turbo", Take(value.GetContentForStep(3)));
    // trunc(0.4 * 3 + 0.5) = 1.
    EXPECT_EQ("Slow", Take(value.GetContentForNormalized(0.4)));
    EXPECT_TRUE(value.SetNormalized(7.0));
    EXPECT_EQ(3, value.GetIndex());
    EXPECT_TRUE(value.SetStep(0));
    EXPECT_FALSE(value.SetStep(0));
    EXPECT_EQ(0, value.GetMenuColumnCount());
}

TEST(YValueListTest, OutOfRangeIndexesAreNeverRead) {
    ListValue value(YLink<int32>(1), kModes, 4);
    // A step without an item is refused and the index stays, whereas a position beyond the end is
    // clamped.
    EXPECT_FALSE(value.SetStep(4));
    EXPECT_FALSE(value.SetStep(-1));
    EXPECT_EQ(1, value.GetIndex());
    EXPECT_EQ("", Take(value.GetContentForStep(9)));
    // trunc(-2 * 3 + 0.5) = -5 has no item, so the text is empty.
    EXPECT_EQ("", Take(value.GetContentForNormalized(-2.0)));
    int32 outside = 0;
    ListValue bound(YLink<int32>::Bind(&outside), kModes, 4);
    outside = 40;  // changed behind the value's back
    EXPECT_EQ("", Str(bound.GetText()));
    bound.Constrain();
    EXPECT_EQ(3, outside);
}

TEST(YValueListTest, SmallLists) {
    ListValue one(YLink<int32>(0), kModes, 1);
    // With one item there are no intervals to divide by, and the position is fixed at 0.
    EXPECT_EQ(0.0, one.GetNormalized());
    // An empty list holds index 0 although no such item exists, so texts are empty and even step 0
    // is refused. A null array is accepted only with a count of 0.
    ListValue none(YLink<int32>(3), nullptr, 0);
    EXPECT_EQ(0, none.GetIndex());
    EXPECT_EQ("", Str(none.GetText()));
    EXPECT_FALSE(none.ParseText("Off"));
    none.Constrain();
    EXPECT_EQ(0, none.GetIndex());
    EXPECT_FALSE(none.SetStep(0));
    EXPECT_THROW(ListValue(YLink<int32>(0), nullptr, 2), YException);
}

TEST(YValueListTest, IncrementsIgnoreThePowerAndStopAtTheEnds) {
    ListValue value(YLink<int32>(0), kModes, 4);
    EXPECT_FALSE(value.Increment(-1, 3));
    EXPECT_EQ(0, value.GetIndex());
    EXPECT_TRUE(value.Increment(2, 5));
    EXPECT_EQ(2, value.GetIndex());
    // Adding the largest int32 to index 2 would overflow, yet the move must still end at the last
    // item.
    EXPECT_TRUE(value.IncrementSteps(2147483647));
    EXPECT_EQ(3, value.GetIndex());
}

TEST(YValueListTest, SavesTheItemWordAndLoadsItBack) {
    ListValue value(YLink<int32>(2), kModes, 4);
    YXmlItem item;
    value.SaveToXml(item);
    // The item's text is saved, so loading finds the item by word and not by its place.
    EXPECT_EQ("Fast", Attribute(item, "value"));
    ListValue loaded(YLink<int32>(0), kModes, 4);
    loaded.LoadFromXml(item);
    EXPECT_EQ(2, loaded.GetIndex());
    auto missing = Element({{"other", "x"}});
    loaded.LoadFromXml(*missing);
    EXPECT_EQ(0, loaded.GetIndex());  // the default
    loaded.SetStep(3);
    EXPECT_TRUE(loaded.SetDefault());
    EXPECT_EQ(0, loaded.GetIndex());
}

TEST(YValueScaleTest, SquareCurve) {
    YValueScaleSqr scaled(new YValueNumber<double, double, 0>(YLink<double>(25.0), 0.0, 100.0), true);
    EXPECT_DOUBLE_EQ(0.5, scaled.GetNormalized());
    // The inner position is the square of the outer one: 0.6 gives 0.36 and so 36 of 100. Reading
    // takes the root, which turns 25 into 0.5.
    EXPECT_TRUE(scaled.SetNormalized(0.6));
    EXPECT_DOUBLE_EQ(36.0, InnerOf(scaled));
    scaled.SetNormalized(0.5);
    EXPECT_TRUE(scaled.IncrementSteps(1));
    // One step adds 0.001 to the outer position: 0.501 squared is 0.251001, hence 25.1001.
    EXPECT_NEAR(25.1001, InnerOf(scaled), 1e-9);
    EXPECT_EQ("64.0000", Take(scaled.GetContentForNormalized(0.8)));
}

TEST(YValueScaleTest, FourthPowerCurve) {
    YValueScalePower<4> scaled(new YValueNumber<double, double, 0>(YLink<double>(6.25), 0.0, 100.0), true);
    // The fourth root of 6.25 / 100 is 0.5.
    EXPECT_DOUBLE_EQ(0.5, scaled.GetNormalized());
    scaled.SetNormalized(0.5);
    EXPECT_DOUBLE_EQ(6.25, InnerOf(scaled));
    EXPECT_EQ("100.0000", Take(scaled.GetContentForNormalized(1.0)));
    EXPECT_EQ("0.0100", Take(scaled.GetContentForNormalized(0.1)));
}

TEST(YValueScaleTest, StepsAreAThousandthOfTheTravelAndStayInside) {
    YValueScaleSqr scaled(new YValueNumber<double, double, 0>(YLink<double>(100.0), 0.0, 100.0), true);
    EXPECT_FALSE(scaled.IncrementSteps(5));  // limited to 1
    // Two thousand steps would be twice the whole travel, so the position stops at 0.
    EXPECT_TRUE(scaled.IncrementSteps(-2000));
    EXPECT_EQ(0.0, InnerOf(scaled));
    EXPECT_TRUE(scaled.Increment(1, 0));  // the inner value's own increment
    // Increment() bypasses the curve: it adds the inner 0.1, where one curve step from 0 would
    // give only 0.0001.
    EXPECT_DOUBLE_EQ(0.1, InnerOf(scaled));
}

TEST(YValueScaleTest, EverythingElseIsTheInnerValues) {
    // The wrapper owns this value, so the raw pointer is valid only while the wrapper lives.
    auto* inner = new YValuePercents(YLink<double>(0.25), 0.0, 1.0);
    YValueScaleSqr scaled(inner, true);
    EXPECT_EQ("25.0%", Str(scaled.GetText()));
    EXPECT_EQ("25.0%", Str(scaled.FormatText()));
    EXPECT_EQ("25.0%", Take(scaled.GetContent()));
    EXPECT_TRUE(scaled.SetText("40"));
    EXPECT_DOUBLE_EQ(0.4, inner->GetValue());
    EXPECT_TRUE(scaled.ParseText("50"));
    EXPECT_DOUBLE_EQ(0.5, inner->GetValue());
    EXPECT_EQ(2, scaled.GetStepCount());
    EXPECT_TRUE(scaled.SetStep(1));
    EXPECT_EQ(1.0, inner->GetValue());
    EXPECT_EQ("0.00%", Take(scaled.GetContentForStep(0)));
    EXPECT_TRUE(scaled.SetDefault());
    EXPECT_EQ(0.25, inner->GetValue());

    auto definition = Element({{"id", "mix"}, {"max", "0.5"}});
    scaled.LoadDefinition(*definition);
    EXPECT_EQ("mix", Str(inner->GetName()));
    YXmlItem state;
    EXPECT_TRUE(scaled.SaveToXml(state));
    // The state is stored under the inner value's id, "mix", so no "value" attribute appears.
    EXPECT_EQ("0.250000000000", Attribute(state, "mix"));
    EXPECT_EQ("<absent>", Attribute(state, "value"));
    auto saved = Element({{"mix", "0.9"}});
    scaled.LoadFromXml(*saved);
    EXPECT_EQ(0.9, inner->GetValue());  // loaded as stored, not clamped
    scaled.SetStorageText("0.125");
    EXPECT_EQ("0.125000", Str(scaled.GetStorageText()));
}

TEST(YValueScaleTest, OwnershipOfTheInnerValue) {
    int32 deaths = 0;
    { YValueScaleSqr owning(new Tracked(&deaths), true); }
    EXPECT_EQ(1, deaths);
    // This object lives on the stack, so the wrapper below must not delete it. Its own destruction
    // comes after the last check and is not counted there.
    Tracked kept(&deaths);
    { YValueScalePower<4> borrowing(&kept, false); }
    EXPECT_EQ(1, deaths);
    EXPECT_THROW(YValueScaleSqr(nullptr, true), YException);
}
