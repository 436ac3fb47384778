#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// A node of a directory tree. The node owns its children: deleting a node
// deletes its whole subtree. Whoever builds the tree sets the links.
struct YTreeNode {
    YString name;
    uint8 kind = 0;  // 0 folder, 1 file
    YTreeNode* parent = nullptr;  // null at the root
    YTreeNode* next = nullptr;
    YTreeNode* previous = nullptr;
    int32 depth = 0;  // the parent's depth + 1
    YList<YTreeNode, YItemType::Owned> children;
    YString basePath;  // on the root: the folder the tree shows

    YTreeNode() = default;
    YTreeNode(const YTreeNode&) = delete;
    YTreeNode& operator=(const YTreeNode&) = delete;

    // The root's base path joined with the names from below the root down to
    // this node; the base path itself for the root.
    YString GetPath() const;
    // The same without the base path; empty for the root.
    YString GetRelativePath() const;
};
