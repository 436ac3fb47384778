/*
 * Lets the user pick a file below a root folder, for reading or for writing. The selector holds
 * the current folder and row; the path field mirrors that folder, and in save mode the name field
 * holds the name that counts. A choice by button or double click ends in CloseWithResult, which
 * may ask before it ends the modal loop. The chosen type is copied into currentType, which drives
 * both the list's filter and the extension GetFileName adds. LoadState restores in a fixed order,
 * type, then folder, then name, because the name is looked up in the list the other two produce.
 */
#include "gui/dialogs/YFileDialog.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YFileListBox.h"
#include "gui/lists/YMenu.h"
#include "gui/lists/YMenuItem.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

// Names of the sub-items and attributes in the saved state. SaveState and LoadState share them,
// and a changed name leaves states saved under the old one unread.
const YString kSelector("Selector");
const YString kCustom("Custom");
const YString kFilterIndex("filterindex");
const YString kPath("Path");
const YString kFileName("FileName");

YString Tr(const char* text) { return YTranslate(YString(text)); }

YButton* IconButton(YControl* dialog, const char* id, int32 icon) {
    OwnedContent face;
    face.Data().SetStdIcon(icon);
    return new YButton(dialog, YString(id), face.content);
}

void ShowBox(void (*box)(YSharedContent*, YControl*, const YString&), const YString& text, YControl* parent) {
    YSharedContent* message = YMessageBox::CreateTextContent(text, false);
    // The destructor releases the content when box returns and also when it throws.
    struct Release {
        YSharedContent* content;
        ~Release() { YSharedContent::Release(content); }
    } release{message};
    box(message, parent, YString());
}

// A third of the main screen's available area.
YVector2DT<int32> ThirdOfScreen() {
    YWindowSystem* system = YControl::GetWindowSystem();
    if (system == nullptr)
        return {1, 1};
    // The edges count as inclusive, hence the + 1: left 0 and right 1919 give a width of 1920 and
    // a third of 640.
    const YRect area = system->GetScreenWorkArea(YWindowSystem::Point{0, 0});
    return {(area.right - area.left + 1) / 3, (area.bottom - area.top + 1) / 3};
}

}  // namespace

YString YFileTypeText(const YFileTypeFilterList* types, int32 index) {
    if (types == nullptr || index < 0 || index >= types->count)
        return YString();
    const YFileType& type = *types->items[index];
    YString joined;
    // The first extension goes in bare and each later one after a semicolon: a type named Images
    // with png and jpg becomes Images (png;jpg).
    for (int32 i = 0; i < type.extensions.count; ++i)
        joined = i == 0 ? type.extensions[i] : joined + YString(";") + type.extensions[i];
    if (joined.Length() == 0)
        return YFormat::Create(YString("{0}")).Arg(type.name).GetResult();
    return YFormat::Create(YString("{0} ({1})")).Arg(type.name).Arg(joined).GetResult();
}

