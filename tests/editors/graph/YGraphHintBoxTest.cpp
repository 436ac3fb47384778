#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/YFormat.h"
#include "editors/graph/YGraphIntervals.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/values/YValueNumber.h"
#include "tests/editors/graph/YEnvelopeGraphKit.h"
#include "tests/support/YTestSupport.h"

using namespace ygraphtest;

namespace hintboxtest {

// --- Placement -------------------------------------------------------------------

using HintBoxPlacementTest = EditorTest;

TEST_F(HintBoxPlacementTest, TheBoxGoesBesideThePointOnTheSideThatFitsAndStaysWithinTheAreasRows) {
    SetArea(20, 10, 300, 150);  // columns 20 .. 319, rows 10 .. 159
    struct Case {
        const char* where;
        int32 x, y, w, h;
        YRect box;
    } cases[] = {
        {"inside: to the right, centred", 100, 80, 40, 20, {120, 70, 159, 89}},
        {"odd height: half of it above", 100, 80, 40, 21, {120, 70, 159, 90}},
        {"near the right edge: 20 to the left", 300, 80, 40, 20, {239, 70, 280, 89}},
        {"just fitting on the right", 259, 80, 40, 20, {279, 70, 318, 89}},
        {"touching the right edge", 260, 80, 40, 20, {199, 70, 240, 89}},
        {"right of the area", 330, 80, 40, 20, {258, 70, 299, 89}},
        {"left of the area", 5, 80, 40, 20, {40, 70, 79, 89}},
        {"near the top", 100, 12, 40, 20, {120, 11, 159, 30}},
        {"top on the area's top row", 100, 20, 40, 20, {120, 11, 159, 30}},
        {"top just below it", 100, 21, 40, 20, {120, 11, 159, 30}},
        {"one row lower", 100, 22, 40, 20, {120, 12, 159, 31}},
        {"near the bottom", 100, 155, 40, 20, {120, 137, 159, 158}},
        {"bottom one row above the area's", 100, 149, 40, 20, {120, 139, 159, 158}},
        {"bottom on the area's bottom row", 100, 150, 40, 20, {120, 137, 159, 158}},
        {"bottom right corner", 310, 158, 40, 20, {249, 137, 290, 158}},
        {"taller than the area", 100, 80, 40, 200, {120, 11, 159, 158}},
    };
    for (const Case& c : cases) {
        const YRect r = editor->PlaceHintBox(YVector2DT<int32>{c.x, c.y}, YVector2DT<int32>{c.w, c.h});
        EXPECT_EQ(c.box.left, r.left) << c.where;
        EXPECT_EQ(c.box.top, r.top) << c.where;
        EXPECT_EQ(c.box.right, r.right) << c.where;
        EXPECT_EQ(c.box.bottom, r.bottom) << c.where;
    }
}

// --- On the screen -----------------------------------------------------------------

// The part of a window's picture that changed between two captures.
struct Change {
    int32 count = 0;
    YRect bounds{0, 0, -1, -1};
};

Change Compare(const YBitmap& before, const YBitmap& after) {
    Change c;
    for (int32 y = 0; y < after.height; ++y)
        for (int32 x = 0; x < after.width; ++x) {
            const uint8* a = before.PixelAt(x, y);
            const uint8* b = after.PixelAt(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            if (c.count++ == 0) {
                c.bounds = {x, y, x, y};
                continue;
            }
            c.bounds.left = std::min(c.bounds.left, x);
            c.bounds.top = std::min(c.bounds.top, y);
            c.bounds.right = std::max(c.bounds.right, x);
            c.bounds.bottom = std::max(c.bounds.bottom, y);
        }
    return c;
}

std::string Describe(const Change& c) {
    return std::to_string(c.count) + " pixels in " + std::to_string(c.bounds.left) + "," +
           std::to_string(c.bounds.top) + " .. " + std::to_string(c.bounds.right) + "," +
           std::to_string(c.bounds.bottom);
}

// Writes the picture below the test's folder; with YLIB_SCREENS_DIR set the
// same picture goes there too, for people to look at.
void Save(const YBitmap& picture, const std::string& name) {
    YWritePNGFile(picture, YString::FromText((ytest::TempDir() + "/" + name).c_str()));
    if (const char* screens = std::getenv("YLIB_SCREENS_DIR")) {
        std::filesystem::create_directories(screens);
        YWritePNGFile(picture, YString::FromText((std::string(screens) + "/" + name).c_str()));
    }
}

class HintBoxScreenTest : public EditorTest {
protected:
    YBitmap Capture() {
        YBitmap picture;
        EXPECT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
        return picture;
    }
    // The picture after the mouse came to (x, y) of the editor, compared
    // with the one while it rested outside the graph area.
    Change TipAt(int32 x, int32 y, YBitmap* shown = nullptr) {
        ui.Hover("w_g", 1, 1);
        const YBitmap before = Capture();
        ui.Hover("w_g", x, y);
        const YBitmap after = Capture();
        if (shown != nullptr) {
            EXPECT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, shown));
        }
        return Compare(before, after);
    }
    // The graph area's edges, 2 pixels in: no box reaches beyond them.
    void ExpectWithinTheArea(const Change& c, const std::string& where) {
        const YRect& a = editor->graphArea;
        EXPECT_GE(c.bounds.top, editor->windowOffset.y + a.top + 1) << where << ": " << Describe(c);
        EXPECT_LE(c.bounds.bottom, editor->windowOffset.y + a.bottom - 1) << where << ": " << Describe(c);
    }
};

