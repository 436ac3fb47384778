/*
 * Checks how a graph editor lays out, paints, maps coordinates, routes messages and reacts to
 * gestures, with no picture files to compare against. Graphs are added to the fixture's editor,
 * the area is set directly or by opening the window, and the results are read from a recording
 * drawer, from public fields or from a log that several probe graphs share. The log keeps the
 * order of calls across graphs, which is how paint and message order are proved. Tests that write
 * the view fields directly must then update the transform or paint, since the assignment alone
 * recalculates nothing. The last group posts input to the window and reads the view afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YGraphEditor.h"
#include "editors/graph/YGraphWithRanges.h"
#include "gui/widgets/YZoomer.h"
#include "io/YXmlItem.h"
#include "tests/editors/graph/YGraphEditorKit.h"

using namespace ygraphtest;

namespace {

using UnitGraph = YGraphWithRanges<YGraphWithRangesBase<0, 1, 0, 1>>;

// Records what the editor asked of it; answers with the given cursor and
// handled flag, and saves its name into its state.
class ProbeGraph : public UnitGraph {
public:
    // The log is borrowed, not owned, so each test declares its vector before the probes that
    // write to it.
    ProbeGraph(std::string name_, std::vector<std::string>* log_) : name(name_), log(log_) {}
    void Paint(YGraphEditor*, YDrawer*) override { log->push_back("paint " + name); }
    int32 OnMessage(YGraphEditor*, YControlMessage*) override {
        log->push_back("message " + name);
        // Zero, the default, lets the message go on to the next graph; a nonzero value claims it
        // and ends the route.
        return handles;
    }
    // The default of -1 means no opinion, and the editor then asks the next graph.
    int32 GetCursorAt(YGraphEditor*, int32, int32, YCursor**) override { return cursor; }
    // The x range is 10 wide from rangeBase, so two probes with different bases show whose range
    // the editor took: a base of 5 gives 5 .. 15.
    void GetRange(double& x0, double& x1, double& y0, double& y1) override {
        x0 = rangeBase;
        x1 = rangeBase + 10;
        y0 = -1;
        y1 = 1;
    }
    bool SaveState(YXmlItem& item) override {
        item.SetAttribute(YString("name"), YString::FromText(name.c_str()));
        return true;
    }
    void LoadState(YXmlItem& item) override { name = Text(item.GetAttribute(YString("name"), YString())); }

    std::string name;
    std::vector<std::string>* log;
    int32 handles = 0;
    int32 cursor = -1;
    double rangeBase = 0;
};

using GraphBaseTest = EditorTest;

// The product is cut to a whole number and then held within 1 .. 255: 200 * 0.5 gives 100, 200 * 2
// = 400 is capped at 255, 3 * 0.5 = 1.5 becomes 1, and 200 * 0 = 0 is raised to 1.
TEST_F(GraphBaseTest, TheAlphaIsTheOwnAlphaTimesTheOpacityAndNeverZero) {
    struct Case {
        uint8 alpha;
        float opacity;
        uint8 expected;
    } cases[] = {{200, 0.5f, 100}, {200, 0.0f, 1}, {200, 1.0f, 200}, {200, 2.0f, 255}, {3, 0.5f, 1}};
    RecordingDrawer drawer(editor, 4, 4);
    for (const Case& c : cases) {
        YGraph graph;
        graph.color = YColor{10, 20, 30, c.alpha};
        graph.opacity = c.opacity;
        const YColor got = graph.GetColor(editor, &drawer);
        EXPECT_EQ(c.expected, got.alpha) << int(c.alpha) << " at " << c.opacity;
        EXPECT_EQ(10, got.red);
        EXPECT_EQ(30, got.blue);
    }
}

TEST_F(GraphBaseTest, AnUnsetColourTakesTheStandardColourOfTheIndex) {
    RecordingDrawer drawer(editor, 4, 4);
    // The graph's own colour is left as constructed, so the index alone decides the result.
    YGraph graph;
    graph.opacity = 0.5f;
    for (int32 index : {int32(YStdColor::Shape), int32(YStdColor::Red)}) {
        graph.colorIndex = index;
        const YColor standard = drawer.GetStdColor(index);
        const YColor got = graph.GetColor(editor, &drawer);
        EXPECT_EQ(standard.red, got.red);
        EXPECT_EQ(standard.green, got.green);
        EXPECT_EQ(standard.blue, got.blue);
        // The opacity scales the standard colour's alpha by the same rule as an own alpha,
        // including the lower bound of 1.
        EXPECT_EQ(std::max(1, int32(standard.alpha * 0.5f)), got.alpha);
    }
}

TEST_F(GraphBaseTest, TheFullViewMapsTheUnitSquareOntoTheArea) {
    UnitGraph graph;
    editor->AddGraph(&graph, true);
    // A size of 101 by 51 gives 100 by 50 steps between the outer pixels, so the middle falls
    // exactly on column 60 and row 45, and unmapping a pixel returns the very value it came from.
    // Rows count downwards, so y = 0 lies on the bottom row, 70.
    SetArea(10, 20, 101, 51);  // (10, 20) .. (110, 70)
    struct Case {
        double x, y;
        int32 px, py;
    } cases[] = {{0, 0, 10, 70}, {1, 1, 110, 20}, {0.5, 0.5, 60, 45}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.px, int32(graph.MapX(c.x)));
        EXPECT_EQ(c.py, int32(graph.MapY(c.y)));
        EXPECT_DOUBLE_EQ(c.x, graph.UnmapX(c.px));
        EXPECT_DOUBLE_EQ(c.y, graph.UnmapY(c.py));
    }
    editor->viewXFrom = 0.5;
    // Needed after writing the view field, as the graph maps with stored scales. The half range
    // 0.5 .. 1 now fills the same 100 steps, which doubles the x scale from 100 to 200 pixels per
    // unit.
    graph.UpdateTransform(editor);
    EXPECT_EQ(10, int32(graph.MapX(0.5))) << "the view's left edge";
    EXPECT_EQ(110, int32(graph.MapX(1.0)));
}

TEST_F(GraphBaseTest, AFlatAreaOrViewGivesScalesOfZeroNotInfinity) {
    UnitGraph graph;
    editor->AddGraph(&graph, true);
    // One pixel has no distance between its first and last column, so a scale computed by plain
    // division would come out as zero and its inverse as infinite.
    SetArea(10, 20, 1, 1);
    EXPECT_EQ(0.0, graph.scaleX);
    EXPECT_EQ(0.0, graph.scaleY);
    // With a scale of zero every x lands on the area's left edge.
    EXPECT_EQ(10.0, graph.MapX(0.7));
    SetArea(10, 20, 101, 51);
    // Now the area is fine and the view has no height, which would put a zero in the divisor of
    // the y scale. The x axis must keep its scale, as the last check shows.
    editor->viewYFrom = editor->viewYTo = 0.5;
    graph.UpdateTransform(editor);
    EXPECT_EQ(0.0, graph.scaleY);
    EXPECT_EQ(0.0, graph.inverseScaleY);
    EXPECT_TRUE(std::isfinite(graph.UnmapY(33)));
    EXPECT_NE(0.0, graph.scaleX);
}

TEST_F(GraphBaseTest, OnlyVisibleGraphsArePaintedAndOnlyInteractiveOnesAreAsked) {
    std::vector<std::string> log;
    ProbeGraph hidden("hidden", &log), shown("shown", &log), last("last", &log), interactive("interactive", &log);
    // Lacks Visible, so it is neither painted nor sent messages, although it is interactive.
    hidden.flagBits = YGraph::Interactive;
    shown.flagBits = YGraph::Visible;
    last.flagBits = YGraph::Visible | YGraph::PaintLast;
    // The probe named "interactive" keeps its default flags, which include both Visible and
    // Interactive. It is added after "shown" yet painted before it: painting runs from the later
    // graphs to the earlier ones, so an earlier graph ends up on top.
    for (ProbeGraph* g : {&last, &hidden, &shown, &interactive})
        editor->AddGraph(g, false);
    SetArea(10, 10, 200, 100);
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    EXPECT_EQ((std::vector<std::string>{"paint interactive", "paint shown", "paint last"}), log);

    log.clear();
    YControlMessage m = Message(YControlMessage::RightUp, 50, 50);
    editor->OnMessage(&m);
    EXPECT_EQ(std::vector<std::string>{"message interactive"}, log) << "only visible and interactive graphs";
}

TEST_F(GraphBaseTest, TheFirstGraphThatHandlesAMessageEndsTheRoute) {
    std::vector<std::string> log;
    ProbeGraph a("a", &log), b("b", &log), c("c", &log);
    // Messages go round in the order of adding, so with b claiming the message, c must not see it.
    b.handles = 1;
    for (ProbeGraph* g : {&a, &b, &c})
        editor->AddGraph(g, false);
    SetArea(10, 10, 200, 100);
    YControlMessage m = Message(YControlMessage::RightUp, 50, 50);
    EXPECT_TRUE(editor->OnMessage(&m));
    EXPECT_EQ((std::vector<std::string>{"message a", "message b"}), log);

    log.clear();
    // A right edge left of the left edge, and a bottom above the top, make the rectangle empty.
    editor->graphArea = {0, 0, -1, -1};
    editor->OnMessage(&m);
    EXPECT_TRUE(log.empty()) << "nothing goes to the graphs without a graph area";
}

TEST_F(GraphBaseTest, TheEarlierGraphWinsTheCursor) {
    std::vector<std::string> log;
    // The silent probe comes first and keeps its cursor of -1, which shows that a graph without an
    // answer does not end the search.
    ProbeGraph silent("silent", &log), first("first", &log), second("second", &log);
    first.cursor = YStdCursor::Pen;
    second.cursor = YStdCursor::Eraser;
    for (ProbeGraph* g : {&silent, &first, &second})
        editor->AddGraph(g, false);
    EXPECT_EQ(YStdCursor::Pen, editor->GetCursorAt(50, 50, nullptr));
    first.flagBits = YGraph::Visible;
    EXPECT_EQ(YStdCursor::Eraser, editor->GetCursorAt(50, 50, nullptr)) << "a graph without Interactive is not asked";
}

TEST_F(GraphBaseTest, StatesAreSavedPerGraphAndAMissingElementLeavesItsGraph) {
    std::vector<std::string> log;
    ProbeGraph a("a", &log), b("b", &log), c("c", &log);
    for (ProbeGraph* g : {&a, &b, &c})
        editor->AddGraph(g, false);
    YXmlItem saved;
    EXPECT_TRUE(editor->SaveState(saved));
    for (const char* name : {"graph0", "graph1", "graph2"})
        ASSERT_NE(nullptr, saved.FindSubItem(YString(name))) << name;
    EXPECT_EQ("b", Text(saved.FindSubItem(YString("graph1"))->GetAttribute(YString("name"), YString())));

    // The saved names are changed so that they differ from those in the graphs; otherwise a load
    // that did nothing would pass.
    saved.FindSubItem(YString("graph0"))->SetAttribute(YString("name"), YString("A"));
    saved.FindSubItem(YString("graph2"))->SetAttribute(YString("name"), YString("C"));
    // Taking out the middle element shows that elements are matched by the index in their name:
    // "graph2" must still reach c and not move up to b.
    saved.RemoveSubItems(YString("graph1"));
    // A name that was never saved, so any write to b during the load would show.
    b.name = "kept";
    editor->LoadState(saved);
    EXPECT_EQ("A", a.name);
    EXPECT_EQ("kept", b.name);
    EXPECT_EQ("C", c.name);
}

TEST_F(GraphBaseTest, OnlyTheFirstGraphGivesTheFullRange) {
    std::vector<std::string> log;
    ProbeGraph a("a", &log), b("b", &log);
    // The ranges are 5 .. 15 and 100 .. 110. Taking the second would give an xMin of 100, and
    // joining the two an xMax of 110.
    a.rangeBase = 5;
    b.rangeBase = 100;
    editor->AddGraph(&a, true);
    editor->AddGraph(&b, true);
    EXPECT_EQ(5.0, editor->xMin);
    EXPECT_EQ(15.0, editor->xMax);
    EXPECT_EQ(-1.0, editor->yMin);
}

TEST_F(GraphBaseTest, RemovingAllGraphsKeepsThemAndDeletesOnlyTheirPainters) {
    std::vector<std::string> log;
    ProbeGraph own("own", &log), plain("plain", &log);
    // Set before AddGraph, because that call creates the overlay painter and adds it to the
    // editor's children.
    own.flagBits |= YGraph::OwnOverlay;
    // Counted beforehand, since the editor has children of its own and only the difference
    // matters.
    const int32 children = editor->children.count;
    editor->AddGraph(&own, false);
    editor->AddGraph(&plain, false);
    ASSERT_NE(nullptr, own.overlayPainter);
    EXPECT_EQ(nullptr, plain.overlayPainter);
    EXPECT_EQ(children + 1, editor->children.count);
    // The graphs live on the stack, so the editor must let go of them without deleting them. The
    // painter belongs to the editor's children and goes, and the graph's pointer to it is cleared
    // so that it does not dangle.
    editor->RemoveAllGraphs();
    EXPECT_EQ(0, editor->graphs.count);
    EXPECT_EQ(nullptr, own.overlayPainter);
    EXPECT_EQ(children, editor->children.count);
    EXPECT_EQ("own", own.name) << "the graph itself lives on";
}

TEST_F(GraphBaseTest, AnOwnOverlayGraphIsPaintedOnlyByItsPainter) {
    std::vector<std::string> log;
    ProbeGraph own("own", &log);
    own.flagBits |= YGraph::OwnOverlay;
    editor->AddGraph(&own, false);
    SetArea(10, 10, 200, 100);
    RecordingDrawer drawer(editor, 360, 220);
    // The editor's own pass must skip the graph, or it would be drawn twice, once here and once by
    // its painter.
    editor->Paint(&drawer);
    EXPECT_TRUE(log.empty());
    own.overlayPainter->Paint(&drawer);
    EXPECT_EQ(std::vector<std::string>{"paint own"}, log);
}

// --- The editor ------------------------------------------------------------------

using GraphEditorTest = EditorTest;

// Values below one percent in size get two decimals and the others one: 0.005 reads "0.50%", while
// 0.01 is already "1.0%". The size counts without its sign, so -0.25 has one decimal.
TEST_F(GraphEditorTest, TheDefaultFormatterWritesPercentages) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.5, "50.0%"}, {0.005, "0.50%"}, {-0.25, "-25.0%"}, {0.01, "1.0%"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(YGraphEditor::DefaultValueFormatter(editor, c.value)));
    // With null as the formatter, the text of a point falls back to percentages, x on the first
    // line and y on the second.
    editor->SetValueFormatter(nullptr);
    EXPECT_EQ("50.0%\n0.50%", Text(editor->PointToText(std::vector<double>{0.5, 0.005}.data())));
}

// The columns of a row that differ from the background.
std::vector<int32> MarkedColumns(const RecordingDrawer& drawer, int32 y, int32 from, int32 to) {
    std::vector<int32> columns;
    // Both ends are included, and the background is taken to be opaque white.
    for (int32 x = from; x <= to; ++x)
        if (!Same(drawer.At(x, y), YColor{255, 255, 255, 255}))
            columns.push_back(x);
    return columns;
}

// The range is cut into 40 steps of 7.5 pixels, which leaves 39 inner lines; every fourth one
// marks a tenth of the range and takes the stronger colour.
TEST_F(GraphEditorTest, AWideAreaGetsSixLabelsAndThirtyNineGridColumnsEveryFourthMajor) {
    SetArea(20, 10, 300, 20);  // too low for horizontal lines
    // Without the y labels, the recorded texts are those of the x axis alone.
    editor->options &= ~uint32(YGraphEditor::YLabels);
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    // The two end labels are drawn first and the inner ones after them, hence the order.
    EXPECT_EQ((std::vector<std::string>{"0.00%", "100.0%", "20.0%", "40.0%", "60.0%", "80.0%"}), drawer.texts);

    // Row 15 lies inside the area's rows 10 .. 29, and the scan starts at 21 to leave out the
    // area's left edge.
    const std::vector<int32> columns = MarkedColumns(drawer, 15, 21, 319);
    ASSERT_EQ(39u, columns.size());
    // Both grid colours from the style's colour 1, inverted, at their alphas.
    const YColor shape = editor->GetStyleColor(YStdColor::Shape);
    // Blends one pixel over a fresh drawer's background, so the expected colour goes through the
    // same blending as the painted line.
    auto blended = [&](int32 alpha) {
        RecordingDrawer reference(editor, 1, 1);
        reference.FillRectangle(0, 0, 0, 0,
                                YColor{uint8(255 - shape.red), uint8(255 - shape.green), uint8(255 - shape.blue),
                                       uint8(alpha)},
                                YColorOp::Alphablend);
        return reference.At(0, 0);
    };
    // The alphas are about 5/16 and 25/256 of the shape colour's: an alpha of 255 gives 80 for a
    // major line and 25 for a minor one.
    const YColor major = blended(((shape.alpha + 1) * 5) >> 4), minor = blended(((shape.alpha + 1) * 25) >> 8);
    // If both colours looked alike, the check of every fourth line would prove nothing.
    ASSERT_FALSE(Same(major, minor));
    for (size_t j = 0; j < columns.size(); ++j) {
        // The division is on whole numbers and rounds down: the first line is at 20 + 300 / 40 =
        // 27, the second at 20 + 600 / 40 = 35, the fourth at 50.
        EXPECT_EQ(20 + int32(j + 1) * 300 / 40, columns[j]);
        EXPECT_TRUE(Same((j + 1) % 4 == 0 ? major : minor, drawer.At(columns[j], 15))) << "line " << j + 1;
    }
}

TEST_F(GraphEditorTest, ANarrowAreaGetsOnlyTheEndLabels) {
    // A third of the width used above, which leaves no room for labels between the ends.
    SetArea(20, 10, 100, 20);
    editor->options &= ~uint32(YGraphEditor::YLabels);
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    EXPECT_EQ((std::vector<std::string>{"0.00%", "100.0%"}), drawer.texts);
}

TEST_F(GraphEditorTest, ARendererIsUsedOnlyAboveATenthOfTheRange) {
    // The renderer takes its bounds as base 10 logarithms, here about 1.3 and 4.3, and so spans
    // three decades.
    YAxisRendererFrequencyLog frequencies(std::log10(20.0), std::log10(20000.0));
    editor->xRenderer = &frequencies;
    editor->options &= ~uint32(YGraphEditor::YLabels);
    SetArea(20, 10, 300, 20);
    {
        RecordingDrawer drawer(editor, 360, 220);
        editor->Paint(&drawer);
        ASSERT_FALSE(drawer.texts.empty());
        EXPECT_EQ("20", drawer.texts.front()) << "the renderer's labels";
        EXPECT_EQ("20k", drawer.texts.back());
        EXPECT_GT(editor->xGrid.count, 0) << "the renderer's grid is recorded";
    }
    // The view is now 0.05 of the range, below the tenth, so the plain percentages return in steps
    // of one percent.
    editor->viewXFrom = 0.5;
    editor->viewXTo = 0.55;
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    EXPECT_EQ((std::vector<std::string>{"50.0%", "55.0%", "51.0%", "52.0%", "53.0%", "54.0%"}), drawer.texts);
    // The grid recorded by the earlier paint must be emptied, or snapping would still use lines
    // that are no longer shown.
    EXPECT_EQ(0, editor->xGrid.count);
}

TEST_F(GraphEditorTest, TheValueTipOnTheBottomLeftPixelShowsTheViewsStart) {
    // Comes first, as the mouse positions below are taken from the laid out graph area.
    Open();
    editor->options |= YGraphEditor::ValueTip;
    // With both axes' labels off, the tip is the only text that can be recorded.
    editor->options &= ~uint32(YGraphEditor::XLabels | YGraphEditor::YLabels);
    editor->xMin = 100;
    editor->xMax = 200;
    editor->viewXFrom = 0.25;
    editor->viewYFrom = 0.5;
    MoveMouseTo(editor->graphArea.left, editor->graphArea.bottom);
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    ASSERT_EQ(1u, drawer.texts.size());
    // The x value is 100 + 0.25 * (200 - 100) = 125, written as 12500.0%; the y value is the
    // view's start, 0.5.
    EXPECT_EQ("12500.0%\n50.0%", drawer.texts[0]);

    MoveMouseTo(editor->graphArea.left - 1, editor->graphArea.bottom);
    // A new drawer, because the texts of the first one would still be in its list.
    RecordingDrawer outside(editor, 360, 220);
    editor->Paint(&outside);
    EXPECT_TRUE(outside.texts.empty());
}

TEST_F(GraphEditorTest, ASelectionDraggedEitherWayPaintsTheSameRectangle) {
    SetArea(20, 10, 300, 150);
    editor->options |= YGraphEditor::Selecting;
    auto paint = [&](double x1, double y1, double x2, double y2) {
        editor->selX1 = x1;
        editor->selY1 = y1;
        editor->selX2 = x2;
        editor->selY2 = y2;
        RecordingDrawer drawer(editor, 360, 220);
        editor->Paint(&drawer);
        // Copies the bytes, four to a pixel, since the drawer ends with this call.
        return std::vector<uint8>(drawer.picture.pixels, drawer.picture.pixels + 360 * 220 * 4);
    };
    const std::vector<uint8> forward = paint(0.2, 0.3, 0.6, 0.8), backward = paint(0.6, 0.8, 0.2, 0.3);
    EXPECT_EQ(forward, backward);
    editor->options &= ~uint32(YGraphEditor::Selecting);
    // Guards the comparison above: two pictures without any rectangle would be equal too.
    EXPECT_NE(forward, paint(0.2, 0.3, 0.6, 0.8)) << "the rectangle shows";
}

TEST_F(GraphEditorTest, SnappingTakesTheNearestGridValueAndTiesGoUp) {
    // The values are added out of order on purpose of the cases below: 0 and 1 are candidates as
    // well, so 0.1 goes to 0 and 0.8 to 1, and values outside the range end at the nearer end. The
    // ties at 0.125 and 0.375 are exact in binary and go to the higher value.
    editor->xGrid.Add(0.5);
    editor->xGrid.Add(0.25);
    struct Case {
        double t, snapped;
    } cases[] = {{0.1, 0.0}, {0.125, 0.25}, {0.3, 0.25}, {0.375, 0.5}, {0.8, 1.0}, {-3, 0.0}, {7, 1.0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.snapped, editor->SnapX(c.t)) << c.t;
    // No values were added for y, and then not even 0 and 1 attract the value.
    EXPECT_EQ(0.42, editor->SnapY(0.42)) << "an empty grid keeps the value";
}

TEST_F(GraphEditorTest, TheLayoutLeavesTheMarginsAroundTheGraphArea) {
    Open();
    const YRect& c = editor->clientRect;
    const YRect& a = editor->graphArea;
    EXPECT_EQ(c.left + 41, a.left);
    EXPECT_EQ(c.top + 5, a.top);
    EXPECT_EQ(c.right - 5, a.right);
    EXPECT_EQ(c.bottom - 17, a.bottom);
    // The overlay reaches two pixels beyond the graph area.
    EXPECT_EQ(a.left - 2, editor->overlayRect.left);
    EXPECT_EQ(a.bottom + 2, editor->overlayRect.bottom);
    EXPECT_TRUE(editor->zoomerX->HasFlag(YControl::Flag::Visible));
    EXPECT_GT(editor->zoomerX->posy, a.bottom) << "zoomer X below the area";
    EXPECT_GT(editor->zoomerY->posx, a.right) << "zoomer Y right of the area";
}

// --- Gestures, through input posted to the window ---------------------------------

using GraphGestureTest = EditorTest;

TEST_F(GraphGestureTest, TheWheelZoomsAroundTheMouse) {
    Open();
    const YRect a = editor->graphArea;
    // A quarter of the way across, not the middle, so that zooming around the centre would fail:
    // halving the view there would put about 0.375 under the mouse instead of 0.25.
    const int32 x = a.left + (a.right - a.left) / 4, y = (a.top + a.bottom) / 2;
    const double before = editor->ViewFractionX(x);
    const YVector2DT<int32> g = Global(x, y);
    YCarbon::Headless::PostWheel(g.x, g.y, 1);
    // Posted input is only queued, so it has to be worked off before the view is read.
    ui.Settle();
    EXPECT_DOUBLE_EQ(0.5, editor->zoomerX->pageSize);
    EXPECT_DOUBLE_EQ(0.5, editor->viewXTo - editor->viewXFrom);
    EXPECT_NEAR(before, editor->ViewFractionX(x), 1e-12) << "the point under the mouse stays";
    YCarbon::Headless::PostWheel(g.x, g.y, -1);
    ui.Settle();
    EXPECT_DOUBLE_EQ(1.0, editor->zoomerX->pageSize);
}

TEST_F(GraphGestureTest, AnAltDragZoomsToTheRectangle) {
    Open();
    const YRect a = editor->graphArea;
    const int32 x1 = a.left + 20, y1 = a.top + 10, x2 = a.left + 80, y2 = a.top + 50;
    // Read before the drag, because the same pixels stand for other fractions once the view has
    // changed.
    const double fx1 = editor->ViewFractionX(x1), fx2 = editor->ViewFractionX(x2);
    const double fy1 = editor->ViewFractionY(y1), fy2 = editor->ViewFractionY(y2);
    PostMouse(YCarbon::kEventMouseDown, x1, y1, YCarbon::optionKey);
    EXPECT_EQ(YStdCursor::Cross, editor->GetCursorAt(x1, y1, nullptr));
    PostMouse(YCarbon::kEventMouseDragged, x2, y2, YCarbon::optionKey);
    EXPECT_TRUE(editor->options & YGraphEditor::Selecting);
    PostMouse(YCarbon::kEventMouseUp, x2, y2, YCarbon::optionKey);
    EXPECT_FALSE(editor->options & YGraphEditor::Selecting);
    EXPECT_NEAR(fx1, editor->viewXFrom, 1e-9);
    EXPECT_NEAR(fx2, editor->viewXTo, 1e-9);
    // The y pair is swapped: the lower pixel y2 has the smaller fraction and becomes the view's
    // start.
    EXPECT_NEAR(fy2, editor->viewYFrom, 1e-9);
    EXPECT_NEAR(fy1, editor->viewYTo, 1e-9);
}

TEST_F(GraphGestureTest, AnAltCtrlDragPansWithThePointUnderTheMouse) {
    Open();
    // Panning needs a view smaller than the range; at full size there is nowhere to move.
    editor->zoomerX->SetZoom(0.25, false);
    editor->zoomerY->SetZoom(0.25, false);
    // Brings the zoomers' sizes into the view, which the fractions below are read from.
    editor->UpdateZoom();
    const YRect a = editor->graphArea;
    const int32 x1 = a.left + 100, y1 = a.top + 60, x2 = a.left + 40, y2 = a.top + 90;
    const double fx = editor->ViewFractionX(x1), fy = editor->ViewFractionY(y1);
    const uint32 keys = YCarbon::optionKey | YCarbon::cmdKey;
    PostMouse(YCarbon::kEventMouseDown, x1, y1, keys);
    EXPECT_EQ(YStdCursor::Move, editor->GetCursorAt(x1, y1, nullptr));
    PostMouse(YCarbon::kEventMouseDragged, x2, y2, keys);
    // The fraction grabbed at the start must now lie under the new mouse position, so the view has
    // moved against the drag.
    EXPECT_NEAR(fx, editor->ViewFractionX(x2), 1e-9);
    EXPECT_NEAR(fy, editor->ViewFractionY(y2), 1e-9);
    PostMouse(YCarbon::kEventMouseUp, x2, y2, keys);
    EXPECT_FALSE(editor->options & YGraphEditor::Panning);
    EXPECT_DOUBLE_EQ(0.25, editor->viewXTo - editor->viewXFrom) << "panning keeps the zoom";
}

TEST_F(GraphGestureTest, TheAltKeyAloneShowsTheGestureCursors) {
    Open();
    // No button is pressed and no event posted: the cursor follows the modifier keys as they are
    // at the moment of asking.
    YCarbon::Headless::SetKeyModifiers(YCarbon::optionKey);
    EXPECT_EQ(YStdCursor::Cross, editor->GetCursorAt(100, 50, nullptr));
    YCarbon::Headless::SetKeyModifiers(YCarbon::optionKey | YCarbon::cmdKey);
    EXPECT_EQ(YStdCursor::Move, editor->GetCursorAt(100, 50, nullptr));
    // Also leaves no key held for whatever runs next.
    YCarbon::Headless::SetKeyModifiers(0);
    EXPECT_NE(YStdCursor::Move, editor->GetCursorAt(100, 50, nullptr));
}

TEST_F(GraphGestureTest, DigitsSetTheZoomerSizes) {
    Open();
    editor->SetFocus();
    // In keyboard order, with 0 after 9, so the index is the power of 0.75: "1" shows the full
    // range, "2" gives 0.75, "3" 0.5625 and "0" about 0.075.
    const char digits[] = "1234567890";
    for (int32 k = 0; k < 10; ++k) {
        YControlMessage m = Message(YControlMessage::Char, 0, 0);
        m.character = uint16(digits[k]);
        ASSERT_TRUE(editor->OnMessage(&m));
        EXPECT_NEAR(std::pow(0.75, k), editor->zoomerX->pageSize, 1e-12) << digits[k];
        EXPECT_NEAR(std::pow(0.75, k), editor->zoomerY->pageSize, 1e-12) << digits[k];
        // The view must follow the zoomers within the same message, without a further update.
        EXPECT_NEAR(std::pow(0.75, k), editor->viewYTo - editor->viewYFrom, 1e-12);
    }
}

}  // namespace
