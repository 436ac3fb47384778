/*
 * Derives paths by climbing the parent links on each call, so a renamed or moved ancestor shows up
 * at once and no path has to be kept up to date.
 */
#include "core/YTreeNode.h"

namespace {

// Joins plain names with one '/' between them.
YString JoinPath(const YString& path, const YString& name) {
    if (name.Length() == 0)
        return path;
    if (path.Length() == 0)
        return name;
    YString result(path);
    // Together with the test below this leaves a single separator: "a/" and "/b" give "a/b".
    if (path.CharAt(path.Length() - 1) != '/')
        result.AppendText("/");
    if (name.CharAt(0) == '/')
        result.Append(name.Mid(1, name.Length() - 1));
    else
        result.Append(name);
    return result;
}

const YTreeNode* RootOf(const YTreeNode* node) {
    while (node->parent)
        node = node->parent;
    return node;
}

YString BelowRoot(const YTreeNode* node, const YTreeNode* root) {
    YString text(node->name);
    // Names are put in front while climbing: "c", then "b/c", then "a/b/c".
    for (const YTreeNode* up = node->parent; up && up != root; up = up->parent)
        text = JoinPath(up->name, text);
    return text;
}

}  // namespace

YString YTreeNode::GetPath() const {
    const YTreeNode* root = RootOf(this);
    if (root == this)
        return basePath;
    return JoinPath(root->basePath, BelowRoot(this, root));
}

YString YTreeNode::GetRelativePath() const {
    const YTreeNode* root = RootOf(this);
    if (root == this)
        return YString();
    return BelowRoot(this, root);
}