TEST_F(HintBoxScreenTest, TheValueTipIsABoxBesideTheMouseOnTheSideThePlotLeavesRoomFor) {
    editor->options |= YGraphEditor::ValueTip;
    Open();
    const YRect a = editor->graphArea;
    ASSERT_GT(a.right - a.left, 150) << "laid out";
    const int32 midY = (a.top + a.bottom) / 2;
    struct Case {
        const char* where;
        int32 x, y;
        bool left;  // the box lies to the left of the mouse
    } cases[] = {
        {"inside", a.left + 40, midY, false},
        {"near the right edge", a.right - 5, midY, true},
        {"near the top", a.left + 40, a.top + 2, false},
        {"near the bottom right", a.right - 5, a.bottom - 2, true},
    };
    for (const Case& c : cases) {
        YBitmap shown;
        const Change change = TipAt(c.x, c.y, &shown);
        if (c.left && c.y == midY)
            Save(shown, "hintbox.png");
        const int32 wx = editor->windowOffset.x + c.x, wy = editor->windowOffset.y + c.y;
        ASSERT_GT(change.count, 40) << c.where << ": the box and its two lines of text show";
        const int32 width = change.bounds.right - change.bounds.left + 1;
        EXPECT_GT(width, 20) << c.where << ": " << Describe(change);
        if (c.left) {
            EXPECT_EQ(wx - 20, change.bounds.right) << c.where << ": " << Describe(change);
        } else {
            EXPECT_EQ(wx + 20, change.bounds.left) << c.where << ": " << Describe(change);
        }
        ExpectWithinTheArea(change, c.where);
        if (c.y == midY) {
            const int32 centre = (change.bounds.top + change.bounds.bottom) / 2;
            EXPECT_LE(std::abs(centre - wy), 1) << c.where << ": centred on the mouse, " << Describe(change);
        }
    }
    // Leaving the area takes the box away.
    const Change gone = TipAt(1, 1);
    EXPECT_EQ(0, gone.count) << Describe(gone);
}

// Whole percents of the normalised position: "90%".
YString WholePercents(YValue* value, const YString&) {
    return YFormat::Create(YString("{0}%")).ArgInt64(int64(value->GetNormalized() * 100 + 0.5)).GetResult();
}

TEST_F(HintBoxScreenTest, AnIntervalBoundaryUnderTheMouseShowsItsValueInABox) {
    using Number = YValueNumber<double, double, 0>;
    YGraphIntervals graph;
    for (double t : {0.3, 0.9}) {
        auto* b = new YGraphIntervals::Boundary();
        Number* v = new Number();
        v->SetRange(0.0, 1.0);
        v->SetNormalized(t);
        v->SetTextCallback(WholePercents);
        b->value = v;
        graph.boundaries.Add(b);
    }
    for (int32 i = 0; i < 3; ++i)
        graph.intervals.Add(new YGraphIntervals::Interval());
    graph.intervals[1]->color = YColor{40, 110, 200, 255};
    *graph.selection = 1;
    editor->AddGraph(&graph, true);
    Open();
    const YRect a = editor->graphArea;
    const int32 y = (a.top + a.bottom) / 2;
    struct Case {
        const char* where;
        double boundary;
        bool left;
    } cases[] = {{"the boundary at 30%", 0.3, false}, {"the boundary at 90%, near the right edge", 0.9, true}};
    for (const Case& c : cases) {
        const int32 x = int32(graph.MapX(c.boundary));
        YBitmap shown;
        const Change change = TipAt(x, y, &shown);
        const int32 wx = editor->windowOffset.x + x;
        ASSERT_GT(change.count, 20) << c.where;
        if (c.left) {
            EXPECT_EQ(wx - 20, change.bounds.right) << c.where << ": " << Describe(change);
            Save(shown, "hintbox-intervals.png");
        } else {
            EXPECT_EQ(wx + 20, change.bounds.left) << c.where << ": " << Describe(change);
        }
        ExpectWithinTheArea(change, c.where);
    }
    editor->RemoveAllGraphs();
}

TEST_F(HintBoxScreenTest, ADraggedEnvelopePointShowsItsValuesInABoxWhileTheButtonIsHeld) {
    YEnvelopeGraph graph;
    editor->AddGraph(&graph, true);
    graph.Points().Add(0.0, 0.2, YEnvelopePoint::FixedX);
    graph.Points().Add(0.5, 0.5, 0);
    graph.Points().Add(1.0, 0.2, YEnvelopePoint::FixedX);
    Open();
    const int32 x = int32(graph.MapX(0.5)), y = int32(graph.MapY(0.5));
    // The picture while the point is dragged against the one after the
    // release, with the point where the drag left it: only the tip differs.
    ui.Press("w_g", x, y);
    ui.DragTo("w_g", x + 30, y + 10);
    const YBitmap dragging = Capture();
    ui.Release("w_g", x + 30, y + 10);
    const Change change = Compare(Capture(), dragging);
    ASSERT_GT(change.count, 40) << Describe(change);
    const int32 wx = editor->windowOffset.x + x + 30;
    EXPECT_EQ(wx + 20, change.bounds.left) << "beside the mouse: " << Describe(change);
    ExpectWithinTheArea(change, "dragged");
    editor->RemoveAllGraphs();
}

}  // namespace hintboxtest
