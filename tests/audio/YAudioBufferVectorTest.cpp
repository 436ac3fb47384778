// The buffer and sample conversions on both processor paths: the flags
// choose the vector routines or the plain loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/YModule.h"
#include "audio/YAudioBuffer.h"
#include "audio/YSampleConversion.h"

namespace {

// The two processor flags are globals shared with the whole test program, so they are saved before
// a test and put back afterwards, even when an assertion ends it early.
class AudioBufferPaths : public ::testing::Test {
protected:
    void SetUp() override {
        savedSSE_ = YCpuHasSSE;
        savedSSE2_ = YCpuHasSSE2;
    }
    void TearDown() override {
        YCpuHasSSE = savedSSE_;
        YCpuHasSSE2 = savedSSE2_;
    }
    // Both flags move together, so a conversion runs wholly on one path. Turning them on does not
    // ask the processor: the machine must have both instruction sets.
    static void UseVector(bool on) {
        YCpuHasSSE = on ? 1 : 0;
        YCpuHasSSE2 = on ? 1 : 0;
    }

private:
    uint8 savedSSE_ = 0, savedSSE2_ = 0;
};

YAudioBuffer Mono(const std::vector<float>& v) {
    YAudioBuffer b;
    b.SetFormat(1, int32(v.size()));
    for (size_t i = 0; i < v.size(); ++i) b.data[0][i] = v[i];
    return b;
}

// An empty expected32 skips the 32-bit check. The unclipped cases need that: 1.5 * 2147483520 does
// not fit an int32, and C++ leaves such a conversion undefined.
struct IntegerCase {
    bool vector;
    bool clip;
    std::vector<int16> expected16;
    std::vector<int32> expected32;
};

// 0.99999 and 0.50001 scale to 32766.67 and 16383.83: nearest on the
// vector path, truncated on the plain one; clipping gives +-scale on both.
TEST_F(AudioBufferPaths, IntegerConversionsRoundOnlyOnTheVectorPath) {
    // For 16 bits, 0.25 * 32767 = 8191.75 gives 8192 rounded and 8191 truncated. Unclipped, 1.5 *
    // 32767 = 49150.5 becomes 49150 and keeps its low 16 bits: 49150 - 65536 = -16386. The 32-bit
    // results agree on both paths because floats of that size are already whole numbers.
    const std::vector<float> in = {0.99999f, -0.50001f, 1.5f, -1.5f, 0.0f, 0.25f};
    const IntegerCase cases[] = {
        {true, true, {32767, -16384, 32767, -32767, 0, 8192}, {2147462016, -1073763200, 2147483520, -2147483520, 0, 536870880}},
        {false, true, {32766, -16383, 32767, -32767, 0, 8191}, {2147462016, -1073763200, 2147483520, -2147483520, 0, 536870880}},
        {true, false, {32767, -16384, -16386, 16386, 0, 8192}, {}},
        {false, false, {32766, -16383, -16386, 16386, 0, 8191}, {}},
    };
    YAudioBuffer b = Mono(in);
    for (const IntegerCase& c : cases) {
        UseVector(c.vector);
        std::vector<int16> out16(in.size());
        b.ToInt16(out16.data(), 0, c.clip);
        EXPECT_EQ(out16, c.expected16) << c.vector << c.clip;
        if (!c.expected32.empty()) {
            std::vector<int32> out32(in.size());
            b.ToInt32(out32.data(), 0, c.clip);
            EXPECT_EQ(out32, c.expected32) << c.vector << c.clip;
        }
        // Mono packing to 16 bits follows the same rule.
        void* block = nullptr;
        // Given a null block, the call provides the memory and the test releases it with
        // std::free. The result is a size in bytes, here 6 * 2 = 12.
        ASSERT_EQ(YConvertSamples(b, &block, c.clip, true, 16, false), int32(in.size() * 2));
        EXPECT_EQ(0, std::memcmp(block, c.expected16.data(), in.size() * 2)) << c.vector << c.clip;
        std::free(block);
    }
}

// Packing into a block that is not aligned for its sample type keeps the
// plain loop, whatever the processor.
TEST_F(AudioBufferPaths, MisalignedPackingTakesThePlainLoop) {
    UseVector(true);
    YAudioBuffer b = Mono({0.99999f, 0.25f, -0.75f, 0.5f, 0.1f});
    std::vector<uint8> raw(32, 0xEE);
    // One byte into the vector's storage gives an odd address. Five 32-bit samples fill raw[1] to
    // raw[20], so raw[21] is the first byte that must keep its 0xEE.
    void* block = raw.data() + 1;
    ASSERT_EQ(YConvertSamples(b, &block, false, false, 32, false), 20);
    int32 first;
    std::memcpy(&first, raw.data() + 1, 4);
    EXPECT_EQ(first, int32(0.99999f * 2147483520.0f));
    EXPECT_EQ(raw[21], 0xEE);
}

TEST_F(AudioBufferPaths, PeaksAndGainsAgree) {
    for (bool vector : {false, true}) {
        UseVector(vector);
        YAudioBuffer b;
        // Nine samples make two groups of four and one left over, so a remainder is covered as
        // well.
        b.SetFormat(2, 9);
        const float l[9] = {0.1f, -0.2f, 0.3f, -0.9f, 0.5f, 0.05f, 0.0f, 0.7f, -0.4f};
        for (int i = 0; i < 9; ++i) {
            b.data[0][i] = l[i];
            b.data[1][i] = l[8 - i] * 0.5f;
        }
        EXPECT_EQ(b.ComputePeak(), 0.9f) << vector;
        EXPECT_EQ(b.ComputePeakRange(4, 8), 0.7f) << vector;
        // The last argument is an end position: a count of six from 4 would take in the 0.7 at
        // index 7.
        EXPECT_EQ(b.ComputePeakRange(4, 6), 0.5f) << vector;  // under four samples
        EXPECT_EQ(b.GetChannelPeak(1), 0.45f) << vector;
        b.ApplyGainRange(2.0f, 1, 5);
        EXPECT_EQ(b.data[0][0], 0.1f);
        EXPECT_EQ(b.data[0][3], -1.8f);
        EXPECT_EQ(b.data[0][6], 0.0f);
        // Index 0 lies outside the range gained above, so data[1][0] goes from -0.4 * 0.5 = -0.2
        // to -0.1.
        b.ApplyGainChannel(1, 0.5f);
        EXPECT_EQ(b.data[1][0], -0.1f);
    }
}

// The length comes from left, so right must hold at least as many values.
YAudioBuffer Stereo(const std::vector<float>& left, const std::vector<float>& right) {
    YAudioBuffer b;
    b.SetFormat(2, int32(left.size()));
    for (size_t i = 0; i < left.size(); ++i) {
        b.data[0][i] = left[i];
        b.data[1][i] = right[i];
    }
    return b;
}

// Sums of these values are exact in single precision, so both paths give the
// same ratio to the bit.
TEST_F(AudioBufferPaths, LevelRatioOfLeftOverRight) {
    std::vector<float> right37, left37;
    for (int i = 0; i < 37; ++i) {
        right37.push_back(float(i % 5 - 2) * 0.125f);
        left37.push_back(2.0f * right37.back());
    }
    const double inf = HUGE_VAL;
    struct Case {
        const char* what;
        YAudioBuffer buffer;
        // Upper limit on the samples counted, cut further to the buffer length. The ratio divides
        // the sums of absolute values: a maximum of 4 on three samples gives (1 + 1 + 9) / (1 + 1
        // + 1) = 11/3, a maximum of 2 gives 2/2 = 1.
        int32 maximum;
        double ratio;  // NaN: not a number
    } cases[] = {
        {"twice as loud", Stereo({0.5f, -1.0f, 0.25f, -0.75f}, {-0.25f, 0.5f, -0.125f, 0.375f}), 100, 2.0},
        {"every alignment and tail", Stereo(left37, right37), 37, 2.0},
        {"first samples only", Stereo({1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 1.0f}), 2, 1.0},
        {"at most the length", Stereo({1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 1.0f}), 4, 11.0 / 3.0},
        {"quieter left", Stereo({0.0f, 0.25f}, {-1.0f, 1.0f}), 2, 0.125},
        {"silent right", Stereo({0.0f, 0.25f}, {0.0f, 0.0f}), 2, inf},
        {"both silent", Stereo({0.0f, 0.0f}, {0.0f, 0.0f}), 2, std::nan("")},
        {"no samples counted", Stereo({1.0f}, {2.0f}), 0, 1.0},
        {"empty stereo", Stereo({}, {}), 10, 1.0},
        {"mono", Mono({1.0f, 2.0f}), 2, 1.0},
    };
    YAudioBuffer three;
    three.SetFormat(3, 2);
    // Taken as left and right, 4 over 1 would not give 1; a buffer of three channels gets the
    // neutral 1.0, like mono.
    three.data[0][0] = 4.0f;
    three.data[1][0] = 1.0f;
    for (bool vector : {false, true}) {
        UseVector(vector);
        for (const Case& c : cases) {
            const double got = c.buffer.GetLevelRatio(c.maximum);
            // NaN compares unequal even to itself, so it needs its own check.
            if (std::isnan(c.ratio))
                EXPECT_TRUE(std::isnan(got)) << c.what << " " << vector;
            else
                EXPECT_EQ(got, c.ratio) << c.what << " " << vector;
        }
        EXPECT_EQ(three.GetLevelRatio(2), 1.0) << vector;
    }
}

TEST_F(AudioBufferPaths, LevelRatioOfSixteenBitSamples) {
    int16* blocks[2] = {static_cast<int16*>(malloc(6)), static_cast<int16*>(malloc(6))};
    const int16 left[3] = {-3000, 1000, 32767}, right[3] = {1000, -1000, 0};
    for (int i = 0; i < 3; ++i) {
        blocks[0][i] = left[i];
        blocks[1][i] = right[i];
    }
    YAudioBuffer b;
    b.AttachInt16(blocks, 2, 3, 0);
    for (bool vector : {false, true}) {
        UseVector(vector);
        // (3000 + 1000) / (1000 + 1000) = 2; the limit of two samples leaves out the 32767.
        EXPECT_EQ(b.GetLevelRatio(2), 2.0) << vector;
    }
}

// The vector reads agree with the plain cubic within float rounding, hit
// the samples at whole positions and stay within the guards at both ends.
TEST_F(AudioBufferPaths, InterpolateOnBothPaths) {
    YAudioBuffer b;
    b.SetFormat(1, 12);
    for (int i = 0; i < 12; ++i) b.data[0][i] = float((i * 5) % 7) - 3.0f;
    struct Read {
        double position, step;
    };
    // Ten reads per case: the second starts before the first sample, the third runs to 6.25 + 9 *
    // 0.77 = 13.18 and the last to 27, both beyond the twelve samples.
    for (const Read& r : {Read{0.0, 1.0}, Read{-0.5, 0.31}, Read{6.25, 0.77}, Read{9.0, 2.0}}) {
        std::vector<float> plain(10), vector(10);
        UseVector(false);
        b.Interpolate(plain.data(), 10, 0, r.position, r.step);
        UseVector(true);
        b.Interpolate(vector.data(), 10, 0, r.position, r.step);
        for (int k = 0; k < 10; ++k) EXPECT_NEAR(vector[size_t(k)], plain[size_t(k)], 1e-5) << r.position << " " << k;
    }
    UseVector(true);
    float out[4];
    b.Interpolate(out, 4, 0, 2.0, 1.0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], b.data[0][2 + k]);

    // Attached 16-bit memory has no guards: it keeps the plain reads.
    std::vector<int16> samples = {100, 200, 400, 800};
    int16* arrays[1] = {samples.data()};
    YAudioBuffer narrow;
    narrow.AttachInt16(arrays, 1, 4, 0);
    narrow.Interpolate(out, 2, 0, 0.0, 1.0);
    // The factor is about 1/32767, so the sample at position 1 reads as 200/32767.
    EXPECT_FLOAT_EQ(out[1], 200.0f * 3.0518509447574615e-05f);
    // The samples belong to the vector, so the buffer gives them up before it is destroyed.
    narrow.Detach();
}

}  // namespace
