#pragma once

#include "core/YTypes.h"

// What the styles read of a scroll bar to place its thumb: the range, the
// position and the page, its direction, its length along that direction
// (the effective width or height) and whether the thumb is being dragged.
struct YScrollBarRange {
    int32 minimum = 0;
    int32 maximum = 0;
    int32 position = 0;
    int32 page = 0;
    bool horizontal = false;
    bool dragging = false;
    int32 length = 0;
};

// The thumb and the hit test that every style shares; each style brings its
// own arrow size.
namespace YScrollBarGeometry {

// The thumb's first and last pixel along the bar: the page's share of the
// track between the arrows, at least minLength long when the track allows,
// kept inside the track.
void ComputeThumb(const YScrollBarRange& bar, int32 arrowSize, int32 minLength, int32& start, int32& end);

// 9 while the thumb is dragged; else 4 over an arrow, 0 over the track, 9
// over the thumb. The point is in the bar's own coordinates.
int32 HitTest(const YScrollBarRange& bar, int32 x, int32 y, int32 arrowSize, int32 thumbStart, int32 thumbEnd);
// The same over the thumb that ComputeThumb places.
int32 HitTest(const YScrollBarRange& bar, int32 x, int32 y, int32 arrowSize, int32 minLength);

}  // namespace YScrollBarGeometry
