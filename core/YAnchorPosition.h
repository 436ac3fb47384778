#pragma once

#include "core/YTypes.h"

// The position a laid-out item is anchored at: its own (x, y) when it has no
// children, else its first child's. Item has int32 x and y and a YList of
// child pointers named children.
template <class Item>
void YGetAnchorPosition(const Item& item, int32& x, int32& y) {
    if (item.children.count == 0) {
        x = item.x;
        y = item.y;
    } else {
        x = item.children.items[0]->x;
        y = item.children.items[0]->y;
    }
}
