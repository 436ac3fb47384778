/*
 * Builds a dynamics processor's transfer curve as break points in decibels and converts them to
 * amplitudes at the end. The bands become break points between a silent start and the top level,
 * which are sorted by level. Walk then derives the outputs from left to right and adds points
 * where a ratio begins or ends, SilenceFloor cuts off what fell below -140 dB, and the optional
 * gate replaces the lower part. The order matters, as each step reads the levels and outputs left
 * by the one before.
 */
#include "editors/graph/YDynamicsCurve.h"

#include <cmath>
#include <vector>

#include "core/YException.h"
#include "editors/graph/YEnvelopePoints.h"

namespace {

constexpr double kSilence = -140.0;
// Stands for an infinite ratio, since dividing a level difference by it gives practically 0, and
// is the returned threshold when there are no bands.
constexpr double kUnlimited = 1.7e308;

struct BreakPoint {
    double level;   // input dB
    double e;       // the band's ratio for an expansion band, else -1
    double r;       // input dB per output dB of the segment starting here
    double knee;
    double range;   // dB
    double output;  // dB
};

typedef std::vector<BreakPoint> List;

[[noreturn]] void ThrowInvalid() { throw YException(YString(), YString("Invalid argument."), 0); }

// Shifts the half-open range first..end - 1, so the point at end stays where it is.
void MoveOutputs(List& list, int32 first, int32 end, double delta) {
    if (delta == 0.0) return;
    for (int32 i = first; i < end; ++i) list[i].output += delta;
}

// Removes the break points strictly between index 0 and index end.
void RemoveAfterFirst(List& list, int32 end) {
    // With end = 3 this erases indexes 1 and 2; an end of 0 or 1 erases nothing. References into
    // the list are invalid afterwards.
    if (end > 1) list.erase(list.begin() + 1, list.begin() + end);
}

// Bubble sort that runs forwards and backwards in turn until a pass swaps nothing. Equal levels
// are not swapped, so bands with the same threshold keep the caller's order.
void SortByLevel(List& list) {
    const int32 n = int32(list.size());
    if (n < 2) return;
    auto pass = [&list](int32 i) {
        if (list[i].level - list[i + 1].level > 1e-50) {
            std::swap(list[i], list[i + 1]);
            return true;
        }
        return false;
    };
    for (;;) {
        bool swapped = false;
        for (int32 i = 0; i + 1 < n; ++i) swapped |= pass(i);
        if (!swapped) break;
        swapped = false;
        for (int32 i = n - 2; i >= 0; --i) swapped |= pass(i);
        if (!swapped) break;
    }
}

// Goes through the points with P as the finished predecessor of C. An expansion band changes what
// lies below it, so the earlier outputs are shifted or cut away while C stays in place; a
// compression band affects what follows. After a cut the list is start, silence crossing, C, and d
// = 3 continues behind C.
void Walk(List& list) {
    int32 d = 1;
    while (d < int32(list.size())) {
        BreakPoint& p = list[d - 1];
        BreakPoint& c = list[d];
        // r is input per output dB: 20 dB above P at a ratio of 4 raises the output by 5 dB.
        c.output = p.output + (c.level - p.level) / p.r;
        if (c.e > 0.0) {
            // The level at which the expansion ends; a range of 96 lets it run down to silence.
            const double s = std::fabs(c.range - 96.0) < 1e-50 ? kSilence : c.level - c.range;
            // The line may run straight to P only if its range covers the distance and the segment
            // between has slope 1; otherwise a separate point is needed.
            if (s - 1e-20 <= p.level && std::fabs(p.r - 1.0) < 1e-50) {
                // The expansion line reaches back to P.
                const double v = c.output - (c.level - p.level) * c.e;
                if (v < kSilence) {
                    BreakPoint t = c;
                    t.r = c.e;
                    // Where the expansion line crosses silence. A threshold and output of -40 dB
                    // with ratio 2 give -40 - 100 / 2 = -90 dB.
                    t.level = c.level - (c.output + 140.0) / c.e;
                    t.output = kSilence;
                    list.insert(list.begin() + d, t);
                    // The insert moved the crossing to index d, so this drops the points before it
                    // except the first.
                    RemoveAfterFirst(list, d);
                    d = 3;
                } else {
                    p.r = c.e;
                    // Lowers P onto the line and the points before it by the same amount. With P
                    // at -60/-60, C at -40/-40 and ratio 2, v is -80 and they move by -20 dB.
                    MoveOutputs(list, 0, d, v - p.output);
                    d += 1;
                }
            } else {
                BreakPoint t = c;
                // The expansion stops at its range's end, but no lower than halfway between P and
                // C.
                t.level = std::fmax(s, (p.level + c.level) / 2.0);
                t.range = 96.0;
                t.output = c.output - (c.level - t.level) * c.e;
                if (t.output <= kSilence) {
                    t.level = c.level - (c.output + 140.0) / c.e;
                    t.output = kSilence;
                    // t is a finished copy by now, as the erase invalidates p and c.
                    RemoveAfterFirst(list, d);
                    list.insert(list.begin() + 1, t);
                    d = 3;
                } else {
                    t.r = c.e;
                    // The segment above C carries on with the slope that held before the band.
                    c.r = p.r;
                    // Leaves half of the rise from P to C below t. With P at -60/-60, C at
                    // -20/-20, t at -40 and ratio 2, t's output is -60 and delta -20, so P lands
                    // on -80 and slope 1 remains. It is worked out before the insert, which may
                    // reallocate the list under p and c.
                    const double delta = t.output - p.output - (c.output - p.output) / 2.0;
                    list.insert(list.begin() + d, t);
                    MoveOutputs(list, 0, d, delta);
                    d += 2;
                }
            }
        } else {
            const bool last = d == int32(list.size()) - 1;
            if (c.r > 0.0 && !last && list[d + 1].level - 1e-20 > c.level + c.range) {
                // The ratio ends after its range; the slope returns to P's.
                BreakPoint t = c;
                // A band at -30 dB with ratio 4 and range 10 gets a point at -20 dB. The next
                // round computes its output, -27.5 dB if C's is -30.
                t.level = c.level + c.range;
                t.e = -1.0;
                t.range = 96.0;
                t.r = p.r;
                list.insert(list.begin() + d + 1, t);
            }
            d += 1;
        }
    }
}

// Shifted points can lie below -140 dB. The last of the leading ones moves to where its segment
// crosses -140 dB, and those before it are set to silence.
void SilenceFloor(List& list) {
    if (!(list[0].output + 1e-50 < kSilence)) return;
    const int32 n = int32(list.size());
    int32 i = 1;
    while (i < n && !(list[i].output + 1e-50 >= kSilence)) ++i;
    if (i >= n) {
        // Nothing reaches above silence: the whole curve is silent.
        for (BreakPoint& b : list) b.output = kSilence;
        return;
    }
    const int32 j = i - 1;
    BreakPoint& a = list[j];
    const BreakPoint& b = list[i];
    // From -60/-160 to -40/-120 the crossing is at -60 + 20 * 20 / 40 = -50 dB.
    a.level = a.level + (b.level - a.level) * (kSilence - a.output) / (b.output - a.output);
    for (int32 k = 0; k <= j; ++k) list[k].output = kSilence;
}

// Puts two points in place of the curve below the gate's threshold: the threshold with the output
// the curve has there, and the range's end with the floor level. Expects at least two points with
// their final outputs.
void ApplyGate(List& list, const YDynamicsGate& gate) {
    const double g = 20.0 * std::log10(gate.threshold);
    const double h = g - gate.range;
    // A floor of 0 gives minus infinity, which the limit turns into a finite -1000 dB.
    const double l = std::fmax(-1000.0, 20.0 * std::log10(gate.floor));
    const int32 n = int32(list.size());
    // Finds the segment that holds the threshold; k is its upper end, the last point if no inner
    // point reaches that high.
    int32 k = n - 1;
    if (n <= 2) {
        k = 1;
    } else {
        for (int32 i = 1; i <= n - 2; ++i) {
            if (list[i].level + 1e-50 >= g) {
                k = i;
                break;
            }
        }
    }
    const int32 j = k - 1;
    // Reads the ungated curve at the threshold, which must happen before its lower points are
    // removed.
    const double y = list[j].output +
                     (g - list[j].level) / (list[k].level - list[j].level) * (list[k].output - list[j].output);
    RemoveAfterFirst(list, j + 1);
    list.insert(list.begin() + 1, BreakPoint{g, -1.0, 1.0, gate.knee, 96.0, y});
    // Inserted second at the same index, so it ends up before the threshold point.
    list.insert(list.begin() + 1, BreakPoint{h, -1.0, 1.0, gate.knee, 96.0, l});
    // Keeps the start of the curve from lying above the gate's floor.
    list[0].output = std::fmin(list[0].output, l);
}

// Silence becomes an exact 0 instead of 1e-7; -20 dB becomes 0.1.
double ToAmplitude(double db) { return db <= kSilence ? 0.0 : std::pow(10.0, db * 0.05); }

}  // namespace

