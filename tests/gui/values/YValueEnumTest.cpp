/*
 * Exercises YValueEnum, a value that holds one member of an enumeration and is driven by index, by
 * word or by a position from 0 to 1. One group of tests compares member counts and words across
 * the instantiated enumerations; the others trace behaviour mostly on the three check box states.
 * Setters return whether the value changed, so the order of calls within a test matters. The value
 * keeps its member in a YLink, which either holds it or is bound to a variable of the caller.
 */
#include <gtest/gtest.h>

#include "gui/values/YValueEnum.h"
#include "YValueTestUtil.h"

namespace {

typedef YValueEnum<YCheckBoxState::Enum> CheckValue;

}  // namespace

// The counts are literals, so adding a member to an enumeration means changing its count here and
// its last index in the next test.
TEST(YValueEnumTest, EveryInstanceReportsItsMembers) {
    EXPECT_EQ(53, YValueEnum<YStdIcon::Enum>().GetStepCount());
    EXPECT_EQ(5, YValueEnum<YStdBitmap::Enum>().GetStepCount());
    EXPECT_EQ(14, YValueEnum<YStdCursor::Enum>().GetStepCount());
    EXPECT_EQ(8, YValueEnum<YStdFont::Enum>().GetStepCount());
    EXPECT_EQ(8, YValueEnum<YStdColor::Enum>().GetStepCount());
    EXPECT_EQ(3, YValueEnum<YHorizontalObjectLayout::Enum>().GetStepCount());
    EXPECT_EQ(3, YValueEnum<YVerticalObjectLayout::Enum>().GetStepCount());
    EXPECT_EQ(142, YValueEnum<YLocale::Language>().GetStepCount());
    EXPECT_EQ(241, YValueEnum<YLocale::Country>().GetStepCount());
    EXPECT_EQ(7, YValueEnum<YThreadPriority::Enum>().GetStepCount());
    EXPECT_EQ(21, YValueEnum<YControlType::Enum>().GetStepCount());
    EXPECT_EQ(4, YValueEnum<YCaptionType::Enum>().GetStepCount());
    EXPECT_EQ(5, YValueEnum<YModalValue::Enum>().GetStepCount());
    EXPECT_EQ(3, CheckValue().GetStepCount());
}

// The last index is the count less one. A word lost or added anywhere in a table shifts its last
// word, so this catches gaps that the counts alone may not show.
TEST(YValueEnumTest, FirstAndLastWordsOfEachTable) {
    EXPECT_EQ("left", Str(YValueEnum<YStdIcon::Enum>::Name(0)));
    EXPECT_EQ("phone", Str(YValueEnum<YStdIcon::Enum>::Name(52)));
    EXPECT_EQ("exclamation", Str(YValueEnum<YStdBitmap::Enum>::Name(4)));
    EXPECT_EQ("hollow", Str(YValueEnum<YStdCursor::Enum>::Name(13)));
    EXPECT_EQ("large4", Str(YValueEnum<YStdFont::Enum>::Name(7)));
    EXPECT_EQ("blue", Str(YValueEnum<YStdColor::Enum>::Name(7)));
    EXPECT_EQ("Right", Str(YValueEnum<YHorizontalObjectLayout::Enum>::Name(2)));
    EXPECT_EQ("Bottom", Str(YValueEnum<YVerticalObjectLayout::Enum>::Name(2)));
    EXPECT_EQ("Default", Str(YValueEnum<YLocale::Language>::Name(0)));
    EXPECT_EQ("Nynorsk", Str(YValueEnum<YLocale::Language>::Name(141)));
    EXPECT_EQ("Zimbabwe", Str(YValueEnum<YLocale::Country>::Name(240)));
    EXPECT_EQ("Critical", Str(YValueEnum<YThreadPriority::Enum>::Name(6)));
    EXPECT_EQ("menubar", Str(YValueEnum<YControlType::Enum>::Name(20)));
    EXPECT_EQ("large", Str(YValueEnum<YCaptionType::Enum>::Name(3)));
    EXPECT_EQ("no", Str(YValueEnum<YModalValue::Enum>::Name(4)));
    EXPECT_EQ("grayed", Str(CheckValue::Name(2)));
    // An index outside the table on either side gives an empty text.
    EXPECT_EQ("", Str(CheckValue::Name(3)));
    EXPECT_EQ("", Str(CheckValue::Name(-1)));
}

TEST(YValueEnumTest, PositionsChooseTheNearestMember) {
    CheckValue value;
    const struct {
        double t;
        int32 member;
    } cases[] = {{0.0, 0}, {0.24, 0}, {0.25, 1}, {0.74, 1}, {0.75, 2}, {1.0, 2}};
    for (const auto& c : cases) {
        value.SetNormalized(c.t);
        EXPECT_EQ(c.member, value.GetIndex()) << c.t;
        // Reading back gives the member's own position, not the one that was set: 0.74 returns as
        // 0.5.
        EXPECT_EQ(c.member * 0.5, value.GetNormalized());
    }
    // The word belongs to the position asked for, trunc(1.7) = 1, although the loop left the value
    // at member 2.
    EXPECT_EQ("on", Take(value.GetContentForNormalized(0.6)));
}

