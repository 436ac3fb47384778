#pragma once

#include <vector>

#include "core/YTypes.h"

class YXmlItem;

// The open levels of a walk over an XML tree: per level an item and the
// index of its child last visited (-1 before the first), the item the walk
// stands on, and a hold: the child at the top level's index was taken away
// and the one after it moved in, so that index is to be visited again.
// The stack borrows its items.
class YXmlItemStack {
public:
    struct Level {
        YXmlItem* item;
        int32 index;
    };

    // Finishes the top level (Finish(false)), then opens a level for item
    // with no child visited, makes item current and clears the hold.
    void Push(YXmlItem* item);
    // Settles a hold by stepping the top level back one child, so that its
    // next step visits the child that moved in; with pop the top level is
    // then closed. Nothing happens on an empty stack.
    void Finish(bool pop);
    // The top level's child at the index the level steps to, or null once
    // its children are done; the level keeps the new index either way.
    YXmlItem* NextChild();

    void Hold() { held_ = true; }
    bool Held() const { return held_; }
    // Throws when no level is open.
    Level& Top();
    bool Empty() const { return levels_.empty(); }
    int32 Depth() const { return int32(levels_.size()); }
    YXmlItem* Current() const { return current_; }
    void SetCurrent(YXmlItem* item) { current_ = item; }
    // No level, no current item, no hold.
    void Clear();

private:
    std::vector<Level> levels_;
    YXmlItem* current_ = nullptr;
    bool held_ = false;
};
