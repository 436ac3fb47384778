/*
 * Exercises an editor that works directly on the caller's step count and float array, and then the
 * code that turns steps into envelope points. Edits land in the caller's variables while the
 * window is open; Ok keeps them, and the other ways out put back the state held since
 * construction. Steps for the window are queued before ShowModal or the menu call, because these
 * block until it is closed. Presets are loaded into an editor without showing it, and their count
 * and values are held to limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YEnvelopeGraphMenu.h"
#include "editors/graph/YGraphEditor.h"
#include "editors/presets/YStepSequencerEditor.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YControlMessage.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

// Counts the notifications of an editor, so that a test can tell one from two.
struct Notices : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

class StepSequencerEditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        // The steps differ from each other, so a value that is not restored can be seen: step 3
        // holds 3/32 = 0.09375.
        for (int32 i = 0; i < 32; ++i)
            values[i] = float(i) / 32.0f;
    }
    // Editors get a pointer to this array and write into it. It needs all 32 slots, because a
    // count may grow to 32 while editing.
    float values[32];
};

}  // namespace

TEST_F(StepSequencerEditorTest, CountsAreHeldToTwoToThirtyTwoAndCancelRestoresTheHeldCount) {
    // The constructor already brings 40 down to 32 and 1 up to 2, while 12 passes unchanged. The
    // Cancel button, Escape and Close have to behave alike.
    struct Case {
        int32 given, held;
        const char* end;
    } cases[] = {{40, 32, "cancel"}, {1, 2, "escape"}, {12, 12, "close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        int32 count = c.given;
        YStepSequencerEditor editor(S("steps"), S("Step sequencer"), &count, values);
        EXPECT_EQ(c.held, count);
        ui.ThenWaitForWindow("steps").Then([&] {
            // These writes bypass the editor, so it can only restore the values from a copy it
            // took earlier.
            count = 5;
            values[3] = 0.9f;
        });
        if (std::string(c.end) == "cancel")
            ui.ThenClick("steps_cancelbutton");
        else if (std::string(c.end) == "escape")
            ui.ThenKey("Escape");
        else
            ui.Then([&] { editor.Close(); });
        EXPECT_EQ(2, editor.ShowModal(nullptr));
        EXPECT_TRUE(ui.Done());
        // The held count comes back and not the given one: 40 ends as 32.
        EXPECT_EQ(c.held, count);
        EXPECT_FLOAT_EQ(3.0f / 32.0f, values[3]);
    }
}

TEST_F(StepSequencerEditorTest, OkKeepsTheEditsAndEachChangeNotifies) {
    int32 count = 8;
    YStepSequencerEditor editor(S("steps"), S("Step sequencer"), &count, values);
    EXPECT_DOUBLE_EQ(-1.0, editor.bars.minValue);
    EXPECT_EQ(0u, editor.graphEditor->options & (YGraphEditor::XZoom | YGraphEditor::YZoom));
    Notices notices;
    editor.OnNotify.AddHandler(&notices, &Notices::On);
    int afterStep = 0;
    ui.ThenWaitForWindow("steps")
        .Then([&] {
            // The mouse sets the first step at the top row of the bars.
            YGraphEditor* g = editor.graphEditor;
            YControlMessage press;
            press.kind = YControlMessage::LeftDown;
            // One pixel in from the left falls into the first of eight bars, and the top row
            // stands for the highest value, 1. The window offset is added because the message does
            // not count from the graph's own corner.
            press.x = g->windowOffset.x + g->graphArea.left + 1;
            press.y = g->windowOffset.y + g->graphArea.top;
            press.flags = 0;
            EXPECT_EQ(1, editor.bars.OnMessage(g, &press));
        })
        .Then([&] { afterStep = notices.calls; })
        .Then([&] {
            // The top of the normalized range is 32 steps. The tracker's notification is then
            // fired by hand to pass the change on.
            editor.countValue.SetNormalized(1.0);
            editor.countTracker->FireOnNotify();
        })
        .ThenClick("steps_okbutton");
    EXPECT_EQ(1, editor.ShowModal(nullptr));
    // Recorded before the count changed, so the mouse alone accounts for this notice; the count
    // change brings the total to 2.
    EXPECT_EQ(1, afterStep) << "the step set by the mouse";
    EXPECT_FLOAT_EQ(1.0f, values[0]);
    EXPECT_EQ(32, count);
    EXPECT_EQ(2, notices.calls);
}

TEST_F(StepSequencerEditorTest, APresetCountOfAHundredLoadsAsThirtyTwo) {
    int32 count = 8;
    YStepSequencerEditor editor(S("steps"), S("Step sequencer"), &count, values);
    auto preset = Doc("<preset name='long' Count='100' Item0='0.5'/>");
    // Only 32 slots stand behind values, so a preset may not raise the count above that.
    EXPECT_TRUE(YLoadPresetInto(editor, *preset, nullptr));
    EXPECT_EQ(32, count);
    EXPECT_FLOAT_EQ(0.5f, values[0]);
}

TEST_F(StepSequencerEditorTest, PresetStepsAreHeldToTheBarsRange) {
    int32 count = 8;
    YStepSequencerEditor editor(S("steps"), S("Step sequencer"), &count, values);
    editor.bars.minValue = 0.0;
    editor.bars.maxValue = 2.0;
    editor.bars.baseValue = 0.5;
    // Item0 is not a number and falls back to the base value 0.5, Item1 overflows and is held at
    // 2, Item2 is raised to 0, and Item3 lies in range. Item4 cannot be parsed and becomes 0,
    // although it lies beyond the count of 4.
    auto preset = Doc("<preset name='wild' Count='4' Item0='nan' Item1='1e999' Item2='-5' Item3='1.5' Item4='x'/>");
    EXPECT_TRUE(YLoadPresetInto(editor, *preset, nullptr));
    const float held[] = {0.5f, 2.0f, 0.0f, 1.5f, 0.0f};
    for (int32 i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(held[i], values[i]) << i;
    EXPECT_EQ(4, count);
}

TEST_F(StepSequencerEditorTest, StepsBecomeAStaircaseWithoutAPointAtTheEnd) {
    YEnvelopeGraph graph;
    graph.Points().AddEndPoints(0.0, 1.0);
    graph.stepCount = 4;
    const float steps[] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(steps, steps + 4, graph.stepValues);
    // Four steps over the range 0 to 1 give points at 0, 0.25, 0.5 and 0.75. The end points added
    // above are replaced, as the count of 4 shows.
    YEnvelopeFromSteps(graph);
    ASSERT_EQ(4, graph.Points().Count());
    for (int32 i = 0; i < 4; ++i) {
        const YEnvelopePoint& p = graph.Points().Point(i);
        EXPECT_DOUBLE_EQ(0.25 * i, p.x);
        EXPECT_FLOAT_EQ(steps[i], float(p.y));
        EXPECT_EQ(YEnvelopePointType::Stairs, p.type);
        EXPECT_DOUBLE_EQ(0.0, p.c);
    }
}

TEST_F(StepSequencerEditorTest, TheMenusFirstUseStartsWithEightStepsAtTheFillBase) {
    auto* graphEditor = new YGraphEditor(window, S("g"));
    YEnvelopeGraph graph;
    graph.Points().maxX = 1.0;
    graph.Points().maxY = 1.0;
    // No step count is set on this graph, so the menu has to supply the start: eight steps, all at
    // this value.
    graph.fillBase = 0.25;
    graphEditor->AddGraph(&graph, true);
    const int32 click[2] = {0, 0};
    YList<YEnvelopePoint*> selection;
    YEnvelopeGraphMenu menu(graphEditor, &graph, click, &selection, true);
    ui.ThenWaitForWindow("EnvelopeStepSequencerEditor").ThenClick("EnvelopeStepSequencerEditor_okbutton");
    // Returns after the queued Ok click has closed the editor. The untouched steps are points by
    // then, the last one at 7/8 = 0.875.
    menu.OnStepSequencer(nullptr);
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(8, graph.stepCount);
    ASSERT_EQ(8, graph.Points().Count());
    EXPECT_DOUBLE_EQ(0.875, graph.Points().Point(7).x);
    for (int32 i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(0.25, graph.Points().Point(i).y);
}
