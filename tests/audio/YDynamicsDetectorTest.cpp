/*
 * Drives a YDynamicsDetector one sample at a time and checks every stage of Step: the new power,
 * its root as the level, the choice between attack and release, the gain computer, and last the
 * curve with its scale and offset. The detector holds settings and callbacks while a separate
 * State holds what changes, so each case starts from values of its own. The callbacks are simple
 * enough to follow by hand, and their log shows the order in which they ran.
 */
#include "audio/YDynamicsDetector.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"

namespace {

// A detector whose attack takes the level, whose release halves the gain
// value, and whose curve doubles it; every callback is logged.
struct Rig {
    YDynamicsDetector d;
    std::string log;
    double attackLevel = -1, releaseLevel = -1;

    // The callbacks capture this, so a Rig has to stay where it was built; those of a copy would
    // still write to the original's log.
    Rig() {
        d.attack = 0.1;
        // The two smoothing weights, 0.1 for the new input and 0.9 for the old power, add up to 1.
        d.coefficient = 0.9;
        d.release = 0.95;
        // One third fits the three values that WithRing stores; the scale has to match the ring's
        // length to give an average.
        d.ringScale = 1.0 / 3.0;
        d.outputScale = 3.0;
        d.outputOffset = 0.25;
        d.onAttack = [this](YDynamicsDetector::State& s, double level) {
            log += 'a';
            attackLevel = level;
            s.gain = level;
        };
        d.onRelease = [this](YDynamicsDetector::State& s, double level) {
            log += 'r';
            releaseLevel = level;
            s.gain *= 0.5;
        };
        d.computeGain = [this](YDynamicsDetector::State&) { log += 'g'; };
        d.curve = [](double g) { return 2.0 * g; };
    }
};

YDynamicsDetector::State WithRing(double power) {
    YDynamicsDetector::State s;
    s.power = power;
    for (float v : {0.1f, 0.2f, 0.3f})
        s.ring.Add(v);
    // The next sample goes to index 1 and replaces 0.2. The sum is built from the float values,
    // widened to double, so it agrees with what the ring really holds.
    s.ringIndex = 1;
    s.ringSum = double(0.1f) + double(0.2f) + double(0.3f);
    return s;
}

TEST(DynamicsDetectorTest, ThePowerFollowsThePeakTheRingsAverageOrTheSmoothing) {
    struct Case {
        const char* mode;
        bool peak, average;
        double x, power;
    } cases[] = {
        {"peak: the input itself", true, false, 0.04, 0.04},
        {"peak before the average", true, true, 0.04, 0.04},
        {"average of the ring", false, true, 0.9, (double(0.1f) + 0.9f + double(0.3f)) / 3.0},
        {"average below the released power", false, true, 0.0, 0.95 * 0.2},
        {"smoothed rise", false, false, 1.0, 0.1 * 1.0 + 0.9 * 0.2},
        {"smoothed fall: the release wins", false, false, 0.0, 0.95 * 0.2},
    };
    for (const Case& c : cases) {
        Rig r;
        r.d.peak = c.peak;
        r.d.average = c.average;
        YDynamicsDetector::State s = WithRing(0.2);
        // From a power of 0.2 the released power is 0.95 * 0.2 = 0.19, a floor for both averaging
        // and smoothing. Input 0.9 averages to about 0.433 and wins, while input 0 averages to
        // about 0.133 and loses. Smoothing gives 0.1 + 0.18 = 0.28 for a rise, but only 0.18 for a
        // fall, so 0.19 is kept.
        r.d.Step(c.x, s);
        // The 1e-15 is added after the larger value has been chosen.
        EXPECT_DOUBLE_EQ(c.power + 1e-15, s.power) << c.mode;
        // Peak mode takes precedence, so the ring and its index stay untouched even with average
        // set.
        const bool ringMoved = !c.peak && c.average;
        EXPECT_EQ(ringMoved ? 2 : 1, s.ringIndex) << c.mode;
        EXPECT_EQ(ringMoved ? float(c.x) : 0.2f, s.ring[1]) << c.mode;
    }
}

TEST(DynamicsDetectorTest, TheLevelAboveTheGainValueAttacksAndTheOutputIsTheScaledCurve) {
    struct Case {
        const char* what;
        double gainBefore, x;
        const char* log;
        double gainAfter, output;
    } cases[] = {
        {"rise", 0.1, 0.04, "ag", 0.2 + 1e-15, 2 * (0.2 + 1e-15) * 3 + 0.25},
        {"fall", 0.5, 0.04, "rg", 0.25 + 1e-15, 2 * (0.25 + 1e-15) * 3 + 0.25},
        {"equal: release", 0.2, 0.04, "rg", 0.1 + 1e-15, 2 * (0.1 + 1e-15) * 3 + 0.25},
        {"silence keeps the gain value above 1e-20", 0.0, 0.0, "rg", 1e-15, 2e-15 * 3 + 0.25},
    };
    for (const Case& c : cases) {
        Rig r;
        r.d.peak = true;
        YDynamicsDetector::State s;
        s.gain = c.gainBefore;
        // For the rise the level is sqrt(0.04) = 0.2, above 0.1, so attack sets the gain value to
        // 0.2 and the output is 2 * 0.2 * 3 + 0.25 = 1.45. The case of equality works only because
        // the root is taken before 1e-15 is added to the power; afterwards the level would lie
        // just above 0.2 and count as an attack.
        const double out = r.d.Step(c.x, s);
        EXPECT_EQ(c.log, r.log) << c.what;
        EXPECT_NEAR(c.gainAfter, s.gain, 1e-16) << c.what;
        EXPECT_NEAR(c.output, out, 1e-12) << c.what;
    }
    Rig r;
    r.d.peak = true;
    YDynamicsDetector::State s;
    r.d.Step(0.09, s);
    EXPECT_NEAR(0.3, r.attackLevel, 1e-15) << "the level is the root of the power";
}

TEST(DynamicsDetectorTest, AGainValueAtOrBelow1e20GivesNoOutput) {
    Rig r;
    r.d.peak = true;
    // The 1e-15 has to be added before computeGain runs, otherwise this value could not reach the
    // limit unchanged. At the limit the result is 0, without even the offset of 0.25.
    r.d.computeGain = [](YDynamicsDetector::State& s) { s.gain = 1e-20; };
    YDynamicsDetector::State s;
    EXPECT_EQ(0.0, r.d.Step(0.04, s));
    r.d.computeGain = [](YDynamicsDetector::State& s) { s.gain = 2e-20; };
    EXPECT_NEAR(0.25 + 2 * 2e-20 * 3, r.d.Step(0.04, s), 1e-30);
}

TEST(DynamicsDetectorTest, AStepWithoutItsCallbacksOrRingRefusesAndChangesNothing) {
    struct Case {
        const char* what;
        void (*spoil)(YDynamicsDetector& d, YDynamicsDetector::State& s);
    } cases[] = {
        {"no attack", [](YDynamicsDetector& d, YDynamicsDetector::State&) { d.onAttack = nullptr; }},
        {"no release", [](YDynamicsDetector& d, YDynamicsDetector::State&) { d.onRelease = nullptr; }},
        {"no gain computer", [](YDynamicsDetector& d, YDynamicsDetector::State&) { d.computeGain = nullptr; }},
        {"no curve", [](YDynamicsDetector& d, YDynamicsDetector::State&) { d.curve = nullptr; }},
        {"an empty ring", [](YDynamicsDetector&, YDynamicsDetector::State& s) { s.ring.Clear(); }},
        {"an index past the ring", [](YDynamicsDetector&, YDynamicsDetector::State& s) { s.ringIndex = 3; }},
        {"a negative index", [](YDynamicsDetector&, YDynamicsDetector::State& s) { s.ringIndex = -1; }},
    };
    for (const Case& c : cases) {
        Rig r;
        // Averaging is switched on because only this mode uses the ring, so that the last three
        // cases matter.
        r.d.average = true;
        YDynamicsDetector::State s = WithRing(0.5);
        s.gain = 0.3;
        c.spoil(r.d, s);
        // Read after the spoiling, since two of the cases set the index themselves.
        const int32 index = s.ringIndex;
        EXPECT_THROW(r.d.Step(0.9, s), YException) << c.what;
        // Together with the empty log this demands that all checks come before the first change of
        // state.
        EXPECT_EQ(0.5, s.power) << c.what;
        EXPECT_EQ(0.3, s.gain) << c.what;
        EXPECT_EQ(index, s.ringIndex) << c.what;
        EXPECT_EQ("", r.log) << c.what;
    }
}

}  // namespace
