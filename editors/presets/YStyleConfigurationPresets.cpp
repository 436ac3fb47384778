/*
 * Connects the style configuration window to the preset manager. The three free functions are the
 * operations the manager needs for this managed type and pass the work to the window; the
 * extension object holds the manager and turns each finished load into the window's own
 * notification. A factory for it is stored in a function pointer while the program loads.
 */
#include "editors/presets/YStyleConfigurationPresets.h"

#include "editors/presets/YPresetPreview.h"

bool YLoadPresetInto(YBaseStyleConfiguration& window, YXmlItem& preset, YObject*) { return window.LoadPreset(preset); }

bool YMakePresetPreview(YBaseStyleConfiguration&, YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    return YStylePresetPreview(preset, holder, style);
}

// Index, parent and replace are ignored: there is no naming step that could refuse, so the result
// is always true.
bool YSavePresetFrom(YBaseStyleConfiguration& window, YXmlItem& preset, int32, YControl*, bool) {
    window.SavePreset(preset);
    return true;
}

YStyleConfigurationPresets::YStyleConfigurationPresets(YBaseStyleConfiguration& owner, YControl* panel)
    : window(owner) {
    manager.kind = YString("ybasestyleconfiguration");
    manager.managed = &window;
    manager.CreateCaptionButtons(panel, true, false);
    manager.presetLoaded.AddHandler(this, &YStyleConfigurationPresets::OnPresetLoaded);
}

// Detaches while the manager member, whose event holds the handler, still exists.
YStyleConfigurationPresets::~YStyleConfigurationPresets() { DetachFromEvents(); }

void YStyleConfigurationPresets::OnPresetLoaded(YOnNotifyParams*) { window.FireOnNotify(); }

namespace {

YEditorExtension* MakeStyleConfigurationPresets(YBaseStyleConfiguration& window, YControl* panel) {
    return new YStyleConfigurationPresets(window, panel);
}

}  // namespace

// Bound while the program loads; the library's link options keep this
// object in every program that links the presets.
void YBindStyleConfigurationPresets() { YMakeStyleConfigurationExtension = &MakeStyleConfigurationPresets; }
namespace {
const bool styleConfigurationPresetsBound = (YBindStyleConfigurationPresets(), true);
}  // namespace