// The index is compared with the stored one before it is clamped, so pushing past the end reports
// a change on each call even though the member stays the same.
TEST(YValueEnumTest, PositionBeyondTheEndCountsAsAChangeAndIsClamped) {
    CheckValue value;
    EXPECT_TRUE(value.SetNormalized(1.3));  // index 3, then 2
    EXPECT_EQ(2, value.GetIndex());
    EXPECT_TRUE(value.SetNormalized(1.3));  // 3 again differs from 2
    EXPECT_EQ(YCheckBoxState::Grayed, value.GetValue());
}

TEST(YValueEnumTest, IncrementsMoveByMembers) {
    CheckValue value(YLink<YCheckBoxState::Enum>(YCheckBoxState::Grayed));
    // At the last member a step up changes nothing and returns false. The second argument has no
    // influence: -5 with 3 below still counts whole members and stops at 0.
    EXPECT_FALSE(value.Increment(1, 0));
    EXPECT_FALSE(value.Increment(1, 7));
    EXPECT_EQ(2, value.GetIndex());
    EXPECT_TRUE(value.Increment(-5, 3));
    EXPECT_EQ(0, value.GetIndex());
    EXPECT_TRUE(value.IncrementSteps(1));
    EXPECT_EQ(1, value.GetIndex());
}

TEST(YValueEnumTest, SetStepAndParseTextDoNotClampButSetTextDoes) {
    CheckValue value;
    EXPECT_TRUE(value.ParseText("ON"));
    EXPECT_FALSE(value.ParseText("on"));
    // An unknown word selects member 0 instead of leaving the value alone. The result is true only
    // because member 1 was set; the next unknown word finds 0 already in place and returns false.
    EXPECT_TRUE(value.ParseText("misspelled"));  // the first member
    EXPECT_EQ(0, value.GetIndex());
    EXPECT_FALSE(value.SetText("unknown"));
    EXPECT_TRUE(value.SetStep(2));
    EXPECT_FALSE(value.SetStep(3));  // no such member: refused
    EXPECT_EQ(2, value.GetIndex());
    EXPECT_EQ("off", Take(value.GetContentForStep(0)));
    EXPECT_EQ("", Take(value.GetContentForStep(5)));
}

// With both keys present, "value" sets the member and "default" what SetDefault() returns to. A
// single key serves for both. Key names and words ignore case.
TEST(YValueEnumTest, DefinitionKeys) {
    CheckValue both;
    auto definition = Element({{"default", "on"}, {"value", "grayed"}, {"id", "state"}});
    both.LoadDefinition(*definition);
    EXPECT_EQ(2, both.GetIndex());
    EXPECT_EQ(1, both.GetDefault());
    EXPECT_EQ("state", Str(both.GetName()));
    EXPECT_TRUE(both.SetDefault());
    EXPECT_EQ(1, both.GetIndex());

    CheckValue valueOnly;
    auto v = Element({{"VALUE", "Grayed"}});
    valueOnly.LoadDefinition(*v);
    EXPECT_EQ(2, valueOnly.GetIndex());
    EXPECT_EQ(2, valueOnly.GetDefault());

    CheckValue defaultOnly;
    auto d = Element({{"default", "on"}});
    defaultOnly.LoadDefinition(*d);
    EXPECT_EQ(1, defaultOnly.GetIndex());
    EXPECT_EQ(1, defaultOnly.GetDefault());
}

TEST(YValueEnumTest, SavesWordsAndLoadsThemBack) {
    YValueEnum<YStdCursor::Enum> cursor(YLink<YStdCursor::Enum>(YStdCursor::IBeam));
    YXmlItem item;
    cursor.SaveToXml(item);
    // The word is stored, not the index, so a saved state does not depend on the order of the
    // members.
    EXPECT_EQ("ibeam", Attribute(item, "value"));

    CheckValue value;
    auto upper = Element({{"value", "GRAYED"}});
    value.LoadFromXml(*upper);
    EXPECT_EQ(2, value.GetIndex());
    auto empty = Element({{"value", ""}});
    value.LoadFromXml(*empty);
    // An empty word moves the value from 2 to the first member.
    EXPECT_EQ(0, value.GetIndex());
}

TEST(YValueEnumTest, BoundVariablesAreClampedAndWrittenInPlace) {
    YModalValue::Enum result = YModalValue::Enum(9);
    YValueEnum<YModalValue::Enum> value(YLink<YModalValue::Enum>::Bind(&result));
    // The constructor clamps the bound variable itself, 9 becoming 4, and only then takes the
    // default from it. As the value works on the caller's variable, that variable must outlive it.
    EXPECT_EQ(YModalValue::No, result);
    EXPECT_EQ(4, value.GetDefault());
    value.SetNormalized(0.25);
    // Five members make four intervals: trunc(0.25 * 4 + 0.5) = 1.
    EXPECT_EQ(YModalValue::Ok, result);
    result = YModalValue::Enum(-4);  // changed behind the value's back
    // An index that has gone out of range reads as an empty text until Constrain() brings it back
    // into the variable.
    EXPECT_EQ("", Str(value.GetText()));
    value.Constrain();
    EXPECT_EQ(YModalValue::None, result);

    YLocale::Language language = YLocale::Language::German;
    YValueEnum<YLocale::Language> named(YLink<YLocale::Language>::Bind(&language));
    EXPECT_EQ("German", Str(named.GetText()));
    EXPECT_TRUE(named.SetText("french"));
    EXPECT_EQ(YLocale::Language::French, language);
}
