#pragma once

#include "core/YEnumNames.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YDrawer;
struct YXmlArchive;

// The point enumerations and their word tables belong to the core; the
// editor adds their counts and the checked names it shows.
namespace YEnvelopePointType {
constexpr int32 kCount = 8;
// A code outside the table throws.
YString Name(int32 code);
}  // namespace YEnvelopePointType

namespace YEnvelopeSmoothingType {
constexpr int32 kCount = 2;
YString Name(int32 code);
const char* Description(int32 code);
}  // namespace YEnvelopeSmoothingType

// What a segment type reads of its point, and its description.
struct YEnvelopePointTypeInfo {
    enum Properties : int32 {
        UsesCurvatureX = 0x01,
        UsesCurvature = 0x02,
        HandleOnCurve = 0x04,
    };
    int32 properties;
    const char* description;

    // The row of a type code; throws "Invalid control point type." outside 0 .. 7.
    static const YEnvelopePointTypeInfo& Of(int32 type);
};

// One point of an envelope curve, with the shape of the segment that starts
// at it and the rounding of the corner at it.
struct YEnvelopePoint {
    enum Flags : uint8 {
        FixedX = 0x01,
        FixedY = 0x02,
        LockSides = 0x04,
        Proportional = 0x08,
        Selected = 0x10,
        Locked = 0x40,
        // Older names of the same bits.
        kFixed = FixedX,         // an end point of the list
        kProtected = FixedY,     // never deleted by a selection delete
        kSymmetric = Proportional,  // move limits symmetric around the point
        kSelected = Selected,
        kPinned = Locked,        // kept where it is when the list is normalised
    };

    double x = 0.0;
    double y = 0.0;
    uint8 flags = 0;
    double cx = 0.0;
    double c = 0.0;
    double smoothX1 = 0.0;
    double smoothX2 = 0.0;
    int32 type = YEnvelopePointType::Mode2;
    int32 smoothingType = YEnvelopeSmoothingType::Mode1;

    YEnvelopePoint() : YEnvelopePoint(0.0, 0.0) {}
    YEnvelopePoint(double px, double py) : x(px), y(py) { Reset(); }
    // Back to a straight segment and an unrounded corner; FixedX, FixedY,
    // Selected and the unnamed bits keep their state.
    void Reset();
    // What the curvature does for the point's type: "25%", "50% x -10%",
    // "16 stairs", "1 pulse"; empty for types without curvature.
    YString GetCurvatureText() const;
    // Writes or reads one "Point" element. With LockSides the second
    // smoothing width is not stored: it follows the first.
    void Serialize(const YXmlArchive& archive);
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
    bool drawingMode = false;
    bool snapToGridX = false;
    bool snapToGridY = false;

    // Appends a new point and returns it.
    YEnvelopePoint& Add(double x, double y);
    // The same with the flags given in place of the new point's.
    YEnvelopePoint& Add(double x, double y, uint8 flags);
    // Appends (minX, yStart) and (maxX, yEnd), both flagged FixedX only.
    void AddEndPoints(double yStart, double yEnd);
    int32 CountSelected() const;
    // The index of the point object, -1 when it is not in the list.
    int32 IndexOf(const YEnvelopePoint* point) const;
    // Appends the selected points, or every point when none is selected.
    void GetTargetPoints(YList<YEnvelopePoint*>& target);
    // The span around point i that the corner smoothing replaces. Throws
    // "Index out of range." for an index outside the list.
    void GetSmoothingSpan(int32 i, double& left, double& right) const;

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
    // Maps the y values of all points so that the span of their y values
    // fills the y range: the lowest lands on minY, the highest on maxY.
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
    // (1e-10 apart; fixed and pinned points stay): a point at or before its
    // predecessor moves just after it, else one at or after its successor
    // just before it. Sorts when the clamping found the points out of order.
    void Normalize();
    // Ascending x; of two points within 1e-50 a fixed and protected one goes
    // after one that is not. Keeps the order of equal points.
    void Sort();

    // Writes the drawing and snap flags and appends one "Point" child per
    // point; or reads them back, replacing the points, and normalises the
    // list into its ranges (which are not stored).
    void Serialize(const YXmlArchive& archive);
    // One pixel from each border, the curve across the drawer in its
    // standard colour 1, anti-aliased, with the pixel operation op. A
    // drawer of less than 3 by 3 pixels, or a y range of no height, gets
    // nothing.
    void DrawPreviewCurve(YDrawer& drawer, uint32 op) const;
};
