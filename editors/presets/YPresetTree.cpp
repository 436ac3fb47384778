/*
 * Mirrors the folders of a preset document as linked nodes that borrow their elements and own
 * their child nodes. LoadDirectories and AddDirectory call each other, so one call on the root
 * builds all levels, and the document must outlive the tree.
 */
#include "editors/presets/YPresetTree.h"

#include "editors/presets/YPresetFile.h"
#include "io/YXmlItem.h"

void YPresetTreeNode::LoadDirectories(YXmlItem& directory) {
    element = &directory;
    for (int32 i = 0; i < directory.ChildCount(); i++) {
        YXmlItem* child = directory.Child(i);
        if (YIsDirectoryElement(*child))
            AddDirectory(*child);
    }
}

YPresetTreeNode* YPresetTreeNode::AddDirectory(YXmlItem& directory) {
    // A folder without a name shows an empty one rather than hiding the file.
    const YString folderName = directory.GetAttribute(YPresetKeys::kFolderName, YString());
    YPresetTreeNode* node = new YPresetTreeNode;
    // The last child is read before Add; afterwards it would be the new node, which would then
    // link to itself.
    YPresetTreeNode* last = children.count > 0 ? children.items[children.count - 1] : nullptr;
    children.Add(node);
    node->parent = this;
    node->depth = depth + 1;
    node->previous = last;
    if (last)
        last->next = node;
    node->name = folderName;
    node->LoadDirectories(directory);
    return node;
}

YPresetTreeNode* YPresetTreeNode::FindByItem(const YXmlItem* item) {
    if (element == item)
        return this;
    for (int32 i = 0; i < children.count; i++)
        if (YPresetTreeNode* found = children.items[i]->FindByItem(item))
            return found;
    return nullptr;
}

void YPresetTreeNode::DeleteChildren() {
    children.Clear();
}
