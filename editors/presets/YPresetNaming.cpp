/*
 * Joins preset naming to the user interface: a modal dialog serves as the name question, and a
 * control's state goes into the preset only after the naming step has succeeded.
 */
#include "editors/presets/YPresetNaming.h"

#include "core/YCharFilter.h"
#include "core/YException.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

YPresetNameQuestion YPresetNameDialog(YControl* owner) {
    return [owner](const YString& prompt, YString& text) {
        YSharedContent* content = YMessageBox::CreateTextContent(prompt, false);
        struct Count {
            // Refers to the variable instead of copying the pointer, so it releases whatever
            // content holds on leaving, also when the dialog throws.
            YSharedContent*& content;
            ~Count() { YSharedContent::Release(content); }
        } count{content};
        return YEditTextDialog::Execute(content, text, true, owner, YString(), &YCharFilter::AllFilter, false);
    };
}

bool YNameNewPreset(YXmlItem& preset, int32 index, YControl* owner, bool skip) {
    return YNameNewPreset(preset, index, skip, YPresetNameDialog(owner));
}

bool YStoreControlStatePreset(YControl* control, YXmlItem& preset, int32 index, YControl* owner, bool skip) {
    if (control == nullptr)
        throw YException(YString(), YString("No control to store."), YException::kInvalidArgument);
    // Runs before the control's flag is touched or "state" is added, so a cancel leaves both as
    // they were.
    if (!YNameNewPreset(preset, index, owner, skip))
        return false;
    using Flag = YControl::Flag;
    // Remembered because the flag is forced on for this save alone and put back on success and on
    // failure.
    const bool before = control->HasFlag(Flag::SaveSubControlState);
    control->SetFlag(Flag::SaveSubControlState, true);
    try {
        control->SaveState(*preset.GetOrAddSubItem(YString("state")));
    } catch (...) {
        control->SetFlag(Flag::SaveSubControlState, before);
        throw;
    }
    control->SetFlag(Flag::SaveSubControlState, before);
    return true;
}
