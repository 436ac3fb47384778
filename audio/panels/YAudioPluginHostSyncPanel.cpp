/*
 * Builds the settings panel for host synchronization and reacts to its controls. Length, type and
 * phase are edited through links to this object's own fields, so the object must outlive the
 * panel. The enable button in the caption edits a flag in the same way and also switches the
 * panel's children on and off. Changes are passed on to OnValueChanged.
 */
#include "audio/YAudioPluginHostSync.h"

#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/lists/YSwitcher.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/values/YValueList.h"
#include "gui/values/YValueUnits.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YControl.h"

namespace {

// The caption button's attachment: the panel it switches.
constexpr int32 kPanelKey = 0x4E505953;

YString Tr(const char* text) {
    return YTranslate(YString(text));
}

// Returns null for a missing button or one without the attachment, so callers must test the
// result.
YControl* PanelOf(YCaptionButton* button) {
    if (button == nullptr)
        return nullptr;
    const int slot = button->extensions.Find(kPanelKey);
    return slot < 0 ? nullptr : reinterpret_cast<YControl*>(button->extensions.Slot(slot).value);
}

}  // namespace

void YAudioPluginHostSync::CreatePanel(YControl* panel) {
    panel->SetCaption(Tr("Synchronization"), 0);
    panel->SetHelpText(Tr("<name>Synchronization</name> panel contains parameters for to-host synchronization."));

    YSharedContent* icon = nullptr;
    YSharedContent::Create(icon);
    YSharedContent::Writable(icon).SetStdIcon(YStdIcon::Enable);
    // The button works directly on the enabled field through an int8 pointer, so handlers can read
    // the new state from the field.
    YCaptionButton* button = new YCaptionButton(YString("enabled"), icon, YString(), 0x27,
                                                reinterpret_cast<int8*>(&enabled));
    YSharedContent::Release(icon);
    // The panel pointer travels with the button because the click handlers receive the button and
    // not the panel.
    button->extensions.Set(kPanelKey, 1, intptr_t(panel));
    button->OnClicked.AddHandler(this, &YAudioPluginHostSync::OnEnabledValueChanged);
    button->OnClicked.AddHandler(this, &YAudioPluginHostSync::OnEnabledClicked);
    panel->AppendCaptionButton(button);
    // Applies the stored state at once; otherwise a disabled setting would open with active
    // controls.
    panel->SetFlag(YControl::Flag::EnablesChildren, enabled != 0);

    YValue* length = new YValueList<char const*, char const* const*, int>(
        YLink<int32>::Bind(&lengthRecord.enumeration.value), kLengthTexts, kLengthCount);
    YSwitcher* lengthControl = new YSwitcher(panel, YString("synclength"), length, true);
    AttachLabel(panel, Tr("Length"), lengthControl);
    lengthControl->OnNotify.AddHandler(this, &YAudioPluginHostSync::OnValueChanged);

    YValue* type = new YValueList<char const*, char const* const*, int>(
        YLink<int32>::Bind(&typeRecord.enumeration.value), kTypeTexts, kTypeCount);
    YSwitcher* typeControl = new YSwitcher(panel, YString("synctype"), type, true);
    AttachLabel(panel, Tr("Type"), typeControl);
    typeControl->OnNotify.AddHandler(this, &YAudioPluginHostSync::OnValueChanged);

    // The link edits the stored double, with 0 and 1 as limits; the degrees exist only in the
    // display.
    YValue* phase = new YValueDegreesFrom01(YLink<double>::Bind(&phaseRecord.real.value), 0.0, 1.0);
    YTracker* phaseControl = new YTracker(panel, YString("syncphase"), phase, true, nullptr, false);
    AttachLabel(panel, Tr("Phase"), phaseControl);
    phaseControl->OnNotify.AddHandler(this, &YAudioPluginHostSync::OnValueChanged);
}

void YAudioPluginHostSync::OnEnabledValueChanged(YOnItemParams<YCaptionButton*>* params) {
    // Repacks the button's event into the type that OnValueChanged takes, so all four settings
    // share one handler.
    YOnNotifyParams notification = {params->processor, params->sender};
    OnValueChanged(&notification);
}

void YAudioPluginHostSync::OnEnabledClicked(YOnItemParams<YCaptionButton*>* params) {
    // Without a panel only the redraw is skipped; OnChange fires in either case.
    if (YControl* panel = PanelOf(params->item)) {
        panel->SetFlag(YControl::Flag::EnablesChildren, enabled != 0);
        panel->RecalculateLayout();
        panel->Invalidate();
    }
    YOnNotifyParams notification = {nullptr, params->sender};
    OnChange.Fire(&notification);
}
