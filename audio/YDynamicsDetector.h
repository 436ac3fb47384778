#pragma once

#include <functional>

#include "core/YList.h"
#include "core/YTypes.h"

// One sample of a dynamics detector: follows the power of its input
// (as it comes, by a moving average over a ring, or smoothed with attack
// and release factors), lets the attack or release callback move the
// gain value toward the level, and answers the curve's output for it.
class YDynamicsDetector {
public:
    // What one channel carries from sample to sample.
    struct State {
        double power = 0.0;  // the followed power, kept 1e-15 above zero
        double gain = 0.0;   // the value the callbacks move toward the level
        YList<float> ring;   // the average's recent powers; its count is its length
        int32 ringIndex = 0;
        double ringSum = 0.0;
    };

    // The output for the squared input level x. Throws "Invalid argument."
    // before anything changes when a callback is missing or the average
    // has no ring or its index lies outside it.
    double Step(double x, State& state) const;

    bool peak = false;
    bool average = false;
    double ringScale = 0.0;
    double attack = 0.0;
    double coefficient = 0.0;
    double release = 0.0;
    double outputScale = 1.0;
    double outputOffset = 0.0;
    std::function<void(State&, double level)> onAttack;
    std::function<void(State&, double level)> onRelease;
    std::function<void(State&)> computeGain;
    std::function<double(double gain)> curve;
};
