/*
 * Runs the sample buffer's resizing, queueing, editing, measuring, conversion and ownership
 * operations on small buffers and compares the results with values worked out by hand. Fill writes
 * chosen samples, Ramp makes samples that tell their own channel and index, and Channel copies a
 * channel out so that whole vectors can be compared. ThrownMessage turns a framework exception
 * into text for the error cases. The tests share no state, but the steps inside one often continue
 * with the samples the previous step left behind.
 */
#include "audio/YAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

// Writes without a bounds check, so the channel must already hold at least values.size() samples.
// Samples beyond those keep their value.
void Fill(YAudioBuffer& b, const std::vector<float>& values, int32 channel = 0) {
    for (size_t i = 0; i < values.size(); ++i) b.data[channel][i] = values[i];
}

// Copies exactly length samples from index 0, without the guard samples on either side.
std::vector<float> Channel(const YAudioBuffer& b, int32 channel = 0) {
    return std::vector<float>(b.data[channel], b.data[channel] + b.length);
}

// Sample i of channel c is i + 1000 * c, so 1099 can only be sample 99 of channel 1. This stays
// unambiguous up to 1000 samples per channel.
YAudioBuffer Ramp(int32 channels, int32 n) {
    YAudioBuffer b;
    b.SetFormat(channels, n);
    for (int32 c = 0; c < channels; ++c)
        for (int32 i = 0; i < n; ++i) b.data[c][i] = float(i + 1000 * c);
    return b;
}

// The fallback text differs from the messages the tests expect, so a missing exception shows up as
// a plain mismatch. Exceptions of other types pass through and fail the test.
std::string ThrownMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return U8(e.Message());
    }
    return "(nothing thrown)";
}

TEST(YAudioBuffer, NewBufferDefaults) {
    YAudioBuffer b;
    EXPECT_EQ(b.channelCount, 1);
    EXPECT_EQ(b.length, 0);
    EXPECT_EQ(b.sampleRate, 44100);
    EXPECT_EQ(b.bitsPerSample, 16);
    EXPECT_TRUE(b.floatSamples);
    EXPECT_EQ(b.GetDataSize(), 0);
    EXPECT_EQ(b.attachments.Slot(0).key, -1);
}

TEST(YAudioBuffer, SetFormatKeepsSamplesAndPrepareReallocatesWithGuards) {
    YAudioBuffer b = Ramp(2, 100);
    // Asking for the format the buffer already has must leave its samples alone.
    b.SetFormat(2, 100);
    EXPECT_EQ(b.data[1][99], 1099.0f);
    b.Prepare(2, 48000, 100, false);
    EXPECT_EQ(b.sampleRate, 48000);
    // Index -1 and index length are guard samples around each channel and must be zero, as
    // interpolation reads past the ends.
    EXPECT_EQ(b.data[0][-1], 0.0f);
    EXPECT_EQ(b.data[1][100], 0.0f);
    // 2 channels * 100 samples * 4 bytes per float; the guards do not count.
    EXPECT_EQ(b.GetDataSize(), 800);
    b.Prepare(2, 48000, 100, true);
    EXPECT_EQ(b.data[1][50], 0.0f);
}

TEST(YAudioBuffer, ReserveGrowsZeroingAndShrinksWritingEndGuard) {
    YAudioBuffer b = Ramp(1, 100);
    b.Reserve(150, true);
    EXPECT_EQ(b.capacity, 150);
    for (int i = 100; i < 150; ++i) ASSERT_EQ(b.data[0][i], 0.0f) << i;
    EXPECT_EQ(b.data[0][99], 99.0f);
    // Fills the spare room with a value other than zero, so that the calls below show which
    // samples Reserve touches.
    for (int i = 100; i < 150; ++i) b.data[0][i] = 7.0f;
    b.Reserve(100, true);
    EXPECT_EQ(b.capacity, 150);
    // Shrinking keeps the block of 150 and only writes a zero guard just behind the new end.
    EXPECT_EQ(b.data[0][100], 0.0f);
    b.Reserve(120, true);
    // Growing within the existing capacity clears nothing: 101 to 119 still hold 7, and only the
    // guard at 120 is written. Index 100 is left out because the previous call zeroed it.
    EXPECT_EQ(b.data[0][101], 7.0f);
    EXPECT_EQ(b.data[0][119], 7.0f);
    EXPECT_EQ(b.data[0][120], 0.0f);
    b.Reserve(0, false);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.data[0], nullptr);
}

