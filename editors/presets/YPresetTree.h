#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// A folder of the preset file as the preset window's tree shows it: one node
// per "Directory" element, the root node for the document's root element.
// Presets make no nodes.
struct YPresetTreeNode {
    // Open (bit 4) with bits 2 and 5 as the tree gives new items.
    static constexpr uint8 kFolderFlags = 0x34;

    uint8 flags = kFolderFlags;
    YPresetTreeNode* parent = nullptr;
    YPresetTreeNode* next = nullptr;
    YPresetTreeNode* previous = nullptr;
    int32 depth = 0;
    YList<YPresetTreeNode, YItemType::Owned> children;
    YString name;
    // The folder's element in the loaded document; not owned.
    YXmlItem* element = nullptr;

    YPresetTreeNode() {}
    YPresetTreeNode(const YPresetTreeNode&) = delete;
    YPresetTreeNode& operator=(const YPresetTreeNode&) = delete;

    // The node takes element and gets one child node per "Directory" child of
    // it, all levels deep, named by their "Name" (empty when missing).
    void LoadDirectories(YXmlItem& directory);
    // The node of this subtree that stands for element (by identity), depth
    // first; null when none does.
    YPresetTreeNode* FindByItem(const YXmlItem* item);
    // Appends a folder node for a "Directory" element and builds its subtree.
    YPresetTreeNode* AddDirectory(YXmlItem& directory);
    // Deletes every child node.
    void DeleteChildren();
};
