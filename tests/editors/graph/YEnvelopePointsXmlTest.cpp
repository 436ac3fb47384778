/*
 * Saves point lists to XML items and loads them back through the same Serialize call, whose
 * archive flag chooses the direction: true writes, false reads. The cases cover what is left out
 * on saving, what an absent or odd attribute turns into on loading, and whether a round trip gives
 * the same points. The last test turns to the graph that wraps such a list, with its copying and
 * change notification.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YEnvelopePoints.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"

namespace {

std::string Attr(const YXmlItem& item, const char* name) {
    const YString v = item.GetAttribute(YString(name), YString("<none>"));
    std::string out;
    for (int32 i = 0; i < v.Length(); ++i) out += char(v[i]);
    return out;
}

YEnvelopePoints UnitList() {
    YEnvelopePoints list;
    list.maxX = 1.0;
    list.maxY = 1.0;
    return list;
}

TEST(YEnvelopePointsXmlTest, SavesFlagsAndOnePointChildPerPoint) {
    YEnvelopePoints list = UnitList();
    list.AddEndPoints(0.0, 1.0);
    YEnvelopePoint& middle = list.Add(0.5, 0.25);
    middle.c = 0.5;
    middle.type = YEnvelopePointType::Mode3;
    middle.flags = 0;
    middle.smoothX1 = 0.1;
    middle.smoothX2 = 0.2;
    list.snapToGridX = true;
    YXmlItem item;
    item.SetAttribute(YString("DrawingMode"), YString("1"));
    // Saving removes the DrawingMode attribute that was there before. A zero x or smoothX2 is not
    // written, but Type and Flags are: on loading, an absent Type would become Mode3 and absent
    // Flags would switch on LockSides and Proportional.
    list.Serialize(YXmlArchive{true, &item});
    EXPECT_EQ(Attr(item, "DrawingMode"), "<none>");
    EXPECT_EQ(Attr(item, "SnapToGridX"), "1");
    ASSERT_EQ(item.ChildCount(), 3);
    const YXmlItem& first = *item.Child(0);
    EXPECT_EQ(Attr(first, "x"), "<none>");
    EXPECT_EQ(Attr(first, "Type"), "Mode 2");
    EXPECT_EQ(Attr(first, "Flags"), "1");
    EXPECT_EQ(Attr(first, "SmoothingType"), "Mode 1");
    EXPECT_EQ(Attr(first, "SmoothX2"), "<none>");
    const YXmlItem& point = *item.Child(2);
    EXPECT_EQ(Attr(point, "x"), "0.500000000000");
    EXPECT_EQ(Attr(point, "y"), "0.250000000000");
    EXPECT_EQ(Attr(point, "c"), "0.500000000000");
    EXPECT_EQ(Attr(point, "Type"), "Mode 3");
    EXPECT_EQ(Attr(point, "Flags"), "0");
    EXPECT_EQ(Attr(point, "SmoothX2"), "0.200000000000");
}

TEST(YEnvelopePointsXmlTest, LoadsPointsBackWithLegacyFlagsAndDefaults) {
    YXmlItem item;
    item.SetAttribute(YString("SnapToGridY"), YString("5"));
    YXmlItem* a = item.AddSubItem(YString("point"));
    a->SetAttribute(YString("fixed"), YString("1"));
    a->SetAttribute(YString("c"), YString("-3"));
    a->SetAttribute(YString("SmoothX1"), YString("0.3"));
    a->SetAttribute(YString("SmoothX2"), YString("0.9"));
    item.AddSubItem(YString("Other"));
    YXmlItem* b = item.AddSubItem(YString("Point"));
    b->SetAttribute(YString("x"), YString("1"));
    b->SetAttribute(YString("y"), YString("0.5"));
    b->SetAttribute(YString("Flags"), YString("0"));
    b->SetAttribute(YString("Type"), YString("Nonsense"));
    b->SetAttribute(YString("SmoothX2"), YString("0.4"));

    YEnvelopePoints list = UnitList();
    list.Add(0.3, 0.3);
    // Loading replaces the point already in the list. Children named "point" in either case are
    // read and "Other" is skipped; the "5" counts as true, and c = -3 is clamped to -1.
    list.Serialize(YXmlArchive{false, &item});
    EXPECT_TRUE(list.snapToGridY);
    EXPECT_FALSE(list.snapToGridX);
    ASSERT_EQ(list.Count(), 2);
    const YEnvelopePoint& p = list.Point(0);
    EXPECT_EQ(p.flags, 1 | YEnvelopePoint::LockSides | YEnvelopePoint::Proportional);
    EXPECT_EQ(p.c, -1.0);
    EXPECT_EQ(p.type, YEnvelopePointType::Mode3);
    // LockSides is on here, so the second factor follows smoothX1 and the stored 0.9 is dropped;
    // the other point has Flags 0 and keeps its own 0.4.
    EXPECT_EQ(p.smoothX2, 0.3);
    const YEnvelopePoint& q = list.Point(1);
    EXPECT_EQ(q.x, 1.0);
    EXPECT_EQ(q.y, 0.5);
    // An unknown type name gives code 0, unlike the absent one above, which gives Mode3.
    EXPECT_EQ(q.type, 0);
    EXPECT_EQ(q.smoothX2, 0.4);
}

TEST(YEnvelopePointsXmlTest, RoundTripKeepsTheCurve) {
    YEnvelopePoints list = UnitList();
    list.AddEndPoints(1.0, 0.0);
    // AddEndPoints made entries 0 and 1, so index 1 puts the new point between them and keeps x
    // ascending.
    list.points.Insert(1, new YEnvelopePoint(0.4, 0.7));
    list.Point(1).type = YEnvelopePointType::Stairs;
    list.Point(1).cx = 0.25;
    YXmlItem item;
    list.Serialize(YXmlArchive{true, &item});
    YEnvelopePoints back = UnitList();
    back.Serialize(YXmlArchive{false, &item});
    ASSERT_EQ(back.Count(), 3);
    for (int32 i = 0; i < 3; ++i) {
        // Exact equality holds because these values survive being written with twelve decimals.
        EXPECT_EQ(back.Point(i).x, list.Point(i).x);
        EXPECT_EQ(back.Point(i).y, list.Point(i).y);
        EXPECT_EQ(back.Point(i).flags, list.Point(i).flags);
        EXPECT_EQ(back.Point(i).type, list.Point(i).type);
        EXPECT_EQ(back.Point(i).cx, list.Point(i).cx);
    }
}

TEST(YEnvelopeGraphTest, CopiesAreIndependentAndEditsFireTheChangeEvent) {
    YEnvelopeGraph a;
    EXPECT_EQ(a.Points().maxX, 1.0);
    EXPECT_EQ(a.Points().maxY, 1.0);
    a.Points().AddEndPoints(0.2, 0.8);
    a.Points().snapToGridX = true;
    {
        // This copy is changed and destroyed before the source is read again, so points shared by
        // the two would show up there.
        YEnvelopeGraph b;
        b.CopyFrom(a);
        ASSERT_EQ(b.Points().Count(), 2);
        EXPECT_TRUE(b.Points().snapToGridX);
        b.Points().Point(0).y = 0.9;
    }
    EXPECT_EQ(a.Points().Point(0).y, 0.2);

    struct Listener : YEventTarget {
        int calls = 0;
        void On(YOnNotifyParams*) { ++calls; }
    } listener;
    a.OnChange.AddHandler(&listener, &Listener::On);
    a.NotifyChanged();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_THROW(a.SetPointList(nullptr, false), YException);
}

}  // namespace
