/*
 * Fills a list box with the entries of one folder and answers questions about the current one.
 * SetDirectory clears the old rows, builds the new ones aside, hands them to the list together and
 * sorts them. Each item makes its row content on demand and keeps a count of the last one, which
 * may point at the item's icon. The path getters join the current item's name with the directory
 * stored by the last SetDirectory.
 */
#include "gui/lists/YFileListBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/YEnumNames.h"
#include "io/YFile.h"
#include "io/YPath.h"

template class YListBoxT<YList<YFileListBoxItem, YItemType::Owned>>;

namespace {

// Vertically centred (0x08) on a single line (0x10).
constexpr uint8 kRowTextFlags = 0x18;
// "left,center"
constexpr uint8 kIconAlignment = 1;
// A 16-pixel icon with its margins.
constexpr int32 kIconRowHeight = 18;

// Null entries are skipped and null types give 0. Two types with one extension each give 2, and
// GetDisplayName then keeps the extensions.
int32 ExtensionCount(const YFileTypeFilterList* types) {
    int32 n = 0;
    for (int32 i = 0; types != nullptr && i < types->count; ++i) {
        if ((*types)[i] != nullptr)
            n += (*types)[i]->extensions.count;
    }
    return n;
}

// Files before folders, then by the text shown with the case folded.
bool RowBefore(const YFileListBoxItem* a, const YFileListBoxItem* b) {
    if (a->IsFolder() != b->IsFolder())
        return !a->IsFolder();
    return YString::CompareNoCase(a->displayText, 0, b->displayText, 0, 0x7FFFFFFF) < 0;
}

}  // namespace

YFileListBoxItem::YFileListBoxItem(const YString& name, const YString& displayText, bool folder)
    : name(name), displayText(displayText), entryFlags(folder ? uint32(kFolder) : 0u) {}

YFileListBoxItem::~YFileListBoxItem() {
    // The content points at the icon: released first.
    YSharedContent::Release(shown_);
}

YSharedContent* YFileListBoxItem::MakeContent() {
    // Ends the life of the pointer returned last time as far as the item goes. The item holds the
    // count of the new content; the caller gets none of its own.
    YSharedContent::Release(shown_);
    shown_ = nullptr;
    YSharedContent::Create(shown_);
    YContentData& data = shown_->data;
    data.SetText(displayText);
    data.textFlags = kRowTextFlags;
    if (icon.width != 0 && icon.height != 0) {
        data.SetBitmap(&icon);
        data.alignment = kIconAlignment;
    } else if (IsFolder()) {
        data.SetStdIcon(YStdIcon::Directory);
    }
    return shown_;
}

YFileListBox::YFileListBox(YControl* parent, const YString& id, bool showFolders, bool showIcons)
    : YListBoxT(parent, id), showFolders(showFolders), showIcons(showIcons) {
    EnsureItems();
    SetOption(YListBoxFlags::OwnsItems, true);
    if (showIcons)
        SetItemHeight(itemHeight > kIconRowHeight ? itemHeight : kIconRowHeight);
}

YFileListBox::~YFileListBox() = default;

// The list may be null, the item may not. With "txt" as the only extension "notes.txt" shows as
// "notes"; with "md" allowed as well, the extension is needed to tell "notes.txt" from "notes.md".
YString YFileListBox::GetDisplayName(const YFileListBox* list, const YFileListBoxItem* item) {
    if (!item->IsFolder() && list != nullptr && list->fileTypes != nullptr && ExtensionCount(list->fileTypes) == 1)
        return YPath::RemoveExtension(item->name);
    return item->name;
}

void YFileListBox::SetDirectory(const YString& path, const YFileTypeFilterList* types) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    directory = path;
    // Stored before the listing, because GetDisplayName reads it from the list while the rows are
    // built.
    fileTypes = types;
    EnsureItems();
    items->Clear();
    // Built aside: a folder that cannot be listed leaves no partial list.
    std::vector<std::unique_ptr<YFileListBoxItem>> rows;
    try {
        if (showFolders) {
            YList<YString> folders;
            YFile::GetFileList(true, false, path, path, false, folders);
            for (int32 i = 0; i < folders.count; ++i) {
                rows.emplace_back(new YFileListBoxItem(folders[i], folders[i], true));
                YFile::FindDirectoryIcon(YFile::JoinPath(path, folders[i]), rows.back()->icon);
            }
        }
        YList<YString> files;
        YFile::GetFileList(false, true, path, path, false, files, types);
        for (int32 i = 0; i < files.count; ++i) {
            rows.emplace_back(new YFileListBoxItem(files[i], YString(), false));
            rows.back()->displayText = GetDisplayName(this, rows.back().get());
            // Entries listed as files (links included) never show an icon,
            // so none is looked up for them.
        }
    } catch (...) {
        // The layout is brought in line with the emptied list before the error goes on; the rows
        // built so far are freed with the vector.
        UpdateLayout();
        throw;
    }
    for (auto& row : rows)
        items->Add(row.release());
    SortItems();
    UpdateLayout();
}

void YFileListBox::SortItems() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Only the pointers are reordered: the items stay where they are in memory, but an index taken
    // before may mean another row afterwards.
    if (items != nullptr)
        std::stable_sort(items->items, items->items + items->count, RowBefore);
}

void YFileListBox::Select(int32 index, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!HasOption(YListBoxFlags::MultiSelect)) {
        YListBoxT::Select(index, notify);
        return;
    }
    // An index out of range leaves the current item and the selection alone and posts nothing.
    if (!Valid(index))
        return;
    // The three calls are silent, so that moving the current item, clearing the old selection and
    // marking the new one end in a single OnSelect.
    YListBoxT::Select(index, false);
    SelectAll(false, false);
    SetItemSelected(current, true, false);
    if (notify)
        Post(OnSelect);
}

YFileListBoxItem* YFileListBox::CurrentItem() { return Valid(current) ? items->items[current] : nullptr; }

YString YFileListBox::GetItemName() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YFileListBoxItem* item = CurrentItem();
    return item != nullptr ? item->name : YString();
}

YString YFileListBox::GetItemPath() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The guard spans both reads, so that SetDirectory cannot change the directory between the
    // name and the join.
    const YString name = GetItemName();
    return name.Length() > 0 ? YFile::JoinPath(directory, name) : name;
}

YString YFileListBox::GetCurrentFileName() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YFileListBoxItem* item = CurrentItem();
    return item != nullptr && !item->IsFolder() ? item->name : YString();
}

YString YFileListBox::GetCurrentFilePath() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YString name = GetCurrentFileName();
    return name.Length() > 0 ? YFile::JoinPath(directory, name) : YString();
}

// The lock ends with the call, and the next SetDirectory deletes the item pointed to.
YFileListBoxItem* YFileListBox::GetCurrentItem() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return CurrentItem();
}
