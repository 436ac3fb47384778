/*
 * Drives YBlockProcessor::Process with known detector states and compares the outcome with values
 * worked out by hand. The fixture wires three callbacks to a recorder, which logs their order, the
 * values passed and the follower seen at each sample. Process changes the detector, follower and
 * ring in the state from sample to sample, so the expected numbers are chained the same way. The
 * final tests cover calls that must leave the state alone.
 */
#include "audio/YLevelDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"

namespace {

// The float nearest to 1e-15 is widened to double, which is not the same number as the double
// 1e-15. The exact comparisons below depend on that difference.
const double kEps = double(1e-15f);

// Records every callback; the follower moves to the value on a rise and
// halfway down on a fall.
struct Recorder {
    std::vector<char> calls;  // 'r', 'f', 'p'
    std::vector<float> values;
    std::vector<double> followersSeen;  // at each per-sample call
    // Only the addresses of these three integers matter: each callback checks that it was handed
    // the one meant for it.
    int blockA = 0;
    int blockB = 0;
    int stateData = 0;
};
// The callbacks are free functions, so they reach the current test's recorder through this
// pointer. It is valid only between SetUp and TearDown.
Recorder* gRecorder = nullptr;

void Rising(YLevelDetectorState& state, float value, void* blockA) {
    EXPECT_EQ(&gRecorder->blockA, blockA);
    gRecorder->calls.push_back('r');
    gRecorder->values.push_back(value);
    state.follower = value;
}

// Unlike Rising, this one is given the data pointer of the state and not a block pointer of the
// processor. Halving depends on the previous follower, so a missed or repeated call shows up in
// later values.
void Falling(YLevelDetectorState& state, float value, void* data) {
    EXPECT_EQ(&gRecorder->stateData, data);
    gRecorder->calls.push_back('f');
    gRecorder->values.push_back(value);
    state.follower = state.follower * 0.5;
}

void PerSample(void* blockB, YLevelDetectorState& state) {
    EXPECT_EQ(&gRecorder->blockB, blockB);
    gRecorder->calls.push_back('p');
    gRecorder->followersSeen.push_back(state.follower);
}

class YLevelDetectorTest : public testing::Test {
protected:
    void SetUp() override {
        gRecorder = &recorder;
        processor.blockA = &recorder.blockA;
        processor.blockB = &recorder.blockB;
        processor.rising = Rising;
        processor.falling = Falling;
        processor.perSample = PerSample;
        state.data = &recorder.stateData;
    }
    void TearDown() override { gRecorder = nullptr; }