TEST(YAudioBuffer, QueueOperations) {
    YAudioBuffer q = Ramp(1, 10);
    q.RemoveFront(3);
    EXPECT_EQ(q.length, 7);
    EXPECT_EQ(q.data[0][0], 3.0f);
    // Taking the last sample also releases the blocks, so data must not be used afterwards.
    q.RemoveFront(7);
    EXPECT_EQ(q.capacity, 0);
    EXPECT_EQ(q.data[0], nullptr);

    YAudioBuffer dst;
    dst.SetFormat(1, 512);
    YAudioBuffer small = Ramp(1, 300);
    // 300 samples cannot fill the 512 of dst, so Pop answers 1 and leaves the queue as it was.
    EXPECT_EQ(small.Pop(dst), 1);
    EXPECT_EQ(small.length, 300);
    YAudioBuffer big = Ramp(1, 600);
    // A successful Pop returns 0 and removes what it delivered: 600 - 512 = 88 samples remain, and
    // sample 512 is now the first.
    EXPECT_EQ(big.Pop(dst), 0);
    EXPECT_EQ(big.length, 88);
    EXPECT_EQ(big.data[0][0], 512.0f);
    EXPECT_EQ(dst.data[0][511], 511.0f);
}

TEST(YAudioBuffer, AppendMonoIntoStereoAndToItself) {
    YAudioBuffer stereo = Ramp(2, 2);
    YAudioBuffer mono;
    mono.SetFormat(1, 3);
    Fill(mono, {0.5f, 0.25f, 0.125f});
    // The single mono channel is appended to both stereo channels.
    stereo.AppendFrom(mono);
    EXPECT_EQ(Channel(stereo, 0), (std::vector<float>{0, 1, 0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(Channel(stereo, 1), (std::vector<float>{1000, 1001, 0.5f, 0.25f, 0.125f}));
    // Begins at sample 3, and the count 0 stands for everything up to the end, here 5 - 3 = 2
    // samples. Source and target are the same buffer, so growing it must not lose the samples
    // still to be copied.
    stereo.AppendRange(stereo, 3, 0);
    EXPECT_EQ(Channel(stereo, 0), (std::vector<float>{0, 1, 0.5f, 0.25f, 0.125f, 0.25f, 0.125f}));
}

TEST(YAudioBuffer, ShiftRotateDiscardAndZeroRange) {
    // The edges matter here: a shift or discard by the whole length or more leaves only zeros, and
    // Rotate(2) brings the last two samples to the front. ZeroRange includes its end, so 2 to 3
    // clears two samples, yet equal bounds clear none.
    struct Case {
        const char* what;
        std::function<void(YAudioBuffer&)> op;
        std::vector<float> expected;
    } cases[] = {
        {"shift right", [](YAudioBuffer& b) { b.Shift(2); }, {0, 0, 1, 2, 3}},
        {"shift left", [](YAudioBuffer& b) { b.Shift(-2); }, {3, 4, 5, 0, 0}},
        {"shift past length", [](YAudioBuffer& b) { b.Shift(-5); }, {0, 0, 0, 0, 0}},
        {"rotate", [](YAudioBuffer& b) { b.Rotate(2); }, {4, 5, 1, 2, 3}},
        {"rotate whole", [](YAudioBuffer& b) { b.Rotate(5); }, {1, 2, 3, 4, 5}},
        {"discard zero tail", [](YAudioBuffer& b) { b.DiscardFront(2, true); }, {3, 4, 5, 0, 0}},
        {"discard all", [](YAudioBuffer& b) { b.DiscardFront(9, true); }, {0, 0, 0, 0, 0}},
        {"zero single index", [](YAudioBuffer& b) { b.ZeroRange(2, 2); }, {1, 2, 3, 4, 5}},
        {"zero pair", [](YAudioBuffer& b) { b.ZeroRange(2, 3); }, {1, 2, 0, 0, 5}},
        {"zero clamped", [](YAudioBuffer& b) { b.ZeroRange(-3, 30); }, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh buffer for each case, as the operations work in place.
        YAudioBuffer b;
        b.SetFormat(1, 5);
        Fill(b, {1, 2, 3, 4, 5});
        c.op(b);
        EXPECT_EQ(Channel(b), c.expected) << c.what;
    }
}

TEST(YAudioBuffer, TrimSilence) {
    YAudioBuffer quiet;
    quiet.SetFormat(2, 50);
    quiet.Clear();
    // Just below the threshold of 0.01, so the whole buffer counts as silence and trimming
    // releases it.
    quiet.data[1][20] = 0.009f;
    quiet.TrimSilence(0.01);
    EXPECT_EQ(quiet.length, 0);
    EXPECT_EQ(quiet.data[0], nullptr);

    YAudioBuffer b;
    b.SetFormat(2, 50);
    b.Clear();
    // The loud samples 10 and 20 bound the part that is kept. The quiet ones between them stay,
    // since only the ends are trimmed: 20 - 10 + 1 = 11 samples.
    for (int i = 10; i <= 20; ++i) b.data[i % 2][i] = (i == 10 || i == 20) ? -0.5f : 0.001f;
    b.TrimSilence(0.01);
    EXPECT_EQ(b.length, 11);
    EXPECT_EQ(b.data[0][0], -0.5f);
    EXPECT_EQ(b.data[0][10], -0.5f);
}

TEST(YAudioBuffer, PeaksAndErrors) {
    YAudioBuffer b;
    b.SetFormat(1, 3);
    Fill(b, {-0.9f, 0.1f, 0.2f});
    EXPECT_EQ(b.ComputePeak(), 0.9f);
    // The end 7 is cut to the buffer, leaving 0.1 and 0.2. The result is also stored in peak.
    EXPECT_EQ(b.ComputePeakRange(1, 7), 0.2f);
    EXPECT_EQ(b.peak, 0.2f);
    // A range wholly behind the samples yields 0 but leaves the stored peak as it was.
    EXPECT_EQ(b.ComputePeakRange(5, 9), 0.0f);
    EXPECT_EQ(b.peak, 0.2f);
    EXPECT_EQ(ThrownMessage([&] { b.ComputePeakRange(2, 1); }),
              "Begin cannot follow the end in maximum detection.");
    // The threshold itself still counts as silent, so 0.9 passes and 0.89 does not.
    EXPECT_TRUE(b.IsSilent(0.9f));
    EXPECT_FALSE(b.IsSilent(0.89f));
    // Only 0.1 and 0.2 enter this mean; -0.9 is left out, or the result would be 0.4.
    EXPECT_FLOAT_EQ(b.MeanMagnitudeAbove(0.0f), 0.15f);
    // No sample lies above 1.0, and the mean of nothing is not a number.
    EXPECT_TRUE(std::isnan(b.MeanMagnitudeAbove(1.0f)));

    YAudioBuffer wide;
    EXPECT_EQ(ThrownMessage([&] { wide.SetFormat(9, 4); }), "Invalid channel count.");
    EXPECT_EQ(ThrownMessage([&] { wide.SetFormat(1, -4); }), "Invalid sample count.");
    // A rejected format leaves the buffer's fields unchanged.
    EXPECT_EQ(wide.channelCount, 1);

    YAudioBuffer none;
    none.channelCount = 0;
    EXPECT_EQ(ThrownMessage([&] { none.MakeStereo(); }), "There are no channels.");
    YAudioBuffer mono = Ramp(1, 4);
    mono.MakeStereo();
    EXPECT_EQ(Channel(mono, 1), Channel(mono, 0));
}

TEST(YAudioBuffer, IntegerConversions) {
    YAudioBuffer b;
    b.SetFormat(1, 4);
    Fill(b, {1.5f, -1.5f, 0.99999f, -1.0f});
    int16 clipped[4];
    b.ToInt16(clipped, 0, true);
    // Full scale is 32767 and fractions are cut off: 0.99999 * 32767 = 32766.67 becomes 32766.
    // Clipping also limits the negative side to -32767.
    EXPECT_EQ(std::vector<int16>(clipped, clipped + 4), (std::vector<int16>{32767, -32767, 32766, -32767}));
    int16 raw[4];
    b.ToInt16(raw, 0, false);
    // Without clipping, 1.5 * 32767 = 49150.5 is cut to 49150 and wraps to -16386.
    EXPECT_EQ(raw[0], int16(49150 - 65536));  // low 16 bits of 49150

    YAudioBuffer c;
    c.SetFormat(1, 2);
    Fill(c, {-1.0f, 0.5f});
    uint8 bytes[6];
    c.ToInt24(bytes, 0, false);
    // Three bytes per sample, lowest first: -1.0 becomes -8388607, or 0x800001, and 0.5 becomes
    // 4194303, or 0x3FFFFF.
    EXPECT_EQ(std::vector<uint8>(bytes, bytes + 6), (std::vector<uint8>{0x01, 0x00, 0x80, 0xFF, 0xFF, 0x3F}));
    int32 words[4];
    b.ToInt32(words, 0, true);
    // The largest float below 2^31 is 2^31 - 128; full scale itself would round up to 2^31 and no
    // longer fit an int32.
    EXPECT_EQ(words[0], 2147483520);
    EXPECT_EQ(words[1], -2147483520);
}

TEST(YAudioBuffer, GainPanAndNormalisation) {
    YAudioBuffer b;
    b.SetFormat(2, 1);
    b.data[0][0] = 1.0f;
    b.data[1][0] = 0.5f;
    b.ApplyGainPan(2.0f, -0.5f);  // left keeps L and takes half of R; right loses half
    EXPECT_FLOAT_EQ(b.data[0][0], 2.0f * (1.0f + 0.5f * 0.5f));
    EXPECT_FLOAT_EQ(b.data[1][0], 2.0f * 0.5f * 0.5f);
    // The gain was applied in place, so both samples are set again before the opposite pan is
    // tried.
    b.data[0][0] = 1.0f;
    b.data[1][0] = 0.5f;
    b.ApplyGainPan(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(b.data[0][0], 0.5f);
    // Mirrored case: the right channel keeps its 0.5 and takes half of the left, 0.5 + 0.5 * 1.0.
    EXPECT_FLOAT_EQ(b.data[1][0], 1.0f);

    YAudioBuffer n;
    n.SetFormat(2, 2);
    Fill(n, {0.25f, -0.5f}, 0);
    Fill(n, {0.1f, 0.0f}, 1);
    // Each channel is scaled by its own peak, the first by 2 and the second by 10, so the balance
    // between them changes.
    n.NormalizeChannels(1.0f);
    EXPECT_EQ(Channel(n, 0), (std::vector<float>{0.5f, -1.0f}));
    EXPECT_FLOAT_EQ(n.data[1][0], 1.0f);
    n.RemoveDcOffset();
    // The mean of 0.5 and -1.0 is -0.25, and subtracting it lifts 0.5 to 0.75.
    EXPECT_FLOAT_EQ(n.data[0][0], 0.75f);
}

TEST(YAudioBuffer, InterpolateReadsSamplesAtWholePositionsAndGuardsAtTheEnds) {
    YAudioBuffer b;
    b.SetFormat(1, 4);
    Fill(b, {1, 2, 4, 8});
    float out[4];
    b.Interpolate(out, 3, 0, 0.0, 1.0);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1, 2, 4}));
    b.Interpolate(out, 1, 0, 1.5, 0.0);
    // Catmull-Rom between 2 and 4 with neighbours 1 and 8 at t = 0.5:
    // 2 + 0.5 * (1.5 + 0.5 * (0 + 0.25 * 1)).
    EXPECT_FLOAT_EQ(out[0], 2.8125f);
    b.Interpolate(out, 1, 0, 2.0, 0.0);  // reads the zero guard past the end
    // At a whole position the curve passes through the sample itself, so the guard that was read
    // adds nothing.
    EXPECT_FLOAT_EQ(out[0], 4.0f);
}

TEST(YAudioBuffer, ViewAtAnOffsetIsNeverFreedByTheView) {
    YAudioBuffer source = Ramp(2, 10);
    {
        YAudioBuffer view;
        view.AttachView(source, 100, 4);
        EXPECT_EQ(view.length, 6);  // never past the source's end
        EXPECT_EQ(view.data[1][0], 1004.0f);
        view.Free();  // must not free the middle of the source's block
    }
    EXPECT_EQ(source.data[0][9], 9.0f);

    YAudioBuffer taker;
    taker.AttachView(source, 100, 0);
    // A view at offset 0 starts where the source's blocks start, so it can go on holding them
    // after the source lets go.
    source.Detach();
    EXPECT_EQ(taker.data[0][-1], 0.0f);  // the source's guarded blocks came along
    EXPECT_EQ(taker.data[0][9], 9.0f);

    // Blocks of 8 bytes hold two floats each and have no room for guards. They must come from
    // malloc because the buffer frees them.
    float* arrays[2] = {static_cast<float*>(malloc(8)), static_cast<float*>(malloc(8))};
    YAudioBuffer adopted;
    adopted.AttachChannels(arrays, 2, 2, 0);  // adopts the arrays and frees them
}

// Channel 0 holds ones and channel 1 twos, so the gains show directly.
TEST(YAudioBuffer, FadeRampsTheGainAcrossTheRange) {
    // The gain at sample i is firstGain + (lastGain - firstGain) * (i - first) / (last - first),
    // over the range as given and not as cut to the buffer: from -2 to 2, sample 0 already has 2 /
    // 4 = 0.5. Samples outside the range keep their value, and so does the single sample of a
    // range with first = last.
    struct Case {
        int32 first;
        float firstGain;
        int32 last;
        float lastGain;
        std::vector<float> gains;  // per sample of a five-sample buffer
    } cases[] = {
        {0, 0.0f, 4, 1.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {-2, 0.0f, 2, 1.0f, {0.5f, 0.75f, 1.0f, 1.0f, 1.0f}},
        {2, 0.0f, 6, 1.0f, {1.0f, 1.0f, 0.0f, 0.25f, 0.5f}},  // stops at the last sample
        {1, 2.0f, 3, 0.0f, {1.0f, 2.0f, 1.0f, 0.0f, 1.0f}},
        {-1, 0.5f, 0, 0.25f, {0.25f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {4, 0.0f, 100, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 0.0f}},
        {2, 0.0f, 2, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},    // first = last
        {-5, 0.0f, -1, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},  // wholly before
        {5, 0.0f, 9, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},    // wholly after
    };
    for (const Case& c : cases) {
        YAudioBuffer b;
        b.SetFormat(2, 5);
        Fill(b, std::vector<float>(5, 1.0f), 0);
        Fill(b, std::vector<float>(5, 2.0f), 1);
        b.Fade(c.first, c.firstGain, c.last, c.lastGain);
        std::vector<float> doubled;
        for (float g : c.gains) doubled.push_back(2.0f * g);
        EXPECT_EQ(Channel(b, 0), c.gains) << c.first << ".." << c.last;
        EXPECT_EQ(Channel(b, 1), doubled) << c.first << ".." << c.last;
    }
}

TEST(YAudioBuffer, FadeEdges) {
    YAudioBuffer b;
    b.SetFormat(1, 3);
    Fill(b, {0.5f, -0.5f, 0.25f});
    // The reversed range must be refused before a sample is changed, which the comparison below
    // confirms.
    EXPECT_EQ(ThrownMessage([&] { b.Fade(2, 0.0f, 1, 1.0f); }),
              "Begin cannot follow the end in fade-in/out processing.");
    EXPECT_EQ(Channel(b), (std::vector<float>{0.5f, -0.5f, 0.25f}));

    // The widest range: its length does not fit 32 bits, and sample 0 lies
    // in its middle.
    b.Fade(INT32_MIN, 0.0f, INT32_MAX, 1.0f);
    // Half-way through the ramp the gain is about 0.5, so 0.5 becomes 0.25 and, two samples on,
    // 0.25 becomes 0.125.
    EXPECT_NEAR(b.data[0][0], 0.25, 1e-6);
    EXPECT_NEAR(b.data[0][2], 0.125, 1e-6);

    YAudioBuffer empty;
    empty.Fade(0, 0.0f, 4, 1.0f);
    EXPECT_EQ(empty.length, 0);
}

// 16-bit samples are scaled as floats and truncated toward zero; a product
// beyond the 16-bit range saturates instead of wrapping to the other sign.
TEST(YAudioBuffer, FadeOfNarrowSamples) {
    // Ten bytes hold the five 16-bit samples of one channel.
    int16* blocks[2] = {static_cast<int16*>(malloc(10)), static_cast<int16*>(malloc(10))};
    const int16 left[5] = {1000, 1001, -1001, 999, 7};
    const int16 right[5] = {30000, -30000, 20000, -20000, 3};
    for (int i = 0; i < 5; ++i) {
        blocks[0][i] = left[i];
        blocks[1][i] = right[i];
    }
    YAudioBuffer b;
    b.AttachInt16(blocks, 2, 5, 0);
    b.Fade(0, 0.0f, 4, 1.0f);
    // The gains are 0, 0.25, 0.5, 0.75 and 1: 1001 * 0.25 = 250.25 gives 250, and -1001 * 0.5 =
    // -500.5 gives -500, not -501.
    const int16 faded[5] = {0, 250, -500, 749, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.Samples16(0)[i], faded[i]) << i;
    // Equal gains at both ends make a constant gain. It takes two different positions, since a
    // range with first = last changes nothing.
    b.Fade(0, 2.0f, 1, 2.0f);
    EXPECT_EQ(b.Samples16(1)[0], 0);  // 30000 * 0 before
    // The first fade left -30000 * 0.25 = -7500, which is doubled here.
    EXPECT_EQ(b.Samples16(1)[1], -15000);
    b.Fade(2, 2.0f, 3, 2.0f);
    EXPECT_EQ(b.Samples16(1)[2], 20000);  // 10000 after the first fade
    EXPECT_EQ(b.Samples16(1)[3], -30000);
    b.Fade(3, 2.0f, 4, 2.0f);
    // -30000 * 2 = -60000 lies below the 16-bit range and stops at its lower limit.
    EXPECT_EQ(b.Samples16(1)[3], -32768);
    EXPECT_EQ(b.Samples16(1)[4], 6);
    b.Samples16(0)[0] = 30000;
    b.Fade(0, 1.5f, 1, 1.5f);
    // 30000 * 1.5 = 45000 stops at the upper limit.
    EXPECT_EQ(b.Samples16(0)[0], 32767);
}

TEST(YAudioBuffer, NarrowBufferFromInt16Blocks) {
    int16* blocks[1] = {static_cast<int16*>(malloc(8))};
    blocks[0][0] = 99;
    blocks[0][1] = 32767;
    blocks[0][2] = -32767;
    blocks[0][3] = 0;
    YAudioBuffer b;
    // The last argument skips one sample, so the 99 in front is not part of the buffer and three
    // samples of 2 bytes remain.
    b.AttachInt16(blocks, 1, 3, 1);
    EXPECT_EQ(b.narrow, 1);
    EXPECT_EQ(b.GetDataSize(), 6);
    float out[2];
    b.Interpolate(out, 2, 0, 0.0, 1.0);
    // Interpolation returns floats even from 16-bit samples, with 32767 mapped to 1.0.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    b.Prepare(1, 44100, 3, true);  // reallocates as floats
    EXPECT_EQ(b.narrow, 0);
    EXPECT_EQ(b.data[0][2], 0.0f);
}

TEST(YAudioChannelSet, ClearOutputsOnlyWhenNotKnownClear) {
    float out[3] = {1, 2, 3};
    YAudioChannelSet set;
    set.channelCount = 1;
    set.length = 3;
    set.outputs[0] = out;
    // A new set counts its outputs as already clear, so this call leaves the array alone. Whoever
    // writes to the outputs has to reset outputsClear, or the samples would stay.
    set.ClearOutputs();
    EXPECT_EQ(out[2], 3.0f);
    set.outputsClear = false;
    set.ClearOutputs();
    EXPECT_EQ(out[2], 0.0f);
}

}  // namespace
