#pragma once

#include "core/YTypes.h"

// A rectangle of pixels with inclusive right and bottom; left > right or
// top > bottom is empty, and 0, 0, -1, -1 is the usual empty form.
struct YRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    bool IsEmpty() const { return right < left || bottom < top; }
};
