/*
 * Tests the modal window that edits a signal generator's shape parameters directly. Run opens the
 * window over the fixture's generator, performs the test's steps inside it and ends it with a
 * button, so checks after Run see what the window left behind. Numbers flattens the numeric
 * parameters into one list, which shows that a tracker changes its own field and no other. Each
 * change must reach the generator at once and raise one notification. The window never undoes
 * anything: after Cancel the changes are still there.
 */
#include "audio/panels/YSignalGeneratorEditorAdvanced.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/YSignalGenerator.h"
#include "core/YException.h"
#include "editors/graph/YGraphEditor.h"
#include "editors/presets/YEnvelopeEditor.h"
#include "gui/style/YCaptionButton.h"
#include "gui/values/YValue.h"
#include "gui/window/YControlValue.h"
#include "tests/support/YUiWindowTest.h"

namespace {

struct Counter : YEventTarget {
    int32 count = 0;
    void On(YOnNotifyParams*) { ++count; }
};

// The root of the window's control ids: every path used below is this, an underscore and the rest.
const std::string kWindow = "AdvancedShapeEditor";

class SignalGeneratorEditorAdvancedTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        generator.reset(new YSignalGenerator());
    }
    // Opens the window over the generator, runs the steps in it and ends it
    // with the button; answers the modal result.
    int32 Run(const std::function<void(YSignalGeneratorEditorAdvanced&)>& steps, const char* button = "okbutton") {
        // A new editor for each call, destroyed before Run returns, so several runs in one test
        // share the generator and the notice count but no window.
        YSignalGeneratorEditorAdvanced editor(generator.get());
        editor.OnNotify.AddHandler(&notices, &Counter::On);
        // Queued before ShowModal, which returns only once the window has ended; the last queued
        // step is the click that ends it.
        ui.ThenWaitForWindow(kWindow).Then([&] { steps(editor); }).ThenClick(kWindow + "_" + button);
        const int32 result = editor.ShowModal(nullptr);
        // Fails if the window closed with steps left over, which would mean that checks inside
        // them never ran.
        EXPECT_TRUE(ui.Done());
        return result;
    }
    YControl* Find(const std::string& path) { return ui.Find(kWindow + "_" + path); }
    // Every number of the shape parameters, in field order.
    std::vector<double> Numbers() const {
        // Skew, full skew and halve are fields 0 to 2, the amplitudes of harmonics 2 to 8 are 3 to
        // 9, and their phases are 10 to 16. Harmonic n is therefore field n + 1 and its phase
        // field n + 8.
        const YSignalShapeParameters& p = generator->shapeParameters;
        std::vector<double> out = {p.skew, p.fullSkew, p.halve};
        out.insert(out.end(), p.harmonics, p.harmonics + YSignalShapeParameters::kHarmonics);
        out.insert(out.end(), p.harmonicPhases, p.harmonicPhases + YSignalShapeParameters::kHarmonics);
        return out;
    }

    std::unique_ptr<YSignalGenerator> generator;
    Counter notices;
};

}  // namespace

TEST_F(SignalGeneratorEditorAdvancedTest, TheWindowHoldsTheShapeRowsTheHarmonicGridAndBothCurves) {
    // The steps run inside the open window; the 1 compared here is the modal result of the OK
    // button.
    EXPECT_EQ(1, Run([&](YSignalGeneratorEditorAdvanced& editor) {
        EXPECT_EQ("Advanced settings", ui.Text(kWindow));
        EXPECT_EQ(300, editor.minclientsizex);
        EXPECT_FALSE(editor.HasFlag(YControl::Flag::SaveSubControlState));
        const struct {
            const char* id;
            const char* label;
        } rows[] = {{"Container_Shape_Skew", "Skew"},
                    {"Container_Shape_FullSkew", "Full skew"},
                    {"Container_Shape_Halve", "Halve"},
                    {"Container_Harmonics_2", "2"},
                    {"Container_Harmonics_8", "8"}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.id);
            ASSERT_NE(Find(r.id), nullptr);
            EXPECT_EQ(r.label, ui.Text(kWindow + "_" + r.id + "Label"));
        }
        EXPECT_NE(Find("Container_Harmonics_5phase"), nullptr);
        // A phase tracker shares its line with the amplitude, so only the amplitude has a label.
        EXPECT_EQ(Find("Container_Harmonics_5phaseLabel"), nullptr);
        EXPECT_EQ("Shape transformation", ui.Text(kWindow + "_Transform"));
        EXPECT_EQ("Amplitude transformation", ui.Text(kWindow + "_AmplitudeTransform"));
        // Compares addresses, not contents: the curve control must work on the generator's own
        // list, since edits are never copied back.
        EXPECT_EQ(&generator->shapeParameters.transform, &editor.transformControl->graph.Points());
        EXPECT_EQ(&generator->shapeParameters.amplitudeTransform, &editor.amplitudeTransformControl->graph.Points());
    }));
    EXPECT_EQ(0, notices.count);
}

