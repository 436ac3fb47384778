/*
 * Supplies the arithmetic of a level follower as small interchangeable functions chosen by index.
 * Attack and release steps move a channel's envelope toward a level, release-mode steps retune its
 * release coefficient from that envelope, and gain functions turn a level into a gain through a
 * transfer curve. The running state sits in YDynamicsChannel. YDynamicsSetupRelease and
 * YDynamicsReleaseModeStep must be given the same mode, because k0, k1 and the times change
 * meaning with it.
 */
#include "audio/YDynamicsSteps.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

namespace {

// exp((1 - w) ln e + w ln x). A term whose weight is 0 counts as 0, so a
// silent envelope or level with no weight gives no NaN.
double LogBlend(double e, double x, double w) {
    // The weights are tested rather than the logarithms, because 0 times the infinite log of 0
    // would be NaN.
    const double a = (1.0 - w) == 0.0 ? 0.0 : (1.0 - w) * std::log(e);
    const double b = w == 0.0 ? 0.0 : w * std::log(x);
    return std::exp(a + b);
}

// A weight above 1 would carry the blend past x, so the envelope lands on x instead.
void AdaptiveStep(YDynamicsChannel& c, double x, double b) {
    c.envelope = b > 1.0 ? x : LogBlend(c.envelope, x, b);
}

double ShapeWeight(YEnvelopeCurve* curve, double d, double q) {
    if (curve == nullptr) throw YException(YString(), YString("No shaping curve for the level follower."), 0);
    curve->SeekBackward(d);
    const double y = curve->ValueAt(d);
    return (y * y + 1e-10) * (1.0 - q);
}

// A channel without an owner yields null, which ShapeWeight reports as an exception.
YEnvelopeCurve* AttackCurve(const YDynamicsChannel& c) { return c.owner ? c.owner->attackCurve : nullptr; }
YEnvelopeCurve* ReleaseCurve(const YDynamicsChannel& c) { return c.owner ? c.owner->releaseCurve : nullptr; }

// True on every 16th call.
bool CountStep(YDynamicsChannel& c) {
    // The counter rests between 0 and 15. The interval of 16 is matched by the factor 16.0 in
    // YDynamicsSetupRelease, so the two must change together.
    if (++c.stepCounter <= 15) return false;
    c.stepCounter = 0;
    return true;
}

}  // namespace

// The result is the share of the old value kept per sample: 100 samples give exp(-0.01), about
// 0.990. The test for 0 avoids a division by zero, and a coefficient of 0 makes the linear step
// jump straight to its target.
double YDynamicsCoefficient(double samples) {
    return std::fabs(samples) < 1e-50 ? 0.0 : std::exp(-1.0 / samples);
}

// --- Attack and release steps ---

void YDynamicsStepLogarithmic(YDynamicsChannel& c, const double& x, const double& q) {
    // Blends geometrically, so the level moves evenly in decibels: from 1 toward 0.01 with q = 0.5
    // it reaches 0.1.
    c.envelope = LogBlend(c.envelope, x, 1.0 - q);
}

// Blends square roots, which falls faster than the linear step: from 1 toward 0 with q = 0.5 it
// reaches 0.25. Level and envelope must not be negative.
void YDynamicsStepRoot(YDynamicsChannel& c, const double& x, const double& q) {
    const double rx = std::sqrt(x);
    const double v = rx + (std::sqrt(c.envelope) - rx) * q;
    c.envelope = v * v;
}

// The weight grows with the distance still to climb: x = 0.6, envelope 0.1 and q = 0.9 give 0.1 *
// 1.4 = 0.14. The 0.9 keeps it positive when the two are equal.
void YDynamicsStepAdaptiveRising(YDynamicsChannel& c, const double& x, const double& q) {
    AdaptiveStep(c, x, (1.0 - q) * (x - c.envelope + 0.9));
}

void YDynamicsStepLinear(YDynamicsChannel& c, const double& x, const double& q) {
    c.envelope = x + (c.envelope - x) * q;
}

// Blends squares, so from 1 toward 0 with q = 0.5 it reaches about 0.707.
void YDynamicsStepSquare(YDynamicsChannel& c, const double& x, const double& q) {
    const double e = c.envelope;
    c.envelope = std::sqrt((e * e - x * x) * q + x * x);
}

void YDynamicsStepAdaptiveRisingFast(YDynamicsChannel& c, const double& x, const double& q) {
    AdaptiveStep(c, x, (1.0 - q) * (4.0 * (x - c.envelope) + 0.9));
}

void YDynamicsStepAdaptiveFalling(YDynamicsChannel& c, const double& x, const double& q) {
    AdaptiveStep(c, x, (1.0 - q) * (c.envelope - x + 0.9));
}

