/*
 * Checks three streaming processors against signals whose result can be computed directly:
 * overlapped transforms, a cross-faded variant working on whole audio buffers, and overlap-add
 * filtering. The first two gather samples until a block is complete, while the third works on the
 * block that a call brings. Neighbouring blocks are joined through state kept between calls, so
 * results depend on the order of calls and comparisons start with a fresh processor. Small
 * subclasses and callbacks collect the output or apply a simple known effect.
 */
#include "audio/YAudioFFTProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

namespace {
// Repeatable noise: the unsigned arithmetic wraps, the shift drops the low bits, which are the
// least random in this kind of generator, and the remainder maps to -1 to 1 in steps of 0.001. The
// same seed gives the same samples.
std::vector<float> Noise(int32 count, uint32 seed) {
    std::vector<float> v(static_cast<size_t>(count));
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(int32(seed >> 8) % 2001 - 1000) / 1000.0f;
    }
    return v;
}

// Receives the push mode output through ProcessOutput and copies it; the hop sizes show when
// output was produced.
struct Collector : YAudioFFTProcessor {
    std::vector<float> out;
    std::vector<int32> hops;
    void ProcessOutput(float* samples, int32 count) override {
        hops.push_back(count);
        out.insert(out.end(), samples, samples + count);
    }
};

// Feeds a fresh processor in pieces, the last one possibly shorter. Nothing is flushed, so input
// still waiting for a full block is missing from the result.
std::vector<float> PushAll(const std::vector<float>& in, int32 chunk) {
    auto p = std::make_unique<Collector>();
    for (size_t i = 0; i < in.size(); i += size_t(chunk))
        p->Process(in.data() + i, int32(std::min(size_t(chunk), in.size() - i)));
    return p->out;
}
}  // namespace

TEST(YAudioFFTProcessor, PushModeReconstructsAfterTheFadeIn) {
    const std::vector<float> in = Noise(4096 * 4, 7);
    auto p = std::make_unique<Collector>();
    p->Process(in.data(), 4095);
    EXPECT_TRUE(p->hops.empty());
    p->Process(in.data() + 4095, 1);
    ASSERT_EQ(p->hops.size(), 1u);
    // A block of 4096 with overlap 8 moves on by 512; the other 3584 samples stay for the next
    // block.
    EXPECT_EQ(p->hops[0], 512);
    EXPECT_EQ(p->fill, 3584);
    for (size_t i = 4096; i < in.size(); i += 1000)
        p->Process(in.data() + i, int32(std::min<size_t>(1000, in.size() - i)));
    // One hop per 512 samples after the first block.
    ASSERT_EQ(p->out.size(), size_t(512 * (1 + (in.size() - 4096) / 512)));
    EXPECT_NEAR(p->fft.gain, 1.0f / (8.0f * p->window.sum), 1e-12);
    // Sample 3584 = 7 * 512 is the first one covered by eight blocks, those starting at 0, 512 and
    // so on up to 3584. The gain assumes all eight, so earlier samples come out too quiet.
    for (size_t j = 3584; j < p->out.size(); ++j) ASSERT_NEAR(p->out[j], in[j], 2e-5) << j;
    // The first samples fade in.
    EXPECT_LT(std::fabs(p->out[1]), std::fabs(in[1]) * 0.5f + 1e-6f);
    // Chunking does not change the result.
    EXPECT_EQ(PushAll(in, 333), p->out);
}

TEST(YAudioFFTProcessor, WindowedOutputScalesByTheEnergy) {
    auto p = std::make_unique<Collector>();
    p->windowOutput = true;
    const std::vector<float> in = Noise(16, 3);
    // Sixteen samples are far from a block: the gain is set on the first call, not at the first
    // transform. A window applied before and after the transform acts squared, hence its energy
    // instead of its sum.
    p->Process(in.data(), 16);
    EXPECT_NEAR(p->fft.gain, 1.0f / (8.0f * p->window.energy), 1e-12);
    EXPECT_FALSE(p->fft.scaleOnInverse);
}

