/*
 * Joins a text edit and a button that opens a directory dialog into one control for a folder path.
 * Changes reported by the edit are passed on by ForwardNotify, while OnSelect writes the chosen
 * path into the edit and notifies itself.
 */
#include "gui/dialogs/YDirectoryEdit.h"

#include "core/YTranslation.h"
#include "gui/dialogs/YDirectoryDialog.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YLayout.h"
#include "io/YFile.h"

YDirectoryEdit::YDirectoryEdit(YControl* parent, const YString& id, const YString& rootPath)
    : YContainer(parent, id), rootPath(rootPath) {
    edit = new YEdit(this, YString("path"), YString());
    edit->SetFlag(Flag::UseParentHelp, true);
    SetClientControl(edit);
    edit->OnNotify.AddHandler(this, &YDirectoryEdit::ForwardNotify);

    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YString("..."));
    YButton* select = new YButton(this, YString("select"), content);
    // This gives up the function's own reference, after the button has been built with the
    // content.
    YSharedContent::Release(content);
    select->SetFlag(Flag::UseParentHelp, true);
    select->layoutratiox = 0;
    select->OnClick.AddHandler(this, &YDirectoryEdit::OnSelect);
    (new YLayoutRight(this))->AddControl(select);
}

YDirectoryEdit::~YDirectoryEdit() = default;

void YDirectoryEdit::ForwardNotify(YOnNotifyParams*) { FireOnNotify(); }

void YDirectoryEdit::OnSelect(YOnClickParams*) {
    YDirectoryDialog dialog(id, YTranslate(YString("Select path"), YString()), rootPath, true);
    // The dialog is preset with the folder that the edit names, made relative to the root.
    dialog.tree->SelectPath(YFile::GetRelativePath(edit->GetText(), rootPath), false);
    // The result 1 stands for Ok; anything else leaves the text as it was and notifies nobody.
    if (dialog.ShowModal(this) != 1)
        return;
    edit->SetText(dialog.tree->GetNodePath(dialog.tree->current));
    FireOnNotify();
}

void YDirectoryEdit::LoadState(YXmlItem& item) {
    // The base has to restore the edit first, since the handlers called next may read its text.
    YContainer::LoadState(item);
    CallNotifyHandlers();
}
