/*
 * Tests the signal generator editor: rows of trackers and buttons above a drawing of the wave.
 * Build places an editor over a source, while BuildOverEdited first makes the source point at the
 * fixture's generator, so that edits land there and tests can read them. Values travel from the
 * trackers through OnParameterChange into the target, whose wave table is rebuilt; an owner that
 * changes the generator itself calls Redraw to bring the trackers and the table up to date. The
 * shape menu and the envelope, step and advanced windows are modal, so their steps are queued
 * before the click that opens them. Saved states, XML elements and painting are tested as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/YSignalGenerator.h"
#include "audio/panels/YSignalGeneratorEditor.h"
#include "audio/panels/YSignalGeneratorEditorAdvanced.h"
#include "core/YException.h"
#include "editors/presets/YEnvelopeEditor.h"
#include "editors/presets/YStepSequencerEditor.h"
#include "gui/lists/YMenu.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/YValue.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YControlValue.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindowSystem.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/editors/graph/YProbeDrawer.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using ygraphtest::ProbeDrawer;

YString S(const char* text) { return YString(text); }

struct Counter : YEventTarget {
    int32 count = 0;
    void On(YOnNotifyParams*) { ++count; }
};

// Compares kLength + 1 samples, the extra closing one included, and exactly, so it suits waves
// that were computed the same way.
bool SameWave(const YSignalGenerator& a, const YSignalGenerator& b) {
    for (int32 i = 0; i <= YSignalGenerator::kLength; ++i)
        if (a.waveTable[i] != b.waveTable[i])
            return false;
    return true;
}

// A copy of the table, which tests keep to compare with the wave after further edits.
std::vector<float> WaveOf(const YSignalGenerator& g) {
    return std::vector<float>(g.waveTable, g.waveTable + YSignalGenerator::kLength + 1);
}

class SignalGeneratorEditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        Place(100, 100, 520, 360);
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
    }
    // An editor filling the window, over the source.
    YSignalGeneratorEditor* Build(YSignalGenerator& source) {
        editor = new YSignalGeneratorEditor(window, S("sig"), source);
        window->SetClientControl(editor);
        // Added after construction, so the counter sees none of the notifications that building
        // might raise.
        editor->OnNotify.AddHandler(&notices, &Counter::On);
        return editor;
    }
    // Over the test's generator, which the editor then edits.
    YSignalGeneratorEditor* BuildOverEdited() {
        // Both fields must be set before the editor is made, because its constructor decides which
        // generator it edits.
        source.target = &edited;
        source.attached = true;
        return Build(source);
    }
    // The coordinates are relative to the control: the window's position on screen and the
    // control's offset inside the window are added here. The window must be open and laid out for
    // them to hold.
    void Mouse(uint32_t kind, YControl* c, int32 x, int32 y, uint32_t modifiers = 0) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        YCarbon::SynthesizeMouse(kind, bounds.left + c->windowOffset.x + x, bounds.top + c->windowOffset.y + y,
                                 YCarbon::kEventMouseButtonPrimary, 1, modifiers);
        ui.Settle();
    }
    void Click(YControl* c, int32 x, int32 y, uint32_t modifiers = 0) {
        Mouse(YCarbon::kEventMouseDown, c, x, y, modifiers);
        Mouse(YCarbon::kEventMouseUp, c, x, y, modifiers);
    }
    // A click in the middle of the drawing below the rows.
    void ClickDrawing() {
        // Uses the rectangle as the last layout left it, so the window must have been opened
        // first.
        const YRect& r = editor->clientRect;
        Click(editor, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The custom shape's Edit button (first), the step sequencer's (second).
    YButton* EditButton(int32 which) {
        // The count goes down only on a button whose id is edit, since the earlier conditions cut
        // the test short. For which = 1 the first such button lowers it to 0 and the second one is
        // returned.
        for (YControl* c : editor->container->children)
            if (auto* b = dynamic_cast<YButton*>(c))
                if (YWindowAutomation::ToUtf8(b->id) == "edit" && which-- == 0)
                    return b;
        return nullptr;
    }
    std::string TrackerText(YTracker* tracker) { return YWindowAutomation::ToUtf8(tracker->value->GetText()); }

    YSignalGenerator edited, source;
    YSignalGeneratorEditor* editor = nullptr;
    Counter notices;
};

}  // namespace

TEST_F(SignalGeneratorEditorTest, TheSourceDecidesWhichGeneratorIsEditedAndWhereTheValuesStart) {
    edited.shapePosition = 7.5;
    edited.smoothness = 0.25;
    struct Case {
        const char* name;
        // A target other than the source wins whatever else is set. Without one, attached decides
        // between a copy of the source and the defaults, which are shape 5 and smoothness 0.
        bool otherTarget, attached;
        double shape, smoothness;
    } cases[] = {
        {"another generator is edited directly", true, true, 7.5, 0.25},
        {"an attached source is copied", false, true, 3.0, 0.5},
        {"a detached source gives the defaults", false, false, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSignalGenerator src;
        src.shapePosition = 3.0;
        src.smoothness = 0.5;
        // Gives the source a table that matches its settings, so the copy's table can be compared
        // with it below.
        src.RebuildTables();
        src.attached = c.attached;
        if (c.otherTarget)
            src.target = &edited;
        YSignalGeneratorEditor e(window, S("e"), src);
        EXPECT_EQ(c.otherTarget ? &edited : &e.generator, &e.Target());
        EXPECT_DOUBLE_EQ(c.shape, e.Target().shapePosition);
        // The storage text holds the plain number, unlike the displayed text, which names the
        // shape.
        EXPECT_DOUBLE_EQ(c.shape, YString::ToDouble(e.shapeValue->GetStorageText()));
        EXPECT_DOUBLE_EQ(c.smoothness, YString::ToDouble(e.smoothnessValue->GetStorageText()));
        EXPECT_EQ(c.attached, e.generator.attached);
        if (!c.otherTarget && c.attached) {
            EXPECT_TRUE(SameWave(src, e.generator)) << "the tables come with the copy";
        }
        // A change goes to the target only.
        e.smoothnessValue->SetStorageText(S("0.75"));
        // Reads the value objects and writes them into the target; in each of the three cases the
        // source must keep its 0.5.
        e.OnParameterChange(nullptr);
        EXPECT_DOUBLE_EQ(0.75, e.Target().smoothness);
        EXPECT_DOUBLE_EQ(0.5, src.smoothness);
    }
}

TEST_F(SignalGeneratorEditorTest, TheRowsAreFourLinesOfLabelTrackerAndEditOrASecondCell) {
    Build(source);
    Open();
    for (const char* id : {"Shape", "EnvelopeDepth", "StepDepth", "Smoothness"})
        EXPECT_NE(ui.Find(std::string("w_sig_SignalEditorContainer_") + id), nullptr) << id;
    EXPECT_EQ(ui.Text("w_sig_SignalEditorContainer_ShapeLabel"), "Main shape");
    EXPECT_EQ(ui.Text("w_sig_SignalEditorContainer_EnvelopeDepthLabel"), "Custom shape");
    EXPECT_EQ(ui.Text("w_sig_SignalEditorContainer_StepDepthLabel"), "Step sequencer");
    EXPECT_EQ(ui.Text("w_sig_SignalEditorContainer_Advanced"), "Advanced");
    ASSERT_NE(EditButton(1), nullptr);
    EXPECT_EQ(ui.Text("w_sig_SignalEditorContainer_edit"), "Edit");
    // These two rows have no Edit button, so the tracker also takes the cell where the depth rows
    // have one.
    EXPECT_EQ(YLayoutGrid::GetColumnSpan(editor->shapeTracker), 2);
    EXPECT_EQ(YLayoutGrid::GetColumnSpan(editor->smoothnessTracker), 2);
    EXPECT_EQ(TrackerText(editor->shapeTracker), "Sine");
    // The container's last pixel row is posy + sizey - 1, and the drawing has to begin below it.
    EXPECT_GT(editor->clientRect.top, editor->container->posy + editor->container->sizey - 1)
        << "the drawing is what the rows leave below them";
    int32 w = 0, h = 0;
    // The height applies to the drawing area, which keeps its 92 pixels however narrow it gets.
    editor->GetMinimalContentSize(w, h);
    EXPECT_EQ(1, w);
    EXPECT_EQ(92, h);
}

TEST_F(SignalGeneratorEditorTest, RectangleFromTheShapeMenuSetsElevenItsTextAndTheSquareWave) {
    BuildOverEdited();
    Open();
    std::vector<int32> ids;
    int32 columns = 0;
    // Runs while the menu is open and keeps its findings in locals, which are checked once the
    // menu has closed.
    ui.Then([&] {
          auto* menu = dynamic_cast<YMenu*>(window->FindModalWindow());
          ASSERT_NE(menu, nullptr);
          columns = menu->columnCount;
          for (int32 i = 0; i < menu->items->count; ++i)
              ids.push_back(menu->GetItem(i)->Id);
          // Item ids equal their positions, as the loop below checks, so making item 11 current
          // and pressing Return picks shape 11.
          menu->current = 11;
      })
        .ThenKey("Return");
    ClickDrawing();
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(2, columns);
    ASSERT_EQ(16u, ids.size());
    for (int32 i = 0; i < 16; ++i)
        EXPECT_EQ(i, ids[i]) << "the shapes in code order";
    EXPECT_DOUBLE_EQ(11.0, edited.shapePosition);
    EXPECT_EQ("Rectangle", TrackerText(editor->shapeTracker));
    // A square wave is +1 in its first half and -1 in its second; a quarter and three quarters of
    // the period lie well away from the jumps.
    EXPECT_FLOAT_EQ(1.0f, float(edited.ValueAt(0.25)));
    EXPECT_FLOAT_EQ(-1.0f, float(edited.ValueAt(0.75)));
    EXPECT_EQ(1, notices.count);

    // Dismissed, the menu changes nothing.
    ui.ThenKey("Escape");
    ClickDrawing();
    EXPECT_TRUE(ui.Done());
    EXPECT_DOUBLE_EQ(11.0, edited.shapePosition);
    EXPECT_EQ(1, notices.count);
}

TEST_F(SignalGeneratorEditorTest, DraggingTheShapeTrackerBlendsTwoShapesAndNotifiesOncePerChange) {
    BuildOverEdited();
    Open();
    // Shapes run from 0 to 15, so the normalized position 5.3 / 15 stands for shape 5.3: 70% of
    // shape 5, Sine, and 30% of shape 6, Harmonics.
    editor->shapeTracker->SetNormalized(5.3 / 15.0, false);
    ui.Settle();
    EXPECT_DOUBLE_EQ(5.3, edited.shapePosition);
    EXPECT_EQ("70% Sine, 30% Harmonics", TrackerText(editor->shapeTracker));
    // A second generator given the same position by hand serves as the reference for the wave the
    // drag produced.
    YSignalGenerator blend;
    blend.shapePosition = 5.3;
    blend.RebuildTables();
    EXPECT_TRUE(SameWave(blend, edited));
    EXPECT_EQ(1, notices.count);
    editor->shapeTracker->SetNormalized(6.0 / 15.0, false);
    ui.Settle();
    EXPECT_EQ("Harmonics", TrackerText(editor->shapeTracker));
    EXPECT_EQ(2, notices.count);
}

TEST_F(SignalGeneratorEditorTest, TheShapeSnapsToHundredthsHalvesUp) {
    BuildOverEdited();
    // The first two cases fall on either side of half a hundredth; the last two lie outside the
    // range of 0 to 15 and stop at its ends.
    const struct {
        const char* given;
        double held;
    } cases[] = {{"5.234", 5.23}, {"5.235", 5.24}, {"-2", 0.0}, {"15.7", 15.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        editor->shapeValue->SetStorageText(S(c.given));
        // Must come before the handler, which copies into the generator whatever the value holds
        // at that moment.
        editor->shapeValue->Constrain();
        editor->OnParameterChange(nullptr);
        EXPECT_DOUBLE_EQ(c.held, edited.shapePosition);
    }
}

TEST_F(SignalGeneratorEditorTest, ShiftClickTypesOnlyOnTheDepthTrackersAndTheShapeHelpSaysSo) {
    BuildOverEdited();
    Open();
    YTracker* shape = editor->shapeTracker;
    // A quarter of the width is about shape 15 / 4 = 3.75, below the starting shape 5, so the
    // click visibly lowers the position.
    Click(shape, shape->sizex / 4, shape->sizey / 2, YCarbon::shiftKey);
    EXPECT_FALSE(ui.IsOpen("edittext"));
    EXPECT_LT(edited.shapePosition, 5.0) << "a plain click moves the shape";
    // This is a function pointer that may be unset, so it is checked before the calls below go
    // through it.
    ASSERT_NE(YStyleReadShowsValue, nullptr);
    EXPECT_FALSE(YStyleReadShowsValue(shape)) << "no value box for the style to draw";
    EXPECT_TRUE(YStyleReadShowsValue(editor->envelopeDepthTracker));

    YTracker* depth = editor->envelopeDepthTracker;
    // Set by a step that runs only once the text box has appeared, which proves that it opened
    // before Escape closed it.
    bool opened = false;
    ui.ThenWaitForWindow("edittext").Then([&] { opened = true; }).ThenKey("Escape");
    Click(depth, depth->sizex / 4, depth->sizey / 2, YCarbon::shiftKey);
    EXPECT_TRUE(ui.Done());
    EXPECT_TRUE(opened);

    const char* shiftLine = "Shift + left mouse button";
    for (YTracker* t : {shape, depth}) {
        YXmlItem help;
        t->ExportHelp(help);
        std::string all;
        for (int32 i = 0; i < help.ChildCount(); ++i)
            all += YWindowAutomation::ToUtf8(help.Child(i)->Text());
        // Holds in both directions: the depth tracker's help must have the line and the shape
        // tracker's must not.
        EXPECT_EQ(t == depth, all.find(shiftLine) != std::string::npos);
    }
}

TEST_F(SignalGeneratorEditorTest, TheDrawingFillsFromTheZeroLineToTheWaveAtFullHeight) {
    BuildOverEdited();
    edited.shapePosition = 11.0;
    edited.RebuildTables();
    // Set by hand so that the numbers below do not depend on a layout. Both edges are inclusive,
    // hence a drawer one pixel larger each way.
    editor->clientRect = YRect{0, 0, 208, 108};
    ProbeDrawer drawer(209, 109, YColor{255, 255, 255, 255});
    editor->Paint(&drawer);
    // Columns 5 .. 203, W = 199, H = 49, mid = 54: +1 at row 5, -1 at row 103.
    ASSERT_EQ(199u, drawer.fills.size());
    const YColor shape = drawer.stdColors[1];
    for (const auto& f : drawer.fills) {
        // Each column is one vertical fill between the zero line and the wave, partly transparent
        // at alpha 100.
        EXPECT_EQ(f.x1, f.x2);
        EXPECT_EQ(100, f.from.alpha);
        EXPECT_EQ(shape.red, f.from.red);
    }
    EXPECT_EQ(5, drawer.fills[0].x1);
    // Fills come in column order from x = 5, so number 50 is at x = 55, a quarter of the way
    // across. The wave is +1 there and the fill runs from 54 - 49 = 5 down to the zero line at 54.
    const auto& high = drawer.fills[50];  // phase 0.25
    EXPECT_EQ(5, high.y1);
    EXPECT_EQ(54, high.y2);
    // In the second half the wave is -1, so the fill starts at the zero line and ends at 54 + 49 =
    // 103.
    const auto& low = drawer.fills[150];  // phase 0.75
    EXPECT_EQ(54, low.y1);
    EXPECT_EQ(103, low.y2);
    EXPECT_EQ(203, drawer.fills.back().x1);
}

TEST_F(SignalGeneratorEditorTest, ASmallClientDrawsOnlyTheZeroLine) {
    BuildOverEdited();
    // The first rectangle is too narrow for the wave and the second too low.
    const YRect rects[] = {{0, 0, 9, 60}, {0, 0, 120, 10}};
    for (const YRect& r : rects) {
        SCOPED_TRACE(r.right);
        editor->clientRect = r;
        const YColor paper{255, 255, 255, 255};
        ProbeDrawer drawer(r.right + 1, r.bottom + 1, paper);
        editor->Paint(&drawer);
        EXPECT_TRUE(drawer.fills.empty());
        // The middle between the rows just inside the edges: (0 + 1 + 60 - 1) / 2 = 30 for the
        // first rectangle and 5 for the second.
        const int32 mid = (r.top + 1 + r.bottom - 1) / 2;
        int32 marked = 0;
        for (int32 y = 0; y <= r.bottom; ++y)
            for (int32 x = 0; x <= r.right; ++x) {
                const YColor c = drawer.At(x, y);
                const bool changed = c.red != paper.red || c.green != paper.green || c.blue != paper.blue;
                // Every pixel that is no longer white must lie on the middle row. The count then
                // makes sure that the line was drawn at all.
                if (changed) {
                    EXPECT_EQ(mid, y) << x;
                    ++marked;
                }
            }
        EXPECT_GT(marked, 0);
    }
}

TEST_F(SignalGeneratorEditorTest, TheCustomShapeAndStepWindowsPreviewLiveAndCancelPutsTheWaveBack) {
    struct Case {
        const char* window;
        int32 button;
        const char* end;
    } cases[] = {
        {"signalenvelopeeditor", 0, "cancelbutton"},
        {"signalenvelopeeditor", 0, "okbutton"},
        {"StepSequencerEditor", 1, "cancelbutton"},
        {"StepSequencerEditor", 1, "okbutton"},
    };
    BuildOverEdited();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.end);
        YSignalGenerator fresh;
        // Starts each round from default settings, since the rounds that end with OK leave their
        // edits in the generator.
        edited.CopyFrom(fresh);
        // Turns on just the part that the window under test edits, so a change in the wave can
        // only come from there.
        edited.envelopeDepth = c.button == 0 ? 1.0 : 0.0;
        edited.stepDepth = c.button == 1 ? 1.0 : 0.0;
        // Has to run before the snapshot, because it rebuilds the table from the depths set above.
        editor->Redraw();
        const std::vector<float> before = WaveOf(edited);
        notices.count = 0;
        bool previewed = false;
        const std::string name = c.window;
        ui.ThenWaitForWindow(c.window)
            .Then([&] {
                if (c.button == 0) {
                    auto* w = dynamic_cast<YEnvelopeEditor*>(ui.Find(name));
                    ASSERT_NE(w, nullptr);
                    // The point starts at 1.0, as the check for Cancel shows, so 0.2 is a change
                    // that the wave must follow.
                    w->graph.Points().Point(1).y = 0.2;
                    w->graph.NotifyChanged();
                } else {
                    auto* w = dynamic_cast<YStepSequencerEditor*>(ui.Find(name));
                    ASSERT_NE(w, nullptr);
                    // Written straight into the bars, so the window's notification is fired by
                    // hand to start the preview.
                    w->bars.stepValues[0] = 0.25f;
                    w->FireOnNotify();
                }
            })
            .Then([&] { previewed = WaveOf(edited) != before; })
            .ThenClick(name + "_" + c.end);
        Click(EditButton(c.button), 5, 5);
        EXPECT_TRUE(ui.Done());
        EXPECT_TRUE(previewed);
        // The preview accounts for the one notification; putting the wave back after Cancel adds
        // none.
        EXPECT_EQ(1, notices.count);
        const bool kept = std::string(c.end) == "okbutton";
        if (c.button == 0)
            EXPECT_DOUBLE_EQ(kept ? 0.2 : 1.0, edited.customShape.Point(1).y);
        else
            EXPECT_FLOAT_EQ(kept ? 0.25f : 1.0f, edited.stepItems[0]);
        // After Cancel the table must equal the snapshot sample for sample, and after OK it must
        // differ.
        EXPECT_EQ(!kept, WaveOf(edited) == before);
    }
}

TEST_F(SignalGeneratorEditorTest, TypeNamesAShapeInAnyCaseAndAnythingElseThrows) {
    BuildOverEdited();
    // The spelling Exponencial is the one the editor knows for shape 0, so a file that uses it
    // depends on it.
    const struct {
        const char* type;
        double position;
    } cases[] = {{"sine", 5.0}, {"SINE", 5.0}, {"full SAW", 13.0}, {"Exponencial", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // No case expects 2.5, so a type that was silently ignored would show.
        edited.shapePosition = 2.5;
        YXmlItem item;
        item.SetName(S("signalgeneratoreditor"));
        item.SetAttribute(S("type"), S(c.type));
        editor->LoadFromXml(item);
        EXPECT_DOUBLE_EQ(c.position, edited.shapePosition);
    }
    YXmlItem bad;
    bad.SetName(S("signalgeneratoreditor"));
    // A known name with something after it is refused too: the whole text has to match.
    bad.SetAttribute(S("type"), S("Sine 5"));
    try {
        editor->LoadFromXml(bad);
        FAIL() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ("Invalid caption type identifier to parse (Sine 5).", YWindowAutomation::ToUtf8(e.Message()));
    }
}

TEST_F(SignalGeneratorEditorTest, TheElementBuildsAnEditorOverItsOwnGenerator) {
    YXmlItem root;
    root.SetName(S("window"));
    YXmlItem* element = root.AddSubItem(S("signalgeneratoreditor"));
    element->SetAttribute(S("id"), S("fromxml"));
    element->SetAttribute(S("type"), S("rectangle"));
    // Builds controls for the children of root, which is why the editor's element is nested inside
    // a window element.
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* e = dynamic_cast<YSignalGeneratorEditor*>(ui.Find("w_fromxml"));
    ASSERT_NE(e, nullptr);
    window->SetClientControl(e);
    Open();
    // An editor made from XML has no source to follow, so it edits its own detached generator.
    EXPECT_EQ(&e->generator, &e->Target());
    EXPECT_FALSE(e->generator.attached);
    EXPECT_DOUBLE_EQ(11.0, e->generator.shapePosition);
    EXPECT_EQ("Rectangle", TrackerText(e->shapeTracker)) << "the values follow at the first layout";
    EXPECT_FLOAT_EQ(1.0f, float(e->generator.ValueAt(0.25)));
}

TEST_F(SignalGeneratorEditorTest, TheStateKeepsTheTargetsSettingsInValue) {
    BuildOverEdited();
    edited.shapePosition = 7.25;
    edited.envelopeDepth = 0.5;
    edited.stepItemCount = 4;
    // The settings were changed directly; this brings the editor and the wave table up to date
    // before they are saved and compared.
    editor->Redraw();
    YXmlItem state;
    state.SetName(S("state"));
    EXPECT_TRUE(editor->SaveState(state));
    YXmlItem* value = state.FindSubItem(S("value"));
    ASSERT_NE(value, nullptr);
    // The shape position is stored in an attribute called value, on a sub-item that is also called
    // value.
    EXPECT_DOUBLE_EQ(7.25, YString::ToDouble(value->GetAttribute(S("value"), YString())));
    const std::vector<float> saved = WaveOf(edited);

    YSignalGenerator fresh;
    // Back to the defaults, so that whatever matches afterwards must have come from the state.
    edited.CopyFrom(fresh);
    editor->LoadState(state);
    EXPECT_DOUBLE_EQ(7.25, edited.shapePosition);
    EXPECT_DOUBLE_EQ(0.5, edited.envelopeDepth);
    EXPECT_EQ(4, edited.stepItemCount);
    EXPECT_TRUE(WaveOf(edited) == saved);

    // A state that holds no settings changes none.
    edited.shapeParameters.skew = 0.5;
    YXmlItem bare;
    bare.SetName(S("state"));
    editor->LoadState(bare);
    EXPECT_DOUBLE_EQ(0.5, edited.envelopeDepth);
    EXPECT_DOUBLE_EQ(0.5, edited.shapeParameters.skew);
    // Loading only looks for the sub-item and must not add one to the caller's state.
    EXPECT_EQ(nullptr, bare.FindSubItem(S("value")));
}

TEST_F(SignalGeneratorEditorTest, TheWideArrangementIsTwoLinesOfFiveCells) {
    YSignalGeneratorEditor wide(window, S("wide"), source, true);
    // The grid is the last entry in the container's layout list.
    auto* grid = dynamic_cast<YLayoutGrid*>(wide.container->layouts.items[wide.container->layouts.count - 1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(5, grid->columns);
    const char* cells[2][5] = {{"ShapeLabel", "Shape", "EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
                               {"SmoothnessLabel", "Smoothness", "StepDepthLabel", "StepDepth", "edit"}};
    // The cells are read line by line, while GetCell takes the column first. Both Edit buttons
    // have the same id, so their place tells them apart.
    for (int32 line = 0; line < 2; ++line)
        for (int32 column = 0; column < 5; ++column) {
            YControl* c = grid->GetCell(column, line);
            ASSERT_NE(c, nullptr) << line << column;
            EXPECT_EQ(cells[line][column], YWindowAutomation::ToUtf8(c->id));
        }
    // Each line already has five controls, so the shape tracker has no spare cell to span as it
    // does in the narrow arrangement.
    EXPECT_EQ(1, YLayoutGrid::GetColumnSpan(wide.shapeTracker));
}

TEST_F(SignalGeneratorEditorTest, RedrawTakesUpWhatTheOwnerChangedItself) {
    BuildOverEdited();
    Open();
    edited.shapePosition = 12.0;
    edited.stepDepth = 0.5;
    editor->Redraw();
    EXPECT_EQ("Saw", TrackerText(editor->shapeTracker));
    EXPECT_DOUBLE_EQ(0.5, YString::ToDouble(editor->stepDepthValue->GetStorageText()));
    // The same two settings on a new generator: the tables match only if Redraw has rebuilt the
    // edited one.
    YSignalGenerator expected;
    expected.shapePosition = 12.0;
    expected.stepDepth = 0.5;
    expected.RebuildTables();
    EXPECT_TRUE(SameWave(expected, edited));
    // Redraw follows a change its caller already knows about, so it must not notify; an owner that
    // calls it from its own handler would otherwise be called back.
    EXPECT_EQ(0, notices.count);

    YXmlItem help;
    editor->ExportHelp(help);
    EXPECT_EQ("Signal-generator editor", YWindowAutomation::ToUtf8(help.GetAttribute(S("controlname"), YString())));
    EXPECT_EQ(1, editor->GetHelpContext());
}

TEST_F(SignalGeneratorEditorTest, TheAdvancedWindowPreviewsLiveAndAnyEndButOkPutsEveryParameterBack) {
    BuildOverEdited();
    Open();
    // Settings that differ from the defaults, so that a cancel which merely reset everything would
    // be noticed.
    edited.shapeParameters.skew = 0.25;
    edited.shapeParameters.harmonicPhases[3] = 0.5;
    edited.RebuildTables();
    const std::string name = "AdvancedShapeEditor";
    // OK comes last because it keeps its changes, and the other two rounds compare with the state
    // from before.
    for (const char* end : {"cancel", "escape", "ok"}) {
        SCOPED_TRACE(end);
        // A copy, since the window works on the generator's own parameters and changes them while
        // it is open.
        YSignalShapeParameters before;
        before.CopyFrom(edited.shapeParameters);
        const std::vector<float> wave = WaveOf(edited);
        notices.count = 0;
        bool previewed = false;
        ui.ThenWaitForWindow(name)
            .Then([&] {
                auto* third = dynamic_cast<YControlValue*>(ui.Find(name + "_Container_Harmonics_3"));
                ASSERT_NE(third, nullptr);
                // Over a range from -1 to 1, the position 0.75 is 2 * 0.75 - 1 = 0.5, the
                // amplitude expected after OK.
                third->SetNormalized(0.75, false);
                auto* w = dynamic_cast<YSignalGeneratorEditorAdvanced*>(ui.Find(name));
                ASSERT_NE(w, nullptr);
                edited.shapeParameters.amplitudeTransformEnabled = true;
                YEnvelopePoints& curve = edited.shapeParameters.amplitudeTransform;
                // Goes between the curve's two end points and makes three. Cancel therefore has to
                // restore the number of points as well as their values.
                curve.points.Insert(1, new YEnvelopePoint(0.0, 0.5));
                w->amplitudeTransformControl->graph.NotifyChanged();
            })
            .Then([&] { previewed = WaveOf(edited) != wave; });
        if (std::string(end) == "escape")
            ui.ThenKey("Escape");
        else
            ui.ThenClick(name + "_" + end + "button");
        ui.Click("w_sig_SignalEditorContainer_Advanced");
        EXPECT_TRUE(ui.Done());
        EXPECT_TRUE(previewed);
        // The tracker and the curve account for one each; the switch was set directly in the
        // parameters and is not counted separately.
        EXPECT_EQ(2, notices.count) << "one per change, none for the restore";
        const YSignalShapeParameters& p = edited.shapeParameters;
        if (std::string(end) == "ok") {
            EXPECT_DOUBLE_EQ(0.5, p.harmonics[1]);
            EXPECT_TRUE(p.amplitudeTransformEnabled);
            EXPECT_EQ(3, p.amplitudeTransform.points.count);
            EXPECT_TRUE(WaveOf(edited) != wave);
            continue;
        }
        EXPECT_DOUBLE_EQ(0.25, p.skew);
        EXPECT_DOUBLE_EQ(0.5, p.harmonicPhases[3]);
        EXPECT_DOUBLE_EQ(0.0, p.harmonics[1]);
        EXPECT_FALSE(p.amplitudeTransformEnabled);
        // An assertion, because the checks below read a point and need the list to be as it was.
        ASSERT_EQ(2, p.amplitudeTransform.points.count);
        EXPECT_DOUBLE_EQ(-1.0, p.amplitudeTransform.Point(0).y);
        EXPECT_DOUBLE_EQ(-1.0, p.amplitudeTransform.minY);
        // Restoring the parameters alone would not do: the table must have been rebuilt from them
        // too.
        EXPECT_TRUE(WaveOf(edited) == wave) << "the tables and the drawing return";
    }
}

TEST_F(SignalGeneratorEditorTest, HostileStatesAndElementsHurtNothing) {
    BuildOverEdited();
    Open();
    // Saved states with values no editor writes: the wave stays a wave.
    const struct {
        const char* name;
        const char* xml;
    } states[] = {
        {"words", "<value value='abc' Smoothness='x' EnvelopeDepth='y'><Step StepItemCount='z' StepDepth='q'/></value>"},
        {"not a number", "<value value='nan' Smoothness='nan' EnvelopeDepth='nan'><Step StepDepth='nan' "
                         "Item0='nan'/><Operations Skew='nan' FullSkew='nan' Halve='nan' Harmonic2='nan' "
                         "HarmonicPhase2='nan'/></value>"},
        {"huge", "<value value='1e999' Smoothness='-1e999' EnvelopeDepth='1e300'><Step StepItemCount='1e30' "
                 "StepDepth='-1e300' Item0='1e999'/><Operations Skew='1e300' FullSkew='-1e300' Halve='1e300' "
                 "Harmonic8='1e300' HarmonicPhase8='-1e300'/></value>"},
        {"negative count", "<value><Step StepItemCount='-3'/></value>"},
        {"curve points", "<value EnvelopeDepth='1'><Envelope><Point x='nan' y='nan'/><Point x='0.5' y='1e999'/>"
                         "</Envelope><Operations TransformEnable='1' AmplitudeTransformEnable='1'><Transform>"
                         "<Point x='nan' y='-1e999'/></Transform><AmplitudeTransform><Point x='1e999' y='nan'/>"
                         "</AmplitudeTransform></Operations></value>"},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        // Each state is loaded over default settings, so a bad value cannot carry over into the
        // next case.
        edited.CopyFrom(YSignalGenerator());
        std::string xml = std::string("<state>") + s.xml + "</state>";
        // The literals use single quotes to stay readable; they are turned into double quotes
        // before parsing.
        for (char& ch : xml)
            if (ch == '\'')
                ch = '"';
        YMemoryStream stream;
        stream.Write(xml.data(), int32(xml.size()));
        // Writing leaves the stream at its end, so it is rewound before the parser reads it.
        stream.Seek(0, 0);
        YXmlItem state;
        ASSERT_TRUE(state.Load(stream));
        try {
            editor->LoadState(state);
        } catch (const YException&) {
            // A refusal is fine; a wave without numbers is not.
        }
        // Whatever count the state asked for, -3 or 1e30, the generator must hold between 1 and 32
        // steps.
        EXPECT_GE(edited.stepItemCount, 1);
        EXPECT_LE(edited.stepItemCount, 32);
        // Counts the samples that are infinite or not a number; a single one fails the case.
        int32 broken = 0;
        for (float v : WaveOf(edited))
            broken += std::isfinite(v) ? 0 : 1;
        EXPECT_EQ(0, broken);
        // Goes on with the settings just loaded: the editor must still be able to show them and
        // paint the wave.
        editor->Redraw();
        ProbeDrawer drawer(209, 109, YColor{255, 255, 255, 255});
        editor->clientRect = YRect{0, 0, 208, 108};
        editor->Paint(&drawer);
    }

    // An element with an empty type names no shape.
    YXmlItem root;
    root.SetName(S("window"));
    YXmlItem* element = root.AddSubItem(S("signalgeneratoreditor"));
    element->SetAttribute(S("id"), S("empty"));
    element->SetAttribute(S("type"), S(""));
    try {
        // The editor's exception must come through the loader unchanged, with its message intact.
        YControl::YXmlLoader::LoadChildren(window, root, false);
        FAIL() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ("Invalid caption type identifier to parse ().", YWindowAutomation::ToUtf8(e.Message()));
    }
}
