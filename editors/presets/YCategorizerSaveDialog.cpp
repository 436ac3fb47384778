/*
 * Extends a file dialog with editors for an item's category state and author information, and
 * stores the finished item in a library. The constructor fills editedState and editedInfo from the
 * caller's records, or with defaults, and hands the two editors pointers to these copies, so edits
 * land there at once. Save copies them back to the records that were given and passes the document
 * to the library under the path from GetItemPath.
 */
#include "editors/presets/YCategorizerSaveDialog.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/presets/YCategorizerItemInfoEditor.h"
#include "editors/presets/YCategorizerStateEditor.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "io/YFile.h"

namespace {

constexpr uint16 kSelectorOptions = 0x76;

// Checks the library within the base class's arguments, before Folder is called on it, so a null
// library throws before the file dialog is built.
YCategorizerLibrary& Required(YCategorizerLibrary* library) {
    if (library == nullptr)
        throw YException(YString(), YString("The save dialog has no library to store into."),
                         YException::kInvalidArgument);
    return *library;
}

YCategorizerItemState StartState(const YCategorizerItemState* state) {
    if (state != nullptr)
        return *state;
    YCategorizerItemState fresh = {};
    fresh.value = 0.5;
    return fresh;
}

}  // namespace

YCategorizerSaveDialog::YCategorizerSaveDialog(const YString& dialogId, const YString& title,
                                               YCategorizerLibrary* lib, YCategorizerItemState* itemState,
                                               YCategorizerItemInfo* itemInfo)
    : YFileDialog(dialogId, true, title, Required(lib).Folder(), &lib->Filters(), kSelectorOptions),
      library(lib),
      state(itemState),
      info(itemInfo),
      editedState(StartState(itemState)) {
    if (info != nullptr)
        editedInfo = *info;
    stateEditor = new YCategorizerStateEditor(custom, YString("State"), library, &editedState);
    (new YLayoutTop(custom))->AddControl(stateEditor);
    infoEditor = new YCategorizerItemInfoEditor(custom, YString("Info"), true);
    YCategorizerItemInfoView view;
    // SetInfo keeps this pointer, not the local view, so the editor goes on writing into
    // editedInfo after the constructor ends.
    view.bound = &editedInfo;
    infoEditor->SetInfo(view);
    custom->SetClientControl(infoEditor);
}

YCategorizerSaveDialog::~YCategorizerSaveDialog() = default;

YString YCategorizerSaveDialog::GetItemPath() {
    return YFile::JoinPath(selector->GetCurrentRelativeFolder(), GetFileName());
}

bool YCategorizerSaveDialog::Save(YXmlItem& document) {
    // The caller's records are updated before the item is stored, so they hold the edited values
    // even when Save returns false.
    if (state != nullptr)
        *state = editedState;
    if (info != nullptr)
        *info = editedInfo;
    const YString path = GetItemPath();
    if (library->SaveItem(path, editedState, editedInfo, document))
        return true;
    YSharedContent* text = YMessageBox::CreateTextContent(
        YFormat::Create(YTranslate(YString("The item \"{0}\" could not be saved."))).Arg(path).GetResult(), false);
    YMessageBox::Error(text, nullptr, YString());
    YSharedContent::Release(text);
    return false;
}
