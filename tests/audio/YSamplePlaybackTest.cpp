#include "audio/YSamplePlayback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

namespace {

// A computer that is value everywhere.
YEnvelopeComputer Constant(double value) {
    YEnvelopePoints e;
    e.Add(0, value);
    YEnvelopeComputer c;
    c.Build(e);
    return c;
}

// A source whose channel k holds (k + 1) * 10 + i at sample i.
void MakeSource(YAudioBuffer& b, int32 channels, int32 length) {
    b.SetFormat(channels, length);
    for (int32 k = 0; k < channels; ++k)
        for (int32 i = 0; i < length; ++i) b.data[k][i] = float((k + 1) * 10 + i);
}

TEST(YRenderSample, PitchSetsTheStep) {
    YAudioBuffer source;
    MakeSource(source, 1, 64);
    struct Case {
        double octaves;
        double step;
    } cases[] = {{0, 1}, {1, 2}, {-1, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octaves);
        YEnvelopeComputer pitch = Constant(c.octaves);
        YAudioBuffer out;
        out.SetFormat(1, 8);
        const double end = YRenderSample(out, 0, 8, source, 4.0, 64, 1.0f, 0.0f, &pitch, nullptr);
        EXPECT_DOUBLE_EQ(4.0 + 8 * c.step, end);
        // The ramp is reproduced exactly: the cubic is exact on a line.
        for (int32 i = 0; i < 8; ++i) EXPECT_NEAR(10 + 4 + i * c.step, out.data[0][i], 1e-4) << i;
    }
}

TEST(YRenderSample, NegativeStartSkipsTwoPerSample) {
    YAudioBuffer source;
    MakeSource(source, 1, 16);
    YEnvelopeComputer pitch = Constant(0);
    YAudioBuffer out;
    out.SetFormat(1, 5);
    for (int32 i = 0; i < 5; ++i) out.data[0][i] = 9;
    const double end = YRenderSampleAdd(out, 0, 5, source, -3.0, 16, 1.0f, 0.0f, &pitch, nullptr);
    EXPECT_EQ(4.0, end);
    EXPECT_EQ(9.0f, out.data[0][0]);  // skipped, left alone
    EXPECT_EQ(9.0f, out.data[0][1]);
    EXPECT_EQ(9.0f + 11, out.data[0][2]);  // starts from position 1
    EXPECT_EQ(9.0f + 13, out.data[0][4]);

    YRenderSample(out, 0, 5, source, -3.0, 16, 1.0f, 0.0f, &pitch, nullptr);
    EXPECT_EQ(0.0f, out.data[0][0]);
    EXPECT_EQ(0.0f, out.data[0][1]);
    EXPECT_EQ(11.0f, out.data[0][2]);
}

TEST(YRenderSample, EndPositionEndsPlayback) {
    YAudioBuffer source;
    MakeSource(source, 1, 16);
    YEnvelopeComputer pitch = Constant(0);
    YAudioBuffer out;
    out.SetFormat(1, 6);
    for (int32 i = 0; i < 6; ++i) out.data[0][i] = 3;
    EXPECT_EQ(7.0, YRenderSampleAdd(out, 0, 6, source, 7.0, 7, 1.0f, 0.0f, &pitch, nullptr));
    for (int32 i = 0; i < 6; ++i) EXPECT_EQ(3.0f, out.data[0][i]);
    EXPECT_EQ(7.0, YRenderSample(out, 0, 6, source, 7.0, 7, 1.0f, 0.0f, &pitch, nullptr));
    for (int32 i = 0; i < 6; ++i) EXPECT_EQ(0.0f, out.data[0][i]);

    // Two samples play, then the rest of the block is silent.
    for (int32 i = 0; i < 6; ++i) out.data[0][i] = 3;
    EXPECT_EQ(7.0, YRenderSample(out, 1, 4, source, 5.0, 7, 1.0f, 0.0f, &pitch, nullptr));
    const float want[6] = {3, 15, 16, 0, 0, 3};
    for (int32 i = 0; i < 6; ++i) EXPECT_EQ(want[i], out.data[0][i]) << i;
}

TEST(YRenderSample, ChannelMappingAndPan) {
    struct Case {
        const char* what;
        int32 sourceChannels, outChannels;
        float pan;
        std::vector<double> want;  // per output channel at source position 2
    } cases[] = {
        {"mono to stereo, pan 0.5", 1, 2, 0.5f, {0.5 * 12, 1.5 * 12}},
        {"stereo, pan -0.5", 2, 2, -0.5f, {12 + 0.5 * 22, 0.5 * 22}},
        {"stereo, pan 1", 2, 2, 1.0f, {0, 12 + 22}},
        {"mono to stereo, no pan", 1, 2, 0.0f, {12, 12}},
        {"stereo, no pan", 2, 2, 0.0f, {12, 22}},
        {"three channels to two, no pan", 3, 2, 0.0f, {12, 22}},
        {"stereo to mono", 2, 1, 0.7f, {12}},
        {"three to four", 3, 4, 0.0f, {12, 22, 32, 12}},
    };
    YEnvelopeComputer pitch = Constant(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YAudioBuffer source;
        MakeSource(source, c.sourceChannels, 8);
        YAudioBuffer out;
        out.SetFormat(c.outChannels, 1);
        YRenderSample(out, 0, 1, source, 2.0, 8, 1.0f, c.pan, &pitch, nullptr);
        for (int32 k = 0; k < c.outChannels; ++k) EXPECT_NEAR(c.want[k], out.data[k][0], 1e-4) << k;
    }
}

TEST(YRenderSample, VolumeEnvelopeAndSixteenBitSource) {
    int16* block = static_cast<int16*>(std::calloc(6, sizeof(int16)));
    block[1] = 32767;
    block[2] = -32767;
    YAudioBuffer source;
    source.AttachInt16(&block, 1, 6, 0);
    YEnvelopePoints volume;
    volume.Add(0, 1);
    volume.Add(2, 0.5);
    YEnvelopeComputer vol;
    vol.Build(volume);
    YEnvelopeComputer pitch = Constant(0);
    YAudioBuffer out;
    out.SetFormat(1, 3);
    YRenderSample(out, 0, 3, source, 0.0, 6, 2.0f, 0.0f, &pitch, &vol);
    EXPECT_EQ(0.0f, out.data[0][0]);
    EXPECT_FLOAT_EQ(2.0f * 0.75f, out.data[0][1]);
    EXPECT_FLOAT_EQ(-2.0f * 0.5f, out.data[0][2]);

    // At volume 1 without an envelope 32767 plays as 1.
    YRenderSample(out, 0, 1, source, 1.0, 6, 1.0f, 0.0f, &pitch, nullptr);
    EXPECT_FLOAT_EQ(1.0f, out.data[0][0]);
}

TEST(YRenderSample, ReadsAtTheEndsStayInsideUnguardedSources) {
    // Channels attached without guard samples: the reads before the first and
    // after the last sample see zeros instead of foreign memory.
    std::vector<float> samples = {1, 2, 3, 4};
    float* arrays[1] = {samples.data() + 0};
    YAudioBuffer source;
    source.AttachChannels(arrays, 1, 4, 0);
    YEnvelopeComputer pitch = Constant(-1);
    YAudioBuffer out;
    out.SetFormat(1, 8);
    YRenderSample(out, 0, 8, source, 0.0, 4, 1.0f, 0.0f, &pitch, nullptr);
    EXPECT_EQ(1.0f, out.data[0][0]);
    EXPECT_EQ(4.0f, out.data[0][6]);
    source.Detach();
}

TEST(YRenderSample, RefusesBadArguments) {
    YAudioBuffer source;
    MakeSource(source, 1, 8);
    YAudioBuffer empty;
    empty.SetFormat(0, 0);
    YEnvelopeComputer pitch = Constant(0);
    YAudioBuffer out;
    out.SetFormat(1, 4);
    EXPECT_THROW(YRenderSample(out, 0, 4, source, 0, 8, 1, 0, nullptr, nullptr), YException);
    EXPECT_THROW(YRenderSample(out, 2, 4, source, 0, 8, 1, 0, &pitch, nullptr), YException);
    EXPECT_THROW(YRenderSample(out, -1, 2, source, 0, 8, 1, 0, &pitch, nullptr), YException);
    EXPECT_THROW(YRenderSample(out, 0, 4, empty, 0, 8, 1, 0, &pitch, nullptr), YException);
    EXPECT_THROW(YRenderSampleAdd(out, 0, 4, source, NAN, 8, 1, 0, &pitch, nullptr), YException);
}

}  // namespace
