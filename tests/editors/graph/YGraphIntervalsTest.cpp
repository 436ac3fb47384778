/*
 * Sends mouse messages straight to an intervals graph and checks which part of it reacts: a
 * boundary, a level, a centre handle or the selection. The fixture fills the graph, adds it to the
 * editor that EditorTest sets up and fixes the area, so that column x stands for x / 400 and row y
 * for 1 - y / 100. A drag is a press, some moves and a release, and between them the graph keeps
 * in its own fields what was grabbed. Painting is checked through a RecordingDrawer, by pixel and
 * by text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "editors/graph/YGraphIntervals.h"
#include "gui/values/YValueNumber.h"
#include "io/YXmlItem.h"
#include "tests/editors/graph/YGraphEditorKit.h"

using namespace ygraphtest;

namespace {

using Number = YValueNumber<double, double, 0>;

// Whole percents of the normalised position: "20%".
YString PercentText(YValue* value, const YString&) {
    // Adding 0.5 before the cast rounds to the nearest percent; a bare cast would turn 0.29, which
    // times 100 comes out slightly below 29, into 28%.
    return YFormat::Create(YString("{0}%")).ArgInt64(int64(value->GetNormalized() * 100 + 0.5)).GetResult();
}

Number* MakeValue(double t) {
    Number* v = new Number();
    // With the range 0..1 a value equals its normalised position, so both can be compared with
    // column / 400.
    v->SetRange(0.0, 1.0);
    v->SetNormalized(t);
    v->SetTextCallback(PercentText);
    return v;
}

// Three intervals split at 0.25 and 0.75 (a level on the middle one) in a
// 400-pixel area from column 0.
class IntervalsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Boundary i lies between intervals i and i + 1, so two boundaries go with three
        // intervals.
        for (double t : {0.25, 0.75}) {
            auto* b = new YGraphIntervals::Boundary();
            b->value = MakeValue(t);
            graph.boundaries.Add(b);
        }
        for (int32 i = 0; i < 3; ++i)
            graph.intervals.Add(new YGraphIntervals::Interval());
        graph.intervals[1]->level = MakeValue(0.5);
        editor->AddGraph(&graph, true);
        // One pixel more than the span gives round steps: 0.25 falls on column 100, 0.75 on column
        // 300 and the level 0.5 on row 50.
        SetArea(0, 0, 401, 101);  // columns 0 .. 400, rows 0 .. 100
    }
    // Calls the graph directly and returns its answer: 1 for a message it handled, 0 for one it
    // left alone.
    int32 Send(int32 kind, int32 x, int32 y, uint8 flags = 0, int32 wheel = 0) {
        YControlMessage m = Message(kind, x, y, flags);
        m.wheelDelta = wheel;
        return graph.OnMessage(editor, &m);
    }
    double Boundary(int32 i) { return graph.boundaries[i]->value->GetNormalized(); }
    double Level(int32 i) { return graph.intervals[i]->level->GetNormalized(); }

    YGraphIntervals graph;
};

TEST_F(IntervalsTest, APressWithinFourPixelsGrabsABoundary) {
    // 96 and 104 are the last columns that still catch the boundary at 100. Row 20 keeps clear of
    // the level line at row 50 and of the centre handle at row 100.
    struct Case {
        int32 x;
        int32 grabbed;
    } cases[] = {{102, 0}, {96, 0}, {104, 0}, {105, -1}, {95, -1}, {300, 1}, {200, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(1, Send(YControlMessage::LeftDown, c.x, 20));
        EXPECT_EQ(c.grabbed, graph.draggedBoundary) << c.x;
        // The release ends the drag, so the next case starts with nothing grabbed.
        Send(YControlMessage::LeftUp, c.x, 20);
    }
}

TEST_F(IntervalsTest, ABoundaryDraggedPastItsNeighbourStopsJustBeforeIt) {
    Send(YControlMessage::LeftDown, 100, 20);
    // Column 350 asks for 0.875, beyond the neighbour at 0.75. The boundary stops 0.00001 short of
    // it, which keeps the two in order.
    EXPECT_EQ(1, Send(YControlMessage::MouseMove, 350, 20));
    EXPECT_NEAR(0.75 - 0.00001, Boundary(0), 1e-12);
    Send(YControlMessage::MouseMove, 40, 20);
    EXPECT_NEAR(0.1, Boundary(0), 1e-12) << "the mouse's value";
    Send(YControlMessage::LeftUp, 40, 20);
    EXPECT_EQ(-1, graph.draggedBoundary);

    Send(YControlMessage::LeftDown, 300, 20);
    // The same limit from the other side: column 10 asks for 0.025, but boundary 0 was left at
    // 0.1.
    Send(YControlMessage::MouseMove, 10, 20);
    EXPECT_NEAR(0.1 + 0.00001, Boundary(1), 1e-12);
}

TEST_F(IntervalsTest, CtrlDragsMoveABoundaryFinely) {
    Send(YControlMessage::LeftDown, 100, 20);
    // Only the move carries the flag. Fifty pixels at 0.0002 each lead to 0.26, where a plain drag
    // would land on 150 / 400 = 0.375.
    Send(YControlMessage::MouseMove, 150, 20, YControlMessage::Command);
    EXPECT_NEAR(0.25 + 50 * 0.0002, Boundary(0), 1e-12);
}

TEST_F(IntervalsTest, ToggleSelectionDeselectsOnTheSecondClick) {
    struct Case {
        uint32 flags;
        int32 afterSecond;
    } cases[] = {{YGraph::Interactive | YGraph::Visible | YGraphIntervals::Selectable, 1},
                 {YGraph::Interactive | YGraph::Visible | YGraphIntervals::Selectable |
                      YGraphIntervals::ToggleSelection,
                  -1}};
    for (const Case& c : cases) {
        graph.flagBits = c.flags;
        *graph.selection = -1;
        // Both clicks hit interval 1 away from its level line and handle. The first selects it
        // with either set of flags; the second leaves 1 or, with ToggleSelection, goes back to -1.
        for (int32 click = 0; click < 2; ++click) {
            EXPECT_EQ(1, Send(YControlMessage::LeftDown, 200, 80));
            EXPECT_EQ(1, Send(YControlMessage::LeftUp, 200, 80));
            EXPECT_EQ(click == 0 ? 1 : c.afterSecond, *graph.selection);
        }
    }
    graph.flagBits = YGraph::Interactive | YGraph::Visible;
    EXPECT_EQ(0, Send(YControlMessage::LeftDown, 200, 80)) << "not selectable: a plain press is not handled";
}

TEST_F(IntervalsTest, AWheelNotchMovesTheLevelByOneHundredth) {
    EXPECT_EQ(1, Send(YControlMessage::Wheel, 200, 50, 0, 120));
    EXPECT_NEAR(0.51, Level(1), 1e-12);
    // Two notches down take 0.02 off the 0.51 left by the first message.
    EXPECT_EQ(1, Send(YControlMessage::Wheel, 200, 50, 0, -240));
    EXPECT_NEAR(0.49, Level(1), 1e-12);
    EXPECT_EQ(0, Send(YControlMessage::Wheel, 20, 50, 0, 120)) << "no level";
}

TEST_F(IntervalsTest, OnlyInnerIntervalsHaveACentreHandle) {
    const int32 base = int32(graph.MapY(0.0));
    // Columns 50 and 350 are the middles of the outer intervals. Each of these has a boundary on
    // one side only, so there is no pair to move.
    EXPECT_FALSE(graph.IsOnCentreHandle(0, 50, base));
    EXPECT_FALSE(graph.IsOnCentreHandle(2, 350, base));
    Send(YControlMessage::LeftDown, 50, base);
    EXPECT_EQ(-1, graph.movedInterval);
    Send(YControlMessage::LeftUp, 50, base);

    Send(YControlMessage::LeftDown, 200, base);
    EXPECT_EQ(0, graph.movedInterval) << "its left boundary";
    EXPECT_EQ(YStdCursor::Hollow, graph.GetCursorAt(editor, 200, base, nullptr));
    // Forty pixels are 0.1, added to both boundaries, so the interval keeps its width of 0.5.
    Send(YControlMessage::MouseMove, 240, base);
    EXPECT_NEAR(0.35, Boundary(0), 1e-12);
    EXPECT_NEAR(0.85, Boundary(1), 1e-12);
}

TEST_F(IntervalsTest, TheLevelLineIsDraggedToTheMouse) {
    const int32 line = int32(graph.MapY(0.5));
    EXPECT_EQ(YStdCursor::ArrowUD, graph.GetCursorAt(editor, 180, line, nullptr));
    Send(YControlMessage::LeftDown, 180, line);
    EXPECT_EQ(1, graph.draggedLevel);
    // Row 25 of 100, counted from the top, is the level 0.75.
    Send(YControlMessage::MouseMove, 180, 25);
    EXPECT_NEAR(0.75, Level(1), 1e-12);
}

TEST_F(IntervalsTest, CursorsFollowWhatIsUnderTheMouse) {
    EXPECT_EQ(YStdCursor::ArrowLR, graph.GetCursorAt(editor, 101, 20, nullptr));
    EXPECT_EQ(YStdCursor::Arrow, graph.GetCursorAt(editor, 50, 20, nullptr));
    // Interval 0 shows the arrow because it can be selected; without the flag the graph answers -1
    // in place of a cursor.
    graph.flagBits &= ~uint32(YGraphIntervals::Selectable);
    EXPECT_EQ(-1, graph.GetCursorAt(editor, 50, 20, nullptr));
}

TEST_F(IntervalsTest, TheMoveTipShowsBothBoundaries) {
    graph.boundaries[0]->value->SetNormalized(0.2);
    graph.boundaries[1]->value->SetNormalized(0.4);
    const int32 base = int32(graph.MapY(0.0));
    // The boundaries now stand at columns 80 and 160, which puts the handle at column 120. The
    // interval must still be held when Paint runs, hence no release.
    Send(YControlMessage::LeftDown, 120, base);
    ASSERT_EQ(0, graph.movedInterval);
    RecordingDrawer drawer(editor, 420, 120);
    graph.Paint(editor, &drawer);
    EXPECT_EQ(std::vector<std::string>{"20% .. 40%"}, drawer.texts);
}

TEST_F(IntervalsTest, TheSelectedIntervalIsShadedAndBoundariesDrawn) {
    *graph.selection = 2;
    RecordingDrawer drawer(editor, 420, 120, YColor{255, 255, 255, 255});
    graph.Paint(editor, &drawer);
    const YColor white{255, 255, 255, 255};
    EXPECT_TRUE(Same(white, drawer.At(50, 10)));
    EXPECT_FALSE(Same(white, drawer.At(350, 10))) << "the selection";
    EXPECT_FALSE(Same(white, drawer.At(100, 10))) << "the boundary";
    EXPECT_FALSE(Same(white, drawer.At(101, 10)));
    // Row 75 lies between the base and the level 0.5, so it is inside the bar.
    EXPECT_FALSE(Same(white, drawer.At(200, int32(graph.MapY(0.25))))) << "the level bar";
}

TEST_F(IntervalsTest, ClicksAndChangesAreAnnounced) {
    struct Log : YEventTarget {
        void Item(YOnItemParams<int>* p) { items.push_back(p->item); }
        void Notice(YOnNotifyParams*) { ++notices; }
        // Packs the point into one number with x in the thousands: (7, 9) becomes 7009.
        void Point(YOnItemParams<YVector2DT<int>>* p) { points.push_back(p->item.x * 1000 + p->item.y); }
        std::vector<int> items, points;
        int notices = 0;
    } log;
    graph.OnBoundaryChange.AddHandler(&log, &Log::Item);
    graph.OnSelectionChange.AddHandler(&log, &Log::Notice);
    graph.OnRightClick.AddHandler(&log, &Log::Point);
    Send(YControlMessage::LeftDown, 300, 20);
    Send(YControlMessage::MouseMove, 310, 20);
    Send(YControlMessage::LeftUp, 310, 20);
    Send(YControlMessage::LeftDown, 50, 20);
    Send(YControlMessage::LeftUp, 50, 20);
    EXPECT_EQ(1, Send(YControlMessage::RightUp, 7, 9));
    // The log is read after Settle, so that events still queued have reached it.
    ui.Settle();
    EXPECT_EQ(std::vector<int>{1}, log.items);
    EXPECT_EQ(1, log.notices);
    EXPECT_EQ(std::vector<int>{7009}, log.points);
}

TEST_F(IntervalsTest, TheHelpNamesTheToggleOnlyWhenItIsOn) {
    YXmlItem help;
    graph.ExportHelp(help);
    EXPECT_EQ(2, help.CountSubItems(YString("controlitem")));
    graph.flagBits |= YGraphIntervals::ToggleSelection;
    // A second item keeps the counts of the two exports apart.
    YXmlItem toggled;
    graph.ExportHelp(toggled);
    EXPECT_EQ(3, toggled.CountSubItems(YString("controlitem")));
}

}  // namespace
