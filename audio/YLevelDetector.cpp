/*
 * Advances a level detector through silence in blocks of up to 256 samples. A first pass lets the
 * detector value fall and buffers it, a vector square root turns the buffer into levels, and a
 * second pass lets the callbacks move the follower towards them. The callbacks therefore see the
 * detector and ring as they stand at the end of the block, not at their own sample.
 */
#include "audio/YLevelDetector.h"

#include "core/YException.h"
#include "vector/YVectorMath.h"
#include "vector/YVectorStatistics.h"

namespace {

// 1e-15 as a single-precision constant: keeps values clear of denormals.
const double kEpsilon = static_cast<double>(1e-15f);
constexpr int32 kBlock = 256;

[[noreturn]] void ThrowInvalid() {
    throw YException("", "Invalid argument.", YException::kInvalidArgument);
}

}  // namespace

void YBlockProcessor::Process(YBlockProcessor& processor, int32 sampleCount, YLevelDetectorState& state) {
    if (sampleCount <= 0) return;
    if (processor.rising == nullptr || processor.falling == nullptr || processor.perSample == nullptr)
        ThrowInvalid();
    // decayOnly takes precedence over ringMode, so such a detector needs no ring.
    const bool useRing = !processor.decayOnly && processor.ringMode;
    if (useRing && (state.ring.count < 1 || state.ringIndex < 0 || state.ringIndex >= state.ring.count))
        ThrowInvalid();

    float buffer[kBlock];
    while (sampleCount > 0) {
        const int32 n = sampleCount < kBlock ? sampleCount : kBlock;
        for (int32 i = 0; i < n; ++i) {
            if (processor.decayOnly) {
                state.detector = state.detector * processor.decayB + kEpsilon;
            } else if (processor.ringMode) {
                // A callback may have replaced the ring; never step outside it.
                if (state.ring.count < 1 || state.ringIndex < 0 || state.ringIndex >= state.ring.count)
                    ThrowInvalid();
                // Silence replaces the oldest entry: a ring of 1 and 2 with sum 3 goes to 2 and
                // then to 0.
                state.ringSum -= state.ring[state.ringIndex];
                state.ring[state.ringIndex] = 0.0f;
                state.ringIndex = (state.ringIndex + 1) % state.ring.count;
                const double fromRing = state.ringSum * state.ringScale;
                const double decayed = processor.decayB * state.detector;
                // Taking the larger value keeps the detector from dropping faster than decayB
                // allows when a loud entry leaves the ring.
                state.detector = (fromRing > decayed ? fromRing : decayed) + kEpsilon;
            } else {
                // The larger factor is the slower decay.
                const double k = processor.decayA > processor.decayB ? processor.decayA : processor.decayB;
                state.detector = state.detector * k + kEpsilon;
            }
            buffer[i] = static_cast<float>(state.detector);
        }
        ippsSqrt_32f_A24(buffer, buffer, n);
        for (int32 i = 0; i < n; ++i) {
            const float v = buffer[i];
            if (v > state.follower) {
                processor.rising(state, v, processor.blockA);
            } else {
                processor.falling(state, v, state.data);
            }
            state.follower += kEpsilon;
            processor.perSample(processor.blockB, state);
            // The follower is read after perSample, so a change made by that callback counts
            // towards the block's maximum.
            buffer[i] = static_cast<float>(state.follower);
        }
        float largest = 0.0f;
        ippsMax_32f(buffer, n, &largest);
        state.result = largest;
        // A short last block takes the count below zero, which also ends the loop: 300 goes to 44
        // and then to -212.
        sampleCount -= kBlock;
    }
}