void YDynamicsStepAdaptiveFallingSquared(YDynamicsChannel& c, const double& x, const double& q) {
    // The floor of 0.9 holds until the distance passes about 0.095; at a distance of 1 the factor
    // is 2.8 and its square 7.84.
    const double m = std::max(2.1 * (c.envelope - x) + 0.7, 0.9);
    AdaptiveStep(c, x, (1.0 - q) * m * m);
}

void YDynamicsStepAttackCurve(YDynamicsChannel& c, const double& x, const double& q) {
    const double w = ShapeWeight(AttackCurve(c), x - c.envelope, q);
    // The cap at 1 prevents overshoot; the logarithmic variant leaves that to AdaptiveStep.
    c.envelope += std::min(w, 1.0) * (x - c.envelope);
}

void YDynamicsStepAttackCurveLog(YDynamicsChannel& c, const double& x, const double& q) {
    AdaptiveStep(c, x, ShapeWeight(AttackCurve(c), x - c.envelope, q));
}

void YDynamicsStepReleaseCurve(YDynamicsChannel& c, const double& x, const double& q) {
    // The distance is taken as envelope minus level, so a falling level reads the curve at a
    // positive position.
    const double w = ShapeWeight(ReleaseCurve(c), c.envelope - x, q);
    c.envelope -= std::min(w, 1.0) * (c.envelope - x);
}

void YDynamicsStepReleaseCurveLog(YDynamicsChannel& c, const double& x, const double& q) {
    AdaptiveStep(c, x, ShapeWeight(ReleaseCurve(c), c.envelope - x, q));
}

// --- Release-mode steps ---

void YDynamicsModeFixed(YDynamicsReleaseParameters&, YDynamicsChannel&) {}

// Works on releaseSamples kept from the previous update, so that field needs a starting value.
// With k1 = 1600, an envelope 0.25 above the threshold lengthens the release by 400 samples, and
// one 0.25 below shortens it by 400, within the limits.
void YDynamicsModeProportional(YDynamicsReleaseParameters& r, YDynamicsChannel& c) {
    if (!CountStep(c)) return;
    const double e = c.envelope;
    double t = c.releaseSamples;
    if (e > r.releaseThreshold)
        t = std::min(r.maximumTime, t + (e - r.releaseThreshold) * r.k1);
    else
        t = std::max(r.minimumTime, t - (r.releaseThreshold - e) * r.k1);
    c.releaseSamples = t;
    c.releaseCoefficient = YDynamicsCoefficient(t);
}

// Moves by a fixed amount whatever the distance. Setup makes k0 the negative of k1, so adding it
// shortens the release; an envelope exactly at the threshold shortens too.
void YDynamicsModeStepping(YDynamicsReleaseParameters& r, YDynamicsChannel& c) {
    if (!CountStep(c)) return;
    double t = c.releaseSamples;
    if (c.envelope > r.releaseThreshold)
        t = std::min(r.maximumTime, t + r.k1);
    else
        t = std::max(r.minimumTime, t + r.k0);
    c.releaseSamples = t;
    c.releaseCoefficient = YDynamicsCoefficient(t);
}

void YDynamicsModeRoot(YDynamicsReleaseParameters& r, YDynamicsChannel& c) {
    if (!CountStep(c)) return;
    const double e = c.envelope;
    // Setup scales the span from threshold to 1 onto 0 to 1. With a threshold of 0.2 and an
    // envelope of 0.4 the root is 0.5, halfway between the two times.
    const double u = e > r.releaseThreshold ? std::sqrt((e - r.releaseThreshold) * r.k0) * r.k1 : 0.0;
    c.releaseCoefficient = YDynamicsCoefficient((u + r.minimumTime) * r.rate);
}

void YDynamicsModeLinear(YDynamicsReleaseParameters& r, YDynamicsChannel& c) {
    if (!CountStep(c)) return;
    const double e = c.envelope;
    const double u = e > r.releaseThreshold ? (e - r.releaseThreshold) * r.k0 : 0.0;
    // In mode 5 k0 is negative, so a loud envelope could push the time to zero or below; the floor
    // of 0.0001 seconds prevents that.
    c.releaseCoefficient = YDynamicsCoefficient(std::max(u + r.minimumTime, 0.0001) * r.rate);
}

// --- Gain functions ---

// A level of 0 has no defined gain; it passes unchanged.
double YDynamicsGainLinear(YEnvelopeCurve& curve, const double& x) {
    if (!(x > 0.0)) return 1.0;
    curve.SeekBackward(x);
    return curve.ValueAt(x) / x;
}

