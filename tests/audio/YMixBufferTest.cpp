/*
 * Checks the routines that write or add one audio buffer into another, with gain, pan, an optional
 * envelope and optional resampling, then the change of a buffer's sample rate and the kernel table
 * its high-quality mode sums. The mixing cases fill buffers with known ramps, call a routine and
 * compare the result with the same float arithmetic written out by hand, mostly for exact
 * equality. The order of operations in an expected value is therefore part of the check. The
 * fixture sets a global flag around each mixing case; the sample-rate tests are plain and leave it
 * alone.
 */
#include "audio/YMixBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/YModule.h"
#include "audio/YAudioBuffer.h"
#include "audio/YAudioPlugin.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

namespace {

// Runs a case once with the plain loops and once with the vector routines.
class YMixBufferTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The flag is shared by the whole test program, so its old value is kept here and put back
        // in TearDown; otherwise the last parameter would leak into later tests.
        saved_ = YCpuHasSSE;
        YCpuHasSSE = uint8(GetParam());
    }
    void TearDown() override { YCpuHasSSE = saved_; }
    uint8 saved_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Loops, YMixBufferTest, ::testing::Values(0, 1));

// Gives sample i of channel c the value base * (c + 1) + 0.01 * i, so a wrong channel or offset
// shows up in the comparison. With base 3, sample 4 of channel 1 is 6.04. With base 0 the channels
// are identical and only the position tells samples apart.
void Fill(YAudioBuffer& b, int32 channels, int32 length, float base) {
    b.Prepare(channels, 44100, length, true);
    for (int32 c = 0; c < channels; ++c)
        for (int32 i = 0; i < length; ++i) b.data[c][i] = base * float(c + 1) + 0.01f * float(i);
}

TEST_P(YMixBufferTest, SetWritesTheCoveredRangeAndZeroesTheRest) {
    YAudioBuffer src, dst;
    Fill(src, 1, 95, 1.0f);
    Fill(dst, 1, 120, 9.0f);
    // Output i reads source sample i - 10, so the first ten outputs lie before the source and
    // become zero, and output 99 reads sample 89, still inside the 95 samples.
    YMixBufferSet(dst, 0, 100, src, -10, 0.5f, 0.0f, nullptr);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(dst.data[0][i], 0.0f) << i;
    for (int i = 10; i < 100; ++i) ASSERT_EQ(dst.data[0][i], 0.5f * src.data[0][i - 10]) << i;
    // Sample 100 is one past the range and must keep its fill value.
    EXPECT_EQ(dst.data[0][100], 9.0f + 0.01f * 100.0f);
    // A source shorter than the range leaves zeros after its end.
    Fill(dst, 1, 120, 9.0f);
    // The range covers outputs 5 to 114. The 95 source samples land on 5 to 99, which leaves 100
    // to 114 to be zeroed.
    YMixBufferSet(dst, 5, 110, src, 0, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(dst.data[0][99], src.data[0][94]);
    for (int i = 100; i < 115; ++i) ASSERT_EQ(dst.data[0][i], 0.0f) << i;
    EXPECT_EQ(dst.data[0][4], 9.0f + 0.04f);
    // A range wholly before the source is cleared, within the destination.
    YMixBufferSet(dst, -5, 20, src, -40, 1.0f, 0.0f, nullptr);
    // The range runs from -5 to 14. The five outputs before the buffer are dropped and the other
    // fifteen are cleared, since source positions -40 to -21 hold nothing.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(dst.data[0][i], 0.0f) << i;
}

TEST_P(YMixBufferTest, PanFeedsAMonoSourceToBothSides) {
    YAudioBuffer src, dst;
    Fill(src, 1, 16, 1.0f);
    Fill(dst, 2, 16, 5.0f);
    // A negative pan moves that share of the right signal to the left. The mono source stands for
    // both sides, so at -0.5 the left gets 1.0 * s + 0.5 * s and the right keeps 0.5 * s.
    YMixBufferSet(dst, 0, 16, src, 0, 1.0f, -0.5f, nullptr);
    for (int i = 0; i < 16; ++i) {
        const float s = src.data[0][i];
        ASSERT_EQ(dst.data[0][i], 1.0f * s + 0.5f * s);
        ASSERT_EQ(dst.data[1][i], 0.5f * s);
    }
    Fill(dst, 2, 16, 5.0f);
    std::vector<float> before(dst.data[1], dst.data[1] + 16);
    YMixBufferAdd(dst, 0, 16, src, 0, 1.0f, 0.5f, nullptr);
    for (int i = 0; i < 16; ++i) {
        const float s = src.data[0][i];
        ASSERT_EQ(dst.data[0][i], (5.0f + 0.01f * float(i)) + 0.5f * s);
        // The two shares are summed before they are added to the old sample. Float addition is not
        // associative, so another grouping could fail the exact comparison.
        ASSERT_EQ(dst.data[1][i], before[size_t(i)] + (0.5f * s + 1.0f * s));
    }
}

TEST_P(YMixBufferTest, ChannelsMapByCountAndTinyPansCountAsNone) {
    YAudioBuffer src, dst;
    Fill(src, 2, 8, 1.0f);
    Fill(dst, 3, 8, 0.0f);
    YMixBufferSet(dst, 0, 8, src, 0, 2.0f, 0.0f, nullptr);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(dst.data[0][i], 2.0f * src.data[0][i]);
        ASSERT_EQ(dst.data[1][i], 2.0f * src.data[1][i]);
        // The third output channel has no partner in a stereo source and takes source channel 0
        // again.
        ASSERT_EQ(dst.data[2][i], 2.0f * src.data[0][i]);
    }
    YAudioBuffer stereo;
    Fill(stereo, 2, 8, 3.0f);
    YMixBufferAdd(stereo, 0, 8, src, 0, 1.0f, 1e-21f, nullptr);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(stereo.data[0][i], (3.0f + 0.01f * float(i)) + 1.0f * src.data[0][i]);
        ASSERT_EQ(stereo.data[1][i], (6.0f + 0.01f * float(i)) + 1.0f * src.data[1][i]);
    }
    YAudioBuffer mono;
    Fill(mono, 1, 8, 0.0f);
    // A mono destination has no sides to pan between: the 0.7 has no effect, and the output is
    // source channel 0 alone, not a mix of both.
    YMixBufferSet(mono, 0, 8, src, 0, 1.0f, 0.7f, nullptr);
    EXPECT_EQ(mono.data[0][3], src.data[0][3]);
}

