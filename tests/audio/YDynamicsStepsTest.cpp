/*
 * Checks the per-sample arithmetic of the dynamics processor: envelope steps, release-time modes
 * and gain functions, plus the tables that pick them by index. An envelope step moves a channel's
 * envelope towards a level x, with q as the share of the old value that is kept. A release mode
 * works from parameters prepared by a setup call and updates the channel's coefficient on every
 * sixteenth call. Gain functions turn a curve's output into a factor for the level. Most tests are
 * tables of inputs and expected values worked out by hand.
 */
#include "audio/YDynamicsSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/YException.h"

namespace {

// Lets a test state its curve as a lambda. The curve sets and gain functions below refer to these
// objects by pointer or reference, so they must outlive the calls.
class Curve : public YEnvelopeCurve {
public:
    explicit Curve(std::function<double(double)> f) : f_(f) {}
    double ValueAt(double x) override { return f_(x); }

private:
    std::function<double(double)> f_;
};

// Applies a step once to a fresh channel, so no state carries over between cases. The owner
// supplies the curves and matters just to the curve steps.
double Step(YDynamicsStep step, double e, double x, double q, const YDynamicsShapeCurves* owner = nullptr) {
    YDynamicsChannel c;
    c.envelope = e;
    c.owner = owner;
    step(c, x, q);
    return c.envelope;
}

TEST(YDynamicsSteps, AttackAndReleaseSteps) {
    // The variants blend in different domains. Linear halfway gives 0.5 * 0.2 + 0.5 * 0.6 = 0.4.
    // Root blends square roots: 0.5 * 0.5 + 0.5 * 1 = 0.75, squared to 0.5625. Square blends
    // squares: 0.25 * 1 + 0.75 * 0 = 0.25, whose root is 0.5. Logarithmic blends logarithms, so
    // equal weights on 0.5 and 0.6 give sqrt(0.3). The adaptive steps jump straight to the level
    // when it is far away.
    const struct {
        const char* name;
        YDynamicsStep step;
        double e, x, q, expected;
    } cases[] = {
        {"linear q 0 jumps", YDynamicsStepLinear, 0.2, 0.9, 0.0, 0.9},
        {"linear q 1 holds", YDynamicsStepLinear, 0.2, 0.9, 1.0, 0.2},
        {"linear halfway", YDynamicsStepLinear, 0.2, 0.6, 0.5, 0.4},
        {"logarithmic", YDynamicsStepLogarithmic, 1.0, std::exp(-2.0), 0.5, std::exp(-1.0)},
        {"logarithmic at the level", YDynamicsStepLogarithmic, 0.3, 0.3, 0.7, 0.3},
        {"logarithmic from silence, q 0", YDynamicsStepLogarithmic, 0.0, 0.3, 0.0, 0.3},
        {"root", YDynamicsStepRoot, 0.25, 1.0, 0.5, 0.5625},
        {"square", YDynamicsStepSquare, 1.0, 0.0, 0.25, 0.5},
        {"rising, far: jumps", YDynamicsStepAdaptiveRising, 0.1, 2.0, 0.5, 2.0},
        {"rising, near", YDynamicsStepAdaptiveRising, 0.5, 0.6, 0.5, std::sqrt(0.3)},
        {"rising fast", YDynamicsStepAdaptiveRisingFast, 0.5, 0.6, 0.5,
         std::exp(0.35 * std::log(0.5) + 0.65 * std::log(0.6))},
        {"falling", YDynamicsStepAdaptiveFalling, 0.6, 0.5, 0.5, std::sqrt(0.3)},
        {"falling squared, level above", YDynamicsStepAdaptiveFallingSquared, 0.2, 0.5, 0.5,
         std::exp(0.595 * std::log(0.2) + 0.405 * std::log(0.5))},
        {"falling squared, far: jumps", YDynamicsStepAdaptiveFallingSquared, 1.0, 0.1, 0.0, 0.1},
    };
    for (const auto& c : cases) EXPECT_NEAR(Step(c.step, c.e, c.x, c.q), c.expected, 1e-12) << c.name;
}

TEST(YDynamicsSteps, CurveSteps) {
    Curve one([](double) { return 1.0; });
    Curve two([](double) { return 2.0; });
    Curve half([](double) { return 0.5; });
    Curve byDifference([](double d) { return d; });
    // Both slots hold the same curve, so a case does not depend on which slot its step reads.
    YDynamicsShapeCurves flat{&one, &one};
    YDynamicsShapeCurves steep{&two, &two};
    YDynamicsShapeCurves slow{&half, &half};
    YDynamicsShapeCurves scaled{&byDifference, &byDifference};
    // The expected weights follow (1 - q) * (v * v + 1e-10), where v is the curve value. Here v =
    // 0.5 and q = 0 give 0.25 + 1e-10.
    const double w = (0.25 + 1e-10);  // weight of the 0.5 curve with q 0
    const struct {
        const char* name;
        YDynamicsStep step;
        const YDynamicsShapeCurves* owner;
        double e, x, q, expected;
    } cases[] = {
        {"attack, flat curve", YDynamicsStepAttackCurve, &flat, 0.2, 1.0, 0.5, 0.2 + (0.5 + 0.5e-10) * 0.8},
        {"attack, weight capped at 1", YDynamicsStepAttackCurve, &steep, 0.2, 1.0, 0.5, 1.0},
        {"attack, curve of the difference", YDynamicsStepAttackCurve, &scaled, 0.2, 0.7, 0.0,
         0.2 + (0.25 + 1e-10) * 0.5},
        {"attack log, weight above 1", YDynamicsStepAttackCurveLog, &flat, 0.2, 1.0, 0.0, 1.0},
        {"attack log, blend", YDynamicsStepAttackCurveLog, &slow, 0.2, 1.0, 0.0,
         std::exp((1 - w) * std::log(0.2))},
        {"release, flat curve", YDynamicsStepReleaseCurve, &flat, 1.0, 0.2, 0.5, 1.0 - (0.5 + 0.5e-10) * 0.8},
        {"release log, blend", YDynamicsStepReleaseCurveLog, &slow, 1.0, 0.2, 0.0, std::exp(w * std::log(0.2))},
    };
    // The tolerance is tight enough to show the cap in "attack log, weight above 1": an uncapped
    // weight of 1 + 1e-10 would overshoot the level by about 1.6e-10.
    for (const auto& c : cases) EXPECT_NEAR(Step(c.step, c.e, c.x, c.q, c.owner), c.expected, 1e-12) << c.name;

    // A set without curves and a missing set must both raise an exception, not leave the envelope
    // unchanged.
    YDynamicsShapeCurves none;
    EXPECT_THROW(Step(YDynamicsStepAttackCurve, 0.2, 1.0, 0.5, &none), YException);
    EXPECT_THROW(Step(YDynamicsStepReleaseCurveLog, 1.0, 0.2, 0.5, nullptr), YException);
}

TEST(YDynamicsSteps, SelectionTables) {
    EXPECT_EQ(YDynamicsAttackStep(0), &YDynamicsStepLogarithmic);
    EXPECT_EQ(YDynamicsAttackStep(5), &YDynamicsStepAdaptiveRisingFast);
    EXPECT_EQ(YDynamicsAttackStep(7), &YDynamicsStepAttackCurveLog);
    EXPECT_EQ(YDynamicsReleaseStep(0), &YDynamicsStepSquare);
    EXPECT_EQ(YDynamicsReleaseStep(3), &YDynamicsStepLogarithmic);
    EXPECT_EQ(YDynamicsReleaseStep(5), &YDynamicsStepAdaptiveFallingSquared);
    // Modes 4 and 5 share one step function; their opposite directions come from the parameters
    // that the setup call prepares.
    EXPECT_EQ(YDynamicsReleaseModeStep(4), &YDynamicsModeLinear);
    EXPECT_EQ(YDynamicsReleaseModeStep(5), &YDynamicsModeLinear);
    EXPECT_EQ(YDynamicsGainStepFor(2), &YDynamicsGainLog);
    // Valid shapes run from 0 to 7. An index just outside gives a null pointer instead of an
    // exception, so callers have to check the result.
    for (int32 bad : {-1, 8}) {
        EXPECT_EQ(YDynamicsAttackStep(bad), nullptr);
        EXPECT_EQ(YDynamicsReleaseStep(bad), nullptr);
    }
    EXPECT_EQ(YDynamicsReleaseModeStep(6), nullptr);
    EXPECT_EQ(YDynamicsGainStepFor(3), nullptr);
}

// Runs a mode step 16 times; the first 15 must leave the channel alone.
YDynamicsChannel RunMode(int32 mode, YDynamicsReleaseParameters r, double envelope, double samples) {
    YDynamicsChannel c;
    c.envelope = envelope;
    c.releaseSamples = samples;
    // A sentinel that exp(-1 / time) can never produce, so an early write to the coefficient is
    // sure to show.
    c.releaseCoefficient = -5.0;
    for (int i = 0; i < 15; ++i) {
        YDynamicsReleaseModeStep(mode)(r, c);
        EXPECT_EQ(c.releaseCoefficient, -5.0) << mode;
        EXPECT_EQ(c.releaseSamples, samples) << mode;
    }
    YDynamicsReleaseModeStep(mode)(r, c);
    // The counter wraps to 0 on the sixteenth call, which starts the next period.
    EXPECT_EQ(c.stepCounter, 0);
    return c;
}

TEST(YDynamicsSteps, ReleaseModes) {
    // 1000 Hz; attack 0.01 s, release 1 s, adaptation 0.5, threshold 0.5.
    const struct {
        // Modes 1 and 2 move the stored release time. At envelope 0.75 mode 1 adds (0.75 - 0.5) *
        // 16 * 0.5 = 2 samples, while mode 2 adds 16 * 0.5 = 8. Modes 3 to 5 leave the stored time
        // at 7 and derive the coefficient from the envelope alone.
        int32 mode;
        double envelope, samples;
        double expectedSamples;  // release time in samples afterwards
        double expectedTime;     // release time the coefficient stands for
    } cases[] = {
        {1, 0.75, 100, 102, 102},     // + 0.25 * 16 * 0.5
        {1, 0.25, 100, 98, 98},
        {1, 0.25, 11, 10, 10},        // at least the attack time
        {1, 0.75, 999, 1000, 1000},   // at most the release time
        {2, 0.75, 100, 108, 108},
        {2, 0.25, 100, 92, 92},
        {3, 1.0, 7, 7, 1000},         // longest at level 1
        {3, 0.5, 7, 7, 10},           // shortest at the threshold
        {3, 0.75, 7, 7, (std::sqrt(0.5) * 0.99 + 0.01) * 1000},
        {4, 1.0, 7, 7, 1000},
        {4, 0.75, 7, 7, 505},
        {5, 1.0, 7, 7, 10},
        {5, 0.2, 7, 7, 1000},
    };
    // For modes 3 to 5 the envelope's place between threshold and 1 sets the time. At 0.75 that
    // place is 0.5, so mode 4 gives 0.5 * 0.99 + 0.01 = 0.505 s, or 505 samples. Mode 3 takes the
    // square root of the place first, and mode 5 runs the other way, staying at the longest time
    // below the threshold.
    for (const auto& c : cases) {
        const YDynamicsReleaseParameters r = YDynamicsSetupRelease(c.mode, 0.01, 1.0, 0.5, 0.5, 1000.0);
        const YDynamicsChannel ch = RunMode(c.mode, r, c.envelope, c.samples);
        EXPECT_NEAR(ch.releaseSamples, c.expectedSamples, 1e-9) << c.mode << " " << c.envelope;
        EXPECT_NEAR(ch.releaseCoefficient, std::exp(-1.0 / c.expectedTime), 1e-12) << c.mode << " " << c.envelope;
    }

    YDynamicsChannel fixed;
    fixed.releaseCoefficient = 0.25;
    YDynamicsReleaseParameters r = YDynamicsSetupRelease(0, 0.01, 1.0, 0.5, 0.5, 1000.0);
    // Forty calls pass two full periods of sixteen, so a periodic update would show up.
    for (int i = 0; i < 40; ++i) YDynamicsModeFixed(r, fixed);
    EXPECT_EQ(fixed.releaseCoefficient, 0.25);

    // Falling linear with no release time: the floor of 0.0001 s holds.
    r = YDynamicsSetupRelease(5, 0.5, 0.0, 0.0, 0.0, 1000.0);
    // At 1000 Hz the floor is 0.1 samples, hence exp(-1 / 0.1) = exp(-10).
    EXPECT_NEAR(RunMode(5, r, 0.0, 0).releaseCoefficient, std::exp(-10.0), 1e-15);
}

TEST(YDynamicsSteps, ReleaseSetupRefusesWhatItCannotSpread) {
    EXPECT_THROW(YDynamicsSetupRelease(6, 0.01, 1.0, 0.5, 0.5, 1000.0), YException);
    EXPECT_THROW(YDynamicsSetupRelease(-1, 0.01, 1.0, 0.5, 0.5, 1000.0), YException);
    // A threshold of 1 leaves no span between threshold and full level, and these modes divide by
    // that span.
    for (int32 mode : {3, 4, 5}) EXPECT_THROW(YDynamicsSetupRelease(mode, 0.01, 1.0, 0.5, 1.0, 1000.0), YException);
    // The adaptive-time modes do not divide by the threshold span.
    EXPECT_NO_THROW(YDynamicsSetupRelease(1, 0.01, 1.0, 0.5, 1.0, 1000.0));
    EXPECT_EQ(YDynamicsSetupRelease(2, 0.0, 1.0, 0.5, 1.0, 1000.0).minimumTime, 1.0);  // 0.001 s at the least
}

TEST(YDynamicsSteps, GainFunctions) {
    // The curve works in the domain of its gain function. For "root", sqrt(0.25) = 0.5 is halved
    // to 0.25 and squared to 0.0625; divided by the level 0.25 this gives 0.25. For "log", the
    // level 0.1 is -1, the curve makes it -2, and 0.01 / 0.1 = 0.1.
    Curve identity([](double v) { return v; });
    Curve halfValue([](double v) { return v / 2; });
    Curve constantHalf([](double) { return 0.5; });
    Curve minusTwentyDb([](double v) { return v - 1.0; });
    const struct {
        const char* name;
        YDynamicsGainStep gain;
        YEnvelopeCurve* curve;
        double x, expected;
    } cases[] = {
        {"linear, identity", YDynamicsGainLinear, &identity, 0.3, 1.0},
        {"linear, constant", YDynamicsGainLinear, &constantHalf, 0.25, 2.0},
        {"root", YDynamicsGainRoot, &halfValue, 0.25, 0.25},
        {"log", YDynamicsGainLog, &minusTwentyDb, 0.1, 0.1},
        {"log near silence", YDynamicsGainLog, &minusTwentyDb, 1e-12, 1.0},
        {"linear at silence", YDynamicsGainLinear, &constantHalf, 0.0, 1.0},
        {"root at silence", YDynamicsGainRoot, &constantHalf, 0.0, 1.0},
    };
    // At or near silence the expected gain is 1 whatever the curve returns, since dividing by a
    // level of 0 would not give a finite factor.
    for (const auto& c : cases) EXPECT_NEAR(c.gain(*c.curve, c.x), c.expected, 1e-12) << c.name;
}

}  // namespace