TEST_F(SignalGeneratorEditorAdvancedTest, EachTrackerWritesItsOwnFieldAtOnceAndNotifiesOnce) {
    const struct {
        const char* path;
        // For example, the amplitude of harmonic 3 is 3 + 1 = 4 and its phase is 3 + 8 = 11.
        size_t field;  // index into Numbers()
    } rows[] = {{"Container_Shape_Skew", 0},      {"Container_Shape_FullSkew", 1},
                {"Container_Shape_Halve", 2},     {"Container_Harmonics_2", 3},
                {"Container_Harmonics_3", 4},     {"Container_Harmonics_8", 9},
                {"Container_Harmonics_3phase", 11}, {"Container_Harmonics_8phase", 16}};
    Run([&](YSignalGeneratorEditorAdvanced&) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.path);
            const std::vector<double> before = Numbers();
            const int32 seen = notices.count;
            ui.Wheel(kWindow + "_" + r.path, 1);
            ui.Settle();
            // Takes the old list and replaces just the field under test with its new value, so the
            // comparison fails if any other number moved.
            std::vector<double> expected = before;
            expected[r.field] = Numbers()[r.field];
            EXPECT_GT(expected[r.field], before[r.field]);
            EXPECT_EQ(expected, Numbers()) << "no other field moves";
            EXPECT_EQ(seen + 1, notices.count);
        }
    });
}

TEST_F(SignalGeneratorEditorAdvancedTest, TrackersShowTheStoredValuesWithPhasesInDegreesAndDefaultToZero) {
    // Index 2 belongs to harmonic 4, since the arrays start at harmonic 2. The value counts turns,
    // so 0.25 is shown as 90 degrees.
    generator->shapeParameters.harmonicPhases[2] = 0.25;
    // Index 1 is harmonic 3. Over a range from -1 to 1, -0.5 lies at (-0.5 + 1) / 2 = 0.25, the
    // normalized position expected below.
    generator->shapeParameters.harmonics[1] = -0.5;
    Run([&](YSignalGeneratorEditorAdvanced&) {
        YControlValue* phase = dynamic_cast<YControlValue*>(Find("Container_Harmonics_4phase"));
        ASSERT_NE(phase, nullptr);
        const YString text = phase->value->GetText();
        // The digits are checked one by one so that a unit after the number does not matter.
        EXPECT_EQ('9', char(text[0]));
        EXPECT_EQ('0', char(text[1]));
        EXPECT_FALSE(text.Length() > 2 && text[2] >= '0' && text[2] <= '9') << "90, not 900";
        YControlValue* amplitude = dynamic_cast<YControlValue*>(Find("Container_Harmonics_3"));
        ASSERT_NE(amplitude, nullptr);
        EXPECT_DOUBLE_EQ(0.25, amplitude->value->GetNormalized());
        amplitude->value->SetDefault();
        EXPECT_EQ(0.0, generator->shapeParameters.harmonics[1]);
    });
}

