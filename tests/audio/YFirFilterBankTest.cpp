/*
 * Checks a bank of FIR filters that runs several channels in blocks and carries the past samples
 * of each channel from one block to the next. Responses are given with the weight of the newest
 * sample last and stored the other way round. SetKernels or Setup has to come before Process, and
 * Normalize works on kernels already set. The tests compare small kernels with worked results,
 * split runs with one long convolution, and then cover what Setup keeps and what is refused.
 */
#include "audio/YFirFilterBank.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"

namespace {

// The first channel sets the length of the whole buffer, so no later channel may be longer than
// it.
YAudioBuffer MakeBuffer(const std::vector<std::vector<float>>& channels) {
    YAudioBuffer b;
    b.Prepare(int32(channels.size()), 44100, int32(channels.empty() ? 0 : channels[0].size()), true);
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            b.data[c][i] = channels[c][i];
    return b;
}

std::vector<float> Channel(const YAudioBuffer& b, int c) { return std::vector<float>(b.data[c], b.data[c] + b.length); }

// y[t] = sum over d of response[L-1-d] * x[t-d].
std::vector<float> Convolve(const std::vector<float>& response, const std::vector<float>& x) {
    const size_t L = response.size();
    std::vector<float> y(x.size());
    for (size_t t = 0; t < x.size(); ++t) {
        // The sum is kept in double and narrowed once at the end, so the reference adds little
        // rounding of its own. Samples before the start count as zero because d stops at t.
        double v = 0.0;
        for (size_t d = 0; d < L && d <= t; ++d)
            v += double(response[L - 1 - d]) * x[t - d];
        y[t] = float(v);
    }
    return y;
}

TEST(YFirFilterBankTest, SmallKernels) {
    const std::vector<float> x = {1.0f, -2.0f, 0.5f, 3.0f, 0.25f};
    struct Case {
        std::vector<float> response;
        bool normalize;
        float expectedGain;
        std::vector<float> expected;
    };
    // Normalizing sets the gain to 1 over the sum of absolute weights: 0.5 gives 2, and {2, -2}
    // gives 1/4. An all-zero response keeps gain 1 instead of dividing by zero. For {2, -2} the
    // first outputs are 1 * -2 / 4 = -0.5 and (-2 * -2 + 1 * 2) / 4 = 1.5. {1, 0} puts its weight
    // on the older sample and so delays by one.
    const Case cases[] = {
        {{0.5f}, false, 1.0f, {0.5f, -1.0f, 0.25f, 1.5f, 0.125f}},
        {{0.5f}, true, 2.0f, x},
        {{0.0f, 0.0f, 1.0f}, false, 1.0f, x},
        {{0.0f, 0.0f, 0.0f}, true, 1.0f, {0, 0, 0, 0, 0}},
        {{1.0f, 0.0f}, false, 1.0f, {0.0f, 1.0f, -2.0f, 0.5f, 3.0f}},
        {{2.0f, -2.0f}, true, 0.25f, {-0.5f, 1.5f, -1.25f, -1.25f, 1.375f}},
    };
    for (const Case& c : cases) {
        YFirFilterBank bank;
        bank.SetKernels(MakeBuffer({c.response}), 1);
        if (c.normalize)
            bank.Normalize();
        EXPECT_EQ(c.expectedGain, bank.gains[0]);
        YAudioBuffer source = MakeBuffer({x});
        // Filled with 9 so that leftovers would show: Process must overwrite the destination, not
        // add to it.
        YAudioBuffer destination = MakeBuffer({std::vector<float>(x.size(), 9.0f)});
        // Raised by hand to show that Process lowers it again.
        bank.flag = true;
        bank.Process(source, destination);
        EXPECT_FALSE(bank.flag);
        EXPECT_EQ(c.expected, Channel(destination, 0)) << c.response.size();
    }
    YFirFilterBank reversed;
    reversed.SetKernels(MakeBuffer({{0.0f, 0.0f, 1.0f}}), 0);
    // The last response value lands at index 0, so a kernel index is the age of the sample it
    // weighs.
    EXPECT_EQ(1.0f, reversed.kernels[0][0]);
    EXPECT_EQ(0.0f, reversed.kernels[0][1]);
    EXPECT_EQ(0.0f, reversed.kernels[0][2]);
}

// Channels share kernels modulo the kernel count; every history carries its
// own channel across blocks of any size.
TEST(YFirFilterBankTest, BlocksMatchOneLongConvolution) {
    const std::vector<float> r0 = {0.1f, -0.4f, 0.3f, 0.9f, 0.2f};
    const std::vector<float> r1 = {0.5f, 0.25f, 0.0f, -0.125f, 1.0f};
    // The inputs are multiples of 1/8, which floats hold exactly, and differ by channel, so
    // histories that got mixed up would change the output.
    std::vector<std::vector<float>> in(3, std::vector<float>(40));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 40; ++i)
            in[c][i] = float(((i * 7 + c * 3) % 11) - 5) * 0.125f;

