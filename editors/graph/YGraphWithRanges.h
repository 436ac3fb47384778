#pragma once

#include "editors/graph/YGraphEditor.h"

// A graph that maps values to pixels of its editor's graph area, over the
// full range that its base B supplies (B::GetFullRange). The mapping is
// valid after the first UpdateTransform.
template <class B>
class YGraphWithRanges : public B {
public:
    void UpdateTransform(YGraphEditor* editor) override {
        B::GetFullRange(xMin, xMax, yMin, yMax);
        const double x0 = xMin + (xMax - xMin) * editor->viewXFrom;
        const double x1 = xMin + (xMax - xMin) * editor->viewXTo;
        const double y0 = yMin + (yMax - yMin) * editor->viewYFrom;
        const double y1 = yMin + (yMax - yMin) * editor->viewYTo;
        const YRect& a = editor->graphArea;
        offsetX = -x0;
        originX = a.left;
        offsetY = -y0;
        originY = a.bottom;
        // An area one pixel wide or high, or a view without extent, maps
        // everything onto the origin instead of producing infinite scales.
        const double w = double(a.right) - double(a.left), h = double(a.bottom) - double(a.top);
        const bool flatX = w == 0.0 || x1 - x0 == 0.0, flatY = h == 0.0 || y1 - y0 == 0.0;
        scaleX = flatX ? 0.0 : w / (x1 - x0);
        inverseScaleX = flatX ? 0.0 : (x1 - x0) / w;
        scaleY = flatY ? 0.0 : (double(a.top) - double(a.bottom)) / (y1 - y0);
        inverseScaleY = flatY ? 0.0 : -(y1 - y0) / (double(a.bottom) - double(a.top));
        normalizerX = xMax - xMin == 0.0 ? 0.0 : 1.0 / (xMax - xMin);
        normalizerY = yMax - yMin == 0.0 ? 0.0 : 1.0 / (yMax - yMin);
    }

    double MapX(double x) const { return (x + offsetX) * scaleX + originX; }
    double MapY(double y) const { return (y + offsetY) * scaleY + originY; }
    double UnmapX(double px) const { return (px - originX) * inverseScaleX - offsetX; }
    double UnmapY(double py) const { return (py - originY) * inverseScaleY - offsetY; }

    double offsetX = 0.0, scaleX = 0.0, inverseScaleX = 0.0, originX = 0.0;
    double offsetY = 0.0, scaleY = 0.0, inverseScaleY = 0.0, originY = 0.0;
    double normalizerX = 1.0, normalizerY = 1.0;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
};
