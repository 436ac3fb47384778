/*
 * Turns a scroll bar's range into thumb pixels and tells which part a point hits. Painting and hit
 * testing agree as long as both pass the same arrow size and minimum length.
 */
#include "gui/style/YScrollBarGeometry.h"

#include <algorithm>
#include <cmath>

namespace YScrollBarGeometry {

void ComputeThumb(const YScrollBarRange& bar, int32 arrowSize, int32 minLength, int32& start, int32& end) {
    // Both ends of the range count, hence the 1. Range 0 to 99, position 20, page 10, length 102
    // and arrows of 1 give 0.2 to 0.3 of a 100 pixel track, so pixels 21 to 31.
    const double count = double(bar.maximum) - double(bar.minimum) + 1.0;
    double s = 0.0;
    double e = 1.0;
    if (count > 0.0) {
        s = std::clamp((double(bar.position) - double(bar.minimum)) / count, 0.0, 1.0);
        e = std::clamp((double(bar.position) - double(bar.minimum) + double(bar.page)) / count, 0.0, 1.0);
    }
    const double track = double(bar.length) - 2.0 * arrowSize;
    s *= track;
    e *= track;
    if (double(minLength) > e - s + 1.0) {
        // Growth is split evenly, then any overhang moves to the other end: 0 to 2 with minimum 8
        // becomes -2.5 to 4.5, then 0 to 7.
        const double grow = (double(minLength) - (e - s + 1.0)) / 2.0;
        s -= grow;
        e += grow;
        if (s < 0.0) {
            e -= s;
            s = 0.0;
        }
        if (e > track) {
            s -= e - track;
            e = track;
        }
        s = std::max(s, 0.0);
    }
    start = arrowSize + int32(std::floor(s + 0.5));
    end = arrowSize + int32(std::floor(e + 0.5));
}

int32 HitTest(const YScrollBarRange& bar, int32 x, int32 y, int32 arrowSize, int32 thumbStart, int32 thumbEnd) {
    if (bar.dragging)
        return 9;
    const int32 c = bar.horizontal ? x : y;
    if (c < arrowSize || c > bar.length - arrowSize)
        return 4;
    if (c < thumbStart || c > thumbEnd)
        return 0;
    return 9;
}

int32 HitTest(const YScrollBarRange& bar, int32 x, int32 y, int32 arrowSize, int32 minLength) {
    int32 first = 0, last = 0;
    ComputeThumb(bar, arrowSize, minLength, first, last);
    return HitTest(bar, x, y, arrowSize, first, last);
}

}  // namespace YScrollBarGeometry
