/*
 * Builds a window whose controls are bound directly to the shape parameters of one generator, so
 * an edit is in the generator at once. The window keeps no copy and rebuilds nothing: changes are
 * passed on through its own OnNotify, and the caller rebuilds the wave and restores the parameters
 * after a cancel. A curve's switch takes two paths when clicked, one to that notification and one
 * to ApplySwitches, which enables or disables the curve's editor.
 */
#include "audio/panels/YSignalGeneratorEditorAdvanced.h"

#include "audio/YSignalGenerator.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "editors/presets/YEnvelopeEditor.h"
#include "gfx/draw/YDrawGuard.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"

namespace {

YString Tr(const char* text) { return YTranslate(YString(text)); }

}  // namespace

// The trackers, curves and switches hold pointers into the generator, which must therefore outlive
// the window.
YSignalGeneratorEditorAdvanced::YSignalGeneratorEditorAdvanced(YSignalGenerator* edited)
    : YWindow(nullptr, YString("AdvancedShapeEditor"), Tr("Advanced settings"), 1) {
    // Checked before the first use of the pointer; an error here leaves no controls behind, as
    // none have been made yet.
    if (edited == nullptr)
        throw YException(YString(), YString("The advanced settings need a signal generator."),
                         YException::kInvalidArgument);
    generator = edited;
    YSignalShapeParameters& shape = generator->shapeParameters;
    minclientsizex = 300;
    SetFlag(Flag::SaveSubControlState, false);
    YAddOkCancelButtons(buttons, this, true);

    YContainer* container = new YContainer(this, YString("Container"));
    (new YLayoutTop(this))->AddControl(container);

    YPanel* shapePanel = new YPanel(container, YString("Shape"), true);
    (new YLayoutTop(container))->AddControl(shapePanel);
    shapePanel->SetCaption(Tr("Shape"), 2);
    shapePanel->SetHelpText(Tr("<name>Shape panel</name> contains paramters modifying shape of the signal."));
    // One line per warp, each running from -1 to 1. A further warp of the same kind needs only an
    // entry here.
    const struct {
        const char* id;
        const char* label;
        double* field;
    } warps[] = {{"Skew", "Skew", &shape.skew},
                 {"FullSkew", "Full skew", &shape.fullSkew},
                 {"Halve", "Halve", &shape.halve}};
    for (const auto& w : warps) {
        YTracker* tracker =
            AddTracker(shapePanel, YString(w.id), new YValuePercents(YLink<double>::Bind(w.field), -1.0, 1.0));
        AttachLabel(shapePanel, Tr(w.label), tracker);
    }

    YPanel* harmonicsPanel = new YPanel(container, YString("Harmonics"), true);
    (new YLayoutTop(container))->AddControl(harmonicsPanel);
    harmonicsPanel->SetCaption(Tr("Harmonics"), 2);
    harmonicsPanel->SetHelpText(
        Tr("<name>Harmonics panel</name> lets you add separate harmonics of the original signal."));
    // Each line: harmonic number, amplitude, phase.
    YLayoutGrid* grid = new YLayoutGrid(harmonicsPanel, 3, 0);
    // Harmonic 1 is the signal itself, so the lines start at 2. Number n uses element n - 2: 2
    // uses element 0 and 8 uses element 6, so both arrays need at least seven elements.
    for (int32 n = 2; n <= 8; ++n) {
        const YString number = YString::FromInt64(n, 10, 0, u' ');
        YTracker* amplitude = AddTracker(
            harmonicsPanel, number, new YValuePercents(YLink<double>::Bind(&shape.harmonics[n - 2]), -1.0, 1.0));
        AttachLabel(harmonicsPanel, number, amplitude);
        // The generator stores the phase as a fraction of a turn while the tracker shows degrees:
        // 0.25 stands for 90.
        YTracker* phase =
            AddTracker(harmonicsPanel, YString::Concat(number, YString("phase")),
                       new YValueDegreesFrom01(YLink<double>::Bind(&shape.harmonicPhases[n - 2]), 0.0, 1.0));
        // The phase has no label of its own and is added to the grid explicitly, as the third cell
        // after the number and the amplitude.
        grid->AddControl(phase);
    }

    YLayout* curves = new YLayoutHorizontal(this);
    // The last field points to the window's member for that curve, so the loop below fills both
    // members that ApplySwitches reads.
    const struct {
        const char* id;
        YEnvelopePoints* points;
        const char* caption;
        const char* help;
        bool* enabled;
        YEnvelopeEditorControl** control;
    } curveRows[] = {
        {"Transform", &shape.transform, "Shape transformation",
         "<name>Shape transformation graph</name> lets you perform arbitrary modification on the graph shape. Y axis "
         "represents position in the source signal attached to position in the target signal.",
         &shape.transformEnabled, &transformControl},
        {"AmplitudeTransform", &shape.amplitudeTransform, "Amplitude transformation",
         "<name>Amplitude transformation graph</name> lets you perform arbitrary modification on the graph amplitude. "
         "X axis represents original values, Y axis defines resulting values.",
         &shape.amplitudeTransformEnabled, &amplitudeTransformControl},
    };
    for (const auto& c : curveRows) {
        YEnvelopeEditorControl* control = new YEnvelopeEditorControl(this, YString(c.id), c.points);
        *c.control = control;
        control->SetCaption(Tr(c.caption), 1);
        control->OnNotify.AddHandler(this, &YSignalGeneratorEditorAdvanced::ForwardNotify);
        control->SetHelpText(Tr(c.help));
        curves->AddControl(control);

        // The icon's local reference is released whether or not the button can be built; on
        // success this happens only after the button has received the icon.
        YSharedContent* icon = nullptr;
        YSharedContent::Create(icon);
        icon->data.SetStdIcon(YStdIcon::Enable);
        YCaptionButton* enabled = nullptr;
        try {
            // The button reads and writes the generator's switch itself.
            enabled = new YCaptionButton(YString("Enabled"), icon, YString(),
                                         YCaptionButton::kVisible | YCaptionButton::kEnabled |
                                             YCaptionButton::kSwitchable,
                                         reinterpret_cast<int8*>(c.enabled));
        } catch (...) {
            YSharedContent::Release(icon);
            throw;
        }
        YSharedContent::Release(icon);
        control->AppendCaptionButton(enabled);
        // The first handler tells the window's listeners, the second updates the curve's enabled
        // state.
        enabled->OnClicked.AddHandler(this, &YSignalGeneratorEditorAdvanced::ForwardSwitch);
        enabled->OnClicked.AddHandler(this, &YSignalGeneratorEditorAdvanced::OnSwitchChanged);
    }
    // Shows the switches as stored in the generator before any click. It uses both curve controls
    // unchecked, so it must stay after the loop.
    ApplySwitches();
}

