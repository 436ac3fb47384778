/*
 * Exercises the split of an audio channel into half-overlapping spectra, the way back to samples,
 * and the search for the lag between two signals. Fill puts the same repeatable noise into each
 * channel, the analysis hands back an allocated block of n floats per frame which the caller
 * frees, and the synthesis rebuilds one channel from such a block. The correlation tests shift a
 * signal by a known amount and expect that shift back, with its sign.
 */
#include "audio/YSpectralFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/YException.h"

namespace {
std::vector<float> Noise(int32 count, uint32 seed) {
    std::vector<float> v(static_cast<size_t>(count));
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the cast to int32 cannot turn negative and the remainder
        // lies in 0 to 2000, which maps to -1.0 to 1.0 in steps of 0.001.
        x = float(int32(seed >> 8) % 2001 - 1000) / 1000.0f;
    }
    return v;
}

void Fill(YAudioBuffer& buffer, int32 channels, const std::vector<float>& samples) {
    buffer.Prepare(channels, 44100, int32(samples.size()), true);
    for (int32 c = 0; c < channels; ++c) std::copy(samples.begin(), samples.end(), buffer.data[c]);
}
}  // namespace

TEST(YSpectralFrames, AnalysisFrameCounts) {
    struct Case {
        // Frames start n / 2 apart, and one is added until the last sample is covered. With n =
        // 4096, two frames reach 2048 + 4096 = 6144 samples, so 6145 needs a third. A single
        // sample still takes a whole frame, an empty buffer none.
        int32 length, n, frames;
    } cases[] = {{4096, 4096, 1}, {4097, 4096, 2}, {6144, 4096, 2}, {6145, 4096, 3}, {1, 64, 1}, {0, 64, 0}};
    for (const Case& c : cases) {
        YAudioBuffer b;
        Fill(b, 1, Noise(c.length, 3));
        float* spectra = nullptr;
        EXPECT_EQ(YAnalyzeChannelSpectra(b, 0, &spectra, c.n), c.frames) << c.length;
        std::free(spectra);
    }
}

TEST(YSpectralFrames, SecondFrameHoldsTheLateSamplesThenZeros) {
    YAudioBuffer b;
    const std::vector<float> s = Noise(4097, 8);
    Fill(b, 1, s);
    float* spectra = nullptr;
    ASSERT_EQ(YAnalyzeChannelSpectra(b, 0, &spectra, 4096), 2);
    // Back to samples: the transform is undone by hand for the second frame.
    YRealFFT fft;
    fft.Prepare(4096);
    std::vector<float> frame(spectra + 4096, spectra + 8192);
    fft.Inverse(frame.data());
    // The second frame starts at sample 2048, so 4097 samples leave it 4097 - 2048 = 2049 real
    // values. They come back at full level, so the analysis applies no window.
    for (int32 i = 0; i < 2049; ++i) ASSERT_NEAR(frame[size_t(i)], s[size_t(2048 + i)], 1e-5) << i;
    for (int32 i = 2049; i < 4096; ++i) ASSERT_NEAR(frame[size_t(i)], 0.0f, 1e-5) << i;
    std::free(spectra);
}

TEST(YSpectralFrames, SynthesisReproducesTheChannelAfterTheFirstHalfFrame) {
    for (int32 length : {256, 300, 1000, 64}) {
        const int32 n = 128, h = 64;
        YAudioBuffer b;
        const std::vector<float> s = Noise(length, uint32(length));
        Fill(b, 2, s);
        float* spectra = nullptr;
        const int32 frames = YAnalyzeChannelSpectra(b, 1, &spectra, n);
        // Guard the caller's promise: exactly the frames written are read.
        std::vector<float> exact(spectra, spectra + size_t(frames) * n);
        std::free(spectra);
        b.Clear();
        // No frame count is passed, so the synthesis has to derive it from the buffer length;
        // Clear must therefore leave that length alone. For 300 samples it is 4 frames, reaching 3
        // * 64 + 128 = 320.
        YSynthesizeChannelFromSpectra(b, 1, exact.data(), n);
        // The end is not faded: at length 256 the last 64 samples lie in the third frame only and
        // still return at full level. At length 64 this loop is empty and just the fade is
        // checked.
        for (int32 i = h; i < length; ++i) ASSERT_NEAR(b.data[1][i], s[size_t(i)], 1e-5) << length << " " << i;
        // The first half fades in from silence, with no step.
        EXPECT_EQ(b.data[1][0], 0.0f);
        for (int32 i = 1; i < std::min(h, length); ++i)
            ASSERT_NEAR(b.data[1][i], s[size_t(i)] * float(i) / float(h), 1e-5) << i;
        // The other channel is left alone.
        EXPECT_EQ(b.data[0][0], 0.0f);
        EXPECT_EQ(b.data[0][length - 1], 0.0f);
    }
}