TEST(YAudioFFTProcessor, PullModeDeliversThePushOutputOneBlockLate) {
    const std::vector<float> in = Noise(4096 * 3, 11);
    const std::vector<float> pushed = PushAll(in, 4096);
    for (int32 chunk : {512, 100, 1500}) {
        auto p = std::make_unique<YAudioFFTProcessor>();
        // The filler -9 exposes a sample that Process leaves unwritten.
        std::vector<float> out(in.size(), -9.0f);
        for (size_t i = 0; i < in.size(); i += size_t(chunk)) {
            const int32 n = int32(std::min(size_t(chunk), in.size() - i));
            const int32 before = p->readPosition;
            const int32 fillBefore = p->fill;
            p->Process(out.data() + i, in.data() + i, n);
            if (chunk == 100) {
                // Completing a block moves the read position back by one hop of 512 while the call
                // reads n samples. With 100 samples per call, at most one block can complete.
                const bool block = fillBefore + n >= 4096;
                EXPECT_EQ(p->readPosition - before, block ? n - 512 : n) << i;
            }
        }
        for (size_t j = 0; j < 4096; ++j) ASSERT_EQ(out[j], 0.0f) << chunk << " " << j;
        for (size_t j = 4096; j < out.size(); ++j) ASSERT_EQ(out[j], pushed[j - 4096]) << chunk << " " << j;
    }
}

TEST(YAudioFFTProcessor, RefusalsAndInPlaceService) {
    auto p = std::make_unique<YAudioFFTProcessor>();
    float x[4] = {};
    try {
        // Called without an override, this hook reports the missing service by name.
        p->ProcessSpace(x, 4);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(U16(e.Message()), u"Service \"YAudioFFTProcessor::ProcessSpace\" is not implemented.");
    }
    p->overlap = 0;
    EXPECT_THROW(p->Process(x, 4), YException);
    p->overlap = 8;
    // 3000 is a multiple of the overlap but not a power of two.
    p->blockSize = 3000;
    EXPECT_THROW(p->Process(x, 4), YException);
    p->blockSize = 4096;
    EXPECT_THROW(p->Process(x, -1), YException);
    // The refusals come before any input is taken.
    EXPECT_EQ(p->fill, 0);
    // A block size changed on the field brings its own window.
    p->blockSize = 256;
    std::vector<float> in = Noise(1024, 2), out(1024);
    p->Process(out.data(), in.data(), 1024);
    EXPECT_EQ(p->window.size, 256);
    // The delay is one block of 256, and the fade-in takes another 256 - 256 / 8 = 224 samples.
    for (size_t j = 256 + 224; j < 1024; ++j) ASSERT_NEAR(out[j], in[j - 256], 2e-5) << j;
}

namespace {
// Halving the spectrum halves the signal, as the transform is linear; calls shows whether a block
// was transformed at all.
struct HalfGain {
    int32 calls = 0;
    void Apply(int32, float* spectrum, int32 n) {
        ++calls;
        for (int32 i = 0; i < n; ++i) spectrum[i] *= 0.5f;
    }
};
}  // namespace