YSignalGeneratorEditorAdvanced::~YSignalGeneratorEditorAdvanced() = default;

// The tracker takes over the value, which no one else keeps; callers must pass a newly created
// one. The parameter type is the common base of the percent and degree values. The default of 0
// stands for no warp, no added harmonic or no phase shift.
YTracker* YSignalGeneratorEditorAdvanced::AddTracker(YControl* panel, const YString& id,
                                                     YValueNumber<double, double, 0>* value) {
    YTracker* tracker = new YTracker(panel, id, value, true, nullptr, false);
    value->SetDefaultValue(0.0);
    tracker->OnNotify.AddHandler(this, &YSignalGeneratorEditorAdvanced::ForwardNotify);
    return tracker;
}

// Passes the parameters on unchanged, so listeners see the inner control as the sender and not the
// window.
void YSignalGeneratorEditorAdvanced::ForwardNotify(YOnNotifyParams* params) { OnNotify.Fire(params); }

// A click arrives with another parameter type, so a plain notification is made from its processor
// and sender. It lives on the stack and is valid only during the call.
void YSignalGeneratorEditorAdvanced::ForwardSwitch(YOnItemParams<YCaptionButton*>* params) {
    YOnNotifyParams notification = {params->processor, params->sender};
    OnNotify.Fire(&notification);
}

// Errors from the update end here: a YException silently, anything else with a log entry.
void YSignalGeneratorEditorAdvanced::OnSwitchChanged(YOnItemParams<YCaptionButton*>*) {
    try {
        ApplySwitches();
    } catch (const YException&) {
    } catch (...) {
        YLogSystemException("YSignalGeneratorEditorAdvanced::OnSwitchChanged");
    }
}

// Reads the switches from the generator and not from the buttons, so it relies on a button having
// written its new state before OnClicked fires.
void YSignalGeneratorEditorAdvanced::ApplySwitches() {
    const YSignalShapeParameters& shape = generator->shapeParameters;
    const struct {
        YEnvelopeEditorControl* control;
        bool on;
    } rows[] = {{transformControl, shape.transformEnabled},
                {amplitudeTransformControl, shape.amplitudeTransformEnabled}};
    // Only the editors change; the curve's points are kept, so switching a curve back on brings
    // back the same shape.
    for (const auto& r : rows) {
        r.control->SetFlag(Flag::EnablesChildren, r.on);
        r.control->RecalculateLayout();
        r.control->Invalidate();
    }
}
