/*
 * Edits and measures an envelope curve held as a list of owned points. Adding, scaling and
 * offsetting neither clamp nor sort, so Normalize is the step that clamps a changed list,
 * separates points that share an x and may then sort. The segment, smoothing and move-limit
 * queries read neighbours by index and count on ascending x. Type codes index the tables at the
 * top, so they are range-checked first.
 */
#include "editors/graph/YEnvelopePoints.h"

#include <cmath>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"

namespace {

constexpr double kSameX = 1e-50;
constexpr double kOutside = 1e-20;
// Far larger than kSameX, so two points pulled apart by this no longer count as duplicates or as
// ties in Sort.
constexpr double kSeparation = 1e-10;
// Stands for a missing neighbour, yet is finite: in GetSmoothingSpan a zero width times this gives
// 0, where infinity would give NaN.
constexpr double kUnlimited = 1.7e308;

bool Removable(uint8 flags) {
    return (flags & (YEnvelopePoint::kFixed | YEnvelopePoint::kProtected)) == 0;
}

bool FixedAndProtected(uint8 flags) {
    const uint8 both = YEnvelopePoint::kFixed | YEnvelopePoint::kProtected;
    return (flags & both) == both;
}

// Indexed by type code, so the rows must stay in the order of the enumerators. The number combines
// Properties bits: 6 is UsesCurvature with HandleOnCurve, 3 is UsesCurvatureX with UsesCurvature.
const YEnvelopePointTypeInfo kPointTypeInfo[YEnvelopePointType::kCount] = {
    {6, "Fastest, minimal curvature freedom."},
    {6, "Fast, average curvature freedom."},
    {6, "Very slow, very high curvature freedom."},
    {3, "Normal speed, curvature adjustable in both axes."},
    {4, "Fast, no curvature, provides smooth connection between neighboring segments."},
    {4, "Fast, no curvature, provides smooth connection between neighboring segments."},
    {2, "Stairs-like image, curvature controls number of stairs."},
    {2, "Pulses, curvature controls number of pulses."},
};

const char* const kSmoothingDescriptions[YEnvelopeSmoothingType::kCount] = {
    "Slower, but usually gives less unnecessary curving.",
    "Faster, but can give unnecessary curving.",
};

[[noreturn]] void ThrowInvalidType() {
    throw YException(YString(), YString("Invalid control point type."), 0);
}

}  // namespace

YString YEnvelopePointType::Name(int32 code) {
    if (code < 0 || code >= kCount) ThrowInvalidType();
    return YEnumName(YEnvelopePointType::Enum(code));
}

YString YEnvelopeSmoothingType::Name(int32 code) {
    if (code < 0 || code >= kCount) throw YException(YString(), YString("Invalid argument."), 0);
    return YEnumName(YEnvelopeSmoothingType::Enum(code));
}

const char* YEnvelopeSmoothingType::Description(int32 code) {
    if (code < 0 || code >= kCount) throw YException(YString(), YString("Invalid argument."), 0);
    return kSmoothingDescriptions[code];
}

const YEnvelopePointTypeInfo& YEnvelopePointTypeInfo::Of(int32 type) {
    if (type < 0 || type >= YEnvelopePointType::kCount) ThrowInvalidType();
    return kPointTypeInfo[type];
}

void YEnvelopePoint::Reset() {
    cx = 0.0;
    c = 0.0;
    smoothX1 = 0.0;
    smoothX2 = 0.0;
    type = YEnvelopePointType::Mode2;
    smoothingType = YEnvelopeSmoothingType::Mode1;
    // LockSides and Proportional are set again right after being cleared, so Locked is the one bit
    // that ends up cleared.
    flags = uint8((flags & ~(LockSides | Proportional | Locked)) | LockSides | Proportional);
}

