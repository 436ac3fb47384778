/*
 * Turns a list of envelope points into a chain of curve items and evaluates it at single positions
 * or over blocks of samples. Build makes a constant before the first point, an item per segment
 * and a constant tail, then fills in the smooth segments and finally rounds corners. An item is in
 * charge up to its endX, where the next takes over. Evaluation and rendering share a cursor that
 * moves forward through the items, so a caller that goes back to a smaller x must call
 * SeekBackward first.
 */
#include "editors/graph/YEnvelopeComputer.h"

#include <cmath>
#include <limits>
#include <vector>

#include "app/YModule.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopePoints.h"
#include "routines/YVectorRoutines.h"

namespace {

// End position of the last item, which no ordinary x reaches.
constexpr double kUnlimited = 1.7e308;
// Distance between the two evaluations from which the default slopes are taken.
constexpr double kSlopeStep = 1e-10;
// Segments up to this width count as jumps; dividing by their width would give huge slopes.
constexpr double kZeroWidth = 1e-8;

typedef YEnvelopeComputer::Item Item;

// Toward zero into 32 bits; out-of-range values stop at the limits and NaN
// gives 0, so a far-away position cannot overflow the conversion.
int32 Trunc32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32>::min();
    return int32(v);
}

template <class T>
void Fill(T* out, double value, int32 n) {
    const T v = T(value);
    for (int32 i = 0; i < n; ++i) out[i] = v;
}

// Adds a fixed step per sample instead of multiplying anew. The running value stays double even
// for float output.
template <class T>
void RenderLinear(const YEnvelopeComputer::ItemLinear& item, T* out, double x0, double dx, int32 n) {
    double v = item.slope * x0 + item.offset;
    const double step = item.slope * dx;
    for (int32 i = 0; i < n; ++i) {
        out[i] = T(v);
        v += step;
    }
}

// Calls the item's Evaluate for each sample, for the items and processors without a vector
// routine.
template <class T>
void RenderPerSample(const Item& item, T* out, double x0, double dx, int32 n) {
    double x = x0;
    for (int32 i = 0; i < n; ++i) {
        out[i] = T(item.Evaluate(x));
        x += dx;
    }
}

// Stairs and pulses: fills each step's samples at once.
template <class T, class LevelOf>
void RenderSteps(T* out, double x, double dx, int32 n, double start, double width, double widthReciprocal,
                 LevelOf levelOf) {
    while (n > 0) {
        // With start 0, width 0.5, x = 0.125 and dx = 0.125, j is 0 and the run is 3 samples; the
        // next one, at 0.5, belongs to step 1.
        const int32 j = Trunc32((x - start) * widthReciprocal);
        // The samples before the step's end; a sample exactly on the end
        // belongs to the next step, as Evaluate has it.
        const double runLength = std::ceil((start + (double(j) + 1.0) * width - x) / dx);
        // A zero step or a position behind the step still writes one sample,
        // so the loop always ends.
        int32 run = n;
        // The comparison is made in double, so a huge or infinite length is never cast to an
        // integer.
        if (runLength < double(n)) run = runLength >= 1.0 ? int32(runLength) : 1;
        Fill(out, levelOf(j), run);
        x += double(run) * dx;
        out += run;
        n -= run;
    }
}

double StairsLevel(const YEnvelopeComputer::ItemStairs& s, int32 j) { return s.y0 + double(j) * s.stepHeight; }
double PulsesLevel(const YEnvelopeComputer::ItemPulses& p, int32 j) {
    // Even half periods take the first level, the others the second.
    return (j % 2) == 0 ? p.firstLevel : p.secondLevel;
}

[[noreturn]] void ThrowInvalidType() {
    throw YException(YString(), YString("Invalid control point type."), 0);
}

// 64 c^2 to the nearest integer, halves going up.
double StepCount(double c) {
    // c = 0.25 gives 4 and c = 0.1 gives 0.64, rounded to 1. The square drops the sign of c.
    const double v = 64.0 * c * c;
    const double f = std::floor(v);
    return v - f >= 0.5 ? f + 1.0 : f;
}