TEST_F(SignalGeneratorEditorAdvancedTest, SwitchesStartFromTheGeneratorAndAToggleReachesItsCurveAndNotifies) {
    const struct {
        bool transform;
        bool amplitude;
    } starts[] = {{true, false}, {false, true}};
    // The two starts are opposites, so each curve is switched once from on and once from off, and
    // crossed wiring would show as a wrong initial state.
    for (const auto& start : starts) {
        SCOPED_TRACE(std::to_string(start.transform) + std::to_string(start.amplitude));
        YSignalShapeParameters& p = generator->shapeParameters;
        p.transformEnabled = start.transform;
        p.amplitudeTransformEnabled = start.amplitude;
        // The counter belongs to the fixture and would otherwise carry the first start's clicks
        // into the second.
        notices.count = 0;
        Run([&](YSignalGeneratorEditorAdvanced& editor) {
            const struct {
                YEnvelopeEditorControl* control;
                bool* field;
                const char* button;
            } curves[] = {{editor.transformControl, &p.transformEnabled, "Transform_CaptionPanel_Button3"},
                          {editor.amplitudeTransformControl, &p.amplitudeTransformEnabled,
                           "AmplitudeTransform_CaptionPanel_Button3"}};
            int32 toggles = 0;
            for (const auto& c : curves) {
                ASSERT_EQ(4, c.control->captionButtons.count);
                // The enable switch is the last of the four caption buttons, index 3, which
                // matches the Button3 in the ids above.
                YCaptionButton* enabled = c.control->captionButtons.items[3];
                EXPECT_EQ(*c.field, enabled->IsOn());
                EXPECT_EQ(*c.field, c.control->graphEditor->IsEnabledInTree());
                // Copied, because field points into the generator and reads the new state after
                // the click.
                const bool was = *c.field;
                ui.Click(kWindow + "_" + c.button);
                ui.Settle();
                ++toggles;
                EXPECT_EQ(!was, *c.field);
                EXPECT_EQ(!was, enabled->IsOn());
                EXPECT_EQ(!was, c.control->graphEditor->IsEnabledInTree());
                // Counts over both curves: one notification after the first click and two after
                // the second.
                EXPECT_EQ(toggles, notices.count);
            }
        });
    }
}

TEST_F(SignalGeneratorEditorAdvancedTest, CurveEditsGoToTheGeneratorsListsAndNotifyOncePerChange) {
    Run([&](YSignalGeneratorEditorAdvanced& editor) {
        // The point is changed behind the control's back, so NotifyChanged has to announce it.
        editor.transformControl->graph.Points().Point(1).y = 0.5;
        editor.transformControl->graph.NotifyChanged();
        ui.Settle();
        EXPECT_EQ(1, notices.count);
        // Nothing was edited here; the announcement alone is enough for a notification.
        editor.amplitudeTransformControl->graph.NotifyChanged();
        ui.Settle();
        EXPECT_EQ(2, notices.count);
    });
    EXPECT_EQ(0.5, generator->shapeParameters.transform.Point(1).y);
}

TEST_F(SignalGeneratorEditorAdvancedTest, OkAnswersOneAndCancelTwoLeavingTheUndoToTheOpener) {
    EXPECT_EQ(1, Run([&](YSignalGeneratorEditorAdvanced&) {}));
    // Cancel is told to the opener by the result 2 only. An opener that wants an undo must save
    // the parameters before it shows the window.
    EXPECT_EQ(2, Run([&](YSignalGeneratorEditorAdvanced&) { ui.Wheel(kWindow + "_Container_Shape_Skew", 1); },
                     "cancelbutton"));
    EXPECT_GT(generator->shapeParameters.skew, 0.0) << "the window keeps no copy of its own";
}

TEST_F(SignalGeneratorEditorAdvancedTest, AWindowWithoutAGeneratorIsRefused) {
    try {
        YSignalGeneratorEditorAdvanced editor(nullptr);
        // Reached only if the constructor accepted null; it must throw before a window exists, as
        // the check after the catch confirms.
        FAIL() << "made without a generator";
    } catch (const YException& e) {
        EXPECT_EQ(YException::kInvalidArgument, e.Code());
    }
    EXPECT_FALSE(ui.IsOpen(kWindow));
}
