#pragma once

#include "core/YTypes.h"

class YEnvelopePoints;

// One threshold of a dynamics processor.
struct YDynamicsBand {
    double threshold = 1.0;  // linear amplitude
    double ratio = 1.0;      // input dB per output dB; exactly 20 is an infinite ratio
    double knee = 0.0;       // smoothing factor of the band's points, 0 to 1
    double range = 96.0;     // dB over which the ratio acts; 96 is without limit
    bool above = true;       // compression above the threshold, else expansion below it
};

struct YDynamicsGate {
    double threshold = 0.0;  // linear
    double knee = 0.0;       // smoothing factor of its two points
    double range = 0.0;      // dB below the threshold
    double floor = 0.0;      // linear output level at the bottom of the range
};

// Appends the transfer curve (input amplitude to output amplitude) of the
// bands and the optional gate to points, worked out in decibels with -140 dB
// as silence up to topLevel dB. Returns the lowest band threshold, or 1.7e308
// without bands. Thresholds must be positive, ratios above zero and topLevel
// above -140 dB; other
// input throws "Invalid argument." before the list changes.
double YBuildDynamicsCurve(const YDynamicsBand* bands, int32 count, const YDynamicsGate* gate,
                           YEnvelopePoints& points, double topLevel);