TEST(YSpectralFrames, RefusesBadArguments) {
    YAudioBuffer b;
    Fill(b, 1, Noise(100, 1));
    float* spectra = nullptr;
    EXPECT_THROW(YAnalyzeChannelSpectra(b, 1, &spectra, 64), YException);
    EXPECT_THROW(YAnalyzeChannelSpectra(b, 0, &spectra, 100), YException);
    EXPECT_THROW(YAnalyzeChannelSpectra(b, 0, nullptr, 64), YException);
    EXPECT_EQ(spectra, nullptr);
    // The storage really holds two frames of 32768, so the refusal concerns the frame size itself,
    // although it is a power of two.
    std::vector<float> frames(32768 * 2);
    EXPECT_THROW(YSynthesizeChannelFromSpectra(b, 0, frames.data(), 32768), YException);
    EXPECT_THROW(YSynthesizeChannelFromSpectra(b, -1, frames.data(), 64), YException);
}

TEST(YCrossCorrelator, FindsDelays) {
    const std::vector<float> a = Noise(1000, 21);
    struct Case {
        int32 delay, maxLag, expected;
    } cases[] = {{0, 10, 0}, {3, 4, -3}, {3, 10, -3}, {-3, 10, 3}, {7, 10, -7}, {0, 0, -1}};
    for (const Case& c : cases) {
        std::vector<float> b(a.size(), 0.0f);
        for (int32 k = 0; k < int32(a.size()); ++k) {
            // Here b[k] = a[k - delay], and the lag is the index in a minus the index in b, so a
            // delay of 3 gives -3. Swapping the signals flips the sign, except that a maxLag of 0
            // yields -1 in either order.
            const int32 from = k - c.delay;
            if (from >= 0 && from < int32(a.size())) b[size_t(k)] = a[size_t(from)];
        }
        YCrossCorrelator x;
        EXPECT_EQ(x.FindLag(a.data(), int32(a.size()), b.data(), int32(b.size()), c.maxLag), c.expected)
            << c.delay << " " << c.maxLag;
        EXPECT_EQ(x.FindLag(b.data(), int32(b.size()), a.data(), int32(a.size()), c.maxLag),
                  c.maxLag == 0 ? -1 : -c.expected)
            << c.delay << " " << c.maxLag;
    }
    // An inverted copy is found by its negative peak.
    std::vector<float> inverted(a.size());
    for (size_t k = 0; k < a.size(); ++k) inverted[k] = k >= 5 ? -a[k - 5] : 0.0f;
    YCrossCorrelator x;
    EXPECT_EQ(x.FindLag(a.data(), 1000, inverted.data(), 1000, 20), -5);
    EXPECT_THROW(x.FindLag(a.data(), 0, inverted.data(), 1000, 20), YException);
    EXPECT_THROW(x.FindLag(a.data(), 10, inverted.data(), 10, -1), YException);
}

TEST(YCrossCorrelator, ChannelLagUsesAtMostTheBuffer) {
    const std::vector<float> a = Noise(600, 4);
    YAudioBuffer b;
    b.Prepare(2, 44100, 600, true);
    std::copy(a.begin(), a.end(), b.data[0]);
    for (int32 k = 4; k < 600; ++k) b.data[1][k] = a[size_t(k - 4)];
    // The requested length of 1 << 20 is cut to the 600 samples present. Channel 1 runs 4 samples
    // late, so naming it first gives a positive lag.
    EXPECT_EQ(YFindChannelLag(b, 1, 0, 1 << 20, 16), 4);
    EXPECT_EQ(YFindChannelLag(b, 0, 1, 300, 16), -4);
    EXPECT_THROW(YFindChannelLag(b, 0, 2, 300, 16), YException);
}