YFileDialog::YFileDialog(const YString& dialogId, bool save, const YString& caption, const YString& rootPath,
                         const YFileTypeFilterList* types, uint16 selectorOptions)
    : YControl(nullptr, dialogId), fileTypes(types), saveMode(save) {
    CreateWindow(nullptr, caption, 0, {0, 0}, ThirdOfScreen(), 0);
    // The dialog restores its children itself, and only an accepted choice
    // is worth remembering.
    SetFlag(Flag::SaveSubControlState, false);
    SetFlag(Flag::SaveStateOnConfirmOnly, true);
    SetHelpText(
        Tr("<p><name>File selection window</name> serves to select a file to save data to or load from. You can "
           "see a file selector in the middle of the window. File selector contains a directory tree you use to "
           "move across the file system. In many cases the range is limited to a subtree to maintain better "
           "organisation. Next to the tree you can see list of files present in selected directory. There is a "
           "splitter between both of them you can use to change size of both of the lists.</p>"));

    pathEdit = new YEdit(this, YString("path"), YString());
    // LoadState takes this flag as leave to restore the saved folder. It starts off, and SetPath
    // turns it on when keep is false.
    pathEdit->SetFlag(Flag::EnableSaveState, false);
    AttachLabel(this, Tr("Path"), pathEdit);
    pathEdit->layoutbordery = 4;
    pathEdit->SetHelpText(
        Tr("<name>Path</name> contains current path. Write a different one and press enter to get into it."));
    pathEdit->OnReturn.AddHandler(this, &YFileDialog::OnPathEnter);
    if ((selectorOptions & YFileSelector::kNoTree) != 0)
        pathEdit->SetVisible(false);

    selector = new YFileSelector(this, YString("fileselector"), rootPath, types, selectorOptions);
    // The same scheme for the selector: LoadState restores its state and the saved file name only
    // while the flag is on, which SetFileName with keep false brings about.
    selector->SetFlag(Flag::EnableSaveState, false);
    selector->SetPartsValue(16);
    SetClientControl(selector);
    selector->OnDirectoryChanged.AddHandler(this, &YFileDialog::UpdatePathEdit);
    selector->OnFileClicked.AddHandler(this, &YFileDialog::OnFileClicked);
    selector->OnFileActivated.AddHandler(this, &YFileDialog::OnFileActivated);

    YStatic* fileNameLabel = nullptr;
    if (saveMode) {
        OwnedContent text;
        text.Data().SetText(Tr("Filename"));
        fileNameLabel = new YStatic(this, YString("filenamelabel"), text.content, true);
        fileNameLabel->layoutratiox = 0;
        fileNameEdit = new YEdit(this, YString("filename"), YString());
        fileNameEdit->layoutborderx = 4;
        fileNameEdit->layoutbordery = 4;
        fileNameEdit->SetFocus();
        fileNameEdit->SetHelpText(
            Tr("<name>Filename</name> contains current filename to save data to. It is modified automatically when "
               "you select an existing file or you can modify it manually."));
    }

    // The list holds the address of the member and not a copy, so ApplyFileType changes the filter
    // by writing to currentType.
    currentTypes.Add(&currentType);
    if (TypeCount() > 0) {
        OwnedContent text;
        text.Data().SetText(Tr("Filter"));
        filterButton = new YButton(this, YString("filter"), text.content);
        filterButton->SetEnabled(TypeCount() >= 2);
        filterButton->OnClick.AddHandler(this, &YFileDialog::OnFileTypeButton);
        filterButton->SetHelpText(
            Tr("<name>Filter button</name> changes current filter, which modifies files shown in the file list. It "
               "may also define resulting file extension."));
        ApplyFileType();
    } else {
        // With types the list is filled through ApplyFileType; without them it has to be filled
        // here.
        selector->RefreshFileList(YString());
    }

    custom = new YContainer(this, YString("custom"));
    okButton = IconButton(this, "ok", YStdIcon::Ok);
    okButton->SetDefault();
    // Ok gets a handler and no modalValue, because OnOk may refuse and leave the window open.
    // Cancel has nothing to check, so its modalValue is enough.
    okButton->OnClick.AddHandler(this, &YFileDialog::OnOk);
    cancelButton = IconButton(this, "cancel", YStdIcon::Cancel);
    cancelButton->modalValue = YModalValue::Cancel;

    YLayoutBottom* buttons = new YLayoutBottom(this);
    buttons->AddControl(okButton);
    buttons->AddControl(cancelButton);
    (new YLayoutBottom(this))->AddControl(custom);
    if (filterButton != nullptr)
        (new YLayoutBottom(this))->AddControl(filterButton);
    if (saveMode) {
        YLayoutBottom* nameRow = new YLayoutBottom(this);
        nameRow->AddControl(fileNameLabel);
        nameRow->AddControl(fileNameEdit);
    } else {
        selector->SetFocus();
    }
}

// Takes the address of currentType out of the list before the members are destroyed.
YFileDialog::~YFileDialog() { currentTypes.Clear(); }

YString YFileDialog::SingleExtension() const {
    // With several extensions there is no telling which one to add, and with none there is nothing
    // to add, so both give an empty string and names stay as typed.
    if (currentType.extensions.count != 1)
        return YString();
    return currentType.extensions[0];
}

