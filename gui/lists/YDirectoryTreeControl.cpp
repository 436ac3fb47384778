/*
 * Shows the folders below a base path as a tree whose nodes list the disk only when their children
 * are asked for. A node stores just its name; its path is joined from its ancestors, so the parent
 * link must be set before a child is used. Closing or forgetting a node deletes everything below
 * it and clears its loaded mark, which makes the next access list the folder again. RemoveItem and
 * DeleteTree therefore move or clear the control's own node pointers before nodes die.
 */
#include "gui/lists/YDirectoryTreeControl.h"

#include <algorithm>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YDirectoryIterator.h"
#include "io/YFile.h"

template class YTreeControlT<YDirectoryTreeDynamic>;

namespace {

bool NameBefore(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) < 0; }

// The names of one kind of entry of folder, sorted with case folding.
std::vector<YString> ReadNames(const YString& folder, bool folders) {
    std::vector<YString> names;
    YDirectoryIterator iterator(folder, folders, !folders);
    YDirectoryEntry entry;
    while (iterator.Next(entry)) {
        if (entry.folder == folders)
            names.push_back(entry.name);
    }
    // Names equal but for case, such as "Readme" and "README", keep the order in which the
    // iterator gave them.
    std::stable_sort(names.begin(), names.end(), NameBefore);
    return names;
}

