#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/lists/YListBoxT.h"
#include "io/YDirectoryIterator.h"

// One entry of a folder shown by a file list.
class YFileListBoxItem {
public:
    // entry flags
    enum : uint32 { kFolder = 0x01 };

    YFileListBoxItem(const YString& name, const YString& displayText, bool folder);
    ~YFileListBoxItem();
    YFileListBoxItem(const YFileListBoxItem&) = delete;
    YFileListBoxItem& operator=(const YFileListBoxItem&) = delete;

    bool IsFolder() const { return (entryFlags & kFolder) != 0; }
    // The row's content, made anew on every call: the display text on one
    // line, with the icon, or the standard folder icon for a folder without
    // one. Valid until the next call or the item's end.
    YSharedContent* MakeContent();

    uint8 flags = YListItemFlags::NewItem;
    // As listed in the folder, extension included: the text items are found
    // and saved by.
    YString name;
    YString displayText;
    uint32 entryFlags = 0;
    // Empty unless a ".directoryicon" was found for the entry.
    YBitmap icon;

private:
    YSharedContent* shown_ = nullptr;
};

template <>
struct YListItemTraits<YFileListBoxItem> {
    static uint8& Flags(YFileListBoxItem* item) { return item->flags; }
    static YSharedContent* Content(YFileListBoxItem* item, YControl*, bool) { return item->MakeContent(); }
    static YString Text(YFileListBoxItem* item) { return item->name; }
    static constexpr YListStateRestore kRestore = YListStateRestore::Full;
};

extern template class YListBoxT<YList<YFileListBoxItem, YItemType::Owned>>;

// The content of one folder: optionally its sub-folders, and the files whose
// extension is among the given file types. Files come before folders, each
// sorted by the text shown, case ignored.
class YFileListBox : public YListBoxT<YList<YFileListBoxItem, YItemType::Owned>> {
public:
    // With showIcons the rows are at least 18 pixels high.
    YFileListBox(YControl* parent, const YString& id, bool showFolders, bool showIcons);
    ~YFileListBox() override;

    // Lists path anew. fileTypes is borrowed and must stay alive while the
    // list may refill; null lets every file pass, an empty list none. When
    // the folder cannot be listed the list is left empty and the error is
    // thrown.
    void SetDirectory(const YString& path, const YFileTypeFilterList* fileTypes);
    // With MultiSelect the index becomes current and the only selected
    // item, with one OnSelect when notify is set; otherwise the list box's
    // Select.
    void Select(int32 index, bool notify);

    // Sorts the rows again after a name changed: files before folders, by
    // the text shown, case ignored.
    void SortItems();

    // The item's name, without its extension when it is a file and the
    // list's file types hold exactly one extension.
    static YString GetDisplayName(const YFileListBox* list, const YFileListBoxItem* item);

    // The name of the current item; empty for an empty list.
    YString GetItemName();
    // The folder joined with GetItemName, or empty.
    YString GetItemPath();
    // The current item's name, empty when it is a folder.
    YString GetCurrentFileName();
    // The folder joined with GetCurrentFileName, or empty.
    YString GetCurrentFilePath();
    // Null for an empty list.
    YFileListBoxItem* GetCurrentItem();

    // The folder last listed.
    YString directory;
    bool showFolders = false;
    bool showIcons = false;
    const YFileTypeFilterList* fileTypes = nullptr;

private:
    YFileListBoxItem* CurrentItem();
};