    Recorder recorder;
    YBlockProcessor processor;
    YLevelDetectorState state;
};

// The start value 16 is multiplied by 0.25 per sample. Root 2 lies above the follower 1, so it
// rises to 2; roots 1 and 0.5 lie below the follower and halve it to 1 and then 0.5.
TEST_F(YLevelDetectorTest, DecayOnlyDetectorAndCallbackOrder) {
    processor.decayOnly = true;
    processor.ringMode = true;  // decayOnly wins
    processor.decayB = 0.25;
    state.detector = 16.0;
    state.follower = 1.0;
    YBlockProcessor::Process(processor, 3, state);

    // detector 4, 1, 0.25 (+ eps): square roots 2, 1, 0.5.
    EXPECT_NEAR(0.25, state.detector, 1e-14);
    EXPECT_EQ((std::vector<char>{'r', 'p', 'f', 'p', 'f', 'p'}), recorder.calls);
    // The detector is narrowed to float before the root is taken. Taking the root in double first
    // could round differently and break the exact match.
    EXPECT_EQ(std::sqrt(float(4.0 + kEps)), recorder.values[0]);
    EXPECT_EQ(std::sqrt(float(0.25 * (4.0 + kEps) + kEps)), recorder.values[1]);
    // Each follower gains eps after the callback and before the per-sample call.
    EXPECT_EQ(2.0 + kEps, recorder.followersSeen[0]);
    EXPECT_EQ((2.0 + kEps) * 0.5 + kEps, recorder.followersSeen[1]);
    EXPECT_EQ(float(recorder.followersSeen[0]), state.result);  // the largest stored follower
}

TEST_F(YLevelDetectorTest, PlainDetectorUsesTheLargerDecay) {
    for (double a : {0.5, 0.125}) {
        YLevelDetectorState s;
        s.data = &recorder.stateData;
        s.detector = 1.0;
        s.follower = 100.0;  // everything falls
        processor.decayA = a;
        processor.decayB = 0.25;
        YBlockProcessor::Process(processor, 2, s);
        const double k = a > 0.25 ? a : 0.25;
        EXPECT_EQ((1.0 * k + kEps) * k + kEps, s.detector) << a;
    }
}

// The detector takes the larger of the scaled ring sum and its own decayed value. Removing slot 1
// leaves 6 - 2 = 4, scaled to 2, which beats the decayed 0; from the second sample on the decay is
// larger.
TEST_F(YLevelDetectorTest, RingModeDrainsTheRing) {
    processor.ringMode = true;
    processor.decayB = 0.5;
    const float ring[] = {1.0f, 2.0f, 3.0f};
    for (float v : ring) state.ring.Add(v);
    state.ringSum = 6.0;
    state.ringScale = 0.5;
    state.ringIndex = 1;
    state.detector = 0.0;
    state.follower = 0.0;
    YBlockProcessor::Process(processor, 4, state);

    // Slots 1, 2, 0, 1 are taken out: sums 4, 1, 0, 0.
    EXPECT_EQ(2, state.ringIndex);
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(0.0f, state.ring[i]);
    EXPECT_EQ(0.0, state.ringSum);
    const double d1 = 2.0 + kEps;
    const double d2 = 0.5 * d1 + kEps;  // ring 0.5 is smaller than the decay 1.0
    const double d3 = 0.5 * d2 + kEps;
    const double d4 = 0.5 * d3 + kEps;
    EXPECT_EQ(d4, state.detector);
    EXPECT_EQ(std::sqrt(float(d1)), recorder.values[0]);
    EXPECT_EQ(std::sqrt(float(d2)), recorder.values[1]);
}

// Blocks hold 256 samples, so 600 split into 256, 256 and 88. The result is the largest follower
// of the last block alone, hence the search from index 512.
TEST_F(YLevelDetectorTest, SixHundredSamplesMakeThreeBlocks) {
    processor.decayOnly = true;
    processor.decayB = 1.0;
    state.detector = 0.0;
    state.follower = 0.0;
    // The detector grows by eps per sample, so each value rises above the
    // follower and every block's largest follower differs from the others'.
    YBlockProcessor::Process(processor, 600, state);
    ASSERT_EQ(600u, recorder.followersSeen.size());
    int perSample = 0;
    for (char c : recorder.calls) perSample += c == 'p';
    EXPECT_EQ(600, perSample);
    float lastBlockMax = 0.0f;
    for (size_t i = 512; i < 600; ++i) lastBlockMax = std::fmax(lastBlockMax, float(recorder.followersSeen[i]));
    float firstBlockMax = 0.0f;
    for (size_t i = 0; i < 256; ++i) firstBlockMax = std::fmax(firstBlockMax, float(recorder.followersSeen[i]));
    EXPECT_EQ(lastBlockMax, state.result);
    EXPECT_NE(firstBlockMax, state.result);
}

TEST_F(YLevelDetectorTest, NothingToDoForNoSamples) {
    state.detector = 3.0;
    YBlockProcessor::Process(processor, 0, state);
    YBlockProcessor::Process(processor, -5, state);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(3.0, state.detector);
}

// The checks must come before any work: after four refusals the detector still holds 3 and no
// callback has run. A ring of one slot accepts only index 0, so both 1 and -1 are refused.
TEST_F(YLevelDetectorTest, RefusesMissingCallbacksAndBadRings) {
    state.detector = 3.0;
    // A copy loses its callback, so the fixture's processor stays complete for the ring checks and
    // their exceptions can only come from the ring.
    YBlockProcessor missing = processor;
    missing.falling = nullptr;
    EXPECT_THROW(YBlockProcessor::Process(missing, 1, state), YException);

    processor.ringMode = true;
    EXPECT_THROW(YBlockProcessor::Process(processor, 1, state), YException);  // no ring
    state.ring.Add(1.0f);
    state.ringIndex = 1;
    EXPECT_THROW(YBlockProcessor::Process(processor, 1, state), YException);
    state.ringIndex = -1;
    EXPECT_THROW(YBlockProcessor::Process(processor, 1, state), YException);
    EXPECT_EQ(3.0, state.detector);
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
