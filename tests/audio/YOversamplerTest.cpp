#include "audio/YOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

std::vector<float> Ramp(int32 from, int32 count) {
    std::vector<float> v(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) v[size_t(i)] = float(from + i);
    return v;
}
}  // namespace

TEST(YArrayQueue, FirstInFirstOutAcrossUnevenBlocks) {
    YArrayQueue<float> q;
    std::vector<float> got;
    int32 written = 0;
    const int32 writes[] = {5, 17, 1, 64, 3};
    const int32 reads[] = {3, 15, 0, 10, 50};
    for (int32 k = 0; k < 5; ++k) {
        const std::vector<float> block = Ramp(written, writes[k]);
        q.Write(block.data(), writes[k]);
        written += writes[k];
        std::vector<float> out(static_cast<size_t>(reads[k]));
        q.Read(out.data(), reads[k]);
        got.insert(got.end(), out.begin(), out.end());
    }
    EXPECT_EQ(got, Ramp(0, int32(got.size())));
    EXPECT_EQ(q.size, written - int32(got.size()));
}

TEST(YArrayQueue, RefusesToReadMoreThanItHolds) {
    YArrayQueue<float> q;
    const std::vector<float> v = Ramp(0, 100);
    q.Write(v.data(), 100);
    std::vector<float> out(101, -1.0f);
    try {
        q.Read(out.data(), 101);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Not enough data in the queue.");
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_EQ(q.size, 100);
    q.Read(out.data(), 100);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 100), v);
    EXPECT_THROW(q.Write(v.data(), -1), YException);
}

TEST(YArrayQueue, StartsReadingAtTheReadOffset) {
    YArrayQueue<float> q;
    q.values = {10, 11, 12, 13, 14};
    q.size = 3;
    q.readOffset = 2;
    float out[3] = {};
    q.Read(out, 3);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 13);
    EXPECT_EQ(out[2], 14);
    EXPECT_EQ(q.readOffset, 0);
}

TEST(YOversampler, FirPathStreamsFixedBlocksThroughItsQueues) {
    auto o = std::make_unique<YOversampler>();
    o->factor = 2;
    o->Design();
    const std::vector<float> block(64, 1.0f);
    for (int32 k = 1; k <= 4; ++k) {
        o->Upsample(block.data(), 64);
        EXPECT_EQ(o->upsampled.size(), 128u);
        EXPECT_EQ(o->processed, std::vector<float>(128, 0.0f));
        EXPECT_EQ(o->upInput.size, k < 4 ? 128 * k : 0) << k;
    }
    // A constant settles to itself: the sinc passes DC and the zero-stuffing gain restores it.
    for (int32 k = 0; k < 20; ++k) o->Upsample(block.data(), 64);
    for (float v : o->upsampled) EXPECT_NEAR(v, 1.0f, 1e-3);
}

TEST(YOversampler, RoundTripReturnsTheSignalLate) {
    struct Case {
        bool fir;
        int32 factor, delay;
        float tolerance;
    } cases[] = {{true, 2, 768, 2e-3f}, {true, 4, 384, 2e-3f}, {false, 2, 2, 0.05f}};
    for (const Case& c : cases) {
        auto o = std::make_unique<YOversampler>();
        o->factor = c.factor;
        o->useFIR = c.fir;
        o->Design();
        const int32 total = 4096, block = 100;
        std::vector<float> in(total), out(total, 0.0f);
        for (int32 i = 0; i < total; ++i) in[size_t(i)] = float(0.5 * std::sin(kTwoPi * 500.0 * i / 44100.0));
        for (int32 i = 0; i + block <= total; i += block) {
            o->Upsample(in.data() + i, block);
            o->processed = o->upsampled;
            o->Downsample(out.data() + i, block, false);
        }
        for (int32 i = 2048; i < 4000; ++i)
            ASSERT_NEAR(out[size_t(i)], in[size_t(i - c.delay)], c.tolerance) << c.fir << " " << c.factor << " " << i;
    }
}

TEST(YOversampler, CubicPathReproducesTheInputTwoSamplesLate) {
    auto o = std::make_unique<YOversampler>();
    o->factor = 4;
    o->useFIR = false;
    o->Design();
    std::vector<float> in(40);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(0.3 * double(i)) + 0.1 * double(i));
    std::vector<float> whole;
    const int32 blocks[] = {10, 2, 1, 7, 20};
    int32 at = 0;
    for (int32 b : blocks) {
        o->Upsample(in.data() + at, b);
        ASSERT_EQ(o->upsampled.size(), size_t(4 * b));
        whole.insert(whole.end(), o->upsampled.begin(), o->upsampled.end());
        at += b;
    }
    for (int32 i = 0; i < 40; ++i) EXPECT_EQ(whole[size_t(4 * i)], i >= 2 ? in[size_t(i - 2)] : 0.0f) << i;
    // Between the samples it follows the curve, well inside the neighbours' span.
    for (int32 i = 3; i < 39; ++i) {
        const float lo = std::min(in[size_t(i - 2)], in[size_t(i - 1)]) - 0.1f;
        const float hi = std::max(in[size_t(i - 2)], in[size_t(i - 1)]) + 0.1f;
        EXPECT_GE(whole[size_t(4 * i + 2)], lo);
        EXPECT_LE(whole[size_t(4 * i + 2)], hi);
    }
}

TEST(YOversampler, IirPathRemovesWhatLiesAboveTheBaseBand) {
    auto o = std::make_unique<YOversampler>();
    o->factor = 4;
    o->useFIR = false;
    o->Design();
    const int32 count = 256;
    std::vector<float> zeros(count, 0.0f), out(count, 0.0f);
    float loudest = 0.0f;
    for (int32 k = 0; k < 8; ++k) {
        o->Upsample(zeros.data(), count);
        // A tone at 60 kHz of the 176.4 kHz high rate, far above 22.05 kHz.
        for (int32 i = 0; i < 4 * count; ++i)
            o->processed[size_t(i)] = float(std::sin(kTwoPi * 60000.0 * (k * 4 * count + i) / 176400.0));
        o->Downsample(out.data(), count, false);
        if (k > 1)
            for (float v : out) loudest = std::max(loudest, std::fabs(v));
    }
    EXPECT_LT(loudest, 0.05f);
    // Once the filter has rung out, adding silence keeps what dst held.
    for (int32 k = 0; k < 4; ++k) {
        o->Upsample(zeros.data(), count);
        o->Downsample(out.data(), count, false);
    }
    std::vector<float> base(count, 2.0f);
    o->Upsample(zeros.data(), count);
    o->Downsample(base.data(), count, true);
    for (float v : base) EXPECT_NEAR(v, 2.0f, 1e-4f);
}

TEST(YOversampler, FactorOnePassesThroughAndBadCallsAreRefused) {
    auto o = std::make_unique<YOversampler>();
    const std::vector<float> in = Ramp(1, 10);
    o->Upsample(in.data(), 10);
    EXPECT_EQ(o->upsampled, in);
    o->processed = in;
    std::vector<float> out(10);
    o->Downsample(out.data(), 10, false);
    EXPECT_EQ(out, in);

    o->factor = 2;
    o->Upsample(in.data(), 10);  // designs for the new factor first
    EXPECT_EQ(o->upsampled.size(), 20u);
    EXPECT_THROW(o->Downsample(out.data(), 11, false), YException);
    EXPECT_THROW(o->Upsample(in.data(), -1), YException);
    o->sampleRate = 0;
    EXPECT_THROW(o->Design(), YException);
}