TEST_P(YMixBufferTest, AddSkipsWhatLiesBeforeEitherBuffer) {
    YAudioBuffer src, dst;
    Fill(src, 1, 95, 1.0f);
    Fill(dst, 1, 100, 2.0f);
    // The same offset as in the writing test, but adding leaves the ten uncovered outputs as they
    // were instead of zeroing them.
    YMixBufferAdd(dst, 0, 100, src, -10, 1.0f, 0.0f, nullptr);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(dst.data[0][i], 2.0f + 0.01f * float(i));
    for (int i = 10; i < 100; ++i)
        ASSERT_EQ(dst.data[0][i], (2.0f + 0.01f * float(i)) + 1.0f * src.data[0][i - 10]) << i;
}

TEST_P(YMixBufferTest, EnvelopeMultipliesEverySampleInChunks) {
    YAudioBuffer src, dst;
    Fill(src, 1, 700, 1.0f);
    Fill(dst, 2, 700, 0.0f);
    YEnvelopePoints points;
    points.maxX = 1000.0;
    points.maxY = 1.0;
    // The envelope falls in a straight line from 1 at x = 0 to 0 at x = 1000.
    points.AddEndPoints(1.0, 0.0);
    YEnvelopeComputer env;
    env.Build(points);
    YMixBufferSet(dst, 0, 600, src, 50, 0.5f, 0.0f, &env);
    for (int i = 0; i < 600; ++i) {
        // The envelope is looked up at the source position, not the output index: output 0 reads
        // sample 50 and gets 0.95, output 599 gets 0.351.
        const float e = float(1.0 - double(50 + i) / 1000.0);
        ASSERT_NEAR(dst.data[0][i], (src.data[0][50 + i] * e) * 0.5f, 1e-6f) << i;
        ASSERT_EQ(dst.data[1][i], dst.data[0][i]);
    }
}

