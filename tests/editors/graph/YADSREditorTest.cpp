/*
 * Drives an envelope editor through its controls and checks the model it edits, the graph it shows
 * and the notices it sends. Current() leads to the edited model: the editor's private copy, or the
 * target of the model it was given. Normal mode shows a scaled preview that can't be edited, while
 * custom mode can put the model's own attack or release list into the graph. The tests therefore
 * compare addresses as well as values to tell a preview from the real list.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/graph/YADSREditor.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/style/YCaptionButton.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YSelector.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "tests/editors/graph/YGraphEditorKit.h"

using namespace ygraphtest;

namespace {

// Counts the editor's notices. The count is never reset within a test, so expected values are
// totals since the editor was made.
struct Notices : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

class ADSREditorTest : public ytest::UiWindowTest {
protected:
    // The new editor replaces the fixture's pointer without deleting an earlier one, so a test
    // that makes several must delete each itself. The handler is added after construction, so
    // notices sent while the editor is built are not counted.
    YADSREditor* Make(bool narrow, YADSREnvelope& model) {
        editor = new YADSREditor(window, YString("adsr"), model, false, narrow, nullptr);
        editor->OnNotify.AddHandler(&notices, &Notices::On);
        return editor;
    }
    // Finds the label by the control's id with "Label" appended, inside one container. A missing
    // label gives an empty string. The text is copied out before the content is released, because
    // GetContent hands over a reference that must be given back.
    std::string LabelOf(const char* container, const char* id) {
        YControl* c = editor->FindControl(YString(container))->FindControl(YString(id) + YString("Label"));
        if (c == nullptr)
            return "";
        YSharedContent* content = static_cast<YStatic*>(c)->GetContent();
        const std::string text = Text(content->data.text);
        YSharedContent::Release(content);
        return text;
    }
    // Clicks the pencil the way its caption does: toggle, then the event.
    void ClickCustomShape() {
        YCaptionButton* b = editor->customShapeButton;
        b->StoreState(!b->IsOn());
        b->FireClicked(editor);
    }

    YADSREditor* editor = nullptr;
    Notices notices;
};

}  // namespace

TEST_F(ADSREditorTest, AnEditorOfItsOwnCopiesAValidModelAndPreviewsItFromZeroToOne) {
    YADSREnvelope given;
    given.attack = 0.02;
    given.valid = true;
    Make(false, given);
    EXPECT_EQ(&editor->privateModel, &editor->Current());
    EXPECT_DOUBLE_EQ(0.02, editor->Current().attack);
    EXPECT_DOUBLE_EQ(0.02 * 44100, editor->Current().attackEnd) << "rebuilt on copy";
    // The preview divides each position by the envelope's end. Here the attack ends at 882 samples
    // and the whole at 882 + 441 + 2205 + 2205 = 5733, so point 1 lies at about 0.154 and the last
    // at 1.
    const YEnvelopePoints& preview = editor->graph.Points();
    ASSERT_EQ(5, preview.Count());
    EXPECT_DOUBLE_EQ(1.0, preview.Point(4).x);
    EXPECT_DOUBLE_EQ(1.0, preview.maxX);
    EXPECT_NEAR(0.02 * 44100 / editor->Current().releaseEnd, preview.Point(1).x, 1e-12);
    EXPECT_FALSE(editor->graph.HasFlags(YGraph::Interactive));
    EXPECT_EQ(340, editor->minclientsizex);
}

TEST_F(ADSREditorTest, AModelStandingForAnotherIsEditedThroughItsTarget) {
    YADSREnvelope real, proxy;
    proxy.target = &real;
    Make(true, proxy);
    EXPECT_EQ(&real, &editor->Current());
    editor->sustainValue->SetNormalized(0.25);
    EXPECT_DOUBLE_EQ(0.25, real.sustain);
    // The private model keeps its default sustain, which shows that the edit went to the target
    // only.
    EXPECT_DOUBLE_EQ(0.5, editor->privateModel.sustain);
}

TEST_F(ADSREditorTest, NarrowEditorsNameEachShapeAndWideOnesShareTheWordShape) {
    YADSREnvelope model;
    struct Case {
        bool narrow;
        const char* attack;
        const char* decay;
        const char* release;
    } cases[] = {{true, "Attack shape", "Decay shape", "Release shape"}, {false, "Shape", "Shape", "Shape"}};
    for (const Case& c : cases) {
        Make(c.narrow, model);
        EXPECT_EQ(c.attack, LabelOf("EditorNormal", "AttackShape"));
        EXPECT_EQ(c.decay, LabelOf("EditorNormal", "DecayShape"));
        EXPECT_EQ(c.release, LabelOf("EditorNormal", "ReleaseShape"));
        EXPECT_EQ(12, editor->trackers.count);
        delete editor;
    }
    // The loop has deleted the last editor, so the fixture must not keep its address.
    editor = nullptr;
}

TEST_F(ADSREditorTest, TheCustomShapeButtonSwitchesContainersAndTheSelectorTheDrawnPart) {
    YADSREnvelope model;
    Make(true, model);
    EXPECT_TRUE(editor->normalContainer->HasFlag(YControl::Flag::Visible));
    EXPECT_FALSE(editor->customContainer->HasFlag(YControl::Flag::Visible));

    ClickCustomShape();
    YADSREnvelope& m = editor->Current();
    EXPECT_TRUE(m.customShape);
    // Custom mode has no separate decay: 441 samples of attack, 2205 of sustain and 2205 of
    // release.
    EXPECT_DOUBLE_EQ(4851, m.releaseEnd) << "rebuilt in custom mode";
    EXPECT_FALSE(editor->normalContainer->HasFlag(YControl::Flag::Visible));
    EXPECT_TRUE(editor->customContainer->HasFlag(YControl::Flag::Visible));

    // Drawing the attack edits the model's own list.
    editor->selector->SetSelection(YLink<int32>(1), false);
    editor->Redraw();
    EXPECT_EQ(&m.attackPoints, &editor->graph.Points());
    EXPECT_TRUE(editor->graph.HasFlags(YGraph::Interactive));
    editor->selector->SetSelection(YLink<int32>(2), false);
    editor->Redraw();
    EXPECT_EQ(&m.releasePoints, &editor->graph.Points());

    // Off again while the attack is shown: the preview, the list untouched.
    editor->selector->SetSelection(YLink<int32>(1), false);
    editor->Redraw();
    ClickCustomShape();
    EXPECT_FALSE(m.customShape);
    EXPECT_NE(&m.attackPoints, &editor->graph.Points());
    EXPECT_FALSE(editor->graph.HasFlags(YGraph::Interactive));
    // The drawn list still has its three points with x as a fraction of the attack. Had the
    // preview been written into it, there would be five points.
    ASSERT_EQ(3, m.attackPoints.Count());
    EXPECT_DOUBLE_EQ(0.5, m.attackPoints.Point(1).x);
    EXPECT_TRUE(editor->normalContainer->HasFlag(YControl::Flag::Visible));
    // One notice for each click of the button; the selections set from code and the redraws add
    // none.
    EXPECT_EQ(2, notices.calls);
}

TEST_F(ADSREditorTest, AMovedTrackerRebuildsTheModelAndNotifies) {
    YADSREnvelope model;
    Make(true, model);
    auto* hold = static_cast<YTracker*>(editor->FindControl(YString("EditorNormal"))->FindControl(YString("Hold")));
    ASSERT_NE(nullptr, hold);
    // The control's range is 10 seconds, so 0.001 stands for 0.01 s. The model is checked only
    // after the tracker has fired its event.
    editor->holdValue->SetNormalized(0.001);  // 10 ms
    hold->FireOnNotify();
    ui.Settle();
    EXPECT_EQ(1, notices.calls);
    EXPECT_NEAR(0.01, editor->Current().hold, 1e-12);
    // 441 samples of attack and 441 of hold. The hold also adds a sixth point to the preview, as
    // its end differs from the attack's.
    EXPECT_NEAR(882, editor->Current().holdEnd, 1e-6);
    EXPECT_EQ(6, editor->graph.Points().Count()) << "the preview shows the hold";
}

TEST_F(ADSREditorTest, AShownEditorSwitchesToTheCustomContainerOnScreen) {
    YADSREnvelope model;
    Make(false, model);
    window->SetClientControl(editor);
    window->ComputeMinimalSizeRecursive();
    Open();
    EXPECT_TRUE(editor->normalEditor->IsDisplayed());
    ClickCustomShape();
    ui.Settle();
    EXPECT_TRUE(editor->customEditor->IsDisplayed());
    EXPECT_FALSE(editor->normalEditor->IsDisplayed());
    ui.Click("w_adsr_EditorCustom_Selector");  // the middle option
    EXPECT_EQ(1, editor->selector->GetValue());
    EXPECT_EQ(&editor->Current().attackPoints, &editor->graph.Points());
    // One notice from the button and one from the selector: a click on an option notifies, unlike
    // the selections made from code in the test above.
    EXPECT_EQ(2, notices.calls);
}