// The components of a relative path split at "/"; empty ones go.
std::vector<YString> Components(const YString& path) {
    std::vector<YString> parts;
    int32 start = 0;
    for (int32 i = 0; i <= path.Length(); ++i) {
        // The end of the path closes the last component as a slash would, and is tested first so
        // that path[i] is not read there. For "a//b/" the pushes are Mid(0, 1) and Mid(3, 1); the
        // empty runs at 2 and 5 fail i > start.
        if (i == path.Length() || path[i] == '/') {
            if (i > start)
                parts.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The caller gets the count made by Create and must release it.
YSharedContent* RootLabel() {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(YTranslate(YString("Root"), YString()));
    content->data.textFlags = 8;
    content->data.font = YStdFont::Italic;
    return content;
}

}  // namespace

YDirectoryTreeDynamic::YDirectoryTreeDynamic() : showIcons(true) {}

YDirectoryTreeDynamic::YDirectoryTreeDynamic(const YString& name, bool isFile, bool showFiles, bool showIcons)
    : name(name), isFile(isFile), showFiles(showFiles), showIcons(showIcons) {}

YDirectoryTreeDynamic::YDirectoryTreeDynamic(const YString& parentPath, bool decorate, const YString& name,
                                             bool isFile, bool showFiles)
    : name(name), isFile(isFile), showFiles(showFiles), showIcons(decorate) {
    decoration.Load(parentPath, name, decorate && !isFile);
}

YDirectoryTreeDynamic::~YDirectoryTreeDynamic() = default;

// Climbs by recursion to the root, whose name is the whole base path: root "/srv", child "a" and
// grandchild "b" give "/srv/a/b".
YString YDirectoryTreeDynamic::GetPath() const {
    if (parent == nullptr)
        return name;
    return YFile::JoinPath(parent->GetPath(), name);
}

void YDirectoryTreeDynamic::LoadOnAccess() {
    if (loaded)
        return;
    // Set before the reading, so that an access made during it does not start a second one. It
    // stays set after a failed read too: the folder is not tried again until it is closed or
    // forgotten.
    loaded = true;
    LoadChildren();
}

void YDirectoryTreeDynamic::LoadChildren() {
    if (isFile)
        return;
    const YString path = GetPath();
    auto append = [&](const YString& childName, bool file) {
        // Linked here: the template's append reads the list through the
        // loading accessor.
        auto* child = new YDirectoryTreeDynamic(path, showIcons, childName, file, showFiles);
        // Without its parent the child would pass for a root, and GetPath would return its bare
        // name.
        child->parent = this;
        child->level = level + 1;
        if (children.count > 0) {
            child->previous = children.items[children.count - 1];
            child->previous->next = child;
        }
        children.Add(child);
    };
    try {
        for (const YString& folder : ReadNames(path, true))
            append(folder, false);
        if (showFiles) {
            for (const YString& file : ReadNames(path, false))
                append(file, true);
        }
    } catch (const YException&) {
        // A folder that cannot be read shows what was read of it.
    }
}

bool YDirectoryTreeDynamic::IsLeaf() {
    if (loaded)
        return children.count == 0;
    if (leafKnown)
        return leafAnswer;
    if (isFile)
        return true;
    try {
        leafAnswer = ReadNames(GetPath(), true).empty();
    } catch (const YException&) {
        // An unreadable folder does not count as a leaf, and that answer is cached like a real
        // one. Once its children have been asked for, the loaded list above decides instead.
        leafAnswer = false;
    }
    leafKnown = true;
    return leafAnswer;
}

void YDirectoryTreeDynamic::SetExpanded(bool open) {
    if (open) {
        flags |= YTreeItemFlags::Open;
        return;
    }
    flags &= uint8(~YTreeItemFlags::Open);
    // Deletes the nodes, so pointers to anything below this folder are dead from here on.
    children.Clear();
    loaded = false;
}

void YDirectoryTreeDynamic::Forget() {
    children.Clear();
    loaded = false;
    leafKnown = false;
}

// The caller receives a count of its own either way: the shared label gets one added, a new
// content comes with the one from Create. A control of another type, or a root without a label,
// falls through to the node's name, which for a root is the whole base path.
YSharedContent* YTreeItemTraits<YDirectoryTreeDynamic>::RowContent(Item* item, YControl* control) {
    auto* tree = dynamic_cast<YDirectoryTreeControl*>(control);
    if (item->parent == nullptr && tree != nullptr && tree->rootLabel != nullptr) {
        tree->rootLabel->AddRef();
        return tree->rootLabel;
    }
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(item->name);
    content->data.textFlags = 0x18;
    if (item->decoration.icon.width != 0 && item->decoration.icon.height != 0)
        content->data.SetBitmap(&item->decoration.icon);
    if (item->decoration.font != -1)
        content->data.font = item->decoration.font;
    return content;
}

YDirectoryTreeControl::YDirectoryTreeControl(YControl* parent, const YString& id, const YString& rootPath,
                                             bool showFiles, bool showIcons)
    : YTreeControlT(parent, id), showFiles(showFiles), showIcons(showIcons) {
    if (showIcons && itemHeight < 18)
        itemHeight = 18;
    SetRootPath(rootPath);
}

YDirectoryTreeControl::~YDirectoryTreeControl() {
    // The nodes are the tree's own even without OwnsItems.
    if (!HasOption(YTreeOptions::OwnsItems)) {
        delete root;
        root = current = firstVisible = nullptr;
    }
    YSharedContent::Release(rootLabel);
}

void YDirectoryTreeControl::SetRootPath(const YString& path) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The old nodes go whatever OwnsItems says: nobody else holds them.
    DeleteTree();
    auto* node = new YDirectoryTreeDynamic(path, false, showFiles, showIcons);
    SetRoot(node);
    node->SetExpanded(true);
    YSharedContent* label = RootLabel();
    SetRootContent(label);
    YSharedContent::Release(label);
    Redraw();
}

void YDirectoryTreeControl::DeleteTree() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YDirectoryTreeDynamic* old = root;
    // The control's pointers are cleared before the nodes go, so nothing can follow them into a
    // half-deleted tree.
    root = current = firstVisible = nullptr;
    delete old;
    Invalidate();
}

void YDirectoryTreeControl::SetItemHeight(int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (height == itemHeight)
        return;
    itemHeight = height;
    if (!WindowShown())
        return;
    current = firstVisible = nullptr;
    Redraw();
    Invalidate();
}

void YDirectoryTreeControl::ResetItemStates(YDirectoryTreeDynamic* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        return;
    // Has to run while the nodes below item still exist; SetExpanded(false) deletes them.
    LiftRowsTo(item);
    item->flags &= uint8(~YTreeItemFlags::CheckState);
    // Closing clears loaded; without that LoadOnAccess would return at once and keep the old
    // listing.
    item->SetExpanded(false);
    item->LoadOnAccess();
}

