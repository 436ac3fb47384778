/*
 * Checks a value that holds a signal shape as a number from 0 to 15 and shows it as a shape name
 * or a mix of two neighbours. The names come from tables that YBuildSignalShapes fills once for
 * the whole process, and they also decide the default a new value gets. Tests that need names
 * therefore build the tables first, while one test covers the state before that and skips itself
 * if it comes too late.
 */
#include <gtest/gtest.h>

#include "gui/values/YSignalShapes.h"
#include "gui/values/YValueSignalGeneratorShape.h"
#include "YValueTestUtil.h"

TEST(YValueSignalGeneratorShapeTest, ShapeTexts) {
    YBuildSignalShapes();
    // The whole part picks a shape and the fraction blends in the next, in rounded percent: 5.3 is
    // 70% of shape 5 and 30% of shape 6. A share that rounds to 0 is dropped, so 3.996 reads as
    // pure shape 4 and 0.004 as pure shape 0. Inputs outside 0..15 are limited to the ends.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {5.0, "Sine"},          {5.3, "70% Sine, 30% Harmonics"},        {14.999, "Mess"}, {15.0, "Mess"},
        {20.0, "Mess"},         {-3.0, "Exponencial"},                   {0.004, "Exponencial"},
        {0.005, "99% Exponencial, 1% Triangle"},                         {3.996, "Sine square"},
        {12.5, "50% Saw, 50% Full saw"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Str(YSignalShapeToText(c.x))) << c.x;
}

// Runs first in a process of its own as well (see CMakeLists.txt).
TEST(YValueSignalGeneratorShapeTest, BeforeTheShapeTablesTheDefaultIsMinusOneAndTheNamesAreEmpty) {
    if (YSignalShapesBuilt()) GTEST_SKIP() << "another test built the shape tables first";
    YValueSignalGeneratorShape value;
    EXPECT_EQ(0.0, value.GetValue());
    // The default -1 lies below the range, so construction, and SetDefault further down, clamp the
    // number to 0.
    EXPECT_EQ(-1.0, value.GetDefault());
    EXPECT_EQ("", Str(value.GetText()));
    value.SetNormalized(0.5);
    EXPECT_TRUE(value.SetDefault());
    EXPECT_EQ(0.0, value.GetValue());
    // The same texts whichever way the value reads them.
    const struct {
        double x;
        const char* text;
    } cases[] = {{5.3, "70% , 30% "}, {5.0, ""}, {0.005, "99% , 1% "}, {20.0, ""}};
    for (const auto& c : cases) EXPECT_EQ(c.text, Str(YSignalShapeToText(c.x))) << c.x;
    EXPECT_EQ("70% , 30% ", Take(value.GetContentForNormalized(5.3 / 15.0)));
    EXPECT_EQ(nullptr, YSignalShapeNames[5]);
    // The first generator's tables bring the names.
    YBuildSignalShapes();
    // Text is made when it is read, so the value created before the tables shows its name now. Its
    // number stays 0, as the new default reaches only values constructed later.
    EXPECT_EQ("70% Sine, 30% Harmonics", Str(YSignalShapeToText(5.3)));
    EXPECT_EQ("Exponencial", Str(value.GetText()));
}

TEST(YValueSignalGeneratorShapeTest, StartsAtSineOnceTheTablesExist) {
    YBuildSignalShapes();
    YValueSignalGeneratorShape value;
    EXPECT_EQ(5.0, value.GetValue());
    EXPECT_EQ(5.0, value.GetDefault());
    EXPECT_EQ("Sine", Str(value.GetText()));
    EXPECT_DOUBLE_EQ(0.015, value.GetIncrement());
    EXPECT_DOUBLE_EQ(0.15, value.GetMaximalIncrement());
    EXPECT_EQ("{0}", Str(value.GetFormat()));
}

TEST(YValueSignalGeneratorShapeTest, StepsAreTheSixteenShapes) {
    YBuildSignalShapes();
    YValueSignalGeneratorShape value(YLink<double>(0.0), 0.0, 15.0);
    EXPECT_EQ(16, value.GetStepCount());
    // Sixteen steps leave fifteen gaps: step 11 is position 11 / 15, which maps back to 11.
    EXPECT_TRUE(value.SetStep(11));
    EXPECT_EQ(11.0, value.GetValue());
    EXPECT_EQ("Rectangle", Str(value.GetText()));
    const char* const names[] = {"Exponencial",      "Triangle",    "Sine power 8", "Sine power 4",
                                 "Sine square",      "Sine",        "Harmonics",    "More harmonics",
                                 "Disharmonics",     "Sine square root", "Sine 4-root", "Rectangle",
                                 "Saw",              "Full saw",    "Noise",        "Mess"};
    for (int32 i = 0; i < 16; ++i) EXPECT_EQ(names[i], Take(value.GetContentForStep(i))) << i;
}

TEST(YValueSignalGeneratorShapeTest, PositionsUseFifteenWhateverTheRange) {
    YBuildSignalShapes();
    YValueSignalGeneratorShape value(YLink<double>(2.0), 2.0, 4.0);
    // Position 1 is turned into 15, not into this value's maximum 4, which would read "Sine
    // square".
    EXPECT_EQ("Mess", Take(value.GetContentForNormalized(1.0)));
    EXPECT_EQ("Exponencial", Take(value.GetContentForNormalized(0.0)));
    EXPECT_EQ("Sine", Take(value.GetContentForNormalized(1.0 / 3.0)));
}

TEST(YValueSignalGeneratorShapeTest, TypedAndStoredAsNumbers) {
    YBuildSignalShapes();
    YValueSignalGeneratorShape value(YLink<double>(0.0), 0.0, 15.0);
    // Typing takes a number although the display shows names, and the saved state holds the number
    // too, so it does not depend on the tables.
    EXPECT_TRUE(value.SetText("5.3"));
    EXPECT_EQ("70% Sine, 30% Harmonics", Str(value.GetText()));
    YXmlItem state;
    value.SaveToXml(state);
    EXPECT_EQ("5.300000000000", Attribute(state, "value"));
}
