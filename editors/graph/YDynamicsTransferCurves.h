#pragma once

#include "core/YTypes.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

// The point lists of a dynamics processor's transfer curves and the
// computers built from them; the processor reads the computers through their
// curve interface.
struct YDynamicsTransferCurves {
    YEnvelopePoints curveAPoints;  // output level against input level
    YEnvelopePoints curveBPoints;  // the second curve, for the gain readout
    YEnvelopeComputer curveA;
    YEnvelopeComputer curveB;

    // Moves the point lists into the curve domain (0 linear, 1 square root,
    // 2 log10) in place and computes the curves; with useCurveB an empty
    // B list first takes a copy of the A list. The lists are converted each
    // time, so a record is prepared once. Throws, before changing anything,
    // for a domain outside 0..2 or a negative level in domains 1 and 2.
    void Prepare(int32 domain, bool useCurveB);
};

// The shaping curves of the curve-driven attack and release steps: level
// difference 0..1 to a weight 0..4, starting as a flat line at 1.
struct YDynamicsShapingCurves {
    YEnvelopePoints attackCurvePoints;
    YEnvelopePoints releaseCurvePoints;
    YEnvelopeComputer attackCurve;
    YEnvelopeComputer releaseCurve;

    YDynamicsShapingCurves();
    // Computes the curves that the shapes use (shapes 6 and 7).
    void Prepare(int32 attackShape, int32 releaseShape);
};