void YDirectoryTreeControl::SetOpenAll(YDirectoryTreeDynamic* item, bool open) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        item = root;
    if (item == nullptr)
        return;
    // Depth first without recursion: a deep tree cannot exhaust the stack.
    // A closed folder drops what is below it, so closing goes one level.
    std::vector<YDirectoryTreeDynamic*> pending{item};
    while (!pending.empty()) {
        YDirectoryTreeDynamic* node = pending.back();
        pending.pop_back();
        node->LoadOnAccess();
        // Backwards, because the node pushed last is taken first: children a, b, c are pushed as
        // c, b, a, and what is below a is read before what is below b.
        for (int32 i = node->children.count - 1; i >= 0; --i) {
            YDirectoryTreeDynamic* child = node->children.items[i];
            if (open) {
                child->SetExpanded(true);
                pending.push_back(child);
            } else {
                Close(child);
            }
        }
    }
    OpenAncestors(item, open);
    Invalidate();
}

YString YDirectoryTreeControl::GetRootPath() const { return root == nullptr ? YString() : root->name; }

void YDirectoryTreeControl::RemoveItem(YDirectoryTreeDynamic* item, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        return;
    if (item == root) {
        firstVisible = nullptr;
        Select(nullptr, notify);
        DeleteTree();
        UpdateLayout();
        return;
    }
    if (IsWithin(current, item)) {
        // The selection moves before the unlinking, while item's links still lead to its
        // neighbours. With siblings A and B, removing B picks A or the last node already read at
        // the bottom of A; removing A picks the parent.
        YDirectoryTreeDynamic* next = item->previous;
        if (next == nullptr) {
            next = item->parent;
        } else {
            // Only children already read: nothing is listed to choose.
            while (next->children.count > 0)
                next = next->children.items[next->children.count - 1];
        }
        Select(next, notify);
    }
    if (IsWithin(firstVisible, item))
        firstVisible = nullptr;
    // The neighbours are joined around item first, because Delete frees it: when B leaves A, B, C,
    // A's next becomes C and C's previous becomes A.
    if (item->previous != nullptr)
        item->previous->next = item->next;
    if (item->next != nullptr)
        item->next->previous = item->previous;
    YList<YDirectoryTreeDynamic, YItemType::Owned>& siblings = item->parent->children;
    for (int32 i = 0; i < siblings.count; ++i) {
        if (siblings.items[i] == item) {
            siblings.Delete(i);
            break;
        }
    }
    UpdateLayout();
}

void YDirectoryTreeControl::SetRootContent(YSharedContent* content) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Counted before the old label is released, so that setting the same content again cannot free
    // it in between.
    content->AddRef();
    YSharedContent::Release(rootLabel);
    rootLabel = content;
    Invalidate();
}

YString YDirectoryTreeControl::GetItemPath(YDirectoryTreeDynamic* item) {
    if (item == nullptr)
        return root == nullptr ? YString() : root->name;
    return item->GetPath();
}

YString YDirectoryTreeControl::GetParentPath(YDirectoryTreeDynamic* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return item == nullptr ? YString() : YPath::GetParent(item->GetPath());
}

void YDirectoryTreeControl::ResetTreeItem(YDirectoryTreeDynamic* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        return;
    LiftRowsTo(item);
    item->Forget();
    Redraw();
}

YString YDirectoryTreeControl::GetNodePath(YDirectoryTreeDynamic* item) {
    YString path;
    // Stops short of the root, which leaves the base path out. Names are put in front on the way
    // up: "c", then "b/c", then "a/b/c".
    for (YDirectoryTreeDynamic* p = item; p != nullptr && p->parent != nullptr; p = p->parent)
        path = path.Length() == 0 ? p->name : p->name + YString("/") + path;
    return path;
}

YDirectoryTreeDynamic* YDirectoryTreeControl::FindNodeByPath(const YString& relativePath, bool closest) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YDirectoryTreeDynamic* node = root;
    if (node == nullptr)
        return nullptr;
    // An empty path has no components and gives the root. For "a/x/y" where a has no x, the result
    // is a with closest and null without it.
    for (const YString& part : Components(relativePath)) {
        const int32 i = FindChild(node, part);
        if (i < 0)
            return closest ? node : nullptr;
        node = node->children.items[i];
    }
    return node;
}

bool YDirectoryTreeControl::SelectPath(const YString& relativePath, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Asks for the closest node, so a true result means that some node was selected, not that the
    // whole path exists.
    YDirectoryTreeDynamic* node = FindNodeByPath(relativePath, true);
    if (node == nullptr)
        return false;
    OpenAncestors(node, true);
    UpdateLayout();
    EnsureVisible(node);
    Select(node, notify);
    return true;
}
