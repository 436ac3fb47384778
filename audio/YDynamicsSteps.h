#pragma once

#include "audio/YArrayQueue.h"
#include "audio/YBiquadState.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "editors/graph/YEnvelopeComputer.h"

// The shaping curves that the curve-driven level-follower steps read from
// their channel's owner.
struct YDynamicsShapeCurves {
    YEnvelopeCurve* attackCurve = nullptr;
    YEnvelopeCurve* releaseCurve = nullptr;
};

// Detector filter memories of one channel. A copy starts from silent memory:
// the handles of a state belong to that state alone.
struct YDynamicsFilterStates {
    YBiquadState lowPassState;
    YBiquadState highPassState;
    YBiquadState weightingStates[4];
    YBiquadState allPassStates[8];

    YDynamicsFilterStates() = default;
    YDynamicsFilterStates(const YDynamicsFilterStates&) {}
    YDynamicsFilterStates& operator=(const YDynamicsFilterStates&) {
        ReleaseAll();
        return *this;
    }
    void ReleaseAll() {
        lowPassState.Release();
        highPassState.Release();
        for (YBiquadState& s : weightingStates) s.Release();
        for (YBiquadState& s : allPassStates) s.Release();
    }
};

// Level-follower state of one channel.
struct YDynamicsChannel {
    double blockPeak = 0.0;
    double gain = 1.0;
    double power = 0.0;
    double envelope = 0.0;  // the followed level, linear amplitude
    double releaseCoefficient = 0.0;
    double releaseSamples = 0.0;
    int32 ringPosition = 0;
    double ringSum = 0.0;
    double ringScale = 0.0;
    YList<float> ring;
    uint8 stepCounter = 0;  // calls of the release-mode step
    const YDynamicsShapeCurves* owner = nullptr;
    YList<float> detector;      // this channel's detector signal for the block
    YArrayQueue<float> delay;   // look-ahead delay line
    YDynamicsFilterStates filters;
};

// Times in samples for release modes 1 and 2, in seconds for modes 3 to 5.
struct YDynamicsReleaseParameters {
    double k0 = 0.0;
    double k1 = 0.0;
    double minimumTime = 0.0;
    double maximumTime = 0.0;
    double releaseThreshold = 0.0;
    double rate = 0.0;
};

// Moves c.envelope one sample toward the level x with coefficient q.
typedef void (*YDynamicsStep)(YDynamicsChannel& c, const double& x, const double& q);
// Adapts c's release coefficient.
typedef void (*YDynamicsModeStep)(YDynamicsReleaseParameters& r, YDynamicsChannel& c);
// Gain for the level x through a transfer curve.
typedef double (*YDynamicsGainStep)(YEnvelopeCurve& curve, const double& x);

void YDynamicsStepLogarithmic(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepRoot(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAdaptiveRising(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepLinear(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepSquare(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAdaptiveRisingFast(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAdaptiveFalling(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAdaptiveFallingSquared(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAttackCurve(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepAttackCurveLog(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepReleaseCurve(YDynamicsChannel& c, const double& x, const double& q);
void YDynamicsStepReleaseCurveLog(YDynamicsChannel& c, const double& x, const double& q);

void YDynamicsModeFixed(YDynamicsReleaseParameters& r, YDynamicsChannel& c);
void YDynamicsModeProportional(YDynamicsReleaseParameters& r, YDynamicsChannel& c);
void YDynamicsModeStepping(YDynamicsReleaseParameters& r, YDynamicsChannel& c);
void YDynamicsModeRoot(YDynamicsReleaseParameters& r, YDynamicsChannel& c);
void YDynamicsModeLinear(YDynamicsReleaseParameters& r, YDynamicsChannel& c);

double YDynamicsGainLinear(YEnvelopeCurve& curve, const double& x);
double YDynamicsGainRoot(YEnvelopeCurve& curve, const double& x);
double YDynamicsGainLog(YEnvelopeCurve& curve, const double& x);

// Selection by shape (0..7), release mode (0..5) and curve domain (0..2);
// null outside those ranges.
YDynamicsStep YDynamicsAttackStep(int32 shape);
YDynamicsStep YDynamicsReleaseStep(int32 shape);
YDynamicsModeStep YDynamicsReleaseModeStep(int32 mode);
YDynamicsGainStep YDynamicsGainStepFor(int32 domain);

// exp(-1/samples), or 0 when samples is (nearly) 0.
double YDynamicsCoefficient(double samples);

// The release parameters of a release mode from the settings' times (s),
// adaptation rate, threshold and sample rate.
YDynamicsReleaseParameters YDynamicsSetupRelease(int32 mode, double attackTime, double releaseTime,
                                                 double releaseAdaptRate, double threshold, double sampleRate);
