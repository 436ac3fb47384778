/*
 * Adds buttons to a directory tree or a file list, each running one action on the control it
 * belongs to. An action asks the user, changes the disk and then brings the control in line with
 * it; a YException from the disk operation is shown in an error box. Tree actions hold the window
 * lock from start to end and change the disk within an EditorsRights scope. File list actions take
 * the lock only after the disk change, so they keep the row in a Row beforehand and check whether
 * it is still the current one.
 */
#include "gui/dialogs/YEditButtons.h"

#include <initializer_list>
#include <memory>
#include <tuple>

#include "core/YCharFilter.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YFileListBox.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YLayout.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YActingUser.h"

namespace {

using Node = YDirectoryTreeDynamic;

// A button that runs one action on the control it was added to.
template <class Control>
class EditButton : public YButton {
public:
    using Action = void (*)(Control*);

    // The target is also the button's parent, so the button keeps a plain pointer to the control
    // it sits in.
    EditButton(Control* target, const char* id, YSharedContent* face, Action action, bool flat)
        : YButton(target, YString(id), face), target_(target), action_(action) {
        controltype = flat ? YControlType::NoBackground : YControlType::Button;
        SetFlag(Flag::TabStop, false);
        OnClick.AddHandler(this, &EditButton::Clicked);
    }

private:
    void Clicked(YOnClickParams*) { action_(target_); }

