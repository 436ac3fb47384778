/*
 * Exercises the editing side of an envelope graph through pixel positions: hit testing, cursors,
 * inserting, removing, drawing, erasing, change messages, locking and saved state. Tests fill the
 * point list with Add(), call one graph operation, then inspect the list, the hit index or the
 * running count of posted changes. Positions use a plot of 200 by 100 pixels with row 0 at value
 * 1, so column 100, row 50 means (0.5, 0.5). Dragging, drawing mode and the keyboard modifiers are
 * state that steers later calls, and tests set them explicitly before the call concerned. The last
 * test checks the curvature text of a single point without a graph.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/YEnumNames.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "tests/editors/graph/YEnvelopeGraphKit.h"

using namespace ygraphtest;

namespace {

using P = YEnvelopePoint;
using EnvelopeGraphTest = EnvelopeTest;

// Gives the pixel columns that hold at least one point; points sharing a column count once. The
// 1e-9 keeps a product such as 19.9999999999 from being cut to column 19 when the point was placed
// on column 20.
std::set<int32> Columns(YEnvelopeGraph& graph) {
    std::set<int32> columns;
    for (int32 i = 0; i < graph.Points().Count(); ++i)
        columns.insert(int32(graph.MapX(graph.Points().Point(i).x) + 1e-9));
    return columns;
}

TEST_F(EnvelopeGraphTest, AFreshGraphIsInteractiveFilledAndPostsEachChange) {
    YEnvelopeGraph fresh;
    EXPECT_EQ(uint32(YGraph::Interactive | YGraph::Visible | YEnvelopeGraph::Filled |
                     YEnvelopeGraph::NotifyEachChange | YEnvelopeGraph::OwnsPoints),
              fresh.flagBits);
    EXPECT_EQ(2147483647, fresh.maximumPointCount);
    EXPECT_EQ(-1, fresh.stepCount);
    double x0, x1, y0, y1;
    // A lower bound of -2 cannot be mistaken for a fixed 0, so it proves that GetRange() reads the
    // list.
    fresh.Points().minY = -2;
    fresh.GetRange(x0, x1, y0, y1);
    EXPECT_EQ(0.0, x0);
    EXPECT_EQ(1.0, x1);
    EXPECT_EQ(-2.0, y0) << "the range is the point list's";
    EXPECT_EQ(1.0, y1);
}

TEST_F(EnvelopeGraphTest, APointIsHitWithinFivePixelsAndTheEarlierOfTwoWins) {
    Add(0.5, 0.5);  // pixel (100, 50)
    // Five pixels off in both directions is still a hit although the diagonal distance is about
    // 7.1. The reach is therefore a square, measured per axis, and six pixels on one axis already
    // miss.
    EXPECT_EQ(0, graph.PointAt(editor, 105, 45));
    EXPECT_EQ(-1, graph.PointAt(editor, 106, 50));
    EXPECT_EQ(-1, graph.PointAt(editor, 100, 56));
    Add(0.51, 0.5);  // pixel (102, 50)
    // Column 103 is 3 from the first point and 1 from the second, yet index 0 wins: order in the
    // list counts, not distance. Column 107 is 7 from the first and 5 from the second, so just the
    // second is in reach.
    EXPECT_EQ(0, graph.PointAt(editor, 103, 50));
    EXPECT_EQ(1, graph.PointAt(editor, 107, 50));
}

TEST_F(EnvelopeGraphTest, TheCursorFollowsTheDragModeKeysAndWhatLiesUnderTheMouse) {
    Add(0.0, 0.5, P::FixedX);
    Add(0.5, 0.5);
    Add(1.0, 0.5, P::FixedX | P::FixedY);
    // The modifiers belong to the headless platform layer and not to the graph, so a value set
    // here stays until the next call sets another one.
    YCarbon::Headless::SetKeyModifiers(0);
    EXPECT_EQ(YStdCursor::Move, graph.GetCursorAt(editor, 100, 50, nullptr));
    EXPECT_EQ(YStdCursor::Arrow, graph.GetCursorAt(editor, 150, 10, nullptr));
    EXPECT_EQ(YStdCursor::ArrowLR, graph.GetCursorAt(editor, 200, 50, nullptr))
        << "a point fixed in both axes falls through to its controller";
    Points().Point(1).flags |= P::Locked;
    EXPECT_NE(YStdCursor::Move, graph.GetCursorAt(editor, 100, 50, nullptr));
    // The cast narrows the complement to eight bits, so the assignment clears the Locked bit and
    // keeps the others.
    Points().Point(1).flags &= uint8(~P::Locked);

    YCarbon::Headless::SetKeyModifiers(YCarbon::cmdKey);
    EXPECT_EQ(YStdCursor::Pen, graph.GetCursorAt(editor, 150, 10, nullptr));
    YCarbon::Headless::SetKeyModifiers(YCarbon::optionKey);
    // With the option key down over a point the graph answers -1 instead of a cursor of its own.
    EXPECT_EQ(-1, graph.GetCursorAt(editor, 100, 50, nullptr));
    YCarbon::Headless::SetKeyModifiers(0);
    Points().drawingMode = true;
    EXPECT_EQ(YStdCursor::Pen, graph.GetCursorAt(editor, 100, 50, nullptr));
    Points().drawingMode = false;

    const struct {
        YEnvelopeDragMode mode;
        int32 cursor;
    } drags[] = {{YEnvelopeDragMode::Select, YStdCursor::Arrow},     {YEnvelopeDragMode::MovePoint, YStdCursor::Move},
                 {YEnvelopeDragMode::MoveSelection, YStdCursor::Move}, {YEnvelopeDragMode::Curvature, YStdCursor::Link},
                 {YEnvelopeDragMode::Segment, YStdCursor::ArrowUD},    {YEnvelopeDragMode::SmoothLeft, YStdCursor::ArrowLR},
                 {YEnvelopeDragMode::SmoothRight, YStdCursor::ArrowLR}};
    // During a drag the cursor depends on the mode and not on what is under the mouse. The same
    // spot (150, 10) gave Arrow while idle and now follows each mode in turn.
    graph.SetFlags(YEnvelopeGraph::Dragging, true);
    for (const auto& d : drags) {
        graph.dragMode = d.mode;
        EXPECT_EQ(d.cursor, graph.GetCursorAt(editor, 150, 10, nullptr)) << int(d.mode);
    }
}

TEST_F(EnvelopeGraphTest, RemovingRefusesAtTheLeastCountAndForFixedPoints) {
    Add(0.0, 0.5, P::FixedX);
    Add(0.5, 0.5);
    // The list holds exactly two points, so removing one would go below the minimum. Dropping the
    // minimum to 0 afterwards lets the fixed and locked refusals show by themselves.
    graph.minimumPointCount = 2;
    EXPECT_FALSE(graph.RemovePointAt(editor, 100, 50));
    EXPECT_EQ(2, Points().Count());
    graph.minimumPointCount = 0;
    EXPECT_FALSE(graph.RemovePointAt(editor, 0, 50)) << "FixedX";
    Points().Point(1).flags |= P::Locked;
    EXPECT_FALSE(graph.RemovePointAt(editor, 100, 50));
    Points().Point(1).flags &= uint8(~P::Locked);
    EXPECT_TRUE(graph.RemovePointAt(editor, 100, 50));
    EXPECT_EQ(1, Points().Count());
    // A single posted change for the whole test means that the three refused removals posted
    // nothing.
    EXPECT_EQ(1, Changes());
}

TEST_F(EnvelopeGraphTest, InsertingSnapsToTheGridAndCopiesTheShapeBeforeIt) {
    P& first = Add(0.0, 0.0, P::FixedX);
    first.type = YEnvelopePointType::Stairs;
    first.smoothingType = YEnvelopeSmoothingType::Mode2;
    first.flags |= P::Proportional;
    Add(1.0, 0.0, P::FixedX);
    Points().snapToGridX = true;
    // The grid lines are added out of order on purpose for the lookup. Column 60 is 0.3 and goes
    // to the nearer 0.25; column 75 is 0.375, equally far from both, and goes to 0.5.
    editor->xGrid.Add(0.5);
    editor->xGrid.Add(0.25);
    const struct {
        int32 column;
        double inserted;
    } cases[] = {{60, 0.25}, {75, 0.5}};  // 0.3 and 0.375
    for (const auto& c : cases) {
        graph.InsertPointAt(editor, c.column, 50, 0);
        ASSERT_GE(graph.hitIndex, 0);
        const P& p = Points().Point(graph.hitIndex);
        EXPECT_DOUBLE_EQ(c.inserted, p.x) << c.column;
        EXPECT_DOUBLE_EQ(0.5, p.y);
        EXPECT_EQ(YEnvelopePointType::Stairs, p.type);
        EXPECT_EQ(YEnvelopeSmoothingType::Mode2, p.smoothingType);
        // Type, smoothing type and the Proportional bit come from the point on the left, but the
        // new point starts without LockSides, so its two sides can differ.
        EXPECT_EQ(0, p.flags & P::LockSides);
        EXPECT_NE(0, p.flags & P::Proportional);
        // Takes the point out again at its snapped column, so the next case also starts with just
        // the two end points.
        graph.RemovePointAt(editor, int32(graph.MapX(p.x)), 50);
    }
    // The two end points already fill the maximum, so the insertion has to be refused.
    graph.maximumPointCount = 2;
    graph.SetFlags(YEnvelopeGraph::Dragging, true);
    graph.InsertPointAt(editor, 100, 50, 0);
    EXPECT_EQ(2, Points().Count());
    EXPECT_FALSE(graph.HasFlags(YEnvelopeGraph::Dragging)) << "a refused insertion ends the gesture";
}

TEST_F(EnvelopeGraphTest, ANeighbourWithinHalfAPixelOfTheDrawnLineGoes) {
    const struct {
        int32 direction;
        int32 row;
        int32 count;
    } cases[] = {{-1, 50, 2}, {-1, 60, 3}, {0, 50, 3}, {1, 50, 3}};
    // The new point goes to column 30, right of both old ones. On row 50 the point at column 20
    // lies on the line from (10, 50) to (30, 50) and is dropped. On row 60 that line passes column
    // 20 at row 55, five pixels away, so the point stays. Directions 0 and 1 leave the left
    // neighbour alone even when it is on the line.
    for (const auto& c : cases) {
        Points().points.Clear();
        Add(0.05, 0.5);  // (10, 50)
        Add(0.1, 0.5);   // (20, 50)
        graph.InsertPointAt(editor, 30, c.row, c.direction);
        EXPECT_EQ(c.count, Points().Count()) << c.direction << " " << c.row;
        EXPECT_EQ(c.count - 1, graph.hitIndex) << "the new point is the hit";
    }
}

TEST_F(EnvelopeGraphTest, DrawingDeletesTheFreePointsOfTheStrokesColumns) {
    const struct {
        int32 from, to;
        int32 first, last;  // deleted columns
    } cases[] = {{10, 20, 11, 23}, {20, 10, 7, 19}};
    for (const auto& c : cases) {
        Points().points.Clear();
        // Half a column is added to put each point in the middle of its pixel column, away from
        // the edges where rounding could move it to a neighbour.
        for (int32 column = 4; column <= 28; ++column)
            Add((column + 0.5) / 200.0, 0.2);
        // The deleted range starts one column after the stroke's start and runs three columns past
        // its end: 10 to 20 clears 11 to 23, and 20 to 10 clears 7 to 19. The start column keeps
        // its point because it belongs to the previous piece of the stroke.
        graph.DrawTo(editor, c.to, 30, c.from);
        std::set<int32> expected;
        for (int32 column = 4; column <= 28; ++column)
            if (column < c.first || column > c.last)
                expected.insert(column);
        expected.insert(c.to);  // the point drawn
        EXPECT_EQ(expected, Columns(graph)) << c.from << " to " << c.to;
    }
}

TEST_F(EnvelopeGraphTest, DrawingOverALockedPointKeepsItWithTheDrawnValue) {
    Add(0.0, 0.2, P::FixedX);
    Add(0.075, 0.2, P::Locked);  // column 15
    Add(1.0, 0.2, P::FixedX);
    // Row 30 stands for the value 0.7. The locked point in column 15 is inside the stroke and
    // takes that value in place of a new point at column 20, while the fixed point in column 0 is
    // outside and keeps 0.2.
    graph.DrawTo(editor, 20, 30, 10);
    ASSERT_EQ(3, Points().Count()) << "kept, nothing inserted";
    EXPECT_DOUBLE_EQ(0.7, Points().Point(1).y);
    EXPECT_DOUBLE_EQ(0.2, Points().Point(0).y);
}

TEST_F(EnvelopeGraphTest, ErasingTakesTheFreeUnlockedPointsOnly) {
    Add(0.05, 0.5);
    Add(0.06, 0.5, P::Locked);
    Add(0.07, 0.5, P::FixedY);
    Add(0.08, 0.5);
    // The four points are in columns 10, 12, 14 and 16, all within the stroke from 9 to 18. What
    // survives is therefore decided by the flags and not by position.
    graph.EraseRange(editor, 18, 0, 9);
    ASSERT_EQ(2, Points().Count());
    EXPECT_EQ(P::Locked, Points().Point(0).flags & P::Locked);
    EXPECT_EQ(P::FixedY, Points().Point(1).flags & P::FixedY);
    EXPECT_EQ(2, Changes()) << "one change per deleted point";
}

TEST_F(EnvelopeGraphTest, ChangesPostEachTimeOrAreOnlyMarked) {
    graph.SetChanged(false);
    EXPECT_EQ(1, Changes()) << "with NotifyEachChange even an unchanged state posts";
    graph.SetFlags(YEnvelopeGraph::NotifyEachChange, false);
    // Without NotifyEachChange a change sets the Changed flag and posts nothing, so the count
    // stays at 1 until the preset is loaded.
    graph.SetChanged(true);
    EXPECT_TRUE(graph.HasFlags(YEnvelopeGraph::Changed));
    EXPECT_EQ(1, Changes());
    graph.SetChanged(false);
    EXPECT_FALSE(graph.HasFlags(YEnvelopeGraph::Changed));
    graph.OnPresetLoaded();
    EXPECT_EQ(2, Changes()) << "a loaded preset posts whatever the flags";
}

TEST_F(EnvelopeGraphTest, ALockThatCannotBeEnteredStopsEveryLockedOperation) {
    Add(0.5, 0.5);
    RefusingLock refusing;
    graph.lock = &refusing;
    // The first call is caught by hand because the message text is checked too. The calls after it
    // just have to throw.
    try {
        graph.PointAt(editor, 100, 50);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Could not acquire mutex.", ErrorText(e));
    }
    EXPECT_THROW(graph.RemovePointAt(editor, 100, 50), YException);
    EXPECT_THROW(graph.DrawTo(editor, 100, 10, 100), YException);
    EXPECT_THROW(graph.InsertPointAt(editor, 50, 10, 0), YException);
    // The lock must be entered before the list is touched. After a refused removal, stroke and
    // insertion the single point is still there with its old value.
    ASSERT_EQ(1, Points().Count());
    EXPECT_DOUBLE_EQ(0.5, Points().Point(0).y);
}

TEST_F(EnvelopeGraphTest, TheStateIsThePointList) {
    Add(0.0, 0.25, P::FixedX);
    Add(1.0, 0.75, P::FixedX);
    YXmlItem state;
    EXPECT_TRUE(graph.SaveState(state));
    // A second graph with its own list is loaded, so the value read back can come from nowhere but
    // the saved element.
    YEnvelopeGraph other;
    other.LoadState(state);
    ASSERT_EQ(2, other.Points().Count());
    EXPECT_DOUBLE_EQ(0.75, other.Points().Point(1).y);
}

TEST(EnvelopePointTest, CurvatureTextsFollowTheType) {
    // Mode types print the curvature as a percentage, Free1 prints both coordinates and Smooth1
    // prints nothing. Stairs and pulses turn the same number into a count of at least 1, with the
    // singular word for one: a curvature of 0 gives "1 pulse".
    const struct {
        int32 type;
        double cx, c;
        const char* text;
    } cases[] = {
        {YEnvelopePointType::Mode1, 0, 0.25, "25%"},         {YEnvelopePointType::Mode3, 0, -0.1, "-10%"},
        {YEnvelopePointType::Free1, 0.5, -0.25, "50% x -25%"}, {YEnvelopePointType::Smooth1, 0, 0.5, ""},
        {YEnvelopePointType::Stairs, 0, 0.5, "16 stairs"},     {YEnvelopePointType::Stairs, 0, 0.1, "1 stair"},
        {YEnvelopePointType::Pulses, 0, 0.25, "4 pulses"},     {YEnvelopePointType::Pulses, 0, 0.0, "1 pulse"},
    };
    for (const auto& c : cases) {
        YEnvelopePoint p;
        p.type = c.type;
        p.cx = c.cx;
        p.c = c.c;
        EXPECT_EQ(c.text, Text(p.GetCurvatureText())) << c.type << " " << c.c;
    }
}

}  // namespace
