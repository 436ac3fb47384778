/*
 * Prepares the point lists of dynamics curves and builds the computers that evaluate them. The
 * transfer curves are checked first, then converted in place into the chosen domain and built
 * last, so the computers work in that domain too. The shaping curves start with default points and
 * are built on request.
 */
#include "editors/graph/YDynamicsTransferCurves.h"

#include <cmath>

#include "core/YException.h"
#include "core/YString.h"

namespace {

// The negated comparisons refuse NaN along with negative levels, before a root or logarithm is
// taken.
void CheckLevels(const YEnvelopePoints& points) {
    for (int32 i = 0; i < points.Count(); ++i) {
        const YEnvelopePoint& p = points.Point(i);
        if (!(p.x >= 0.0) || !(p.y >= 0.0))
            throw YException(YString(), YString("Invalid argument."), YException::kInvalidArgument);
    }
}

// A level of 0.01 becomes 0.1 in domain 1 and -2 in domain 2; domain 0 leaves the list alone.
void Convert(YEnvelopePoints& points, int32 domain) {
    if (domain == 1) {
        for (int32 i = 0; i < points.Count(); ++i) {
            YEnvelopePoint& p = points.Point(i);
            p.x = std::sqrt(p.x);
            p.y = std::sqrt(p.y);
        }
    } else if (domain == 2) {
        // A level of 0 becomes minus infinity and is clamped to -300 here.
        for (int32 i = 0; i < points.Count(); ++i) {
            YEnvelopePoint& p = points.Point(i);
            p.x = std::log10(p.x);
            p.y = std::log10(p.y);
        }
        // The bounds have to be set before Normalize, which applies them to the points.
        points.minX = points.minY = -300.0;
        points.maxX = points.maxY = 300.0;
        points.Normalize();
    }
}

void InitShape(YEnvelopePoints& points) {
    points.minX = 0.0;
    points.maxX = 1.0;
    points.minY = 0.0;
    points.maxY = 4.0;
    points.AddEndPoints(1.0, 1.0);
}

}  // namespace

void YDynamicsTransferCurves::Prepare(int32 domain, bool useCurveB) {
    if (domain < 0 || domain > 2)
        throw YException(YString(), YString("Invalid argument."), YException::kInvalidArgument);
    if (domain != 0) {
        // Both lists are checked before either is converted, so a bad second list does not leave
        // the first one changed.
        CheckLevels(curveAPoints);
        if (useCurveB) CheckLevels(curveBPoints);
    }
    Convert(curveAPoints, domain);
    if (useCurveB) Convert(curveBPoints, domain);
    curveA.Build(curveAPoints);
    if (useCurveB) {
        // Filled after the conversion of A, so the copies are already in the domain and must not
        // be converted again.
        if (curveBPoints.Count() == 0) {
            for (int32 i = 0; i < curveAPoints.Count(); ++i) {
                const YEnvelopePoint& p = curveAPoints.Point(i);
                // The assignment through the returned reference copies the whole point, not just
                // the three arguments.
                curveBPoints.Add(p.x, p.y, p.flags) = p;
            }
            curveBPoints.minX = curveAPoints.minX;
            curveBPoints.maxX = curveAPoints.maxX;
            curveBPoints.minY = curveAPoints.minY;
            curveBPoints.maxY = curveAPoints.maxY;
        }
        curveB.Build(curveBPoints);
    }
}

// Fills only the point lists; the computers stay empty until Prepare builds them.
YDynamicsShapingCurves::YDynamicsShapingCurves() {
    InitShape(attackCurvePoints);
    InitShape(releaseCurvePoints);
}

// Other shapes leave their computer as it is. After a change to the points a new call is needed
// for the curve to follow.
void YDynamicsShapingCurves::Prepare(int32 attackShape, int32 releaseShape) {
    if (attackShape == 6 || attackShape == 7) attackCurve.Build(attackCurvePoints);
    if (releaseShape == 6 || releaseShape == 7) releaseCurve.Build(releaseCurvePoints);
}
