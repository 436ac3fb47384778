#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

// One point of an envelope curve.
struct YEnvelopePoint {
    enum Flags : uint8 {
        kFixed = 0x01,       // an end point of the list
        kProtected = 0x02,   // never deleted by a selection delete
        kSymmetric = 0x08,   // move limits symmetric around the point
        kSelected = 0x10,
        kPinned = 0x40,      // kept where it is when the list is normalised
    };

    double x = 0.0;
    double y = 0.0;
    uint8 flags = 0;
};

// An envelope curve as a list of owned points in ascending x, with the x and
// y ranges the curve lives in. The operations keep the list valid for the
// editors: ranges, order, duplicates and selection.
class YEnvelopePoints {
public:
    YList<YEnvelopePoint, YItemType::Owned> points;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;

    int32 Count() const { return points.count; }
    YEnvelopePoint& Point(int32 index) { return *points.items[index]; }
    const YEnvelopePoint& Point(int32 index) const { return *points.items[index]; }
    // Appends a new point and returns it.
    YEnvelopePoint& Add(double x, double y, uint8 flags = 0);

    // The index of the point that starts the segment holding x: -1 before the
    // first point, and the point count (not count - 1) from the last point on.
    // An empty list gives 0.
    int32 FindSegment(double x) const;
    // True when every point's y lies within 1e-50 of y (and for no points).
    bool IsFlat(double y) const;

    // Multiplies every x by factors[0] and every y by factors[1]; the ranges stay.
    void Scale(const double factors[2]);
    // Multiplies every x (and with withRange the x range) by factor.
    void ScaleX(double factor, bool withRange);
    void ScaleY(double factor, bool withRange);
    // Adds delta[0] to every x and delta[1] to every y, and with withRange
    // to the ranges as well.
    void Offset(const double delta[2], bool withRange);
    // Maps the y values of the points from the second on so that the span of
    // all y values fills the y range. The first point keeps its y.
    void StretchY();
    // How far the point at index may be dragged: halfway to each neighbour,
    // mirrored at the ends; with kSymmetric the smaller half on both sides.
    // lower and upper are in-out: a lone point without kSymmetric mirrors the
    // values given. Throws "Index out of range." for an index outside the list.
    void GetMoveLimits(int32 index, double& lower, double& upper) const;

    void SelectAll();
    void DeselectAll();
    // Deletes the selected points that are neither fixed nor protected.
    void DeleteSelected();
    // Deletes every point that lies within 1e-50 of its predecessor.
    void RemoveDuplicates();
    // Deletes every point more than 1e-20 outside the ranges.
    void RemoveOutside();
    // Clamps the points into the ranges, pulls apart points that share an x
    // (1e-10 apart; fixed and pinned points stay) and sorts them when the
    // clamping found them out of order.
    void Normalize();
    // Ascending x; of two points within 1e-50 a fixed and protected one goes
    // after one that is not. Keeps the order of equal points.
    void Sort();
};