TEST(YAudioFFTProcessorCrossFade, GrowsTheOutputByBlocksAndJoinsThemSeamlessly) {
    const int32 n = 256, h = 128;
    YAudioBuffer in, out;
    in.Prepare(2, 48000, 5 * n, true);
    const std::vector<float> a = Noise(5 * n, 1), b = Noise(5 * n, 2);
    std::copy(a.begin(), a.end(), in.data[0]);
    std::copy(b.begin(), b.end(), in.data[1]);

    HalfGain gain;
    YAudioBuffer part;
    part.Prepare(2, 48000, n - 1, true);
    in.CopyRange(0, n - 1, part, 0);
    YAudioFFTProcessorCrossFade fade(n, &HalfGain::Apply, &gain, &part, &out);
    fade.Process();
    EXPECT_EQ(part.length, n - 1);
    // One sample short of a block, the input stays in place and nothing is transformed, yet the
    // output already has its n + h = 384 samples of leading silence.
    EXPECT_EQ(out.length, n + h);
    EXPECT_EQ(gain.calls, 0);

    // The whole stream at once: h samples for the first block, n for each further one.
    YAudioBuffer whole;
    whole.CopyFrom(in);
    YAudioBuffer out2;
    YAudioFFTProcessorCrossFade fade2(n, &HalfGain::Apply, &gain, &whole, &out2);
    // Cuts the input to its first block, so that block's share of the output can be checked before
    // the rest arrives.
    whole.Reserve(n, false);
    fade2.Process();
    EXPECT_EQ(out2.length, n + h + h);
    whole.AppendRange(in, n, 4 * n);
    fade2.Process();
    EXPECT_EQ(whole.length, 0);
    // 384 of silence + 128 + 1024 = 1536. Of the 1280 input samples 1152 have come out; the last
    // 128 are held back to be joined with a next block.
    ASSERT_EQ(out2.length, n + h + h + 4 * n);
    EXPECT_EQ(out2.channelCount, 2);
    for (int32 j = 0; j < n + h; ++j) ASSERT_EQ(out2.data[0][j], 0.0f);
    for (int32 j = 0; j < h + 4 * n; ++j) {
        ASSERT_NEAR(out2.data[0][n + h + j], 0.5f * a[size_t(j)], 1e-5) << j;
        ASSERT_NEAR(out2.data[1][n + h + j], 0.5f * b[size_t(j)], 1e-5) << j;
    }

    // After Release the next call starts afresh.
    fade2.Release();
    EXPECT_EQ(fade2.started, 0);
    whole.AppendRange(in, 0, n);
    fade2.Process();
    // Release leaves the output as it is, and the fresh start writes the silence again: 2 * 512 +
    // 1024 = 2048 samples.
    EXPECT_EQ(out2.length, 2 * (n + h + h) + 4 * n);
}

TEST(YAudioFFTProcessorCrossFade, RefusesMissingBuffersAndBadSizes) {
    YAudioBuffer in, out;
    in.Prepare(1, 44100, 100, true);
    YAudioFFTProcessorCrossFade noOut(64, [](int32, float*, int32) {}, &in, nullptr);
    EXPECT_THROW(noOut.Process(), YException);
    YAudioFFTProcessorCrossFade badSize(100, [](int32, float*, int32) {}, &in, &out);
    EXPECT_THROW(badSize.Process(), YException);
    // A refused call takes nothing from the input and adds nothing to the output.
    EXPECT_EQ(in.length, 100);
    EXPECT_EQ(out.length, 0);
    // The channel count may not change between blocks.
    YAudioFFTProcessorCrossFade fade(64, [](int32, float*, int32) {}, &in, &out);
    fade.Process();
    YAudioBuffer stereo;
    stereo.Prepare(2, 44100, 64, true);
    fade.input = &stereo;
    EXPECT_THROW(fade.Process(), YException);
    EXPECT_EQ(stereo.length, 64);
    // 16-bit samples on either side are refused before anything moves.
    YAudioBuffer narrow;
    int16* block = static_cast<int16*>(std::malloc(64 * sizeof(int16)));
    narrow.AttachInt16(&block, 1, 64, 0);
    YAudioFFTProcessorCrossFade toNarrow(64, [](int32, float*, int32) {}, &in, &narrow);
    EXPECT_THROW(toNarrow.Process(), YException);
    YAudioFFTProcessorCrossFade fromNarrow(64, [](int32, float*, int32) {}, &narrow, &out);
    EXPECT_THROW(fromNarrow.Process(), YException);
    EXPECT_EQ(narrow.length, 64);
}

namespace {
// Full convolution of the work buffer with a short kernel.
struct Fir : YAudioOverlapAdd {
    std::vector<float> taps;
    // Reads from a copy because data is overwritten on the way. Samples before the buffer count as
    // zero here; what earlier blocks contribute there comes from the state the base class carries.
    void ProcessBlock(float* data, int32 count) override {
        std::vector<float> x(data, data + count);
        for (int32 i = 0; i < count; ++i) {
            float s = 0.0f;
            for (int32 k = 0; k < int32(taps.size()) && k <= i; ++k) s += taps[size_t(k)] * x[size_t(i - k)];
            data[i] = s;
        }
    }
};

struct Doubler : YAudioOverlapAdd {
    void ProcessBlock(float* data, int32 count) override {
        for (int32 i = 0; i < count; ++i) data[i] *= 2.0f;
    }
};
}  // namespace