// Like the other Make functions, returns a new item that the caller has to hand to the owning
// list.
Item* MakeConstant(double endX, double value) {
    YEnvelopeComputer::ItemConstant* item = new YEnvelopeComputer::ItemConstant;
    item->endX = endX;
    item->value = value;
    return item;
}

// Cubic through both end points with the slopes m0 and m1 there. The SSE item holds the same curve
// and differs in how it renders blocks.
Item* MakeCubic(double x0, double y0, double m0, double x1, double y1, double m1, double endX) {
    YCubicCurve curve;
    curve.InitHermite(x0, y0, m0, x1, y1, m1);
    if (YCpuHasSSE2) {
        YEnvelopeComputer::ItemCubicSSE* item = new YEnvelopeComputer::ItemCubicSSE;
        item->endX = endX;
        item->curve = curve;
        return item;
    }
    YEnvelopeComputer::ItemCubic* item = new YEnvelopeComputer::ItemCubic;
    item->endX = endX;
    item->curve = curve;
    return item;
}

// Quadratic Bezier whose control point (qx, qy) is where the tangents of both ends meet.
Item* MakeBezier(double x0, double y0, double qx, double qy, double x1, double y1, double endX) {
    YEnvelopeComputer::ItemBezier* item =
        YCpuHasSSE2 ? new YEnvelopeComputer::ItemBezierSSE : new YEnvelopeComputer::ItemBezier;
    item->endX = endX;
    item->curve.Init(x0, y0, qx, qy, x1, y1);
    return item;
}

// The segment from p to q of one of the curvature types.
Item* MakeCurvatureSegment(const YEnvelopePoint& p, const YEnvelopePoint& q) {
    // The segment must be wider than kZeroWidth, since dx is a divisor below; Build handles
    // narrower ones itself.
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const int32 properties = YEnvelopePointTypeInfo::Of(p.type).properties;
    // Between equal levels the curvature has nothing to bend, so a constant will do.
    if (std::fabs(dy) < 1e-20) return MakeConstant(q.x, p.y);
    bool curved = false;
    // A curvature counts only if the point's type uses it; a value left in an unused field does
    // not stop the segment from becoming a straight line.
    if ((properties & YEnvelopePointTypeInfo::UsesCurvatureX) != 0 && !(std::fabs(p.cx) < 1e-20)) curved = true;
    if ((properties & YEnvelopePointTypeInfo::UsesCurvature) != 0 && !(std::fabs(p.c) < 1e-20)) curved = true;
    if (!curved) {
        YEnvelopeComputer::ItemLinear* item = new YEnvelopeComputer::ItemLinear;
        item->endX = q.x;
        item->slope = dy / dx;
        // Chosen so that slope * x + offset gives p.y at p.x.
        item->offset = p.y - item->slope * p.x;
        return item;
    }
    switch (p.type) {
        case YEnvelopePointType::Mode1: {
            YEnvelopeComputer::ItemQuadratic* item =
                YCpuHasSSE2 ? new YEnvelopeComputer::ItemQuadraticSSE : new YEnvelopeComputer::ItemQuadratic;
            item->endX = q.x;
            // Curvature scales the starting slope against the chord: c = 1 starts flat, c = -1
            // starts twice as steep as the chord, and values near 0 come close to the line.
            item->curve.InitSlope(p.x, p.y, (dy / dx) * (1.0 - p.c), q.x, q.y);
            return item;
        }
        case YEnvelopePointType::Mode2: {
            YEnvelopeComputer::ItemFourthOrder* item =
                YCpuHasSSE2 ? new YEnvelopeComputer::ItemFourthOrderSSE : new YEnvelopeComputer::ItemFourthOrder;
            item->endX = q.x;
            const double c = p.c;
            YFourthOrderCurve& f = item->curve;
            // The coefficients describe a curve from (0, 0) to (1, 1), so with E = 0 they must add
            // up to 1, as both branches do. c = 1 gives u^4, and c = -1 its mirror image 1 - (1 -
            // u)^4. MapToSegment then needs all five to be set.
            if (c <= 0.0) {
                f.A = c;
                f.B = -4.0 * c;
                f.C = 6.0 * c;
                f.D = 1.0 - 3.0 * c;
            } else {
                f.A = c;
                f.B = 0.0;
                f.C = 0.0;
                f.D = 1.0 - c;
            }
            f.E = 0.0;
            f.MapToSegment(p.x, p.y, q.x, q.y);
            return item;
        }
        case YEnvelopePointType::Mode3: {
            YEnvelopeComputer::ItemExponencial* item = new YEnvelopeComputer::ItemExponencial;
            item->endX = q.x;
            item->minusX0 = -p.x;
            item->widthReciprocal = 1.0 / dx;
            item->y0 = p.y;
            item->dy = dy;
            // The exponent is 1 at c = 0, above 1 for positive c, which sags below the line of a
            // rising segment, and below 1 for negative c, which bulges above it.
            item->k = std::exp(3.0 * p.c);
            item->kReciprocal = 1.0 / item->k;
            return item;
        }
        default:  // Free1
            // Curvatures of 0 put the control point at the segment's middle; cx = -1 with c = 1
            // puts it at (p.x, q.y).
            return MakeBezier(p.x, p.y, p.x + dx * (p.cx + 1.0) / 2.0, p.y + dy * (p.c + 1.0) / 2.0, q.x, q.y, q.x);
    }
}

