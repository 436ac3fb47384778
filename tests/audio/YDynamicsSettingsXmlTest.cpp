/*
 * Checks how two groups of dynamics settings pass through XML attributes. One Serialize method per
 * type serves both directions: an archive built with true writes the members into the item, one
 * built with false reads them back. The saving checks compare attribute text and counts, while the
 * loading checks use previously saved, hand-made or empty items. Members absent from an item must
 * keep their values, so several cases preset a member to show whether loading kept or replaced it.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/YDynamicsProcessor.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"
#include "tests/audio/YAudioTestXml.h"

namespace {

TEST(YDynamicsSettingsXmlTest, SavesEveryMemberInItsTextForm) {
    YDynamicsSettings s;
    s.mix = 0.1;
    s.attackTime = -2.5;
    s.rmsWindow = true;
    s.releaseMode = 2;
    s.attackShape = 7;
    s.releaseShape = 0;
    s.curveDomain = 2;
    s.useCurveB = false;
    YXmlItem item;
    s.Serialize(YXmlArchive{true, &item});
    EXPECT_EQ(Attr(item, "DryWet"), "0.100000000000");
    EXPECT_EQ(Attr(item, "GainIn"), "1.000000000000");
    EXPECT_EQ(Attr(item, "Attack"), "-2.500000000000");
    EXPECT_EQ(Attr(item, "TrueRMS"), "1");
    EXPECT_EQ(Attr(item, "EnableShowMode"), "0");
    EXPECT_EQ(Attr(item, "ReleaseTimeMode"), "Automatic fast");
    EXPECT_EQ(Attr(item, "AttackMode"), "Custom (logarithmic)");
    EXPECT_EQ(Attr(item, "ReleaseMode"), "Slowest");
    EXPECT_EQ(Attr(item, "ShapeMode"), "Logarithmic");
    // The sample rate is not part of the record's file form.
    EXPECT_EQ(item.AttributeCount(), 15);

    YDynamicsSettings back;
    back.Serialize(YXmlArchive{false, &item});
    // Exact comparison works because 0.1 and -2.5 survive the text form with twelve decimals. A
    // value needing more digits would come back rounded and need a tolerance.
    EXPECT_EQ(back.mix, 0.1);
    EXPECT_EQ(back.attackTime, -2.5);
    EXPECT_TRUE(back.rmsWindow);
    EXPECT_EQ(back.releaseMode, 2);
    EXPECT_EQ(back.attackShape, 7);
    EXPECT_EQ(back.curveDomain, 2);
}

TEST(YDynamicsSettingsXmlTest, LoadingKeepsMissingMembersAndReadsWordsAndFlagsLeniently) {
    YDynamicsSettings s;
    s.attackShape = 5;
    s.threshold = 0.75;
    YXmlItem empty;
    s.Serialize(YXmlArchive{false, &empty});
    EXPECT_EQ(s.attackShape, 5);
    EXPECT_EQ(s.threshold, 0.75);

    struct Case {
        const char* word;
        int32 expected;
    } cases[] = {{"Fast", 3}, {"fAST", 3}, {"custom", 6}, {"Quick", 0}, {"", 0}};
    for (const Case& c : cases) {
        YXmlItem item;
        item.SetAttribute(YString("ReleaseMode"), YString(c.word));
        // Preset to 4, which no case expects, so a load that left the member alone would fail.
        // Case is ignored, and an unknown or empty word gives 0 instead of keeping the old value.
        s.releaseShape = 4;
        s.Serialize(YXmlArchive{false, &item});
        EXPECT_EQ(s.releaseShape, c.expected) << c.word;
    }
    YXmlItem flags;
    flags.SetAttribute(YString("TrueRMS"), YString("2"));
    flags.SetAttribute(YString("EnableShowMode"), YString("0"));
    flags.SetAttribute(YString("ShapeMode"), YString("Cubic"));
    // Both presets differ from the expected results: "0" has to clear the flag, and the unknown
    // word "Cubic" has to reset the domain to 0.
    s.useCurveB = true;
    s.curveDomain = 1;
    s.Serialize(YXmlArchive{false, &flags});
    EXPECT_TRUE(s.rmsWindow);
    EXPECT_FALSE(s.useCurveB);
    EXPECT_EQ(s.curveDomain, 0);
}

TEST(YDynamicsSettingsXmlTest, SideChainFilterValuesTakePartOnlyWithTheFilterOption) {
    YDynamicsSideChainSettings s;
    s.lookahead = -12;
    s.highPassFrequency = 100.0;
    YXmlItem item;
    s.Serialize(YXmlArchive{true, &item}, false);
    EXPECT_EQ(Attr(item, "LookAheadDelay"), "-12");
    EXPECT_EQ(Attr(item, "LinkChannels"), "1.000000000000");
    EXPECT_EQ(Attr(item, "SideChainMinF"), "<none>");
    EXPECT_EQ(item.AttributeCount(), 8);

    // The item now holds filter values although it was saved without them, so the next load must
    // ignore them and leave the frequency at 20.
    item.SetAttribute(YString("SideChainMinF"), YString("300"));
    item.SetAttribute(YString("SideChainMaxF"), YString("5000"));
    item.SetAttribute(YString("ThreePhaseFiltering"), YString("1"));
    YDynamicsSideChainSettings back;
    back.Serialize(YXmlArchive{false, &item}, false);
    EXPECT_EQ(back.highPassFrequency, 20.0);
    EXPECT_EQ(back.lookahead, -12);
    EXPECT_TRUE(back.quadratureDetector);
    // The same item with the option on now supplies both frequencies. It has no Q attribute, so
    // lowPassQ stays at 0.707.
    back.Serialize(YXmlArchive{false, &item}, true);
    EXPECT_EQ(back.highPassFrequency, 300.0);
    EXPECT_EQ(back.lowPassFrequency, 5000.0);
    EXPECT_EQ(back.lowPassQ, 0.707);

    YXmlItem with;
    s.Serialize(YXmlArchive{true, &with}, true);
    EXPECT_EQ(Attr(with, "SideChainMinF"), "100.000000000000");
    // The filter option adds three attributes to the eight written without it.
    EXPECT_EQ(with.AttributeCount(), 11);
}

}  // namespace