namespace {

// Halves go up.
YString RoundedText(double v) {
    // For -2.5 the floor is -3 and the difference 0.5, so the result is -2. Adding 0.0 turns a
    // negative zero into a plain one.
    const double f = std::floor(v);
    return YString::FromDouble((v - f >= 0.5 ? f + 1.0 : f) + 0.0, 0);
}

// Squaring makes the sign of c irrelevant: 0.5 and -0.5 both give 0.25 * 64 = 16. Rounded results
// below 2, zero included, use the singular text.
YString CountText(double c, const char* one, const char* many) {
    const double v = c * c * 64.0;
    const double f = std::floor(v);
    const double n = v - f >= 0.5 ? f + 1.0 : f;
    if (n < 2.0) return YString(one);
    return YString::Concat(YString::FromDouble(n, 0), YString(many));
}

}  // namespace

YString YEnvelopePoint::GetCurvatureText() const {
    switch (type) {
        case YEnvelopePointType::Mode1:
        case YEnvelopePointType::Mode2:
        case YEnvelopePointType::Mode3:
            return YString::Concat(RoundedText(100.0 * c), YString("%"));
        case YEnvelopePointType::Free1:
            return YFormat::Create(YString("{0}% x {1}%"))
                .Arg(RoundedText(100.0 * cx))
                .Arg(RoundedText(100.0 * c))
                .GetResult();
        case YEnvelopePointType::Stairs:
            return CountText(c, "1 stair", " stairs");
        case YEnvelopePointType::Pulses:
            return CountText(c, "1 pulse", " pulses");
        default:
            return YString();
    }
}

YEnvelopePoint& YEnvelopePoints::Add(double x, double y) {
    // The list stores pointers, so the returned reference survives later additions and ends with
    // the point's deletion.
    YEnvelopePoint* point = new YEnvelopePoint(x, y);
    points.Add(point);
    return *point;
}

YEnvelopePoint& YEnvelopePoints::Add(double x, double y, uint8 flags) {
    YEnvelopePoint& point = Add(x, y);
    // Replaces the LockSides and Proportional bits set by Reset, so a caller wanting them must
    // pass them.
    point.flags = flags;
    return point;
}

// Only appends, so an empty list beforehand keeps x ascending. FixedX exempts both points from
// separation in Normalize and from DeleteSelected.
void YEnvelopePoints::AddEndPoints(double yStart, double yEnd) {
    Add(minX, yStart, YEnvelopePoint::FixedX);
    Add(maxX, yEnd, YEnvelopePoint::FixedX);
}

int32 YEnvelopePoints::CountSelected() const {
    int32 n = 0;
    for (int32 i = 0; i < points.count; ++i) {
        if ((Point(i).flags & YEnvelopePoint::Selected) != 0) ++n;
    }
    return n;
}

int32 YEnvelopePoints::IndexOf(const YEnvelopePoint* point) const {
    for (int32 i = 0; i < points.count; ++i) {
        if (points.items[i] == point) return i;
    }
    return -1;
}

void YEnvelopePoints::GetTargetPoints(YList<YEnvelopePoint*>& target) {
    const bool all = CountSelected() == 0;
    for (int32 i = 0; i < points.count; ++i) {
        if (all || (Point(i).flags & YEnvelopePoint::Selected) != 0) target.Add(points.items[i]);
    }
}

void YEnvelopePoints::GetSmoothingSpan(int32 i, double& left, double& right) const {
    const int32 n = points.count;
    if (i < 0 || i >= n) YListDetail::ThrowIndexOutOfRange();
    const YEnvelopePoint& p = Point(i);
    const double x = p.x;
    double lo = x;
    double hi = x;
    // Both sides take the smaller half distance. With neighbours at 0 and 1 and the point at 0.4,
    // h is 0.2 and the span 0.2 to 0.6; without the flag it is 0.2 to 0.7.
    if ((p.flags & YEnvelopePoint::Proportional) != 0) {
        double h = kUnlimited;
        if (i > 0) h = std::fmin((x - Point(i - 1).x) / 2.0, kUnlimited);
        if (i < n - 1) h = std::fmin(h, (Point(i + 1).x - x) / 2.0);
        lo = x - h;
        hi = x + h;
    } else if (n > 1) {
        // An end point's open side mirrors the other one, so the neighbour sides are computed
        // first. A lone point skips this branch and keeps a span of no width.
        if (i > 0) lo = (Point(i - 1).x + x) / 2.0;
        if (i < n - 1) hi = (x + Point(i + 1).x) / 2.0;
        if (i == 0) lo = x - (hi - x);
        if (i == n - 1) hi = x + (x - lo);
    }
    const double s1 = p.smoothX1;
    const double s2 = (p.flags & YEnvelopePoint::LockSides) != 0 ? p.smoothX1 : p.smoothX2;
    // A width of 0 stays on the point and 1 reaches the full half span: with x 0.4, lo 0.2 and s1
    // 0.5, left is 0.3.
    left = (1.0 - s1) * x + s1 * lo;
    right = (1.0 - s2) * x + s2 * hi;
}

