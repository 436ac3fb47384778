/*
 * Builds two small dynamics curves for tests: one from hand-placed points, one through the
 * band-to-curve path that ends in a prepared curve. Each function hands back a heap-allocated
 * computer that the caller owns.
 */
#include <memory>

#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

std::unique_ptr<YEnvelopeComputer> YDynamicsTestCompressorComputer() {
    YEnvelopePoints points;
    points.minX = points.minY = -300.0;
    points.maxX = points.maxY = 300.0;
    points.Add(-300.0, -300.0);
    points.Add(-1.0, -1.0);
    // The knee sits at -1: below it output equals input, above it the slope is 0.25. Input 0 gives
    // -1 + 0.25 * 1 = -0.75 and input 300 gives -1 + 0.25 * 301 = 74.25, so both points lie on one
    // line.
    points.Add(0.0, -0.75);
    points.Add(300.0, 74.25);
    std::unique_ptr<YEnvelopeComputer> computer(new YEnvelopeComputer);
    computer->Build(points);
    return computer;
}

#include "editors/graph/YDynamicsCurve.h"
#include "editors/graph/YDynamicsTransferCurves.h"

std::unique_ptr<YEnvelopeComputer> YDynamicsTestBandComputer(double threshold, double ratio) {
    YDynamicsTransferCurves curves;
    curves.curveAPoints.minX = curves.curveAPoints.minY = 0.0;
    curves.curveAPoints.maxX = curves.curveAPoints.maxY = 1.0;
    YDynamicsBand band;
    band.threshold = threshold;
    band.ratio = ratio;
    YBuildDynamicsCurve(&band, 1, nullptr, curves.curveAPoints, 0.0);
    // Has to come after the points are built and before curveA is read below.
    curves.Prepare(2, false);
    return std::unique_ptr<YEnvelopeComputer>(new YEnvelopeComputer(curves.curveA));
}
