#pragma once

#include "core/YTypes.h"

// A point or a size on two axes: YVector2DT<int> for pixel positions,
// YVector2DT<double> for the real pen of anti-aliased lines.
template <class T>
struct YVector2DT {
    T x;
    T y;

    bool operator==(const YVector2DT& other) const { return x == other.x && y == other.y; }
    bool operator!=(const YVector2DT& other) const { return !(*this == other); }
};