// A point's tangent from its neighbours: flat at a valley, the mean of the
// two chords elsewhere.
double NeighbourSlope(const YEnvelopePoint& a, const YEnvelopePoint& b, const YEnvelopePoint& c) {
    // A neighbour at the same x has no chord. This also covers the first and last point, whose
    // missing neighbour is replaced by the point itself through the clamped index.
    if (std::fabs(a.x - b.x) < 1e-50 || std::fabs(b.x - c.x) < 1e-50) return 0.0;
    // A point no higher than its lower neighbour gets a flat tangent, so the curve does not dip
    // below it there.
    if (b.y - 1e-20 <= std::fmin(a.y, c.y)) return 0.0;
    // For (0, 0), (1, 1), (2, 1) the chords have slopes 1 and 0, so the tangent is 0.5.
    return ((c.y - b.y) / (c.x - b.x) + (b.y - a.y) / (b.x - a.x)) / 2.0;
}

// The two overloads let the RenderRuns template reach the virtual method for its sample type.
void RenderItem(const Item& item, float* out, double x0, double dx, int32 n) { item.RenderFloat(out, x0, dx, n); }
void RenderItem(const Item& item, double* out, double x0, double dx, int32 n) { item.RenderDouble(out, x0, dx, n); }

// A smooth segment whose item cannot be made yet: its index in the item list and the points around
// it, the segment running from k1 to k.
struct Pending {
    int32 place;
    int32 type;
    int32 k2, k1, k, kNext;
};

}  // namespace

// --- Items ---

double Item::Evaluate(double) const { return 0.0; }
// The base versions write nothing, so an item type has to override them to produce samples.
void Item::RenderDouble(double*, double, double, int32) const {}
void Item::RenderFloat(float*, double, double, int32) const {}

// Difference quotient over kSlopeStep that looks back from x, so at an item's end it stays within
// the item; GetSlopeRight looks ahead in the same way for an item's start.
double Item::GetSlopeLeft(double x) const {
    return (Evaluate(x) - Evaluate(x - kSlopeStep)) * (1.0 / kSlopeStep);
}

double Item::GetSlopeRight(double x) const {
    return (Evaluate(x + kSlopeStep) - Evaluate(x)) * (1.0 / kSlopeStep);
}

void YEnvelopeComputer::ItemConstant::RenderDouble(double* out, double, double, int32 n) const { Fill(out, value, n); }
void YEnvelopeComputer::ItemConstant::RenderFloat(float* out, double, double, int32 n) const { Fill(out, value, n); }

void YEnvelopeComputer::ItemLinear::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderLinear(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemLinear::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderLinear(*this, out, x0, dx, n);
}

