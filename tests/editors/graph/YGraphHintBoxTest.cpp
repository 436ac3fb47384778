#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "core/YFormat.h"
#include "editors/graph/YGraphIntervals.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/window/YWindows.h"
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

// --- Colours --------------------------------------------------------------------

// Keeps the colours of a tip's outline and text, with a shape colour of its own.
class TipColours : public RecordingDrawer {
public:
    TipColours(YControl* control, YColor shapeColor) : RecordingDrawer(control, 360, 220), shape(shapeColor) {}
    YColor GetStdColor(int32 index) override {
        return index == YStdColor::Shape ? shape : RecordingDrawer::GetStdColor(index);
    }
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) override {
        outline = color;
        RecordingDrawer::DrawRectangle(x1, y1, x2, y2, color, op);
    }
    void AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& color, uint32 op) override {
        ink = color;
        RecordingDrawer::AlignedTextOut(font, x1, y1, x2, y2, text, flags, color, op);
    }

    YColor shape, outline{}, ink{};
};

using ValueTipColourTest = EditorTest;

// The box is the grey opposite the colour (an unset colour counting as the
// shape colour inverted); a set colour is the text's, an unset one leaves
// the text to the ink that stands out from the box: black on this light one.
TEST_F(ValueTipColourTest, TheBoxIsTheGreyOppositeTheColourAndAnUnsetColourTakesTheInkThatReads) {
    Open();
    MoveMouseTo(editor->graphArea.left + 40, (editor->graphArea.top + editor->graphArea.bottom) / 2);
    const YColor shape{80, 80, 80, 255};
    struct Case {
        const char* what;
        YColor color;
        uint8 grey;
        YColor ink;
    } cases[] = {
        // The weights of the grey add up to one step less than 65536.
        {"the shape colour", shape, 174, shape},
        {"a red", YColor{200, 40, 40, 200}, 167, YColor{200, 40, 40, 200}},
        {"unset", YColor{0, 0, 0, 0}, 79, YColor{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        TipColours drawer(editor, shape);
        editor->DrawValueTip(&drawer, YString("50%"), c.color);
        EXPECT_TRUE(Same(YColor{c.grey, c.grey, c.grey, c.ink.alpha}, drawer.outline))
            << c.what << ": " << int32(drawer.outline.red) << " at " << int32(drawer.outline.alpha);
        EXPECT_TRUE(Same(c.ink, drawer.ink)) << c.what << ": " << int32(drawer.ink.red) << ","
                                             << int32(drawer.ink.green) << "," << int32(drawer.ink.blue) << " at "
                                             << int32(drawer.ink.alpha);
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

// A value of 0 .. 1 at t that reads in whole percents.
YValue* Percent(double t) {
    auto* v = new YValueNumber<double, double, 0>();
    v->SetRange(0.0, 1.0);
    v->SetNormalized(t);
    v->SetTextCallback(WholePercents);
    return v;
}

// Three intervals split at 30% and 90%.
void SplitInThree(YGraphIntervals& graph) {
    for (double t : {0.3, 0.9}) {
        auto* b = new YGraphIntervals::Boundary();
        b->value = Percent(t);
        graph.boundaries.Add(b);
    }
    for (int32 i = 0; i < 3; ++i)
        graph.intervals.Add(new YGraphIntervals::Interval());
}

TEST_F(HintBoxScreenTest, AnIntervalBoundaryUnderTheMouseShowsItsValueInABox) {
    YGraphIntervals graph;
    SplitInThree(graph);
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

// --- Readable tips -----------------------------------------------------------------

int32 Luminance(const uint8* p) { return (19595 * p[0] + 38469 * p[1] + 7471 * p[2]) >> 16; }

// How a tip's text stands out of its box in the picture. Only the pixels of
// the box's inside over the backdrop that most of the inside has (in the
// picture without the tip) count, so that lines and fills under the box do
// not: there the box is the luminance most of them show, and the text the
// one farthest from it (the text's fully covered pixels).
struct TipContrast {
    int32 box = -1;
    int32 text = -1;
    int32 Value() const { return std::abs(text - box); }
};

std::string Describe(const TipContrast& c) {
    return "text " + std::to_string(c.text) + " on box " + std::to_string(c.box) + ": " + std::to_string(c.Value());
}

TipContrast Measure(const YBitmap& without, const YBitmap& with, const YRect& box) {
    auto rgb = [](const uint8* p) { return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2]; };
    auto mode = [](const std::map<uint32, int32>& counts) {
        uint32 best = 0;
        int32 most = 0;
        for (const auto& [value, count] : counts)
            if (count > most) {
                best = value;
                most = count;
            }
        return best;
    };
    std::map<uint32, int32> backdrops;
    for (int32 y = box.top + 1; y < box.bottom; ++y)
        for (int32 x = box.left + 1; x < box.right; ++x)
            ++backdrops[rgb(without.PixelAt(x, y))];
    const uint32 backdrop = mode(backdrops);
    std::map<uint32, int32> shades;
    for (int32 y = box.top + 1; y < box.bottom; ++y)
        for (int32 x = box.left + 1; x < box.right; ++x)
            if (rgb(without.PixelAt(x, y)) == backdrop)
                ++shades[uint32(Luminance(with.PixelAt(x, y)))];
    TipContrast c;
    c.box = int32(mode(shades));
    for (const auto& [shade, count] : shades)
        if (c.text < 0 || std::abs(int32(shade) - c.box) > std::abs(c.text - c.box))
            c.text = int32(shade);
    return c;
}

// The tips in the default look, measured against the graph editor's own
// value tip there.
class ReadableTipTest : public HintBoxScreenTest {
protected:
    // The picture without the tip and the one with it, and the box where
    // they differ; the picture with the tip is saved under the name.
    TipContrast Measured(const YBitmap& without, const YBitmap& with, const std::string& name) {
        Save(with, name);
        const Change change = Compare(without, with);
        EXPECT_GT(change.count, 40) << name << ": " << Describe(change);
        if (change.count <= 40)
            return TipContrast{};
        return Measure(without, with, change.bounds);
    }
    TipContrast HoverTip(int32 x, int32 y, const std::string& name) {
        ui.Hover("w_g", 1, 1);
        const YBitmap without = Capture();
        ui.Hover("w_g", x, y);
        return Measured(without, Capture(), name);
    }
    // The tip while the mouse drags from one point to the other, against the
    // picture after the release there.
    TipContrast DragTip(int32 x1, int32 y1, int32 x2, int32 y2, const std::string& name) {
        ui.Press("w_g", x1, y1);
        ui.DragTo("w_g", x2, y2);
        const YBitmap with = Capture();
        ui.Release("w_g", x2, y2);
        return Measured(Capture(), with, name);
    }
    // The value tip over the empty graph area, which reads well.
    TipContrast ValueTip() {
        EXPECT_NE(nullptr, dynamic_cast<YBuiltinStyle*>(windows->defaultStyle)) << "the look the project ships";
        editor->options |= YGraphEditor::ValueTip;
        const YRect a = editor->graphArea;
        const TipContrast c = HoverTip(a.left + 40, (a.top + a.bottom) / 2, "tip-value.png");
        editor->options &= ~YGraphEditor::ValueTip;
        EXPECT_GT(c.Value(), 100) << "the value tip reads: " << Describe(c);
        return c;
    }
};

TEST_F(ReadableTipTest, TheIntervalsBoundaryLevelAndMoveTipsReadOnLightAndDarkGround) {
    YGraphIntervals graph;
    SplitInThree(graph);
    // The first interval a light bar to the top; the selected one tinted,
    // with a dark bar over its lower half.
    graph.intervals[0]->level = Percent(1.0);
    graph.intervals[1]->level = Percent(0.5);
    graph.intervals[1]->color = YColor{40, 110, 200, 255};
    *graph.selection = 1;
    Open();
    const TipContrast reference = ValueTip();
    editor->AddGraph(&graph, true);
    editor->Redraw();
    ui.Settle();

    const YRect a = editor->graphArea;
    const int32 quarter = (a.bottom - a.top) / 4;
    const int32 boundary = int32(graph.MapX(0.3)), centre = int32(graph.MapX(0.6)), base = int32(graph.MapY(0.0));
    // On a light box the text stands out as the value tip's does. A darker
    // box leaves no ink as much room; there the text stands out by at least
    // half the range, the least the better of black and white gives on any
    // box.
    const int32 half = 128;
    struct Case {
        const char* tip;
        TipContrast measured;
        int32 least;
    } cases[] = {
        {"boundary, on the tint", HoverTip(boundary, a.top + quarter, "tip-intervals-boundary.png"),
         reference.Value()},
        {"boundary, on the dark bar", HoverTip(boundary, a.bottom - quarter, "tip-intervals-boundary-bar.png"),
         half},
        {"level, on the light bar", HoverTip(int32(graph.MapX(0.05)), a.top, "tip-intervals-level.png"),
         reference.Value()},
        {"move, on the dark bar", DragTip(centre, base, centre + 10, base, "tip-intervals-move.png"), half},
    };
    for (const Case& c : cases) {
        EXPECT_GE(c.measured.Value(), c.least)
            << c.tip << ": " << Describe(c.measured) << "; value tip: " << Describe(reference);
    }
    editor->RemoveAllGraphs();
}

TEST_F(ReadableTipTest, TheEnvelopeGraphsDragTipReadsAtLeastAsWellAsTheValueTip) {
    YEnvelopeGraph graph;
    graph.Points().Add(0.0, 0.2, YEnvelopePoint::FixedX);
    graph.Points().Add(0.5, 0.5, 0);
    graph.Points().Add(1.0, 0.2, YEnvelopePoint::FixedX);
    Open();
    const TipContrast reference = ValueTip();
    editor->AddGraph(&graph, true);
    editor->Redraw();
    ui.Settle();
    const int32 x = int32(graph.MapX(0.5)), y = int32(graph.MapY(0.5));
    const TipContrast dragged = DragTip(x, y, x + 30, y + 10, "tip-envelope.png");
    EXPECT_GE(dragged.Value(), reference.Value())
        << "drag tip: " << Describe(dragged) << "; value tip: " << Describe(reference);
    editor->RemoveAllGraphs();
}

}  // namespace hintboxtest
