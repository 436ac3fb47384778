/*
 * Takes one squared sample through power following, gain movement and the output curve. The order
 * matters: the callbacks compare against the new power's root, and the curve reads the gain they
 * leave.
 */
#include "audio/YDynamicsDetector.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

double YDynamicsDetector::Step(double x, State& state) const {
    const bool averaging = !peak && average;
    if (!onAttack || !onRelease || !computeGain || !curve ||
        (averaging && (state.ring.count < 1 || state.ringIndex < 0 || state.ringIndex >= state.ring.count)))
        throw YException("", "Invalid argument.", YException::kInvalidArgument);
    const double previous = state.power;
    double e;
    if (peak) {
        e = x;
    } else if (averaging) {
        float& oldest = state.ring[state.ringIndex];
        // Swapping the oldest power for the new one keeps the sum current without adding up the
        // whole ring.
        state.ringSum -= oldest;
        oldest = float(x);
        state.ringSum += oldest;
        state.ringIndex = (state.ringIndex + 1) % state.ring.count;
        // The second term limits the fall: from power 1 with release 0.9, silence still yields
        // 0.9.
        e = std::max(state.ringSum * ringScale, release * previous);
    } else {
        e = std::max(attack * x + coefficient * previous, release * previous);
    }
    state.power = e + 1e-15;
    const double level = std::sqrt(e);
    if (level > state.gain)
        onAttack(state, level);
    else
        onRelease(state, level);
    state.gain += 1e-15;
    computeGain(state);
    return state.gain > 1e-20 ? curve(state.gain) * outputScale + outputOffset : 0.0;
}