void YEnvelopeComputer::ItemQuadratic::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemQuadratic::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemQuadraticSSE::RenderDouble(double* out, double x0, double dx, int32 n) const {
    // The routine gets the address of A and reads the coefficients from there, so the order of the
    // curve's fields matters. The SSE items below pass theirs in the same way, and none of them
    // calls a routine without samples.
    if (n > 0) asm_InterpolationQuadratic(&curve.A, out, &x0, &dx, n);
}
void YEnvelopeComputer::ItemQuadraticSSE::RenderFloat(float* out, double x0, double dx, int32 n) const {
    if (n > 0) asm_InterpolationQuadraticFloat(&curve.A, out, &x0, &dx, n);
}

void YEnvelopeComputer::ItemCubic::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemCubic::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemCubicSSE::RenderDouble(double* out, double x0, double dx, int32 n) const {
    if (n > 0) asm_InterpolationCubic(&curve.A, out, &x0, &dx, n);
}
void YEnvelopeComputer::ItemCubicSSE::RenderFloat(float* out, double x0, double dx, int32 n) const {
    if (n > 0) asm_InterpolationCubicFloat(&curve.A, out, &x0, &dx, n);
}

// Exact derivative of the fourth-order polynomial, without a difference quotient.
double YEnvelopeComputer::ItemFourthOrder::Slope(double x) const {
    const double x2 = x * x;
    return ((4.0 * curve.A) * x) * x2 + x2 * (3.0 * curve.B) + (curve.C + curve.C) * x + curve.D;
}
void YEnvelopeComputer::ItemFourthOrder::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemFourthOrder::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemFourthOrderSSE::RenderDouble(double* out, double x0, double dx, int32 n) const {
    if (n > 0) asm_InterpolationFourthOrder(&curve.A, out, &x0, &dx, n);
}
void YEnvelopeComputer::ItemFourthOrderSSE::RenderFloat(float* out, double x0, double dx, int32 n) const {
    if (n > 0) asm_InterpolationFourthOrderFloat(&curve.A, out, &x0, &dx, n);
}

void YEnvelopeComputer::ItemBezier::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemBezier::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemBezierSSE::RenderDouble(double* out, double x0, double dx, int32 n) const {
    if (n <= 0) return;
    // For a straight curve the coefficients serve as a plain quadratic in x; otherwise the routine
    // also needs the solution data to find the curve parameter for an x.
    if (curve.straight != 0) {
        asm_InterpolationQuadratic(curve.Coefficients(), out, &x0, &dx, n);
    } else {
        asm_InterpolationBezierQuadratic(curve.Coefficients(), curve.Solution(), out, &x0, &dx, n);
    }
}
void YEnvelopeComputer::ItemBezierSSE::RenderFloat(float* out, double x0, double dx, int32 n) const {
    if (n <= 0) return;
    if (curve.straight != 0) {
        asm_InterpolationQuadraticFloat(curve.Coefficients(), out, &x0, &dx, n);
    } else {
        asm_InterpolationBezierQuadraticFloat(curve.Coefficients(), curve.Solution(), out, &x0, &dx, n);
    }
}

double YEnvelopeComputer::ItemExponencial::Evaluate(double x) const {
    // Before the start the power of a negative base is undefined: the segment
    // holds its start value there.
    const double u = std::fmax(0.0, (x + minusX0) * widthReciprocal);
    // Computes 1 - (1 - u^k)^(1/k): u = 0.5 with k = 2 gives 1 - sqrt(0.75) = 0.134 of the way.
    const double a = std::pow(u, k);
    // Past the segment's end 1 - a is negative; the limit holds the end value there instead of
    // giving NaN.
    const double b = std::pow(std::fmax(0.0, 1.0 - a), kReciprocal);
    return y0 + dy * (1.0 - b);
}
void YEnvelopeComputer::ItemExponencial::RenderDouble(double* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}
void YEnvelopeComputer::ItemExponencial::RenderFloat(float* out, double x0, double dx, int32 n) const {
    RenderPerSample(*this, out, x0, dx, n);
}

