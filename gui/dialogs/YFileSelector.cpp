/*
 * Joins a directory tree and a file list so that the list shows the folder current in the tree. A
 * selection in the tree reads the list again and is passed on as events; a path set from code goes
 * through SetPath, which moves the tree and then calls RefreshFileList. The current folder lives
 * only in the tree, so the folder getters ask it. RefreshFileList and the setters work under the
 * exclusive window lock, the getters under the shared one. The type list is borrowed and must stay
 * alive while it is set.
 */
#include "gui/dialogs/YFileSelector.h"

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YEditButtons.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YFileListBox.h"
#include "gui/widgets/YSplitter.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"

namespace {

constexpr int32 kSmallCaption = 1;

int32 ExtensionCount(const YFileTypeFilterList* types) {
    int32 total = 0;
    for (int32 i = 0; types != nullptr && i < types->count; ++i)
        total += types->items[i]->extensions.count;
    return total;
}

// Leaves a control out of one restore pass; its flag comes back on every
// way out.
struct StateFlagOff {
    // Keeps the flag's earlier value, so a control whose flag was already off stays off
    // afterwards.
    explicit StateFlagOff(YControl* c) : control(c), was(c->HasFlag(YControl::Flag::EnableSaveState)) {
        control->SetFlag(YControl::Flag::EnableSaveState, false);
    }
    ~StateFlagOff() { control->SetFlag(YControl::Flag::EnableSaveState, was); }
    YControl* control;
    bool was;
};

}  // namespace

YFileSelector::YFileSelector(YControl* parent, const YString& id, const YString& rootPath,
                             const YFileTypeFilterList* types, uint16 options)
    : YPanel(parent, id, false), fileTypes(types) {
    YControl* holder = this;
    if ((options & kNoTree) == 0) {
        splitter = new YSplitter(this, YString("splitter"), false);
        splitter->SetCellCount(2, 1);
        splitter->SetFlag(Flag::UseParentHelp, true);
        SetClientControl(splitter);
        holder = splitter;
    }

    // Made even with kNoTree, where it is hidden below, because the current folder is the tree's
    // current node.
    tree = new YDirectoryTreeControl(holder, YString("DirectoryTree"), rootPath, false, (options & kTreeIcons) != 0);
    if ((options & kCaptions) != 0)
        tree->SetCaption(YTranslate(YString("Directory tree")), kSmallCaption);
    // The refresh is registered ahead of the two forwards, so with handlers run in the order
    // added, outside listeners find the list already on the new folder.
    tree->OnSelect.AddHandler(this, &YFileSelector::OnDirectorySelected);
    tree->OnSelect.AddHandler(this, &YFileSelector::ForwardDirectoryChanged);
    tree->OnSelect.AddHandler(this, &YFileSelector::ForwardNotify);
    tree->SetFlag(Flag::UseParentHelp, true);
    tree->minVisibleRows = 4;
    if ((options & kTreeEditButtons) != 0)
        YDirectoryTreeEditing::AddEditButtons(tree, nullptr, false);

    bool listIcons = (options & kListIcons) != 0;
    // The sum runs over all types: one type with png alone drops the icons, while png and jpg, in
    // one type or in two, make 2 and keep them.
    if (listIcons && (options & kNoIconsForOneExtension) != 0 && types != nullptr && types->count > 0 &&
        ExtensionCount(types) == 1)
        listIcons = false;
    list = new YFileListBox(holder, YString("FileList"), false, listIcons);
    if ((options & kCaptions) != 0)
        list->SetCaption(YTranslate(YString("Available files")), kSmallCaption);
    list->SetFlag(Flag::UseParentHelp, true);
    list->minVisibleRows = 4;
    if ((options & kListEditButtons) != 0)
        YFileListEditing::AddEditButtons(list, nullptr, false);
    list->OnLeftDoubleClick.AddHandler(this, &YFileSelector::OnListDoubleClick);
    list->OnSelect.AddHandler(this, &YFileSelector::ForwardNotify);
    list->OnLeftClick.AddHandler(this, &YFileSelector::ForwardFileClicked);

    if (splitter == nullptr) {
        tree->SetVisible(false);
        SetClientControl(list);
    } else {
        splitter->SetControl(0, 0, tree);
        splitter->SetControl(1, 0, list);
    }
    YFile::CreatePath(rootPath);
}

YFileSelector::~YFileSelector() = default;

void YFileSelector::Fire(YEvent<YOnNotifyParams, YHandlerNoAdditionals>& event) {
    YOnNotifyParams params = {YGlobalWindows, this};
    event.Fire(&params);
}

void YFileSelector::OnDirectorySelected(YOnNotifyParams*) { RefreshFileList(YString()); }
void YFileSelector::ForwardDirectoryChanged(YOnNotifyParams*) { Fire(OnDirectoryChanged); }
void YFileSelector::ForwardNotify(YOnNotifyParams*) { FireOnNotify(); }
void YFileSelector::ForwardFileClicked(YOnClickParams*) { Fire(OnFileClicked); }

