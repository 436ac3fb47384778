#pragma once

#include "core/YTypes.h"

class YAudioPlugin;

// The arithmetic of the smoothed volume and pan of an audio plug-in's
// channels. A parameter that moved since it was last applied ramps from
// its previous to its current value over one block; the callers that hold
// the parameter values pass their current and previous values here.

// How a volume value maps to a linear gain.
enum class YVolumeScale { Linear, SquareRoot, Decibels };

struct YGainRamp {
    double start;  // gain of the first sample
    double step;   // added after every sample
    bool moving;
};

struct YPanRamp {
    double start;  // pan of the first sample, within -1..1
    double step;
    bool moving;
};

// The gain ramp of a volume whose value moved from previous to current
// (previous then becomes current), or the steady gain of current; both
// times multiplier.
YGainRamp YComputeGainRamp(double& previous, double current, YVolumeScale scale, int32 count, double multiplier);
// The pan ramp of a pan value plus an offset, kept within -1..1 (previous
// becomes current when it moved).
YPanRamp YComputePanRamp(double& previous, double current, double offset, int32 count);

// Multiplies the plug-in's channels in place by the ramp.
void YApplyGainRampInPlace(const YAudioPlugin& plugin, const YGainRamp& gain, float* const* channels, int32 count);
// dst = (or +=, with add) the ramped gain times src, on each of the plug-in's channels.
void YApplyGainRamp(const YAudioPlugin& plugin, const YGainRamp& gain, const float* const* src, float* const* dst,
                    int32 count, bool add);
// As YApplyGainRamp with a ramped pan on a stereo plug-in; other channel
// counts ignore the pan.
void YApplyGainPanRamp(const YAudioPlugin& plugin, const YGainRamp& gain, const YPanRamp& pan,
                       const float* const* src, float* const* dst, int32 count, bool add);