double YEnvelopeComputer::ItemStairs::Evaluate(double x) const {
    // Truncation toward zero keeps a position just before x0, such as from rounding, on the first
    // step.
    return y0 + double(Trunc32((x - x0) * stepWidthReciprocal)) * stepHeight;
}
void YEnvelopeComputer::ItemStairs::RenderDouble(double* out, double start, double dx, int32 n) const {
    RenderSteps(out, start, dx, n, x0, stepWidth, stepWidthReciprocal, [this](int32 j) { return StairsLevel(*this, j); });
}
void YEnvelopeComputer::ItemStairs::RenderFloat(float* out, double start, double dx, int32 n) const {
    RenderSteps(out, start, dx, n, x0, stepWidth, stepWidthReciprocal, [this](int32 j) { return StairsLevel(*this, j); });
}

double YEnvelopeComputer::ItemPulses::Evaluate(double x) const {
    return PulsesLevel(*this, Trunc32((x - x0) * halfPeriodReciprocal));
}
void YEnvelopeComputer::ItemPulses::RenderDouble(double* out, double start, double dx, int32 n) const {
    RenderSteps(out, start, dx, n, x0, halfPeriod, halfPeriodReciprocal, [this](int32 j) { return PulsesLevel(*this, j); });
}
void YEnvelopeComputer::ItemPulses::RenderFloat(float* out, double start, double dx, int32 n) const {
    RenderSteps(out, start, dx, n, x0, halfPeriod, halfPeriodReciprocal, [this](int32 j) { return PulsesLevel(*this, j); });
}

// --- Computer ---

YEnvelopeComputer::YEnvelopeComputer(const YEnvelopeComputer& other) : YEnvelopeCurve() { CopyFrom(other); }