// The curve has square-root axes: a level of 0.25 is read at 0.5, and a result of 0.4 gives 0.16 /
// 0.25 = 0.64.
double YDynamicsGainRoot(YEnvelopeCurve& curve, const double& x) {
    if (!(x > 0.0)) return 1.0;
    curve.SeekBackward(std::sqrt(x));
    const double y = curve.ValueAt(std::sqrt(x));
    return y * y / x;
}

// Both curve axes are log10 of amplitude: a level of 0.1 is read at -1, and a result of -2 gives a
// gain of 0.1. The limit keeps the read position above -10.
double YDynamicsGainLog(YEnvelopeCurve& curve, const double& x) {
    if (!(x > 1e-10)) return 1.0;
    curve.SeekBackward(std::log10(x));
    return std::pow(10.0, curve.ValueAt(std::log10(x))) / x;
}

// --- Selection ---

YDynamicsStep YDynamicsAttackStep(int32 shape) {
    static const YDynamicsStep table[8] = {
        YDynamicsStepLogarithmic, YDynamicsStepRoot,   YDynamicsStepAdaptiveRising,
        YDynamicsStepLinear,      YDynamicsStepSquare, YDynamicsStepAdaptiveRisingFast,
        YDynamicsStepAttackCurve, YDynamicsStepAttackCurveLog};
    return shape >= 0 && shape < 8 ? table[shape] : nullptr;
}

YDynamicsStep YDynamicsReleaseStep(int32 shape) {
    // The order differs from the attack table: shape 0 is square here but logarithmic there, and
    // shape 3 is the reverse of linear there.
    static const YDynamicsStep table[8] = {
        YDynamicsStepSquare,         YDynamicsStepLinear,
        YDynamicsStepRoot,           YDynamicsStepLogarithmic,
        YDynamicsStepAdaptiveFalling, YDynamicsStepAdaptiveFallingSquared,
        YDynamicsStepReleaseCurve,   YDynamicsStepReleaseCurveLog};
    return shape >= 0 && shape < 8 ? table[shape] : nullptr;
}

YDynamicsModeStep YDynamicsReleaseModeStep(int32 mode) {
    // Modes 4 and 5 share one function and differ just in the parameters from
    // YDynamicsSetupRelease.
    static const YDynamicsModeStep table[6] = {YDynamicsModeFixed, YDynamicsModeProportional,
                                               YDynamicsModeStepping, YDynamicsModeRoot,
                                               YDynamicsModeLinear, YDynamicsModeLinear};
    return mode >= 0 && mode < 6 ? table[mode] : nullptr;
}

YDynamicsGainStep YDynamicsGainStepFor(int32 domain) {
    static const YDynamicsGainStep table[3] = {YDynamicsGainLinear, YDynamicsGainRoot, YDynamicsGainLog};
    return domain >= 0 && domain < 3 ? table[domain] : nullptr;
}

YDynamicsReleaseParameters YDynamicsSetupRelease(int32 mode, double attackTime, double releaseTime,
                                                 double releaseAdaptRate, double threshold, double sampleRate) {
    if (mode < 0 || mode > 5) throw YException(YString(), YString("Invalid release mode."), 0);
    // Modes 3 to 5 spread the release times over the levels from the
    // threshold up to 1; a threshold at or above 1 leaves no such span.
    if (mode >= 3 && !(threshold < 1.0))
        throw YException(YString(), YString("Invalid release threshold."), 0);
    YDynamicsReleaseParameters r;
    r.minimumTime = std::max(attackTime, 0.001);
    r.maximumTime = releaseTime;
    r.releaseThreshold = threshold;
    r.rate = sampleRate;
    switch (mode) {
        case 1:
        case 2:
            // Modes 1 and 2 compare these limits with releaseSamples, hence samples. The
            // adaptation rate is per call, and the step acts once in 16 calls.
            r.minimumTime *= sampleRate;
            r.maximumTime *= sampleRate;
            r.k1 = 16.0 * releaseAdaptRate;
            r.k0 = -16.0 * releaseAdaptRate;
            break;
        case 3:
            r.k0 = 1.0 / (1.0 - threshold);
            r.k1 = r.maximumTime - r.minimumTime;
            break;
        case 4:
            r.k0 = (r.maximumTime - r.minimumTime) / (1.0 - threshold);
            break;
        case 5:
            // The slope must be computed before minimumTime is overwritten, or it would be 0. The
            // time then starts at the maximum at the threshold and falls to the minimum at level
            // 1.
            r.k0 = (r.minimumTime - r.maximumTime) / (1.0 - threshold);
            r.minimumTime = r.maximumTime;
            break;
        default:
            break;
    }
    return r;
}
