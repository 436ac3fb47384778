/*
 * Shows a small modal window with a prompt and one edit line, and hands the typed text back to the
 * caller. Execute runs the dialog's whole life in one lambda passed to YGuiRequest::Run: build,
 * show, read the edit, destroy. The constructor only sets up the controls; the outcome comes back
 * through the modalValue given to the buttons.
 */
#include "gui/dialogs/YEditTextDialog.h"

#include "core/YEnumNames.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YGuiRequest.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

YButton* IconButton(YControl* dialog, const char* id, int32 icon, int32 modalValue) {
    OwnedContent face;
    face.Data().SetStdIcon(icon);
    YButton* button = new YButton(dialog, YString(id), face.content);
    button->modalValue = modalValue;
    return button;
}

}  // namespace

bool YEditTextDialog::Execute(YSharedContent* prompt, YString& text, bool withCancel, YControl* parent,
                              const YString& caption, const YCharFilter::Interface* filter, bool password) {
    // The lambda captures by reference and writes text itself, so it must finish before Execute
    // returns. It gives 1 for Ok and 0 for anything else, and the comparison with 0 makes the
    // bool.
    return YGuiRequest::Run(
               [&] {
                   // Declared before the dialog, so it is destroyed after it and covers the whole
                   // modal run.
                   YForcedCursorCleared cursor;
                   YEditTextDialog dialog(parent, prompt, text, withCancel, caption, filter, password);
                   if (dialog.ShowModal(kKeepParentWindow) != YModalValue::Ok)
                       return 0;
                   // Read while the dialog still exists, since edit is its child.
                   text = dialog.edit->GetText();
                   return 1;
               },
               0) != 0;
}

YEditTextDialog::YEditTextDialog(YControl* parent, YSharedContent* prompt, const YString& text, bool withCancel,
                                 const YString& caption, const YCharFilter::Interface* filter, bool password)
    : YControl(nullptr, YString("edittext")) {
    YDialogWindowHelpers::CreateDialogWindow(this, parent, caption);
    SetFlag(Flag::AutoSaveState, false);
    SetFlag(Flag::AutoDetectMinimalSize, false);
    SetFlag(Flag::AdaptivePassDone, false);
    if (caption.Length() == 0)
        SetCaptionType(0);

    promptStatic = new YStatic(this, YString("Info"), prompt, true);
    promptStatic->layoutborderx = 5;
    promptStatic->layoutbordery = 10;
    SetClientControl(promptStatic);

    edit = new YEdit(this, YString("Editor"), text);
    edit->SetFilter(filter != nullptr ? filter : &YCharFilter::AllFilter);
    edit->layoutborderx = 5;
    edit->layoutbordery = 5;
    // Selects everything, so the first key typed replaces the preset text.
    edit->SetSelection(0, 0x7FFFFFFF);
    if (password)
        edit->ShowChar = kPasswordChar;

    okButton = IconButton(this, "Ok", YStdIcon::Ok, YModalValue::Ok);
    okButton->SetDefault();
    YLayoutBottom* buttonRow = new YLayoutBottom(this);
    buttonRow->AddControl(okButton);
    if (withCancel) {
        cancelButton = IconButton(this, "Cancel", YStdIcon::Cancel, YModalValue::Cancel);
        buttonRow->AddControl(cancelButton);
    }
    (new YLayoutBottom(this))->AddControl(edit);
}

YEditTextDialog::~YEditTextDialog() = default;