YEnvelopeComputer& YEnvelopeComputer::operator=(const YEnvelopeComputer& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Makes deep copies of the items and takes over the cursor, so the copy continues from the same
// position without sharing anything with the source.
void YEnvelopeComputer::CopyFrom(const YEnvelopeComputer& other) {
    if (this == &other) return;
    YList<Item, YItemType::Owned> clones;
    clones.Reserve(other.items.count);
    for (int32 i = 0; i < other.items.count; ++i) {
        Item* clone = other.items.items[i] != nullptr ? other.items.items[i]->Clone() : nullptr;
        // Clones made so far belong to the local list and are freed when this throws.
        if (clone == nullptr) throw YException(YString(), YString("Invalid argument."), 0);
        clones.Add(clone);
    }
    // The clones replace the items only once all of them exist.
    items = std::move(clones);
    cursorX = other.cursorX;
    silenceStart = other.silenceStart;
    cursorIndex = other.cursorIndex;
    minX = other.minX;
    maxX = other.maxX;
}

// Afterwards item k covers the segment from point k - 1 to point k, with item 0 before the first
// point and item n behind the last. The smooth segments and the corner pass rely on these indexes,
// so each segment adds exactly one item, even a zero-width one.
void YEnvelopeComputer::Build(const YEnvelopePoints& points) {
    const int32 n = points.Count();
    // Every segment's type is checked before anything changes, so a refused
    // list leaves the previous curve whole and usable.
    for (int32 k = 0; k + 1 < n; ++k) {
        // The last point starts no segment, so its type is not checked.
        const int32 type = points.Point(k).type;
        if (type < 0 || type >= YEnvelopePointType::kCount) ThrowInvalidType();
    }

    cursorIndex = 0;
    items.Clear();
    minX = points.minX;
    maxX = points.maxX;
    if (n == 0) {
        // Without points the curve is a constant in the middle of the value range.
        items.Add(MakeConstant(kUnlimited, (points.minY + points.maxY) / 2.0));
        return;
    }
    if (n == 1) {
        items.Add(MakeConstant(kUnlimited, points.Point(0).y));
        return;
    }

    auto P = [&points](int32 k) -> const YEnvelopePoint& { return points.Point(k); };
    auto clampIndex = [n](int32 k) { return k < 0 ? 0 : (k > n - 1 ? n - 1 : k); };

    items.Add(MakeConstant(P(0).x, P(0).y));
    std::vector<Pending> pending;
    for (int32 k = 1; k < n; ++k) {
        const YEnvelopePoint& p = P(k - 1);
        const YEnvelopePoint& q = P(k);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        // Must come before the switch, as its cases divide by dx or by a step width derived from
        // it. The constant keeps the index in line, and the level jumps at q.x.
        if (std::fabs(dx) <= kZeroWidth) {
            items.Add(MakeConstant(q.x, p.y));
            continue;
        }
        switch (p.type) {
            case YEnvelopePointType::Stairs: {
                const double s = StepCount(p.c);
                // A single step is a constant that jumps at q.x, like a zero-width segment.
                if (s <= 1.0) {
                    items.Add(MakeConstant(q.x, p.y));
                    break;
                }
                ItemStairs* item = new ItemStairs;
                item->endX = q.x;
                item->x0 = p.x;
                item->y0 = p.y;
                item->stepWidth = dx / s;
                item->stepWidthReciprocal = 1.0 / item->stepWidth;
                // c = 0.25 from 0 to 1 gives four steps at 0, 0.25, 0.5 and 0.75; the end level is
                // reached by the next item.
                item->stepHeight = dy / s;
                items.Add(item);
                break;
            }
            case YEnvelopePointType::Pulses: {
                const double s = StepCount(p.c);
                // Two half periods per pulse, and at least one whole pulse: c = 0.25 gives 8 half
                // periods.
                const double j = s >= 1.0 ? 2.0 * s : 2.0;
                ItemPulses* item = new ItemPulses;
                item->endX = q.x;
                item->x0 = p.x;
                // The sign of c, lost in StepCount, decides here which level comes first.
                if (p.c - 1e-20 > 0.0) {
                    item->firstLevel = q.y;
                    item->secondLevel = p.y;
                } else {
                    item->firstLevel = p.y;
                    item->secondLevel = q.y;
                }
                item->halfPeriod = dx / j;
                item->halfPeriodReciprocal = 1.0 / item->halfPeriod;
                items.Add(item);
                break;
            }
            case YEnvelopePointType::Smooth1:
            case YEnvelopePointType::Smooth2:
                // Smooth segments need the slopes of their neighbours, and the following item does
                // not exist yet. The null entry reserves the place; clamping matters for k - 2 and
                // k + 1, which can lie outside the list.
                pending.push_back(Pending{items.count, p.type, clampIndex(k - 2), clampIndex(k - 1), clampIndex(k),
                                    clampIndex(k + 1)});
                items.Add(nullptr);
                break;
            default:
                items.Add(MakeCurvatureSegment(p, q));
                break;
        }
    }
    items.Add(MakeConstant(kUnlimited, P(n - 1).y));

    for (const Pending& r : pending) {
        const YEnvelopePoint& a = P(r.k1);
        const YEnvelopePoint& b = P(r.k);
        double sL;
        double sR;
        if (r.type == YEnvelopePointType::Smooth1) {
            // The item before is never null here, because the segments are resolved from left to
            // right.
            sL = items.items[r.place - 1]->GetSlopeLeft(a.x);
            const Item* after = items.items[r.place + 1];
            // Two Smooth1 segments in a row leave the second unresolved at this moment, so the
            // first one ends flat.
            sR = after != nullptr ? after->GetSlopeRight(b.x) : 0.0;
        } else {
            // Smooth2 uses the points instead of the items, so the segments on both sides of a
            // point get the same tangent there.
            sL = NeighbourSlope(P(r.k2), a, b);
            sR = NeighbourSlope(a, b, P(r.kNext));
        }
        // Replaces the reserved null entry, so the indexes of the other items do not change.
        items.items[r.place] = MakeCubic(a.x, a.y, sL, b.x, b.y, sR, b.x);
    }

    // Corner smoothing, from the last point back so that the indexes of the
    // points still to visit stay those of their items.
    silenceStart = kUnlimited;
    // Becomes true once a point or corner that is not silent is met. Until then each zero point
    // moves silenceStart further left: levels 1, 0, 0 at x = 0, 1, 2 give 1.
    bool nonZero = false;
    for (int32 i = n - 1; i >= 0; --i) {
        const YEnvelopePoint& p = P(i);
        // A point at a jump has a neighbour at its own x, which leaves no room for a corner.
        if ((i + 1 < n && std::fabs(P(i + 1).x - p.x) <= kZeroWidth) ||
            (i > 0 && std::fabs(p.x - P(i - 1).x) <= kZeroWidth)) {
            continue;
        }
        if (std::fabs(p.y) >= 1e-50) {
            nonZero = true;
        } else if (!nonZero) {
            silenceStart = p.x;
        }
        if (std::fabs(p.smoothX2) < 1e-5 && std::fabs(p.smoothX1) < 1e-5) continue;
        if (p.smoothingType != YEnvelopeSmoothingType::Mode1 && p.smoothingType != YEnvelopeSmoothingType::Mode2) {
            continue;
        }
        double a;
        double b;
        points.GetSmoothingSpan(i, a, b);
        // Before the insertion items[i] ends at point i and items[i + 1] starts there.
        Item* before = items.items[i];
        Item* after = items.items[i + 1];
        const double yL = before->Evaluate(a);
        const double yR = after->Evaluate(b);
        // Both sides already run at the point's own level, so there is no corner to round.
        if (std::fabs(yL - yR) < 1e-50 && std::fabs(yL - p.y) < 1e-50) continue;
        const double sL = before->GetSlopeLeft(a);
        const double sR = after->GetSlopeRight(b);
        Item* corner = nullptr;
        if (p.smoothingType == YEnvelopeSmoothingType::Mode1) {
            // Distance from a to the crossing of the two tangents. With a = 0, b = 2, both levels
            // 0 and slopes 1 and -1, t = (0 - 2) / -2 = 1, so the control point is (1, 1).
            // Parallel tangents get a value that fails the next test.
            const double t = std::fabs(sL - sR) >= 1e-50 ? ((yL - yR) - (a - b) * sR) / (sR - sL) : kUnlimited;
            // A crossing outside the span would make the Bezier run backwards in x, so the cubic
            // takes over then.
            if (t >= 1e-10 && t <= (b - a) - 1e-10) corner = MakeBezier(a, yL, a + t, yL + sL * t, b, yR, b);
        }
        // The cubic meets both neighbours in value and slope. It is the normal form for Mode2.
        if (corner == nullptr) corner = MakeCubic(a, yL, sL, b, yR, sR, b);
        items.Insert(i + 1, corner);
        if (std::fabs(yR) < 1e-50 && !nonZero) {
            // The rounded corner can still be above or below zero until b, so silence starts at
            // its end.
            silenceStart = b;
        } else {
            nonZero = true;
        }
        // The corner takes over from a. Its own endX is b, where the item after it continues with
        // its formula unchanged.
        before->endX = a;
    }
    cursorX = minX;
}

// Stops at the item whose end lies beyond x; an x exactly on an end belongs to the next item. The
// last item is never left, and the index never goes down.
void YEnvelopeComputer::MoveForward(double x) {
    const int32 last = items.count - 1;
    while (cursorIndex < last && x >= items.items[cursorIndex]->endX) ++cursorIndex;
}

double YEnvelopeComputer::ValueAt(double x) {
    if (items.count == 0) return 0.0;  // never built
    MoveForward(x);
    // Recorded so that SeekBackward can tell whether a later x lies behind.
    cursorX = x;
    return items.items[cursorIndex]->Evaluate(x);
}

double YEnvelopeComputer::LeftSlopeAt(double x) {
    if (items.count == 0) return 0.0;  // never built
    MoveForward(x);
    cursorX = x;
    return items.items[cursorIndex]->GetSlopeLeft(x);
}

// Has to be called before a smaller x is evaluated; without it the current item's formula would be
// used outside its own stretch. It does nothing for x at or beyond the last position.
void YEnvelopeComputer::SeekBackward(double x) {
    if (x >= cursorX) return;
    // Brings an index outside the list back into it before the walk.
    if (cursorIndex > items.count - 1) cursorIndex = items.count > 0 ? items.count - 1 : 0;
    while (cursorIndex > 0 && items.items[cursorIndex - 1]->endX > x) --cursorIndex;
    cursorX = x;
}

// Splits a block into runs that each lie within one item, so an item can render many samples in
// one call. The block starts at x0, which must not lie before the cursor's item.
template <class T>
void YEnvelopeComputer::RenderRuns(T* out, double x0, double dx, int32 count, bool snapToItemEnd) {
    if (count > 0 && out == nullptr) throw YException(YString(), YString("Invalid argument."), 0);
    // Refuses negative steps and NaN, since the cursor cannot follow them. A step of 0 is allowed
    // and repeats one position.
    if (count > 0 && !(dx >= 0.0)) throw YException(YString(), YString("Invalid argument."), 0);
    if (items.count == 0) {
        if (count > 0) Fill(out, 0.0, count);
        cursorX = x0;
        return;
    }
    MoveForward(x0);
    const double r = 1.0 / dx;
    double x = x0;
    const int32 last = items.count - 1;
    while (count > 0) {
        const Item* item = items.items[cursorIndex];
        int32 run = count;
        bool ended = false;
        if (cursorIndex < last) {
            // Counts the samples before the item's end: with x = 0.25, dx = 0.25 and an end at 1,
            // k is 3 and the sample at 1 goes to the next item. The last item has no such limit.
            const double k = std::ceil((item->endX - x) * r);
            // Compared in double, so a count too large for an integer is not cast.
            if (k < double(count)) {
                // Decreasing ends (points out of order) give no negative run.
                run = k > 0.0 ? int32(k) : 0;
                ended = true;
            }
        }
        // An item narrower than one step may hold no sample and is then just passed.
        if (run > 0) RenderItem(*item, out, x, dx, run);
        x += double(run) * dx;
        out += run;
        count -= run;
        if (ended) {
            ++cursorIndex;
            // Rounding can leave x slightly before the end, where the next item does not apply
            // yet. Snapping prevents an evaluation before its start, at the price of a tiny shift
            // of the following positions.
            if (snapToItemEnd && x < item->endX) x = item->endX;
        }
    }
    // The position after the last sample, so the next block can continue there without seeking.
    cursorX = x;
}

void YEnvelopeComputer::Render(float* out, double x0, double dx, int32 count) { RenderRuns(out, x0, dx, count, true); }

// Same as Render but without the snap, so positions keep following x0 and dx.
void YEnvelopeComputer::ComputeRange(double* out, double x0, double dx, int32 count) {
    RenderRuns(out, x0, dx, count, false);
}

// Gives the position of segment i's handle. The computer must have been built from the same
// points, and its cursor moves when the handle lies on the curve.
void YEnvelopeSegmentPoint(const YEnvelopePoints& points, YEnvelopeComputer& computer, int32 i, double& x,
                           double& y) {
    if (i < 0 || i + 1 >= points.Count()) YListDetail::ThrowIndexOutOfRange();
    const YEnvelopePoint& p = points.Point(i);
    const YEnvelopePoint& q = points.Point(i + 1);
    if ((YEnvelopePointTypeInfo::Of(p.type).properties & YEnvelopePointTypeInfo::HandleOnCurve) != 0) {
        // An almost vertical segment has no single curve value at its middle, so the mean of the
        // two levels is used.
        if (std::fabs(p.x - q.x) < 1e-5) {
            x = p.x;
            y = (p.y + q.y) / 2.0;
            return;
        }
        x = (p.x + q.x) / 2.0;
        // The cursor may be further right from an earlier call, and ValueAt would not go back by
        // itself.
        computer.SeekBackward(x);
        y = computer.ValueAt(x);
        return;
    }
    // Curvatures of -1, 0 and 1 give p, the middle and q. This is the same point that
    // MakeCurvatureSegment uses as the Bezier control point.
    x = ((1.0 - p.cx) * p.x + (1.0 + p.cx) * q.x) / 2.0;
    y = ((1.0 - p.c) * p.y + (1.0 + p.c) * q.y) / 2.0;
}