double YBuildDynamicsCurve(const YDynamicsBand* bands, int32 count, const YDynamicsGate* gate,
                           YEnvelopePoints& points, double topLevel) {
    if (count < 0 || (count > 0 && bands == nullptr) || !std::isfinite(topLevel) || topLevel <= kSilence) ThrowInvalid();
    for (int32 i = 0; i < count; ++i) {
        const YDynamicsBand& b = bands[i];
        // Written as negated comparisons so that NaN is refused too.
        if (!(b.threshold > 0.0) || !std::isfinite(b.threshold) || !(b.ratio > 0.0) || !std::isfinite(b.ratio) ||
            !std::isfinite(b.range) || !std::isfinite(b.knee)) {
            ThrowInvalid();
        }
    }
    if (gate != nullptr && (!(gate->threshold > 0.0) || !std::isfinite(gate->threshold) ||
                            !std::isfinite(gate->range) || !(gate->floor >= 0.0) || !std::isfinite(gate->knee))) {
        ThrowInvalid();
    }

    // The -140 dB break point also maps to amplitude 0, so the two can coincide until
    // RemoveDuplicates runs.
    points.Add(0.0, 0.0);

    double lowest = kUnlimited;
    List list;
    list.push_back(BreakPoint{kSilence, -1.0, 1.0, 0.0, 96.0, kSilence});
    for (int32 i = 0; i < count; ++i) {
        const YDynamicsBand& b = bands[i];
        // With an infinite ratio a compression band turns flat, and an expansion band drops to
        // silence right at its threshold.
        const double q = std::fabs(b.ratio - 20.0) < 1e-50 ? kUnlimited : b.ratio;
        BreakPoint bp{20.0 * std::log10(b.threshold), -1.0, q, b.knee, b.range, 0.0};
        if (!b.above) {
            // An expansion band acts below its threshold through e, so the segment above it starts
            // with slope 1.
            bp.e = q;
            bp.r = 1.0;
        }
        list.push_back(bp);
        if (b.threshold < lowest) lowest = b.threshold;
    }
    list.push_back(BreakPoint{topLevel, -1.0, 1.0, 0.0, 96.0, 0.0});
    SortByLevel(list);

    Walk(list);
    SilenceFloor(list);
    if (gate != nullptr) ApplyGate(list, *gate);

    for (const BreakPoint& b : list) {
        YEnvelopePoint& p = points.Add(ToAmplitude(b.level), ToAmplitude(b.output));
        p.smoothX1 = b.knee;
        p.smoothX2 = b.knee;
    }
    // From here on the whole list is handled, including points it held before the call.
    points.Sort();
    points.RemoveDuplicates();
    const int32 n = points.Count();
    if (n > 0) {
        points.Point(0).flags |= YEnvelopePoint::FixedX;
        points.Point(n - 1).flags |= YEnvelopePoint::FixedX;
    }
    return lowest;
}