    Control* target_;
    Action action_;
};

template <class Control>
void AddButtons(Control* control, YLayout* layout, bool flat,
                std::initializer_list<std::tuple<const char*, const char*, void (*)(Control*)>> buttons) {
    YSynchronizationGuard guard(control->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    // A missing layout is created once, so the buttons of one call share it.
    if (layout == nullptr)
        layout = new YLayoutBottom(control);
    for (const auto& b : buttons) {
        YDialogWindowHelpers::OwnedContent face;
        face.Data().SetText(YTranslate(YString(std::get<1>(b)), YString()));
        // The id stays untranslated, so it is the same in every language; only the face text is
        // translated. The local reference to the face ends with each turn of the loop.
        layout->AddControl(new EditButton<Control>(control, std::get<0>(b), face.content, std::get<2>(b), flat));
    }
}

// The translated pattern with {0} replaced.
YString Say(const char* pattern, const YString& name) {
    // Translation comes before the name is filled in, because the table can know only the pattern.
    // With the name a/b, the pattern Invalid name "{0}". becomes Invalid name "a/b".
    return YFormat::Create(YTranslate(YString(pattern), YString())).Arg(name).GetResult();
}

void ShowError(YControl* parent, const YString& text) {
    // Markup is off, so a file name that contains markup characters is shown as written.
    YSharedContent* message = YMessageBox::CreateTextContent(text, false);
    YMessageBox::Error(message, parent, YString());
    YSharedContent::Release(message);
}

// True when confirmed; text holds the answer, trimmed.
bool AskName(YControl* parent, const YString& prompt, YString& text) {
    // The string passed in text is also what the edit starts with. Trimming turns an answer of
    // blanks into an empty one, which CheckName then refuses.
    YSharedContent* content = YMessageBox::CreateTextContent(prompt, false);
    const bool confirmed =
        YEditTextDialog::Execute(content, text, true, parent, YString(), &YCharFilter::AllFilter, false);
    YSharedContent::Release(content);
    if (confirmed)
        text.Trim();
    return confirmed;
}

bool AskYesNo(YControl* parent, const YString& question) {
    YSharedContent* content = YMessageBox::CreateTextContent(question, false);
    // The false makes No the default answer, so confirming by habit does not delete anything.
    const bool yes = YMessageBox::AskYesNo(content, parent, false, YString());
    YSharedContent::Release(content);
    return yes;
}

bool Same(const YString& a, const YString& b) {
    // Comparing the lengths first also keeps the index into b within range.
    if (a.Length() != b.Length())
        return false;
    for (int32 i = 0; i < a.Length(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// A joined name must stay in its folder: one path component, nothing else.
bool CheckName(YControl* parent, const YString& name) {
    // The names "." and ".." denote the folder itself and its parent, a separator would lead into
    // another folder, and a zero character would end the path early in a C string. So "a/b" is
    // refused, while "..a" passes.
    bool valid = name.Length() > 0 && !Same(name, YString(".")) && !Same(name, YString(".."));
    for (int32 i = 0; valid && i < name.Length(); ++i)
        valid = name[i] != '/' && name[i] != '\\' && name[i] != 0;
    if (!valid)
        ShowError(parent, Say("Invalid name \"{0}\".", name));
    return valid;
}

// The one extension of the file types, or empty when they hold not exactly one.
YString SingleExtension(const YFileTypeFilterList* types) {
    // Extensions are counted over all filters. One filter with txt and one with none give n = 1
    // and return txt; a filter with txt and log gives 2 and returns an empty string. When n is 1,
    // holder cannot be null.
    const YFileTypeFilter* holder = nullptr;
    int32 n = 0;
    for (int32 i = 0; types != nullptr && i < types->count; ++i) {
        if ((*types)[i] != nullptr && (*types)[i]->extensions.count > 0) {
            n += (*types)[i]->extensions.count;
            holder = (*types)[i];
        }
    }
    return n == 1 ? holder->extensions[0] : YString();
}

// The current row of a file list as an action finds it.
struct Row {
    explicit Row(YFileListBox* list)
        : item(list->GetCurrentItem()), folder(item != nullptr && item->IsFolder()), path(list->GetItemPath()),
          shown(item != nullptr ? YFileListBox::GetDisplayName(list, item) : YString()) {}
    // The row may have gone with a refill while a question was open.
    bool StillCurrent(YFileListBox* list) const {
        // The kept item may have been deleted, so its pointer is compared but not followed. A new
        // item could get the same address, which is why the path is compared too.
        return list->GetCurrentItem() == item && Same(list->GetItemPath(), path);
    }

    // Members are initialised in the order of declaration, and the initialisers of folder and
    // shown read item, so it must stay in front of them.
    YFileListBoxItem* item;
    bool folder;
    YString path;
    YString shown;
};

// Loads the same folder with the same file types again, for the case that the kept row is no
// longer the current one. A failure is shown and does not reach the caller.
void Refill(YFileListBox* list) {
    try {
        list->SetDirectory(list->directory, list->fileTypes);
    } catch (const YException& e) {
        ShowError(list, e.Message());
    }
}

// For its life the calling thread changes the disk with the rights of the
// person the tree edits for; throws where the kernel refuses them.
class EditorsRights {
public:
    explicit EditorsRights(const YDirectoryTreeControl* tree) {
        // For uid 0 the thread keeps the rights it has and acting_ stays null.
        if (tree->editsAs.uid == 0)
            return;
        // The object is stored before its error is checked: when the constructor throws, the
        // finished member acting_ is still destroyed and ActingUser with it.
        acting_.reset(new YPlatform::ActingUser(tree->editsAs));
        if (const int error = acting_->Error())
            throw YException(YString(),
                             YFormat::Create(YTranslate(YString("The rights of user {0} could not be taken on "
                                                                "(error {1}): nothing was changed."),
                                                        YString()))
                                 .ArgUInt64(uint64(tree->editsAs.uid))
                                 .ArgInt64(int64(error))
                                 .GetResult(),
                             YException::kGeneral);
    }

private:
    std::unique_ptr<YPlatform::ActingUser> acting_;
};

// Tells the tree's OnSelect handlers about a selection that changed because its folder was
// deleted.
void PostSelect(YDirectoryTreeControl* tree) {
    YOnNotifyParams params = {YGlobalWindows, tree};
    tree->OnSelect.Fire(&params);
}

}  // namespace

namespace YDirectoryTreeEditing {

void AddEditButtons(YDirectoryTreeControl* tree, YLayout* layout, bool flat) {
    AddButtons<YDirectoryTreeControl>(tree, layout, flat,
                                      {{"create", "Create", &OnCreateDirectory},
                                       {"rename", "Rename", &OnRenameDirectory},
                                       {"delete", "Delete", &OnDeleteDirectory}});
}

void OnCreateDirectory(YDirectoryTreeControl* tree) {
    YSynchronizationGuard guard(tree->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    if (tree->root == nullptr)
        return;
    YString name;
    // The name is checked only after a confirmed answer, so cancelling brings up no error box. The
    // checked name is then a single component below the chosen folder.
    if (!AskName(tree, YTranslate(YString("Enter new directory name"), YString()), name) || !CheckName(tree, name))
        return;
    // Without a current folder the new one goes directly below the root.
    Node* folder = tree->current != nullptr ? tree->current : tree->root;
    const YString path = YFile::JoinPath(tree->GetItemPath(folder), name);
    try {
        // The rights are taken before the disk call in the same try block, so a refusal leaves the
        // disk untouched and is reported like any other error. They end with the block, before an
        // error box opens or the tree is refreshed.
        const EditorsRights rights(tree);
        YFile::CreatePath(path);
    } catch (const YException& e) {
        ShowError(tree, e.Message());
    }
    // This is reached after a failure as well. The parent item is reset before the selection,
    // because the tree may not have an item for the new folder yet.
    tree->ResetTreeItem(folder);
    tree->SelectPath(YFile::GetRelativePath(path, tree->GetRootPath()), true);
    tree->Redraw();
}

void OnRenameDirectory(YDirectoryTreeControl* tree) {
    YSynchronizationGuard guard(tree->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    Node* node = tree->current;
    // The root's name is the tree's base path.
    if (node == nullptr || node == tree->root)
        return;
    YString name = node->name;
    if (!AskName(tree, Say("Rename directory \"{0}\" to", node->name), name) || !CheckName(tree, name))
        return;
    const YString from = tree->GetItemPath(node);
    try {
        const EditorsRights rights(tree);
        // Only the last component changes: /a/b renamed to c becomes /a/c.
        YFile::Rename(from, YFile::JoinPath(YPath::GetParent(from), name));
    } catch (const YException& e) {
        ShowError(tree, e.Message());
        return;
    }
    // The node takes the new name only after the disk has; the catch block returns before this
    // line.
    node->name = name;
    tree->InvalidateItem(node);
}

void OnDeleteDirectory(YDirectoryTreeControl* tree) {
    YSynchronizationGuard guard(tree->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    Node* node = tree->current;
    if (node == nullptr || node == tree->root)
        return;
    if (!AskYesNo(tree, Say("Are you sure you want to delete directory \"{0}\" and all subdirectories?", node->name)))
        return;
    try {
        const EditorsRights rights(tree);
        YFile::DeleteTree(tree->GetItemPath(node));
    } catch (const YException& e) {
        ShowError(tree, e.Message());
        // Part of it may be gone: show what the disk holds now.
        const YString relative = tree->GetNodePath(node);
        // The relative path was taken before this call, because resetting the parent may destroy
        // the node. The parent exists, as the root was ruled out above.
        tree->ResetTreeItem(node->parent);
        tree->SelectPath(relative, true);
        tree->Redraw();
        return;
    }
    // The item goes only after the disk deletion succeeded, and node must not be used from here
    // on.
    tree->RemoveItem(node, false);
    tree->Redraw();
    PostSelect(tree);
}

}  // namespace YDirectoryTreeEditing

namespace YFileListEditing {

void AddEditButtons(YFileListBox* list, YLayout* layout, bool flat) {
    AddButtons<YFileListBox>(list, layout, flat, {{"rename", "Rename", &OnRename}, {"delete", "Delete", &OnDelete}});
}

void OnRename(YFileListBox* list) {
    // The row is recorded before the question opens, so the action applies to the entry that the
    // user was asked about, even if the selection moves meanwhile.
    const Row row(list);
    if (row.item == nullptr)
        return;
    YString name = row.shown;
    if (!AskName(list, Say(row.folder ? "Rename directory \"{0}\" to" : "Rename file \"{0}\" to", row.shown), name) ||
        !CheckName(list, name))
        return;
    if (!row.folder) {
        // With txt as the only extension of the list, the answer notes becomes notes.txt. Folders,
        // and lists with no or several extensions, take the answer as typed.
        const YString extension = SingleExtension(list->fileTypes);
        if (extension.Length() > 0)
            name = name + YString(".") + extension;
    }
    try {
        YFile::Rename(row.path, YFile::JoinPath(YPath::GetParent(row.path), name));
    } catch (const YException& e) {
        ShowError(list, e.Message());
        return;
    }
    // The lock begins here, so this function does not hold it during the question or the disk
    // operation.
    YSynchronizationGuard guard(list->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    if (row.StillCurrent(list)) {
        row.item->name = name;
        // The shown text derives from the name, so it is renewed along with it, and both are set
        // before sorting.
        row.item->displayText = YFileListBox::GetDisplayName(list, row.item);
        list->SortItems();
    } else {
        Refill(list);
    }
    list->Select(list->FindItemByText(name), false);
    list->Redraw();
}

void OnDelete(YFileListBox* list) {
    const Row row(list);
    if (row.item == nullptr)
        return;
    if (!AskYesNo(list, Say(row.folder ? "Are you sure you want to delete directory \"{0}\" and all subdirectories?"
                                       : "Are you sure you want to delete file \"{0}\"?",
                            row.shown)))
        return;
    try {
        // The kept folder flag decides the call: a folder goes with everything below it, as the
        // question said.
        if (row.folder)
            YFile::DeleteTree(row.path);
        else
            YFile::Delete(row.path);
    } catch (const YException& e) {
        ShowError(list, e.Message());
        return;
    }
    YSynchronizationGuard guard(list->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    // DeleteItem works on the current row, so without this check another entry could vanish from
    // the list after the selection moved.
    if (row.StillCurrent(list))
        list->DeleteItem(list->current);
    else
        Refill(list);
    list->Redraw();
}

}  // namespace YFileListEditing