bool YFileDialog::HasSingleExtension(const YString& name) const {
    const YString extension = SingleExtension();
    // An empty extension must not match, or a name without any extension would count as having it.
    return extension.Length() > 0 &&
           YString::CompareNoCase(YPath::GetExtension(name), 0, extension, 0, 0x7FFFFFFF) == 0;
}

YString YFileDialog::DisplayName(const YString& name) const {
    return HasSingleExtension(name) ? YPath::StripExtension(name) : name;
}

void YFileDialog::ShowFileName(const YString& name) {
    // The field shows scene for scene.xml while the type has xml alone; GetFileName adds the
    // extension again.
    fileNameEdit->SetText(DisplayName(name));
    fileNameEdit->SetSelection(0, 0x7FFFFFFF);
}

YString YFileDialog::GetFileName() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (fileNameEdit == nullptr)
        return selector->list->GetCurrentFileName();
    const YString text = fileNameEdit->GetText();
    // Nothing typed stays nothing, and a name that has the extension keeps
    // the one it has.
    if (text.Length() == 0 || SingleExtension().Length() == 0 || HasSingleExtension(text))
        return text;
    // With the single extension xml, scene gives scene.xml and scene.v2 gives scene.v2.xml,
    // because only xml itself counts as already present.
    return text + YString(".") + SingleExtension();
}

YString YFileDialog::GetPath() {
    // GetFileName takes the same lock again; holding it here keeps folder and name from changing
    // between the two reads.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return YFile::JoinPath(selector->GetCurrentFolder(), GetFileName());
}

void YFileDialog::SetPath(const YString& relativePath, bool keep) {
    // Tested against the disk before the lock is taken and before anything changes, so a refused
    // path leaves tree, list and flag alone. The path field keeps what was typed.
    if (!YFile::IsDirectory(YFile::JoinPath(selector->tree->GetRootPath(), relativePath))) {
        // The box runs its own loop: no window lock is held meanwhile.
        ShowBox(&YMessageBox::Error, Tr("Sorry, this directory is not accessible."), this);
        return;
    }
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    selector->SetPath(relativePath, YString());
    UpdatePathEdit(nullptr);
    pathEdit->SetFlag(Flag::EnableSaveState, !keep);
}

void YFileDialog::SetFileName(const YString& name, bool keep) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // A name the list does not have leaves the row selection as it is, yet the field below still
    // shows it, so a new file can be proposed.
    selector->SelectFile(name);
    selector->SetFlag(Flag::EnableSaveState, !keep);
    if (fileNameEdit != nullptr)
        ShowFileName(name);
}

void YFileDialog::SetPathAndFileName(const YString& relativePath, const YString& name, bool keep) {
    SetPath(relativePath, keep);
    SetFileName(name, keep);
}

void YFileDialog::SetFileNameText(const YString& text) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (fileNameEdit == nullptr)
        return;
    fileNameEdit->SetText(text);
    Redraw();
}

void YFileDialog::ApplyFileType() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (TypeCount() == 0) {
        selector->SetFileTypes(nullptr);
        if (filterButton != nullptr)
            filterButton->SetVisible(false);
        return;
    }
    currentType = *fileTypes->items[typeIndex];
    // The pointer is the same each time, but the call makes the selector read its folder again
    // with the new content of currentType.
    selector->SetFileTypes(&currentTypes);
    if (filterButton == nullptr)
        return;
    filterButton->SetVisible(true);
    OwnedContent text;
    text.Data().SetText(YFileTypeText(fileTypes, typeIndex));
    filterButton->SetContent(text.content);
}

void YFileDialog::CloseWithResult(int32 result) {
    // Only an accepted save is questioned. GetPath already has the type's extension, so typing
    // scene with type xml asks about scene.xml, the file the caller will be given.
    if (result == YModalValue::Ok && saveMode && confirmOverwrite) {
        const YString path = GetPath();
        if (YFile::Exists(path)) {
            YSharedContent* question = YMessageBox::CreateTextContent(
                YFormat::Create(Tr("Are you sure you want to rewrite file \"{0}\"?")).Arg(path).GetResult(), false);
            const bool yes = YMessageBox::AskYesNo(question, this, false, YString());
            YSharedContent::Release(question);
            if (!yes)
                return;
        }
    }
    EndModal(result);
}