TEST_P(YMixBufferTest, ResampledReadsStartAtTheSource) {
    YAudioBuffer src, dst;
    Fill(src, 1, 64, 1.0f);
    Fill(dst, 1, 40, 7.0f);
    // Output n reads position -2.5 + 0.5 * n. Outputs 0 to 4 fall before the source and are
    // zeroed, and output 5 lands exactly on position 0. The return value is the position after the
    // last output, -2.5 + 20 * 0.5 = 7.5.
    const double end = YMixBufferSetResampled(dst, 0, 20, src, -2.5, 0.5, 1.0f, 0.0f, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(dst.data[0][i], 0.0f) << i;
    std::vector<float> expected(15);
    src.Interpolate(expected.data(), 15, 0, 0.0, 0.5);
    for (int i = 5; i < 20; ++i) ASSERT_EQ(dst.data[0][i], 1.0f * expected[size_t(i - 5)]) << i;
    EXPECT_EQ(end, 7.5);
    EXPECT_EQ(dst.data[0][20], 7.0f + 0.2f);

    Fill(dst, 1, 40, 7.0f);
    YMixBufferAddResampled(dst, 0, 20, src, -2.5, 0.5, 1.0f, 0.0f, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(dst.data[0][i], 7.0f + 0.01f * float(i));
    EXPECT_EQ(dst.data[0][5], (7.0f + 0.05f) + 1.0f * expected[0]);
    // More outputs before the source than asked for: nothing to add.
    EXPECT_EQ(YMixBufferAddResampled(dst, 0, 3, src, -10.0, 1.0, 1.0f, 0.0f, nullptr), -10.0);
    // Past the source's end the writing form leaves zeros.
    Fill(dst, 1, 40, 7.0f);
    // Output i reads position 50 + i. Output 12 reads 62 and still sounds, while output 13 reads
    // 63, the last stored sample, and is already zero.
    YMixBufferSetResampled(dst, 0, 40, src, 50.0, 1.0, 1.0f, 0.0f, nullptr);
    EXPECT_NE(dst.data[0][12], 0.0f);
    EXPECT_EQ(dst.data[0][13], 0.0f);
    EXPECT_EQ(dst.data[0][39], 0.0f);
    EXPECT_THROW(YMixBufferSetResampled(dst, 0, 4, src, 0.0, 0.0, 1.0f, 0.0f, nullptr), YException);
    // Outputs before or after the destination are never written.
    Fill(dst, 1, 10, 7.0f);
    // Output 4 is the first to land inside the destination, so sample 0 there must hold source
    // position 4.0. The 30 outputs also run past the ten samples at the far end.
    YMixBufferSetResampled(dst, -4, 30, src, 0.0, 1.0, 1.0f, 0.0f, nullptr);
    std::vector<float> shifted(10);
    src.Interpolate(shifted.data(), 10, 0, 4.0, 1.0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(dst.data[0][i], 1.0f * shifted[size_t(i)]) << i;
}

TEST_P(YMixBufferTest, ScaledCopiesFollowTheGain) {
    YAudioBuffer src, dst;
    Fill(src, 2, 10, 1.0f);
    for (float gain : {0.0f, 1.0f, 0.5f}) {
        Fill(dst, 2, 10, 3.0f);
        YMixBufferSetScaled(dst, src, gain);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 10; ++i) ASSERT_EQ(dst.data[c][i], gain == 1.0f ? src.data[c][i] : gain * src.data[c][i]);
        Fill(dst, 2, 10, 3.0f);
        YMixBufferAddScaled(dst, src, gain);
        for (int i = 0; i < 10; ++i) {
            // Channel 1 was filled with base 3, so its ramp starts at 3 * 2 = 6. A gain of 0 must
            // leave exactly this.
            const float base = 6.0f + 0.01f * float(i);
            ASSERT_EQ(dst.data[1][i], gain == 0.0f ? base : (gain == 1.0f ? base + src.data[1][i] : base + gain * src.data[1][i]));
        }
    }
}

// The least that makes a concrete plugin to pass to YMixBufferGainSet. Its two channels match the
// two pointers in the src and dst arrays below.
class TwoChannelPlugin : public YAudioEffectPlugin {
public:
    TwoChannelPlugin() { Prepare(2, 44100); }
    void OnMessage101(intptr_t, intptr_t, intptr_t, intptr_t) override {}
    intptr_t OnMessage102(int32, YServiceParams*) override { return 0; }
};

TEST_P(YMixBufferTest, GainSetRampsPerChannel) {
    TwoChannelPlugin plugin;
    std::vector<float> a(8, 2.0f), b(8, 4.0f), x(8), y(8);
    float* src[2] = {a.data(), b.data()};
    float* dst[2] = {x.data(), y.data()};
    // The gain grows by 0.25 after each sample, from 0.5 to 2.25 at sample 7, and both channels
    // start from 0.5: the second does not go on where the first stopped.
    YMixBufferGainSet(plugin, src, dst, 8, 0.5f, 0.25f, true);
    float g = 0.5f;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(x[size_t(i)], g * 2.0f);
        ASSERT_EQ(y[size_t(i)], g * 4.0f);
        g += 0.25f;
    }
    YMixBufferGainSet(plugin, src, dst, 8, 1.0f, 0.0f, true);
    EXPECT_EQ(y[7], 4.0f);
    // With the last argument false the step is ignored: sample 7 is 3 * 2 = 6, where a ramp would
    // have given 4.75 * 2 = 9.5.
    YMixBufferGainSet(plugin, src, dst, 8, 3.0f, 0.25f, false);
    EXPECT_EQ(x[7], 6.0f);
    YMixBufferGainSet(plugin, src, src, 8, 1.0f, 0.0f, true);
    EXPECT_EQ(a[0], 2.0f);
}

// --- Sample-rate change -----------------------------------------------------------

TEST(YResampleKernelTest, PassesThroughItsTellingRows) {
    const double* k = YResampleKernel();
    // The table has 128 entries per source sample of distance, as the summing test below uses it,
    // so index 64 is half a sample away and 2304 is 18 samples away.
    struct Row {
        int index;
        double value;
    } rows[] = {{0, 0.8314723729548406},     {1, 0.8314140055403082},     {64, 0.6124609274882937},
                {128, 0.1586992324220288},   {256, -0.13174368939679199}, {384, 0.09437042038205042},
                {512, -0.05514659544968109}, {1024, 0.014894145069194628}, {2048, -0.0002483677962776488},
                {2304, 4.721331043794107e-06}};
    // The tolerance is relative, so the tiny last row is held to as many digits as the first.
    for (const Row& r : rows) EXPECT_NEAR(k[r.index], r.value, std::fabs(r.value) * 1e-12) << r.index;
    for (int i = 2500; i < kResampleKernelLength; ++i) EXPECT_EQ(k[i], 0.0);
    // 2432 is 19 * 128, the highest entry the summing test can touch: its index stays below 2432
    // and the interpolation reads one entry further.
    EXPECT_NE(k[2432], 0.0);
    EXPECT_EQ(k[2462], 0.0);
}

TEST(YChangeSampleRateTest, HalvesTheLengthAndKeepsTheSameRateUntouched) {
    for (bool quality : {false, true}) {
        YAudioBuffer b;
        Fill(b, 2, 1001, 0.5f);
        float* before = b.data[0];
        b.ChangeSampleRate(44100, quality);
        // Comparing the pointer shows that asking for the current rate leaves the samples where
        // they are, without a new allocation.
        EXPECT_EQ(b.data[0], before);
        b.ChangeSampleRate(22050, quality);
        // Half of 1001 is 500.5, and the length is cut down to 500.
        EXPECT_EQ(b.length, 500);
        EXPECT_EQ(b.sampleRate, 22050);
        EXPECT_EQ(b.channelCount, 2);
        // A slow ramp survives the conversion.
        EXPECT_NEAR(b.data[1][100], 1.0f + 0.01f * 200.0f, quality ? 0.01f : 1e-4f);
    }
    YAudioBuffer b;
    Fill(b, 1, 10, 1.0f);
    EXPECT_THROW(b.ChangeSampleRate(0, false), YException);
}

TEST(YChangeSampleRateTest, HighQualitySumsTheKernelAroundEachPosition) {
    YAudioBuffer b;
    b.Prepare(1, 48000, 3000, true);
    std::vector<double> in(3000);
    for (int i = 0; i < 3000; ++i) {
        in[size_t(i)] = std::sin(0.01 * i) * std::cos(0.0003 * i * i);
        b.data[0][i] = float(in[size_t(i)]);
    }
    b.ChangeSampleRate(44100, true);
    const double ratio = 48000.0 / 44100.0;
    const double* k = YResampleKernel();
    // Reads the table between two entries by linear interpolation, so the entry after the last
    // whole index must exist.
    auto kernelAt = [k](double w) {
        const int i = int(w);
        const double f = w - i;
        return k[i] * (1.0 - f) + k[i + 1] * f;
    };
    // Positions outside the input count as silence. The value goes through float because that is
    // what the buffer stored.
    auto x = [&](int i) { return i < 0 || i >= 3000 ? 0.0 : double(float(in[size_t(i)])); };
    double pos = 0.0;
    for (int n = 0; n < b.length; ++n) {
        // A sample of the outputs is enough, but pos must advance for every n. It is accumulated,
        // not computed as n * ratio, because the exact comparison depends on the same rounding.
        if (n % 97 == 0 || n == b.length - 1) {
            const int j = int(pos);
            const double w = 128.0 * (pos - j);
            // The kernel is stored for one side and looked up by distance. At n = 1, pos is about
            // 1.0884, so j = 1 and w is about 11.32: sample 1 uses entry 11.32, sample 0 uses
            // 139.32 and sample 2 uses 116.68.
            double sum = x(j) * kernelAt(w);
            for (int t = 1; t <= 18; ++t) {
                sum += x(j - t) * kernelAt(128.0 * t + w);
                sum += x(j + t) * kernelAt(128.0 * t - w);
            }
            ASSERT_EQ(b.data[0][n], float(sum)) << n;
        }
        pos += ratio;
    }
}

}  // namespace
