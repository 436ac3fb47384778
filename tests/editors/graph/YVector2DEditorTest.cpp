/*
 * Checks a control that edits a 2D direction: pointing with the mouse, focus, painting, saved
 * state, linked variables and creation from a window description. A vector given to the editor is
 * scaled to unit length, while the zero vector stays zero, so expected values are quotients such
 * as 3 / 5 and 4 / 5. Mouse tests open the window first and post events relative to the centre of
 * the editor; painting tests call Paint on a ProbeDrawer. The last test uses the graph editor of
 * EditorTest and checks that new value ranges undo the zoom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/YEventParams.h"
#include "core/YEnumNames.h"
#include "editors/graph/YGraphEditor.h"
#include "editors/graph/YVector2DEditor.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"
#include "tests/editors/graph/YGraphEditorKit.h"
#include "tests/editors/graph/YProbeDrawer.h"
#include "tests/gui/window/YWindowTestKit.h"

using namespace ygraphtest;

namespace {

// Blending an opaque colour may miss it by one step per channel.
bool Near(const YColor& a, const YColor& b) {
    // Alpha is not compared, only the three colour channels.
    return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 && std::abs(a.blue - b.blue) <= 1;
}

struct NotifyCounter : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

// A 101 x 81 editor at (20, 30) of the test window.
class VectorEditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        editor = new YVector2DEditor(window, YString("v"));
        editor->SetFlag(YControl::Flag::OverlayControl, true);
        editor->posx = 20;
        editor->posy = 30;
        editor->sizex = 101;
        editor->sizey = 81;
        editor->OnNotify.AddHandler(&counter, &NotifyCounter::On);
    }
    // The centre of the client rectangle in editor coordinates.
    YVector2DT<int32> Centre() const {
        // Integer division; the same centre is the origin for the pointer offsets given to Mouse,
        // so an offset of (0, 0) yields the zero vector.
        return {(editor->clientRect.left + editor->clientRect.right) / 2,
                (editor->clientRect.top + editor->clientRect.bottom) / 2};
    }
    // Posts a real event in screen coordinates: window origin, editor offset, centre, then the
    // distance from it. It works on whatever editor points to, and the tests open the window
    // before the first call.
    void Mouse(uint32_t kind, int32 dx, int32 dy) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        const YVector2DT<int32> c = Centre();
        YCarbon::Headless::PostMouse(kind, bounds.left + editor->windowOffset.x + c.x + dx,
                                     bounds.top + editor->windowOffset.y + c.y + dy);
        ui.Settle();
    }
    static void ExpectVector(double x, double y, const YVector2DT<double>& v, const std::string& what) {
        EXPECT_NEAR(x, v.x, 1e-12) << what;
        EXPECT_NEAR(y, v.y, 1e-12) << what;
    }

    YVector2DEditor* editor = nullptr;
    NotifyCounter counter;
};

TEST_F(VectorEditorTest, ANewEditorIsAFocusableFixedSizeControlWithTheZeroVector) {
    ExpectVector(0, 0, editor->GetValue(), "own value");
    EXPECT_TRUE(editor->HasFlag(YControl::Flag::TabStop));
    EXPECT_EQ(int32(YControlType::Control), editor->controltype);
    EXPECT_EQ(0, editor->layoutratiox);
    EXPECT_EQ(0, editor->layoutratioy);
    EXPECT_FALSE(editor->IsYUp());
    int32 w = 0, h = 0;
    editor->GetMinimalContentSize(w, h);
    EXPECT_EQ(editor->ScaleClientWidth(64), w);
    EXPECT_EQ(editor->ScaleClientHeight(64), h);
    EXPECT_EQ(1, editor->GetHelpContext());

    // Declared before the editor bound to it, so the variable outlives the link.
    YVector2DT<double> outside{3, 4};
    YVector2DEditor bound(window, YString("b"), YVectorLink::Bind(&outside));
    ExpectVector(0.6, 0.8, outside, "a bound variable is scaled to unit length in place");
    // (0, -2) has length 2 and becomes (0, -1); here the link carries a copy, so the result is
    // read from the editor.
    YVector2DEditor plain(window, YString("p"), YVectorLink(YVector2DT<double>{0, -2}));
    ExpectVector(0, -1, plain.GetValue(), "a plain value");
}

TEST_F(VectorEditorTest, PressingAndDraggingPointTheVectorFromTheCentreToThePointer) {
    Open();
    // The steps run as one sequence on the same editor, and yUp is set before each event. Offsets
    // of 3, 4 and 5, 12 have the whole lengths 5 and 13, which keeps the expected fractions exact.
    struct Step {
        uint32_t kind;
        int32 dx, dy;
        bool yUp;
        double x, y;
        const char* what;
    } steps[] = {
        {YCarbon::kEventMouseDown, 30, 0, false, 1, 0, "press right of the centre"},
        {YCarbon::kEventMouseDragged, 0, 25, false, 0, 1, "drag below: y grows downwards"},
        {YCarbon::kEventMouseDragged, -3, -4, false, -0.6, -0.8, "drag up and left"},
        {YCarbon::kEventMouseDragged, 0, 0, false, 0, 0, "the centre itself"},
        {YCarbon::kEventMouseUp, 0, 0, false, 0, 0, "release"},
        {YCarbon::kEventMouseDown, 0, 25, true, 0, -1, "with y up, below the centre points down"},
        {YCarbon::kEventMouseDragged, 5, -12, true, 5.0 / 13, 12.0 / 13, "and above it up"},
        {YCarbon::kEventMouseUp, 5, -12, true, 5.0 / 13, 12.0 / 13, "release"},
    };
    for (const Step& s : steps) {
        editor->SetYUp(s.yUp);
        Mouse(s.kind, s.dx, s.dy);
        ExpectVector(s.x, s.y, editor->GetValue(), s.what);
    }
    // Two presses and four drags. The two releases add nothing, and neither does switching the y
    // direction.
    EXPECT_EQ(6, counter.calls) << "every press and drag notifies";
    // A mark that something changed, not a count: it is still 1 after several changes.
    EXPECT_EQ(1, editor->changed);
}

TEST_F(VectorEditorTest, APointerPassingOverTheEditorChangesNothing) {
    editor->SetValueLink(YVectorLink(YVector2DT<double>{1, 0}));
    Open();
    Mouse(YCarbon::kEventMouseMoved, 0, 20);
    Mouse(YCarbon::kEventMouseMoved, -20, 0);
    // Either move would have turned the vector to (0, 1) or (-1, 0) if it had been taken for a
    // drag.
    ExpectVector(1, 0, editor->GetValue(), "moves without a button");
    EXPECT_EQ(0, counter.calls);
}

TEST_F(VectorEditorTest, TabReachesTheEditorAndAPressFocusesIt) {
    YVector2DEditor* other = new YVector2DEditor(window, YString("o"));
    other->SetFlag(YControl::Flag::OverlayControl, true);
    // Clear of the first editor, which ends at column 120, so the press below can only hit one of
    // them.
    other->posx = 200;
    other->posy = 30;
    other->sizex = other->sizey = 64;
    Open();
    Mouse(YCarbon::kEventMouseDown, 10, 0);
    Mouse(YCarbon::kEventMouseUp, 10, 0);
    EXPECT_TRUE(editor->HasFocus());
    ui.Key("Tab");
    EXPECT_TRUE(other->HasFocus());
    ui.Key("Tab");
    EXPECT_TRUE(editor->HasFocus()) << "the ring wraps back";
}

TEST_F(VectorEditorTest, PaintingShowsTheCentreTheCircleAndTheHand) {
    const YColor paper{255, 255, 255, 255};
    editor->clientRect = {0, 0, 100, 80};  // centre (50, 40), radius 40
    // Hand ends are sampled 39 pixels from the centre, one short of the radius. With y up the
    // vector (0, 1) points to row 1 instead of row 79.
    struct Case {
        YVector2DT<double> value;
        bool yUp;
        YVector2DT<int32> handEnd, notHand;
    } cases[] = {
        {{1, 0}, false, {89, 40}, {11, 40}},
        {{0, 1}, false, {50, 79}, {50, 1}},
        {{0, 1}, true, {50, 1}, {50, 79}},
        {{-1, 0}, true, {11, 40}, {89, 40}},
    };
    for (const Case& c : cases) {
        editor->SetValueLink(YVectorLink(c.value));
        editor->SetYUp(c.yUp);
        ProbeDrawer drawer(101, 81, paper);
        editor->Paint(&drawer);
        // The hand is drawn in standard colour 1, which the drawer presets to (10, 20, 30).
        const YColor shape = drawer.stdColors[1];
        EXPECT_TRUE(Near(shape, drawer.At(c.handEnd.x, c.handEnd.y)))
            << "the hand reaches the circle at " << c.handEnd.x << "," << c.handEnd.y;
        EXPECT_TRUE(SameColor(paper, drawer.At(c.notHand.x, c.notHand.y))) << "nothing on the other side";
        // The dot of radius 3 and the circle of radius min(w, h) / 2 are the
        // shape colour at alpha 120 / 256 over the paper: neither of the two.
        const bool across = c.value.x != 0;
        // Dot and ring are sampled at right angles to the hand, which would otherwise cover them.
        // Red 10 at 120 / 256 over 255 gives about 140, far from both the paper and the full
        // colour.
        const YColor dot = drawer.At(across ? 50 : 52, across ? 42 : 40);
        const YColor ring = drawer.At(across ? 50 : 10, across ? 0 : 40);
        for (const YColor& faint : {dot, ring}) {
            EXPECT_FALSE(SameColor(paper, faint));
            EXPECT_FALSE(Near(shape, faint));
        }
        // Twenty pixels out, between the dot of radius 3 and the circle of radius 40.
        EXPECT_TRUE(SameColor(paper, drawer.At(across ? 50 : 30, across ? 20 : 40))) << "inside stays empty";
    }
}

TEST_F(VectorEditorTest, TheVectorIsSavedAndRestoredThroughTheStateKeys) {
    editor->SetValueLink(YVectorLink(YVector2DT<double>{-3, 4}));
    YXmlItem saved;
    // (-3, 4) was scaled to (-0.6, 0.8) when it was linked, and the state holds the scaled pair
    // with twelve decimals.
    EXPECT_TRUE(editor->SaveState(saved));
    EXPECT_EQ("-0.600000000000", Text(saved.GetAttribute(YString("x"), YString())));
    EXPECT_EQ("0.800000000000", Text(saved.GetAttribute(YString("y"), YString())));

    YVector2DEditor restored(window, YString("r"));
    restored.LoadState(saved);
    ExpectVector(-0.6, 0.8, restored.GetValue(), "round trip");

    struct Case {
        const char* x;
        const char* y;
        YVector2DT<double> before;
        double ex, ey;
    } cases[] = {
        {"3", "4", {1, 0}, 0.6, 0.8},
        {"1e1", "0", {0, 1}, 1, 0},
        {"abc", "-2", {1, 0}, 0, -1},
        {"0", "0", {1, 0}, 0, 0},
        {nullptr, nullptr, {0.6, 0.8}, 0.6, 0.8},
        {nullptr, "0", {0.6, 0.8}, 1, 0},
    };
    for (const Case& c : cases) {
        // Sets the old vector first, because missing keys fall back on it.
        restored.SetValueLink(YVectorLink(c.before));
        YXmlItem state;
        if (c.x != nullptr)
            state.SetAttribute(YString("x"), YString(c.x));
        if (c.y != nullptr)
            state.SetAttribute(YString("y"), YString(c.y));
        restored.LoadState(state);
        ExpectVector(c.ex, c.ey, restored.GetValue(), std::string(c.x ? c.x : "-") + "," + (c.y ? c.y : "-"));
    }

    // Without the keys the vector keeps its 6-decimal rounding, back at unit length.
    const double a = std::sqrt(0.5);
    restored.SetValueLink(YVectorLink(YVector2DT<double>{1, 1}));
    YXmlItem empty;
    restored.LoadState(empty);
    ExpectVector(a, a, restored.GetValue(), "0.707107 twice, scaled back");
}

TEST_F(VectorEditorTest, TheVectorSurvivesTheWindowsStateFile) {
    editor->SetValueLink(YVectorLink(YVector2DT<double>{0, 1}));
    YXmlItem state;
    window->SaveState(state);
    // A different vector in between, so the final check can pass only if LoadState brings the
    // saved one back.
    editor->SetValueLink(YVectorLink(YVector2DT<double>{1, 0}));
    window->LoadState(state);
    ExpectVector(0, 1, editor->GetValue(), "through the window's sub-element");
}

TEST_F(VectorEditorTest, LinksBindAVariableCopyAPlainPairOrFallBackToTheOwnVector) {
    YVector2DT<double> outside{0, 5};
    editor->SetValueLink(YVectorLink(YVector2DT<double>{1, 0}));
    // Cleared because the link set just before may count as a change itself.
    editor->changed = 0;
    editor->SetValueLink(YVectorLink(YVector2DT<double>{1, 1e-60}));
    EXPECT_EQ(0, editor->changed) << "a difference of 1e-50 or less is no change";
    editor->SetValueLink(YVectorLink::Bind(&outside));
    // Binding writes to the variable straight away: (0, 5) becomes (0, 1) before any mouse event.
    ExpectVector(0, 1, outside, "the variable is scaled");
    EXPECT_EQ(1, editor->changed);
    Open();
    Mouse(YCarbon::kEventMouseDown, -10, 0);
    Mouse(YCarbon::kEventMouseUp, -10, 0);
    ExpectVector(-1, 0, outside, "the editor writes the bound variable");
    // An empty link returns to the vector the editor held before binding; the press went to the
    // variable and left it at (1, 0). It also ends the link to the local variable before that goes
    // out of scope.
    editor->SetValueLink(YVectorLink());
    ExpectVector(1, 0, editor->GetValue(), "the own vector again");
}

TEST_F(VectorEditorTest, HelpNamesTheEditorAndItsUsage) {
    YXmlItem help;
    editor->ExportHelp(help);
    EXPECT_EQ("Vector editor", Text(help.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ("Vector editor is a simple control used to specify a 2D vector.",
              Text(help.GetAttribute(YString("control"), YString())));
    YXmlItem* item = help.FindSubItem(YString("controlitem"));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("<control>Click/drag using left mouse button</control> to set the vector direction.",
              Text(item->Text()));
}

TEST_F(VectorEditorTest, WindowDescriptionsCreateVectorAndGraphEditors) {
    // The value may be separated by a comma or a semicolon, the element name may be written in
    // mixed case, and a value that cannot be read gives the zero vector.
    std::unique_ptr<YXmlItem> doc = ykit::Xml(
        "<window><top><vector2deditor id=\"comma\" value=\"3,4\"/><Vector2DEditor id=\"semi\" value=\"0;-7\"/>"
        "<vector2deditor id=\"bad\" value=\"north\"/></top><grapheditor id=\"graph\"/></window>");
    delete editor;  // the fixture's editor would cover the loaded ones
    window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
    window->LoadFromXml(*doc);
    struct Case {
        const char* id;
        double x, y;
    } cases[] = {{"w_comma", 0.6, 0.8}, {"w_semi", 0, -1}, {"w_bad", 0, 0}};
    for (const Case& c : cases) {
        // The loaded controls are found by their id behind the window's prefix "w_".
        YVector2DEditor* v = dynamic_cast<YVector2DEditor*>(ui.Find(c.id));
        ASSERT_NE(nullptr, v) << c.id;
        ExpectVector(c.x, c.y, v->GetValue(), c.id);
        EXPECT_TRUE(v->HasFlag(YControl::Flag::InLayout)) << "placed by the top layout";
    }
    YGraphEditor* graph = dynamic_cast<YGraphEditor*>(ui.Find("w_graph"));
    ASSERT_NE(nullptr, graph) << "the graph editor element is registered";
    EXPECT_NE(nullptr, graph->zoomerX);

    Open();
    YVector2DEditor* comma = dynamic_cast<YVector2DEditor*>(ui.Find("w_comma"));
    // Mouse and Centre work through this pointer, which has been dangling since the delete above,
    // so it must be set before the first event.
    editor = comma;
    Mouse(YCarbon::kEventMouseDown, 0, -9);
    Mouse(YCarbon::kEventMouseUp, 0, -9);
    ExpectVector(0, -1, comma->GetValue(), "a loaded editor takes the mouse");
}

using GraphRangeTest = EditorTest;

TEST_F(GraphRangeTest, NewValueRangesShowTheWholeRangeAgain) {
    editor->zoomerX->ZoomIn(false);
    editor->zoomerY->ZoomIn(false);
    editor->zoomerX->SetPosition(0.4, false);
    // Carries the zoomers' state over to the view fields; the ASSERT makes sure there is a zoom to
    // undo, as the later checks would otherwise prove nothing.
    editor->UpdateZoom();
    ASSERT_GT(editor->viewXFrom, 0.0);
    NotifyCounter zoomed;
    // Attached only after zooming, so that calls from the preparation are not counted.
    editor->zoomerX->OnNotify.AddHandler(&zoomed, &NotifyCounter::On);

    editor->SetValueRanges(-5, 5, 20, 2000);
    EXPECT_EQ(-5, editor->xMin);
    EXPECT_EQ(5, editor->xMax);
    EXPECT_EQ(20, editor->yMin);
    EXPECT_EQ(2000, editor->yMax);
    // The view is a fraction of the range, not a value in it: 0 stands for -5 and 1 for 5 on the x
    // axis.
    EXPECT_EQ(0.0, editor->viewXFrom);
    EXPECT_EQ(1.0, editor->viewXTo);
    EXPECT_EQ(0.0, editor->viewYFrom);
    EXPECT_EQ(1.0, editor->viewYTo);
    for (YZoomer* z : {editor->zoomerX, editor->zoomerY}) {
        EXPECT_EQ(0.0, z->position);
        EXPECT_EQ(1.0, z->pageSize);
        EXPECT_EQ(0.0, z->minimum);
        EXPECT_EQ(1.0, z->maximum);
    }
    // Gives a queued notification the chance to arrive before the count is expected to be zero.
    ui.Settle();
    EXPECT_EQ(0, zoomed.calls) << "the zoomers are reset without notifying";
}

}  // namespace