void YFileDialog::OnPathEnter(YOnNotifyParams*) { SetPath(pathEdit->GetText(), false); }

void YFileDialog::UpdatePathEdit(YOnNotifyParams*) { pathEdit->SetText(selector->GetCurrentRelativeFolder()); }

void YFileDialog::UpdateFileName() {
    if (fileNameEdit != nullptr)
        ShowFileName(selector->list->GetCurrentFileName());
}

void YFileDialog::OnFileClicked(YOnNotifyParams*) {
    YFileListBoxItem* item = selector->list->GetCurrentItem();
    // Clicking a folder must not overwrite a name already typed in save mode.
    if (item != nullptr && !item->IsFolder())
        UpdateFileName();
}

void YFileDialog::OnFileActivated(YOnNotifyParams*) {
    YFileListBoxItem* item = selector->list->GetCurrentItem();
    if (item == nullptr)
        return;
    if (item->IsFolder()) {
        SetPath(YFile::JoinPath(selector->GetCurrentRelativeFolder(), item->name), false);
        return;
    }
    // Brings the activated row into the name field first, since in save mode GetPath reads the
    // field and not the list.
    UpdateFileName();
    CloseWithResult(YModalValue::Ok);
}

void YFileDialog::OnFileTypeButton(YOnClickParams*) {
    if (TypeCount() < 2)
        return;
    YMenu menu(nullptr, YString());
    for (int32 i = 0; i < TypeCount(); ++i)
        menu.AddItem(new YMenuItem(YFileTypeText(fileTypes, i), -1, i));
    // The menu runs its own loop: no window lock is held meanwhile.
    const int32 chosen = YMenu::PopupModal(&menu, this);
    if (chosen < 0 || chosen >= TypeCount())
        return;
    // The name field is left alone: scene stays as shown, and GetFileName now ends it with the new
    // type's extension when it has exactly one.
    typeIndex = chosen;
    ApplyFileType();
}

void YFileDialog::OnOk(YOnClickParams*) {
    const YString path = GetPath();
    if ((saveMode || YFile::Exists(path)) && !YFile::IsDirectory(path)) {
        CloseWithResult(YModalValue::Ok);
        return;
    }
    ShowBox(&YMessageBox::Information, Tr("You have to select a file."), this);
}

bool YFileDialog::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::SaveState(item);
    // SaveSubControlState is off, so the two children with state of their own are saved by hand,
    // each under its own sub-item.
    selector->SaveState(*item.GetOrAddSubItem(kSelector));
    custom->SaveState(*item.GetOrAddSubItem(kCustom));
    if (TypeCount() > 1)
        item.SetAttribute(kFilterIndex, YString::FromInt64(typeIndex, 10, 0, ' '));
    item.SetAttribute(kPath, selector->GetCurrentRelativeFolder());
    item.SetAttribute(kFileName, GetFileName());
    return true;
}

void YFileDialog::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    if (selector->HasFlag(Flag::EnableSaveState))
        selector->LoadState(*item.GetOrAddSubItem(kSelector));
    custom->LoadState(*item.GetOrAddSubItem(kCustom));
    if (TypeCount() > 1 && item.HasAttribute(kFilterIndex)) {
        // The list may have become shorter since the state was saved.
        const int64 index = YString::ToInt64(item.GetAttribute(kFilterIndex, YString()), 10);
        if (index >= 0 && index < TypeCount()) {
            typeIndex = static_cast<int32>(index);
            ApplyFileType();
        }
    }
    if (saveMode)
        selector->SelectFile(GetFileName());
    // The folder comes before the name, because SetFileName searches the rows of the folder that
    // is current.
    if (pathEdit->HasFlag(Flag::EnableSaveState) && item.HasAttribute(kPath))
        SetPath(item.GetAttribute(kPath, YString()), false);
    if (selector->HasFlag(Flag::EnableSaveState) && item.HasAttribute(kFileName))
        SetFileName(item.GetAttribute(kFileName, YString()), true);
}
