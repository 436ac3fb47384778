/*
 * Puts preset handling on a colour editor by passing load and save to the editor itself and
 * preview to a colour preview helper. A factory bound to YMakeColorEditorExtension makes the
 * object, whose manager works on the editor; a load announced by the manager comes back through
 * OnPresetLoaded and leaves as the editor's notify event.
 */
#include "editors/presets/YColorEditorPresets.h"

#include "editors/presets/YPresetPreview.h"

bool YLoadPresetInto(YColorEditor& editor, YXmlItem& preset, YObject*) { return editor.ApplyPresetValue(preset); }

bool YMakePresetPreview(YColorEditor&, YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    return YColorPresetPreview(preset, holder, style);
}

bool YSavePresetFrom(YColorEditor& editor, YXmlItem& preset, int32, YControl*, bool) {
    return editor.StorePresetValue(preset);
}

YColorEditorPresets::YColorEditorPresets(YColorEditor& owner) : editor(owner) {
    manager.kind = YString("ycolor");
    manager.managed = &editor;
    manager.CreateCaptionButtons(&editor, true, false);
    manager.presetLoaded.AddHandler(this, &YColorEditorPresets::OnPresetLoaded);
}

// The manager is a member, so it still exists while this body runs.
YColorEditorPresets::~YColorEditorPresets() { DetachFromEvents(); }

void YColorEditorPresets::OnPresetLoaded(YOnNotifyParams*) { editor.FireOnNotify(); }

namespace {

YEditorExtension* MakeColorEditorPresets(YColorEditor& editor) { return new YColorEditorPresets(editor); }

}  // namespace

// Bound while the program loads; the library's link options keep this
// object in every program that links the presets.
void YBindColorEditorPresets() { YMakeColorEditorExtension = &MakeColorEditorPresets; }
namespace {
// The comma expression runs the binding and yields true, so initialising the constant makes the
// call.
const bool colorEditorPresetsBound = (YBindColorEditorPresets(), true);
}  // namespace
