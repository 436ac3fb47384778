/*
 * Checks how envelope points and their list are written to and read from XML elements. The same
 * Serialize() serves both directions, chosen by the archive's first member: true writes, false
 * reads. Values at their defaults are left out on writing, so reading has to restore them, derive
 * some from other attributes and bring bad input into range. Codes without a name are refused
 * before the element is modified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "editors/graph/YEnvelopePoints.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

std::string Text(const YString& v) {
    std::string out;
    for (int32 i = 0; i < v.Length(); ++i) out += char(v[i]);
    return out;
}

// Keeps the element's own attribute order, so the comparisons below check the order as well as the
// names.
std::vector<std::string> AttributeNames(const YXmlItem& item) {
    std::vector<std::string> names;
    for (int32 i = 0; i < item.AttributeCount(); ++i) names.push_back(Text(item.Attribute(i)->name));
    return names;
}

YEnvelopePoint LoadPoint(const std::vector<std::pair<const char*, const char*>>& attributes) {
    YXmlItem item;
    item.SetName(YString("Point"));
    for (const auto& a : attributes) item.SetAttribute(YString(a.first), YString(a.second));
    YEnvelopePoint point;
    // Clears the flags and resets the point before reading, so that no earlier state can pass for
    // a value loaded from the attributes.
    point.flags = 0;
    point.Reset();
    point.Serialize(YXmlArchive{false, &item});
    return point;
}

TEST(YEnvelopePointElementTest, AFixedPointAtTheOriginWritesOnlyItsWordsAndReadsBackTheSame) {
    YEnvelopePoint point(0.0, 0.0);
    // The three bits are 1, 4 and 8, which makes the 13 expected in the Flags attribute.
    point.flags = YEnvelopePoint::FixedX | YEnvelopePoint::LockSides | YEnvelopePoint::Proportional;
    point.smoothX2 = 0.5;  // follows smoothX1 under LockSides
    YXmlItem item;
    item.SetName(YString("Point"));
    point.Serialize(YXmlArchive{true, &item});
    // Position, curvature and smoothing widths are left out. The 0.5 in smoothX2 is dropped too,
    // since under LockSides it is replaced by smoothX1, which is 0; that is why it reads back as
    // 0.
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"Flags", "SmoothingType", "Type"}));
    EXPECT_EQ(Text(item.GetAttribute(YString("Flags"), YString())), "13");
    EXPECT_EQ(Text(item.GetAttribute(YString("Type"), YString())), "Mode 2");
    EXPECT_EQ(Text(item.GetAttribute(YString("SmoothingType"), YString())), "Mode 1");

    YEnvelopePoint back;
    back.flags = 0;
    back.Reset();
    back.Serialize(YXmlArchive{false, &item});
    EXPECT_EQ(back.x, 0.0);
    EXPECT_EQ(back.y, 0.0);
    EXPECT_EQ(back.c, 0.0);
    EXPECT_EQ(back.cx, 0.0);
    EXPECT_EQ(back.flags, 13);
    EXPECT_EQ(back.type, YEnvelopePointType::Mode2);
    EXPECT_EQ(back.smoothingType, YEnvelopeSmoothingType::Mode1);
    EXPECT_EQ(back.smoothX1, 0.0);
    EXPECT_EQ(back.smoothX2, 0.0);
}

TEST(YEnvelopePointElementTest, MissingWordsTakeTheirDefaults) {
    // A curvature outside -1 to 1 is clamped: 2.5 becomes 1 and -7 becomes -1. If Type is missing,
    // a nonzero curvature selects Mode3 and a zero one Mode2. Unreadable numbers give 0, and an
    // unknown type name gives code 0.
    struct Case {
        std::vector<std::pair<const char*, const char*>> attributes;
        double c;
        int32 type;
        // Without a Flags attribute the value is 12, and "fixed" adds 1 to make 13. A Flags
        // attribute overrides both and keeps its low eight bits, so 258 becomes 2.
        int32 flags;
        // Bit 4 in the flags ties the sides together, so the stored 0.7 gives way to 0.3; with
        // flags 0 both values are kept.
        double smoothX1, smoothX2;
    } cases[] = {
        {{{"c", "2.5"}}, 1.0, YEnvelopePointType::Mode3, 12, 0, 0},
        {{{"c", "-7"}, {"Type", "Mode 1"}}, -1.0, YEnvelopePointType::Mode1, 12, 0, 0},
        {{}, 0.0, YEnvelopePointType::Mode2, 12, 0, 0},
        {{{"fixed", "1"}}, 0.0, YEnvelopePointType::Mode2, 13, 0, 0},
        {{{"fixed", "1"}, {"Flags", "258"}}, 0.0, YEnvelopePointType::Mode2, 2, 0, 0},
        {{{"Flags", "0"}, {"SmoothX1", "0.3"}, {"SmoothX2", "0.7"}}, 0.0, YEnvelopePointType::Mode2, 0, 0.3, 0.7},
        {{{"Flags", "4"}, {"SmoothX1", "0.3"}, {"SmoothX2", "0.7"}}, 0.0, YEnvelopePointType::Mode2, 4, 0.3, 0.3},
        {{{"c", "nonsense"}, {"Type", "Unknown"}}, 0.0, 0, 12, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& k = cases[i];
        const YEnvelopePoint p = LoadPoint(k.attributes);
        EXPECT_EQ(p.c, k.c) << i;
        EXPECT_EQ(p.type, k.type) << i;
        EXPECT_EQ(p.flags, k.flags) << i;
        EXPECT_EQ(p.smoothX1, k.smoothX1) << i;
        EXPECT_EQ(p.smoothX2, k.smoothX2) << i;
    }
}

TEST(YEnvelopePointElementTest, ClearedFlagsAreRemovedWhenSavedIntoTheSameElement) {
    YEnvelopePoints list;
    // With both maxima at 1 no range attributes are written, which leaves the flag names alone in
    // the element.
    list.maxX = 1.0;
    list.maxY = 1.0;
    list.snapToGridX = true;
    YXmlItem item;
    list.Serialize(YXmlArchive{true, &item});
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"SnapToGridX"}));
    list.snapToGridX = false;
    list.drawingMode = true;
    // Saving into the used element must remove SnapToGridX. If it were merely skipped, the old
    // attribute would switch snapping back on at the next load.
    list.Serialize(YXmlArchive{true, &item});
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"DrawingMode"}));
}

}  // namespace

namespace {

TEST(YEnvelopePointElementTest, ACodeOutsideItsTableIsRefusedBeforeTheElementChanges) {
    // Each row spoils one code and leaves the other at 0, so both checks are shown to work
    // separately.
    struct Case {
        int32 type;
        int32 smoothingType;
    } cases[] = {{8, 0}, {-1, 0}, {0, 2}, {0, -5}};
    for (const Case& c : cases) {
        YEnvelopePoints list;
        list.maxX = 1.0;
        list.maxY = 1.0;
        list.snapToGridX = true;
        // A good point comes before the bad one. Writing the points one after another without
        // checking first would leave this one behind as a child.
        list.Add(0.0, 0.0);
        YEnvelopePoint& bad = list.Add(0.5, 0.5);
        bad.type = c.type;
        bad.smoothingType = c.smoothingType;
        YXmlItem item;
        EXPECT_THROW(list.Serialize(YXmlArchive{true, &item}), YException);
        EXPECT_EQ(item.AttributeCount(), 0);
        EXPECT_EQ(item.ChildCount(), 0);
        YXmlItem point;
        EXPECT_THROW(bad.Serialize(YXmlArchive{true, &point}), YException);
        EXPECT_EQ(point.AttributeCount(), 0);
    }
}

}  // namespace