int32 YEnvelopePoints::FindSegment(double x) const {
    const int32 n = points.count;
    if (n <= 0) return n;
    if (x < Point(0).x) return -1;
    for (int32 i = 1; i < n; ++i) {
        // Strictly greater, so a point's own x belongs to the segment it starts. With x values 0,
        // 0.5 and 1, looking up 0.5 gives 1 and looking up 1 gives 3.
        if (Point(i).x > x) return i - 1;
    }
    return n;
}

bool YEnvelopePoints::IsFlat(double y) const {
    for (int32 i = points.count - 1; i >= 0; --i) {
        if (!(std::fabs(Point(i).y - y) < 1e-50)) return false;
    }
    return true;
}

void YEnvelopePoints::Scale(const double factors[2]) {
    for (int32 i = 0; i < points.count; ++i) {
        Point(i).x *= factors[0];
        Point(i).y *= factors[1];
    }
}

void YEnvelopePoints::ScaleX(double factor, bool withRange) {
    if (withRange) {
        minX *= factor;
        maxX *= factor;
    }
    for (int32 i = 0; i < points.count; ++i) Point(i).x *= factor;
}

void YEnvelopePoints::ScaleY(double factor, bool withRange) {
    if (withRange) {
        minY *= factor;
        maxY *= factor;
    }
    for (int32 i = 0; i < points.count; ++i) Point(i).y *= factor;
}

void YEnvelopePoints::Offset(const double delta[2], bool withRange) {
    if (withRange) {
        minX += delta[0];
        maxX += delta[0];
        minY += delta[1];
        maxY += delta[1];
    }
    for (int32 i = 0; i < points.count; ++i) {
        Point(i).x += delta[0];
        Point(i).y += delta[1];
    }
}

void YEnvelopePoints::StretchY() {
    const int32 n = points.count;
    if (n < 2) return;
    double lo = Point(0).y;
    double hi = lo;
    for (int32 i = 1; i < n; ++i) {
        const double y = Point(i).y;
        if (y < lo) lo = y;
        if (y > hi) hi = y;
    }
    // A flat curve is left alone, as its zero height would be the divisor below.
    if (!(lo < hi - 1e-20)) return;
    // With values from 0.2 to 0.6 and a range of 0 to 1, k is 2.5 and 0.4 becomes 0.5.
    const double k = (maxY - minY) / (hi - lo);
    // The lowest value lands on minY and the highest on maxY.
    for (int32 i = 0; i < n; ++i) Point(i).y = (Point(i).y - lo) * k + minY;
}

void YEnvelopePoints::GetMoveLimits(int32 index, double& lower, double& upper) const {
    const int32 n = points.count;
    if (index < 0 || index >= n) YListDetail::ThrowIndexOutOfRange();
    const YEnvelopePoint& p = Point(index);
    const double x = p.x;
    if ((p.flags & YEnvelopePoint::kSymmetric) != 0) {
        double h = kUnlimited;
        if (index >= 1) {
            h = (Point(index - 1).x + x) * -0.5 + x;
            if (h > kUnlimited) h = kUnlimited;
        }
        if (index < n - 1) {
            const double right = (x + Point(index + 1).x) * 0.5 - x;
            if (right < h) h = right;
        }
        lower = x - h;
        upper = h + x;
        return;
    }
    if (index > 0) lower = (Point(index - 1).x + x) * 0.5;
    if (index < n - 1) upper = (Point(index + 1).x + x) * 0.5;
    // The mirrored side reads the neighbour side, so that one is set first. A first point at 0
    // with its neighbour at 1 gets upper 0.5, then lower -0.5.
    if (index < 1) lower = x - (upper - x);
    if (index >= n - 1) upper = x + (x - lower);
}