    YFirFilterBank bank;
    bank.SetKernels(MakeBuffer({r0, r1}), 3);
    EXPECT_EQ(2, bank.kernelCount);
    EXPECT_EQ(3, bank.historyCount);
    std::vector<std::vector<float>> out(3);
    int at = 0;
    // The blocks add up to 40. Those of 1 and 4 are shorter than the five-tap kernel, so the
    // history must span more than one block; 5 matches it, and 13 and 17 are longer.
    for (int block : {1, 4, 5, 13, 17}) {
        std::vector<std::vector<float>> part(3);
        for (int c = 0; c < 3; ++c)
            part[c].assign(in[c].begin() + at, in[c].begin() + at + block);
        YAudioBuffer source = MakeBuffer(part);
        YAudioBuffer destination;
        destination.Prepare(3, 44100, block, true);
        bank.Process(source, destination);
        for (int c = 0; c < 3; ++c) {
            std::vector<float> got = Channel(destination, c);
            out[c].insert(out[c].end(), got.begin(), got.end());
        }
        at += block;
    }
    ASSERT_EQ(40, at);
    // With two kernels, channel 2 wraps round to kernel 0 but keeps a history of its own.
    const std::vector<float>* kernelOf[3] = {&r0, &r1, &r0};
    for (int c = 0; c < 3; ++c) {
        const std::vector<float> expected = Convolve(*kernelOf[c], in[c]);
        for (int i = 0; i < 40; ++i)
            EXPECT_NEAR(expected[i], out[c][i], 1e-6) << c << " " << i;
    }
}

TEST(YFirFilterBankTest, SetupKeepsStateWhenUnchanged) {
    YFirFilterBank bank;
    bank.Setup(2, 4, 1);
    // One history was asked for, but the bank makes at least one for each of its two kernels.
    EXPECT_EQ(2, bank.historyCount);
    EXPECT_EQ(0, bank.position);
    // Gain and position are set to marks that a reset would wipe out. The next Setup asks for the
    // sizes already in place and keeps them; a new length resets both.
    bank.gains[1] = 3.0f;
    bank.position = 2;
    bank.Setup(2, 4, 2);
    EXPECT_EQ(3.0f, bank.gains[1]);
    EXPECT_EQ(2, bank.position);
    bank.Setup(2, 5, 2);
    EXPECT_EQ(1.0f, bank.gains[1]);
    EXPECT_EQ(0, bank.position);
    EXPECT_EQ(5, bank.length);
    bank.Free();
    EXPECT_EQ(0, bank.kernelCount);
    EXPECT_EQ(0, bank.historyCount);
    EXPECT_EQ(0, bank.length);
    EXPECT_EQ(nullptr, bank.kernels[0]);
    EXPECT_EQ(nullptr, bank.histories[1]);
}

TEST(YFirFilterBankTest, RefusesWhatWouldRunOffItsArrays) {
    YFirFilterBank bank;
    YAudioBuffer one = MakeBuffer({{1.0f, 2.0f}});
    YAudioBuffer out = MakeBuffer({{0.0f, 0.0f}});
    EXPECT_THROW(bank.Process(one, out), YException);  // never set up

    EXPECT_THROW(bank.Setup(0, 4, 1), YException);
    EXPECT_THROW(bank.Setup(9, 4, 1), YException);
    EXPECT_THROW(bank.Setup(1, 4, 9), YException);
    EXPECT_THROW(bank.Setup(1, 0, 1), YException);
    // One channel with no samples would be a kernel of length 0.
    EXPECT_THROW(bank.SetKernels(MakeBuffer({{}}), 1), YException);

    // Allows a single channel. The two-channel call below is refused for want of a second history,
    // and the next Setup supplies it without adding a kernel.
    bank.Setup(1, 3, 1);
    YAudioBuffer two = MakeBuffer({{1.0f, 2.0f}, {3.0f, 4.0f}});
    YAudioBuffer twoOut = MakeBuffer({{0.0f, 0.0f}, {0.0f, 0.0f}});
    EXPECT_THROW(bank.Process(two, twoOut), YException);  // one history only
    bank.Setup(1, 3, 2);
    EXPECT_THROW(bank.Process(two, out), YException);  // destination has one channel
    YAudioBuffer shortOut = MakeBuffer({{0.0f}, {0.0f}});
    EXPECT_THROW(bank.Process(two, shortOut), YException);
    // The sizes are checked before any output is written, so even the one frame that would have
    // fitted is untouched.
    EXPECT_EQ(0.0f, shortOut.data[0][0]);
    EXPECT_NO_THROW(bank.Process(two, twoOut));
}

}  // namespace
