#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YDirectorySettings.h"
#include "gui/lists/YTreeControlT.h"
#include "gui/lists/YTreeItemTraits.h"
#include "gui/markup/YContentData.h"
#include "platform/YUserAccounts.h"

// A folder (or, when files are shown, a file) of a directory tree. Its
// children are read from the disk on first access and dropped when it is
// closed, so that opening it again reads it afresh.
class YDirectoryTreeDynamic {
public:
    // An unnamed, closed, unread folder node, enabled and checkable, that
    // would decorate the folders below it; nothing is looked up.
    YDirectoryTreeDynamic();
    // A closed, unread root, enabled and checkable, named by its base path;
    // it has no decorations.
    YDirectoryTreeDynamic(const YString& name, bool isFile, bool showFiles, bool showIcons);
    // A child of the folder parentPath. With decorate (the tree's show-icons
    // option), a folder takes the icon of the nearest ".directoryicon" in it
    // or above it and the font its own ".dirsettings" names; files never do.
    YDirectoryTreeDynamic(const YString& parentPath, bool decorate, const YString& name, bool isFile,
                          bool showFiles);
    ~YDirectoryTreeDynamic();
    YDirectoryTreeDynamic(const YDirectoryTreeDynamic&) = delete;
    YDirectoryTreeDynamic& operator=(const YDirectoryTreeDynamic&) = delete;

    // The root's base path joined with the names down to this node.
    YString GetPath() const;
    // Reads the children when they are not read yet.
    void LoadOnAccess();
    // Without reading the children: the read list, a cached answer, or one
    // listing of the sub-folders.
    bool IsLeaf();
    // Open only sets the flag; closing also drops the children, and the
    // cached leaf answer with them.
    void SetExpanded(bool open);
    // Drops the children and every cached answer, after the folder changed
    // on the disk.
    void Forget();

    YString name;
    bool isFile = false;
    bool showFiles = false;
    bool showIcons = false;
    bool loaded = false;
    bool leafKnown = false;
    bool leafAnswer = false;
    YDirectoryTreeDynamic* parent = nullptr;
    YDirectoryTreeDynamic* next = nullptr;
    YDirectoryTreeDynamic* previous = nullptr;
    int32 level = 0;
    YList<YDirectoryTreeDynamic, YItemType::Owned> children;
    // The row's icon and font; empty and -1 without decorations.
    YDirectoryDecoration decoration;
    uint8 flags = YTreeItemFlags::Enabled | YTreeItemFlags::HasCheckBox;

private:
    // Folders, then files when shown, each sorted with ASCII case folding;
    // a folder that cannot be read ends the reading with what was read.
    void LoadChildren();
};

template <>
struct YTreeItemTraits<YDirectoryTreeDynamic> : YTreeItemMembers<YDirectoryTreeDynamic> {
    using Item = YDirectoryTreeDynamic;
    static Children& ChildList(Item* item) {
        item->LoadOnAccess();
        return item->children;
    }
    static bool IsLeaf(Item* item) { return item->IsLeaf(); }
    static void Closed(Item* item) { item->SetExpanded(false); }
    // Folders not read yet save only their own check: saving never reads
    // the disk below what was shown.
    static bool ChildrenRead(Item* item) { return item->loaded; }
    static YString Name(Item* item) { return item->parent == nullptr ? YString() : item->name; }
    static YSharedContent* RowContent(Item* item, YControl* control);
};

extern template class YTreeControlT<YDirectoryTreeDynamic>;

// The folders below a base folder as a tree; the root row shows a label
// ("Root" in italics) instead of the base path.
class YDirectoryTreeControl : public YTreeControlT<YDirectoryTreeDynamic> {
public:
    YDirectoryTreeControl(YControl* parent, const YString& id, const YString& rootPath, bool showFiles,
                          bool showIcons);
    ~YDirectoryTreeControl() override;

    // Unchecks and closes item, dropping what was read below it, and reads
    // its folder again: a restored state meets the disk as it is now.
    void ResetItemStates(YDirectoryTreeDynamic* item) override;
    // Opens or closes every folder below item (the root for null) and sets
    // the same state on its ancestors. Opening reads every folder below
    // item; links are listed as files, so a loop of links cannot make it
    // endless.
    void SetOpenAll(YDirectoryTreeDynamic* item, bool open);

    // Replaces the whole tree by a new root for path, open, with the options
    // of the old root and a fresh "Root" label, and lays out again.
    void SetRootPath(const YString& path);
    // Deletes every node, OwnsItems or not; no root, current or first
    // visible node is left.
    void DeleteTree();
    // A shown tree forgets its current and first visible nodes and lays out
    // again with the new height.
    void SetItemHeight(int32 height);
    // Empty without a root.
    YString GetRootPath() const;
    // Removes and deletes the node with everything below it. When the current
    // node goes, its previous sibling's deepest loaded last descendant, or
    // else its parent, becomes current (posting OnSelect with notify); a
    // first visible row that goes leaves it to be computed again. Removing
    // the root empties the tree.
    void RemoveItem(YDirectoryTreeDynamic* item, bool notify);
    // Takes a count of content.
    void SetRootContent(YSharedContent* content);

    // The node's absolute path; null gives the root's path.
    YString GetItemPath(YDirectoryTreeDynamic* item);
    // The parent folder of the node's path; empty for null.
    YString GetParentPath(YDirectoryTreeDynamic* item);
    // Drops the node's children and what is known of them, so that they are
    // read again.
    void ResetTreeItem(YDirectoryTreeDynamic* item);
    // The node's path relative to the root, "" for the root or null.
    YString GetNodePath(YDirectoryTreeDynamic* item);
    // The node of a path relative to the root ("" is the root), components
    // matched without case, folders read on the way. Where a component has
    // no match: the deepest node reached when closest, else null.
    YDirectoryTreeDynamic* FindNodeByPath(const YString& relativePath, bool closest);
    // Selects the closest node of the relative path: opens its ancestors,
    // scrolls it into view and makes it current, posting OnSelect when
    // notify is set and the current node changed. False without a root.
    bool SelectPath(const YString& relativePath, bool notify);

    YSharedContent* rootLabel = nullptr;
    bool showFiles = false;
    bool showIcons = false;
    // The person whose rights the tree's edit buttons change the disk with,
    // in a process with administrator rights; uid 0: the process's own.
    YPlatform::UserAccount editsAs;
};