TEST(YAudioOverlapAdd, StreamedConvolutionEqualsDirectConvolution) {
    const std::vector<float> in = Noise(1000, 5);
    const std::vector<float> taps = {0.5f, -0.25f, 0.125f, 1.0f, 0.3f};
    std::vector<float> direct(in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        for (size_t k = 0; k < taps.size() && k <= i; ++k) direct[i] += taps[k] * in[i - k];

    Fir f;
    f.taps = taps;
    // An input sample still affects the four outputs after it, so five taps need a tail of four.
    f.tail = int32(taps.size()) - 1;
    std::vector<float> out(in.size());
    // The 4 equals the tail, the shortest block that is processed; a shorter one would give
    // silence and spoil the comparison. A round takes 376 samples, and the final piece is cut to
    // 122.
    const int32 chunks[] = {4, 17, 100, 5, 250};
    size_t at = 0;
    for (int32 i = 0; at < in.size(); ++i) {
        const int32 n = int32(std::min(size_t(chunks[i % 5]), in.size() - at));
        if (n < f.tail) break;
        // In place: dst is src.
        std::copy(in.begin() + long(at), in.begin() + long(at) + n, out.begin() + long(at));
        f.Process(out.data() + at, out.data() + at, n);
        at += size_t(n);
    }
    ASSERT_GT(at, 900u);
    for (size_t i = 0; i < at; ++i) ASSERT_NEAR(out[i], direct[i], 1e-5) << i;
}

TEST(YAudioOverlapAdd, HistoryHeadGivesTheConvolutionOneHeadLate) {
    // The head holds the previous input; the block computes the convolution
    // where the kernel fits, and the output lags by the head length.
    struct Valid : YAudioOverlapAdd {
        std::vector<float> taps;
        void ProcessBlock(float* data, int32 count) override {
            std::vector<float> x(data, data + count);
            const int32 l = int32(taps.size());
            for (int32 i = 0; i < count; ++i) {
                float s = 0.0f;
                // Positions below l - 1 would need input from before the work buffer, so they stay
                // zero.
                if (i >= l - 1)
                    for (int32 k = 0; k < l; ++k) s += taps[size_t(k)] * x[size_t(i - k)];
                data[i] = s;
            }
        }
    } v;
    v.taps = {0.25f, 0.5f, -1.0f, 0.75f};
    v.head = 3;
    v.zeroHead = false;
    v.addHead = false;
    const std::vector<float> in = Noise(400, 12);
    std::vector<float> direct(in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        for (size_t k = 0; k < v.taps.size() && k <= i; ++k) direct[i] += v.taps[k] * in[i - k];
    std::vector<float> out(in.size());
    for (size_t at = 0; at < in.size(); at += 50) v.Process(out.data() + at, in.data() + at, 50);
    // Nothing precedes the first block, so it starts with three zeros. Later the last three
    // results of a block open the next one: out[50] is direct[47].
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(out[j], 0.0f);
    for (size_t j = 3; j < in.size(); ++j) ASSERT_NEAR(out[j], direct[j - 3], 1e-5) << j;
    EXPECT_EQ(v.history.size(), 3u);
}

TEST(YAudioOverlapAdd, NoHeadOrTailPassesTheBlockThrough) {
    Doubler d;
    const std::vector<float> in = Noise(10, 9);
    std::vector<float> out(10);
    d.Process(out.data(), in.data(), 10);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i], 2.0f * in[i]);
    // Without a tail there is nothing to keep for the next call.
    EXPECT_TRUE(d.carry.empty());
}

TEST(YAudioOverlapAdd, ShortBlocksGiveSilenceAndKeepTheState) {
    Doubler d;
    d.tail = 4;
    const std::vector<float> in = Noise(8, 4);
    std::vector<float> out(8);
    d.Process(out.data(), in.data(), 8);
    const std::vector<float> carry = d.carry;
    // The 5s show that silence is really written, not that the output is left alone.
    std::vector<float> shortOut(3, 5.0f);
    d.Process(shortOut.data(), in.data(), 3);
    EXPECT_EQ(shortOut, std::vector<float>(3, 0.0f));
    EXPECT_EQ(d.carry, carry);
    d.head = -1;
    EXPECT_THROW(d.Process(out.data(), in.data(), 8), YException);
}
