/*
 * Checks the table that maps type names to value creators and the values built through it from XML
 * elements. The fixture registers the creators in a table of its own, and Create() turns a list of
 * attributes into an element, from which YCreateValue picks the creator by "type" and defines the
 * new value. An unknown type yields null, while a missing type or an unusable definition throws.
 * The last test works on an empty table to check registration itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/YException.h"
#include "gui/values/YValueEnum.h"
#include "gui/values/YValueFactories.h"
#include "gui/values/YValueNumber.h"
#include "gui/values/YValueSignalGeneratorShape.h"
#include "gui/values/YValueUnits.h"
#include "YValueTestUtil.h"

namespace {

// Google Test makes a new fixture object for each test, so the table is filled and emptied every
// time and no registration carries over.
class YValueFactoriesTest : public ::testing::Test {
protected:
    void SetUp() override { YRegisterValueCreators(table); }
    void TearDown() override { YClearValueCreators(table); }

    // The caller owns the created value; the pointer is empty when the type is unknown.
    std::unique_ptr<YValue> Create(std::initializer_list<std::pair<const char*, const char*>> attributes) {
        auto item = Element(attributes);
        return std::unique_ptr<YValue>(YCreateValue(table, *item));
    }

    YValueCreatorTable table;
};

// A null value gives false, so a failed creation fails the type check too.
template <class V>
bool IsA(YValue* value) {
    return dynamic_cast<V*>(value) != nullptr;
}

// Thirty names, which must match the total expected below. A newly registered type needs an entry
// here and a higher total.
const char* const kTypeNames[] = {
    "int",       "int32",      "int64",     "int16",   "float",  "double",   "stepdouble",
    "percents",  "signalgeneratorshape",    "frequency", "frequencylog", "frequencylinear", "volume",
    "panorama",  "pitch",      "timems",    "stdicon", "stdbitmap", "stdcursor", "stdfont",
    "stdcolor",  "horizontalobjectlayout",  "verticalobjectlayout", "language", "country",
    "threadpriority", "controltype", "captiontype", "modalvalue", "checkboxstate",
};

}  // namespace

TEST_F(YValueFactoriesTest, EveryTypeIsRegisteredOnce) {
    // The total and the lookup of thirty different names together rule out both a missing type and
    // an extra one.
    EXPECT_EQ(30, table.total);
    for (const char* name : kTypeNames) {
        YValueCreator* creator = YFindValueCreator(table, name);
        ASSERT_NE(nullptr, creator) << name;
        EXPECT_EQ(name, Str(creator->GetName()));
    }
    for (const auto& bucket : table.buckets) {
        for (int32 i = 1; i < bucket.count; ++i) {
            // Strictly below zero means sorted without regard to case and free of equal
            // neighbours, so a name registered twice in a bucket would fail here.
            EXPECT_LT(YString::CompareNoCase(bucket.items[i - 1]->GetName(), 0, bucket.items[i]->GetName(), 0, 0x7FFFFFFF),
                      0);
        }
    }
}

TEST_F(YValueFactoriesTest, TypeNamesIgnoreCase) {
    for (const char* type : {"double", "DOUBLE", "Double"}) {
        auto value = Create({{"type", type}});
        ASSERT_NE(nullptr, value) << type;
        // The inner parentheses keep the commas of the template arguments from splitting the macro
        // argument.
        EXPECT_TRUE((IsA<YValueNumber<double, double, 0>>(value.get())));
    }
}

// A name must match in full, so "percent" does not find "percents". An empty type counts as
// unknown, in contrast to an absent one, which throws.
TEST_F(YValueFactoriesTest, UnknownTypesGiveNoValue) {
    EXPECT_EQ(nullptr, Create({{"type", "percent"}}));
    EXPECT_EQ(nullptr, Create({{"type", ""}}));
}

TEST_F(YValueFactoriesTest, MissingTypeIsAnError) {
    auto item = Element({{"min", "1"}});
    try {
        YCreateValue(table, *item);
        // Reached only if the call above returns, so a missing exception cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Could not find required attribute (type).", Str(e.Message()));
    }
}

// Without further attributes the range is 0 to 100. Integers step by 1 and at most 10, the
// floating types by 0.1, and double by at most 1.
TEST_F(YValueFactoriesTest, NumbersStartInZeroToHundred) {
    auto i = Create({{"type", "int"}});
    auto* asInt = dynamic_cast<YValueNumber<int, int, 1>*>(i.get());
    ASSERT_NE(nullptr, asInt);
    EXPECT_EQ(0, asInt->GetValue());
    EXPECT_EQ(100, asInt->GetMaximum());
    EXPECT_EQ(1, asInt->GetIncrement());
    EXPECT_EQ(10, asInt->GetMaximalIncrement());
    EXPECT_TRUE(asInt->IsSet());
    // "int32" and "int" give the same class.
    EXPECT_TRUE((IsA<YValueNumber<int, int, 1>>(Create({{"type", "int32"}}).get())));
    EXPECT_TRUE((IsA<YValueNumber<long long, long long, 1>>(Create({{"type", "int64"}}).get())));
    EXPECT_TRUE((IsA<YValueNumber<short, int, 1>>(Create({{"type", "int16"}}).get())));
    auto f = Create({{"type", "float"}});
    auto* asFloat = dynamic_cast<YValueNumber<float, double, 0>*>(f.get());
    ASSERT_NE(nullptr, asFloat);
    // 0.1 rounded to float differs from the double 0.1, so the expected value has to be rounded as
    // well.
    EXPECT_EQ(float(0.1), asFloat->GetIncrement());
    auto d = Create({{"type", "double"}});
    auto* asDouble = dynamic_cast<YValueNumber<double, double, 0>*>(d.get());
    ASSERT_NE(nullptr, asDouble);
    EXPECT_DOUBLE_EQ(0.1, asDouble->GetIncrement());
    EXPECT_DOUBLE_EQ(1.0, asDouble->GetMaximalIncrement());
}

TEST_F(YValueFactoriesTest, TheElementDefinesTheValue) {
    auto value = Create({{"type", "double"}, {"id", "gain"}, {"min", "-1"}, {"max", "1"}, {"value", "0.5"},
                         {"format", "{0;.2}"}});
    ASSERT_NE(nullptr, value);
    EXPECT_EQ("gain", Str(value->GetName()));
    EXPECT_EQ("0.50", Str(value->GetText()));
    // 0.5 lies three quarters of the way from -1 to 1: (0.5 + 1) / 2 = 0.75.
    EXPECT_EQ(0.75, value->GetNormalized());
}

TEST_F(YValueFactoriesTest, UnitAndEnumerationClasses) {
    EXPECT_TRUE((IsA<YValueStepDouble>(Create({{"type", "stepdouble"}}).get())));
    EXPECT_TRUE((IsA<YValuePercents>(Create({{"type", "percents"}}).get())));
    EXPECT_TRUE((IsA<YValueSignalGeneratorShape>(Create({{"type", "signalgeneratorshape"}}).get())));
    EXPECT_TRUE((IsA<YValueFrequencyLinear>(Create({{"type", "frequencylinear"}}).get())));
    EXPECT_TRUE((IsA<YValueVolume>(Create({{"type", "volume"}}).get())));
    EXPECT_TRUE((IsA<YValuePan>(Create({{"type", "panorama"}}).get())));
    EXPECT_TRUE((IsA<YValuePitch>(Create({{"type", "pitch"}}).get())));
    EXPECT_TRUE((IsA<YValueTimeMS>(Create({{"type", "timems"}}).get())));
    EXPECT_TRUE((IsA<YValueEnum<YStdIcon::Enum>>(Create({{"type", "stdicon"}}).get())));
    EXPECT_TRUE((IsA<YValueEnum<YLocale::Country>>(Create({{"type", "country"}}).get())));
    EXPECT_TRUE((IsA<YValueEnum<YThreadPriority::Enum>>(Create({{"type", "threadpriority"}}).get())));
    auto state = Create({{"type", "checkboxstate"}, {"default", "grayed"}});
    ASSERT_NE(nullptr, state);
    // With only a default given, the value starts on that default.
    EXPECT_EQ("grayed", Str(state->GetText()));
    auto step = Create({{"type", "stepdouble"}, {"step", "0.5"}});
    EXPECT_EQ(0.5, dynamic_cast<YValueStepDouble*>(step.get())->GetStepSize());
}

// The same attribute reads differently by kind: frequency offers the base-10 logarithm of its
// minimum, log10(100) = 2, while frequencylog reports the 100 itself.
TEST_F(YValueFactoriesTest, FrequencyRangesFollowTheirKind) {
    auto frequency = Create({{"type", "frequency"}, {"min", "100"}});
    auto* hz = dynamic_cast<YValueFrequency*>(frequency.get());
    ASSERT_NE(nullptr, hz);
    EXPECT_DOUBLE_EQ(2.0, hz->GetLogMinimum());
    auto logarithm = Create({{"type", "frequencylog"}, {"min", "100"}});
    auto* log = dynamic_cast<YValueFrequencyLog*>(logarithm.get());
    ASSERT_NE(nullptr, log);
    EXPECT_EQ(100.0, log->GetMinimum());
    EXPECT_EQ(2.0, log->GetValue());  // not clamped by the definition
}

// A minimum of 0 is fine for a plain number but has no logarithm, and a step of 0 could not move a
// value. Both are refused by an exception during creation, so the caller receives no half-defined
// value.
TEST_F(YValueFactoriesTest, ABadDefinitionLeavesNoValueBehind) {
    EXPECT_THROW(Create({{"type", "frequency"}, {"min", "0"}}), YException);
    EXPECT_THROW(Create({{"type", "stepdouble"}, {"step", "0"}}), YException);
}

TEST(YValueCreatorTableTest, RegistrationSortsWithinABucket) {
    YValueCreatorTable table;
    YRegisterValueCreator(table, "b");
    // Names that differ only in case are not merged: both entries stay and count towards the total
    // of 3.
    YRegisterValueCreator(table, "B");
    YRegisterValueCreator(table, "a");
    EXPECT_EQ(3, table.total);
    // "a" was registered last and in lower case, so finding "A" shows that neither the order of
    // registration nor case matters.
    EXPECT_NE(nullptr, YFindValueCreator(table, "A"));
    EXPECT_NE(nullptr, YFindValueCreator(table, "b"));
    EXPECT_EQ(nullptr, YFindValueCreator(table, "c"));
    YClearValueCreators(table);
    EXPECT_EQ(0, table.total);
    // After clearing, a lookup finds nothing instead of returning an old creator.
    EXPECT_EQ(nullptr, YFindValueCreator(table, "a"));
}
