#include <memory>

#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

std::unique_ptr<YEnvelopeComputer> YDynamicsTestCompressorComputer() {
    YEnvelopePoints points;
    points.minX = points.minY = -300.0;
    points.maxX = points.maxY = 300.0;
    points.Add(-300.0, -300.0);
    points.Add(-1.0, -1.0);
    points.Add(0.0, -0.75);
    points.Add(300.0, 74.25);
    std::unique_ptr<YEnvelopeComputer> computer(new YEnvelopeComputer);
    computer->Build(points);
    return computer;
}
