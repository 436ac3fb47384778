#include "editors/graph/YEnvelopeComputer.h"

double YEnvelopeComputer::ItemQuadratic::Slope(double x) const {
    return (a + a) * x + b;
}

double YEnvelopeComputer::ItemFourthOrder::Slope(double x) const {
    const double x2 = x * x;
    return ((4.0 * a) * x) * x2 + x2 * (3.0 * b) + (c + c) * x + d;
}