void YEnvelopePoints::SelectAll() {
    for (int32 i = 0; i < points.count; ++i) Point(i).flags |= YEnvelopePoint::kSelected;
}

void YEnvelopePoints::DeselectAll() {
    for (int32 i = 0; i < points.count; ++i) Point(i).flags &= uint8(~YEnvelopePoint::kSelected);
}

void YEnvelopePoints::DeleteSelected() {
    // Backwards, so that a deletion does not shift points still to be visited.
    for (int32 i = points.count - 1; i >= 0; --i) {
        const uint8 flags = Point(i).flags;
        if ((flags & YEnvelopePoint::kSelected) != 0 && Removable(flags)) points.Delete(i);
    }
}

void YEnvelopePoints::RemoveDuplicates() {
    int32 i = 1;
    while (i < points.count) {
        const YEnvelopePoint& before = Point(i - 1);
        const YEnvelopePoint& p = Point(i);
        if (std::fabs(before.x - p.x) < kSameX && std::fabs(before.y - p.y) < kSameX) {
            // The index stays, so the next point meets the same predecessor and a run shrinks to
            // its first point.
            points.Delete(i);
        } else {
            ++i;
        }
    }
}

void YEnvelopePoints::RemoveOutside() {
    int32 i = 0;
    while (i < points.count) {
        const YEnvelopePoint& p = Point(i);
        if (p.x < minX - kOutside || p.x - kOutside > maxX || p.y < minY - kOutside || p.y - kOutside > maxY) {
            points.Delete(i);
        } else {
            ++i;
        }
    }
}

void YEnvelopePoints::Normalize() {
    bool outOfOrder = false;
    double previous = minX;
    for (int32 i = 0; i < points.count; ++i) {
        YEnvelopePoint& p = Point(i);
        // A NaN coordinate ends up on the upper bound, since fmin returns its other operand.
        p.x = std::fmax(minX, std::fmin(maxX, p.x));
        p.y = std::fmax(minY, std::fmin(maxY, p.y));
        if (p.x < previous) outOfOrder = true;
        previous = p.x;
    }

    int32 i = 0;
    while (i < points.count) {
        YEnvelopePoint& p = Point(i);
        if ((p.flags & (YEnvelopePoint::kFixed | YEnvelopePoint::kPinned)) != 0) {
            ++i;
            continue;
        }
        // Works in list order, so the predecessor is already settled. Of two free points at 0.5
        // with room around them, the first moves to 0.5 - 1e-10 and the second then needs no move.
        if (i > 0 && Point(i - 1).x >= p.x) {
            p.x = Point(i - 1).x + kSeparation;
            // A point pushed past the range is dropped; its successor takes index i, so the index
            // must not advance.
            if (p.x > maxX) {
                points.Delete(i);
                continue;
            }
        } else if (i < points.count - 1 && p.x >= Point(i + 1).x) {
            p.x = Point(i + 1).x - kSeparation;
            if (p.x < minX) {
                points.Delete(i);
                continue;
            }
        }
        ++i;
    }

    if (outOfOrder) Sort();
}

void YEnvelopePoints::Sort() {
    points.ShakerSort([](const YEnvelopePoint* a, const YEnvelopePoint* b) -> int32 {
        const double d = a->x - b->x;
        if (d > kSameX) return 1;
        if (d < -kSameX) return -1;
        // On a tie, 1 puts a after b; the reverse pairing gives 0, as it is already in the wanted
        // order.
        return FixedAndProtected(a->flags) && !FixedAndProtected(b->flags) ? 1 : 0;
    });
}