void YFileSelector::OnListDoubleClick(YOnClickParams*) {
    YFileListBoxItem* item = list->GetCurrentItem();
    if (item == nullptr)
        return;
    if (item->IsFolder()) {
        // Opening a folder from the list goes through the tree, so both stay on the same folder.
        // Such a double click does not fire OnFileActivated.
        SetPath(YFile::JoinPath(GetCurrentRelativeFolder(), item->name), YString());
        return;
    }
    Fire(OnFileActivated);
}

YString YFileSelector::GetCurrentFolder() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return tree->GetItemPath(tree->current);
}

YString YFileSelector::GetCurrentRelativeFolder() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return tree->GetNodePath(tree->current);
}

void YFileSelector::RefreshFileList(const YString& name) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const YString folder = GetCurrentFolder();
    // Only a complete read returns from inside the try. A folder that is gone, or a listing that
    // throws, falls through to the disabled, empty list.
    if (YFile::IsDirectory(folder)) {
        try {
            list->SetEnabled(true);
            list->SetDirectory(folder, fileTypes);
            if (name.Length() > 0)
                SelectFile(name);
            return;
        } catch (const YException&) {
            // A folder that cannot be read shows as one that is gone.
        }
    }
    list->SetEnabled(false);
    list->Clear();
}

void YFileSelector::SetFileTypes(const YFileTypeFilterList* types) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    fileTypes = types;
    // Passes the current name along, so the selected file stays selected if it is still listed
    // under the new types.
    RefreshFileList(list->GetItemName());
}

void YFileSelector::SetPath(const YString& relativeFolder, const YString& name) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    tree->SelectPath(relativeFolder, false);
    // Called directly because the tree's OnSelect handler passes an empty name and could not
    // select the file.
    RefreshFileList(name);
}

void YFileSelector::SetPath(const YString& relativeFile) {
    SetPath(YPath::GetParent(relativeFile), YExtractFileName(relativeFile));
}

void YFileSelector::SetRelativePath(const YString& path) {
    YString folder = path;
    YString name;
    // The path is tested as it stands, not below the root. One that is no folder, a missing one
    // included, counts as a file: with root /data, /data/x/a.txt gives folder x and name a.txt.
    if (!YFile::IsDirectory(path)) {
        folder = YPath::GetParent(path);
        name = YExtractFileName(path);
    }
    SetPath(YFile::GetRelativePath(folder, tree->GetRootPath()), name);
}

void YFileSelector::SelectFile(const YString& name) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 index = list->FindItemByText(name);
    if (index >= 0)
        list->Select(index, false);
}

void YFileSelector::SetPartsValue(int32 rows) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    tree->minVisibleRows = rows;
    list->minVisibleRows = rows;
}

void YFileSelector::LoadWholeTree() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Listings never follow links, so the walk ends on any disk.
    YList<YDirectoryTreeDynamic*> pending;
    if (tree->root != nullptr)
        pending.Add(tree->root);
    // A stack instead of recursion, so depth costs list entries and not call frames. The last
    // entry is taken first: after a root with children a and b, b is walked before a.
    while (pending.count > 0) {
        YDirectoryTreeDynamic* node = pending.items[pending.count - 1];
        pending.SetCount(pending.count - 1);
        node->LoadOnAccess();
        for (int32 i = 0; i < node->children.count; ++i)
            pending.Add(node->children.items[i]);
    }
    tree->UpdateLayout();
}

void YFileSelector::GetSelectedPaths(YList<YString>& paths) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YString folder = GetCurrentRelativeFolder();
    for (int32 i = 0; i < list->GetCount(); ++i) {
        YFileListBoxItem* item = list->GetItem(i);
        // Folders in the list count as well when selected. Paths are added to whatever the
        // caller's list already holds.
        if ((item->flags & YListItemFlags::Selected) != 0)
            paths.Add(YFile::JoinPath(folder, item->name));
    }
}

void YFileSelector::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    {
        // Restores the rest, the tree above all, and leaves the list out, because its rows for the
        // restored folder do not exist until the refresh below.
        StateFlagOff off(list);
        YPanel::LoadState(item);
    }
    RefreshFileList(YString());
    // Second pass for the list, whose saved state now meets the right rows. The tree is left out
    // so it is not restored twice.
    StateFlagOff off(tree);
    YPanel::LoadState(item);
}

void YFileSelector::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YPanel::ExportHelp(item);
    item.SetAttribute(YString("controlname"), YTranslate(YString("File selector")));
    item.SetAttribute(YString("control"),
                      YTranslate(YString("File selector contains a directory tree you use to move across the file "
                                         "system. In many cases the range is limited to a subtree to maintain better "
                                         "organisation. Next to the tree you can see list of files present in "
                                         "selected directory. There is a splitter between both of them you can use "
                                         "to change size of both of the lists.")));
}
