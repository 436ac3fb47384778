#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

// What one channel of a level detector carries from block to block.
struct YLevelDetectorState {
    double result = 0.0;    // the largest follower value of the last block
    double detector = 0.0;
    double follower = 0.0;
    void* data = nullptr;   // handed to the falling callback
    int32 ringIndex = 0;
    double ringSum = 0.0;
    double ringScale = 0.0;
    YList<float> ring;      // its count is the ring length
};

// The block step of a level detector: runs silent samples through the
// detector's decay (or its ring of recent values), takes square roots and
// lets the attack/release callbacks move the follower.
struct YBlockProcessor {
    typedef void (*RisingFn)(YLevelDetectorState& state, float value, void* blockA);
    typedef void (*FallingFn)(YLevelDetectorState& state, float value, void* stateData);
    typedef void (*PerSampleFn)(void* blockB, YLevelDetectorState& state);

    bool ringMode = false;
    bool decayOnly = false;
    double decayA = 0.0;
    double decayB = 0.0;
    void* blockA = nullptr;
    void* blockB = nullptr;
    RisingFn rising = nullptr;
    FallingFn falling = nullptr;
    PerSampleFn perSample = nullptr;

    // Runs sampleCount silent samples, 256 at a time. "Invalid argument." is
    // thrown, before anything changes, when a callback is missing or a ring
    // detector has no ring or its index lies outside it.
    static void Process(YBlockProcessor& processor, int32 sampleCount, YLevelDetectorState& state);
};
