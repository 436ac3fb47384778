/*
 * Tests the dynamics processor from its settings to the finished samples. A Rig bundles a
 * processor, its settings and one state per channel; a test changes these, calls Setup and feeds
 * signals through Run, and since detector state and delay lines live in the channels, each further
 * Run continues where the last one ended. Expected values come from closed formulas, such as the
 * compressor law for steady levels and exponentials for attack and release, or from a second rig
 * set up differently. Later tests cover stereo linking, look-ahead, detector filters, refusals and
 * envelope computers used as curves.
 */
#include "audio/YDynamicsProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/YException.h"

// Built where the point list is known (YDynamicsTestCurve.cpp): the
// compressor of threshold 0.1 and ratio 4 in the log10 domain.
std::unique_ptr<YEnvelopeComputer> YDynamicsTestCompressorComputer();
// A transfer curve built from one compression band and moved into the log10 domain.
std::unique_ptr<YEnvelopeComputer> YDynamicsTestBandComputer(double threshold, double ratio);

namespace {

// Lets a test supply a transfer or time curve as a lambda. Settings and processor take its
// address, so a Curve has to live as long as the rig that uses it.
class Curve : public YEnvelopeCurve {
public:
    explicit Curve(std::function<double(double)> f) : f_(f) {}
    double ValueAt(double x) override { return f_(x); }

private:
    std::function<double(double)> f_;
};

// Output level against input level in decibels/20 (log10 domain): unity
// below the threshold, the slope 1/ratio above it.
Curve Compressor(double threshold, double ratio) {
    // For threshold 0.1 and ratio 4, t is -1. A level of 1 enters as x = 0 and leaves as -1 + 1 /
    // 4 = -0.75, that is 10^-0.75 or about 0.178.
    const double t = std::log10(threshold);
    return Curve([t, ratio](double x) { return x <= t ? x : t + (x - t) / ratio; });
}

Curve identity([](double x) { return x; });

// A processor, its settings and n channel states with their buffers.
struct Rig {
    YDynamicsProcessor p;
    YDynamicsSettings s;
    // st points into ch, so ch gets its size in the constructor and must not grow later; copying a
    // Rig would leave the copy's pointers on the original's channels.
    std::vector<YDynamicsChannel> ch;
    std::vector<YDynamicsChannel*> st;

    explicit Rig(int n) : ch(size_t(n)) {
        for (auto& c : ch) st.push_back(&c);
        // At 1000 Hz a sample lasts one millisecond, so a time of 0.01 means 10 samples.
        s.sampleRate = 1000.0;
        // With both times at 0 the envelope follows the level at once, and tests of steady levels
        // need no settling time.
        s.attackTime = 0.0;
        s.releaseTime = 0.0;
        s.curveA = &identity;
    }
    // The processor comes first, since preparing a channel relies on what Setup has taken over.
    // The pair may be repeated after a change, as the look-ahead test does to resize a delay line.
    void Setup() {
        p.Setup(s);
        for (auto& c : ch) p.PrepareChannel(c);
    }
    // Processes channel signals (equal lengths) in blocks of `block`.
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& in, int block = 0,
                                        bool inPlace = false) {
        // The length of the first channel counts for all of them, so in must not be empty.
        const int count = int(in[0].size());
        if (block <= 0) block = count;
        // The input is copied, so processing in place changes this copy and not the caller's
        // signal.
        std::vector<std::vector<float>> src = in, out(in.size(), std::vector<float>(size_t(count)));
        for (int done = 0; done < count; done += block) {
            // The last block may be shorter: 1200 samples in blocks of 256 make four full ones and
            // one of 176.
            const int n = std::min(block, count - done);
            std::vector<float*> pi, po;
            for (size_t c = 0; c < in.size(); ++c) {
                pi.push_back(src[c].data() + done);
                po.push_back(inPlace ? src[c].data() + done : out[c].data() + done);
            }
            p.Process(pi.data(), po.data(), nullptr, n, int(in.size()), st.data());
        }
        return inPlace ? src : out;
    }
};

std::vector<float> Constant(int n, float v) { return std::vector<float>(size_t(n), v); }

std::vector<float> Noise(int n, unsigned seed) {
    std::vector<float> v(static_cast<size_t>(n));
    for (auto& x : v) {
        // Unsigned arithmetic wraps around by definition, so a seed gives the same sequence in
        // every run. Sixteen bits of it are shifted to -32768 .. 32767 and scaled to -1 up to just
        // under 1.
        seed = seed * 1103515245u + 12345u;
        x = float(int((seed >> 8) & 0xFFFF) - 32768) / 32768.0f;
    }
    return v;
}

TEST(YDynamicsProcessor, GainOnlyAppliesTheWetGain) {
    Rig r(2);
    r.p.gainOnly = true;
    r.p.lookahead = 50;
    // A mix of 0.5 and an input gain of 2 have to come out as an overall factor of exactly 1,
    // since the samples are compared without tolerance.
    r.s.mix = 0.5;
    r.s.inputGain = 2.0;
    r.Setup();
    const std::vector<float> x = Noise(64, 1);
    const auto out = r.Run({x, x});
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(out[size_t(c)][i], x[i]);
    // The 50 samples asked for are ignored in this mode: nothing is delayed, and with no delay
    // line in use the processor counts as silent.
    EXPECT_FALSE(r.p.lookaheadActive);
    EXPECT_TRUE(r.p.IsSilent(r.st.data(), 2));
}

TEST(YDynamicsProcessor, UnityCurveLeavesTheSignal) {
    Rig r(1);
    // Smoothing makes the detector lag behind the noise, but with a curve of slope 1 every level
    // gives the gain 1, so the lag must not be heard.
    r.s.smoothingTime = 0.01;
    r.Setup();
    const std::vector<float> x = Noise(500, 2);
    const auto out = r.Run({x});
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(out[0][i], x[i], 1e-5f * std::fabs(x[i]) + 1e-6f) << i;
}

// Steady level a through a compressor of threshold t and ratio k: the output
// level is t * (a / t)^(1 / k) above the threshold, a below it.
TEST(YDynamicsProcessor, SteadyToneGainReduction) {
    const struct {
        double level, threshold, ratio, mix;
        bool sine;
    } cases[] = {
        {1.0, 0.1, 4.0, 1.0, false},   {0.5, 0.1, 2.0, 1.0, false}, {0.05, 0.1, 4.0, 1.0, false},
        {1.0, 0.01, 10.0, 1.0, false}, {1.0, 0.1, 4.0, 0.5, false}, {0.8, 0.1, 3.0, 1.0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        Rig r(1);
        Curve curve = Compressor(k.threshold, k.ratio);
        r.s.curveA = &curve;
        // Domain 2 goes with curves in log10 units, as Compressor builds them; the default
        // identity curve needs no such setting.
        r.s.curveDomain = 2;
        r.s.mix = k.mix;
        std::vector<float> x;
        double rms = k.level;
        if (k.sine) {
            // One period of 100 samples in the RMS window.
            r.s.smoothingTime = 0.1;
            for (int i = 0; i < 2000; ++i) x.push_back(float(k.level * std::sin(2.0 * M_PI * i / 100.0)));
            rms = k.level / std::sqrt(2.0);
        } else {
            x = Constant(2000, float(k.level));
        }
        r.Setup();
        const auto out = r.Run({x});
        // Level 1 over threshold 0.1 at ratio 4 gives 0.1 * 10^0.25, about 0.178; at a mix of 0.5
        // the gain is 0.5 * 0.178 + 0.5 = 0.589. The sine counts with its RMS level, 0.8 / sqrt(2)
        // = 0.566, not with its peak.
        const double wanted = rms > k.threshold ? k.threshold * std::pow(rms / k.threshold, 1.0 / k.ratio) : rms;
        const double gain = k.mix * wanted / rms + (1.0 - k.mix);
        // The last 100 samples are compared, well after settling and over a full period of the
        // sine.
        for (size_t i = 1900; i < x.size(); ++i) EXPECT_NEAR(out[0][i], x[i] * gain, 2e-4) << i;
    }
}

TEST(YDynamicsProcessor, AttackAndReleaseTakeTheirTimeConstants) {
    // Linear steps: after one time constant of samples the envelope has
    // covered 1 - 1/e of the way.
    Rig r(1);
    r.s.attackTime = 0.01;   // 10 samples
    r.s.releaseTime = 0.02;  // 20 samples
    r.Setup();
    // Ten samples are one attack constant, so the envelope stands at 1 - 1/e, about 0.632.
    r.Run({Constant(10, 1.0f)});
    EXPECT_NEAR(r.ch[0].envelope, 1.0 - std::exp(-1.0), 1e-5);
    r.Run({Constant(500, 1.0f)});
    EXPECT_NEAR(r.ch[0].envelope, 1.0, 1e-5);
    EXPECT_NEAR(r.ch[0].blockPeak, 1.0, 1e-5);
    // Continues from the envelope near 1; twenty samples are one release constant and leave 1/e,
    // about 0.368.
    r.Run({Constant(20, 0.0f)});
    EXPECT_NEAR(r.ch[0].envelope, std::exp(-1.0), 1e-5);
    // Silence without samples decays the same way.
    Rig q(1);
    q.s = r.s;
    q.Setup();
    // 510 samples in one go match the runs of 10 and 500 above, so both rigs enter the decay with
    // the same envelope.
    q.Run({Constant(510, 1.0f)});
    q.p.ProcessSilence(20, 1, q.st.data());
    EXPECT_NEAR(q.ch[0].envelope, r.ch[0].envelope, 1e-9);
    // 1000 samples are 50 release constants, which leave practically nothing.
    q.p.ProcessSilence(1000, 1, q.st.data());
    EXPECT_LT(q.ch[0].envelope, 1e-6);
}

TEST(YDynamicsProcessor, SilenceDecaysEveryChannelUnlessTheChannelsAreLinked) {
    struct Case {
        double link;
        bool secondDecays;
    } cases[] = {{0.0, true}, {0.5, true}, {1.0, false}};
    for (const Case& c : cases) {
        Rig r(2);
        r.s.releaseTime = 0.02;  // 20 samples
        r.Setup();
        // The link is a member of the processor rather than a setting, and it takes effect without
        // another Setup.
        r.p.link = c.link;
        for (YDynamicsChannel& ch : r.ch) {
            // Power and envelope are both set by hand, so that the decay starts from a known loud
            // state without any signal.
            ch.power = 1.0;
            ch.envelope = 1.0;
        }
        r.p.ProcessSilence(20, 2, r.st.data());
        EXPECT_NEAR(r.ch[0].envelope, std::exp(-1.0), 1e-3) << "link " << c.link;
        if (c.secondDecays) {
            EXPECT_NEAR(r.ch[1].envelope, r.ch[0].envelope, 1e-12) << "link " << c.link;
        } else {
            // Exact equality: the second channel is not touched at all when the link is 1.
            EXPECT_EQ(1.0, r.ch[1].envelope) << "linked: only the first channel is followed";
        }
    }
}

TEST(YDynamicsProcessor, LookaheadDelaysTheSignalNotTheDetector) {
    Rig r(1);
    Curve curve = Compressor(0.1, 4.0);
    r.s.curveA = &curve;
    r.s.curveDomain = 2;
    r.p.lookahead = 100;
    r.Setup();
    // A delay line just prepared holds zeros, so the processor reports silence before the first
    // block.
    EXPECT_TRUE(r.p.IsSilent(r.st.data(), 1));
    // A step from silence to 1: the gain drops at the step, 100 samples
    // before the step leaves the delay line.
    std::vector<float> x = Constant(300, 0.0f);
    // The step enters at sample 150 and, 100 samples later, leaves the delay line at 250.
    for (size_t i = 150; i < x.size(); ++i) x[i] = 1.0f;
    const auto out = r.Run({x});
    const double reduced = 0.1 * std::pow(10.0, 0.25);
    // Before that the output is exactly 0, as delayed zeros stay zero whatever the gain does.
    for (size_t i = 0; i < 250; ++i) EXPECT_EQ(out[0][i], 0.0f) << i;
    // The very first delayed sample already has the full reduction, with no overshoot, because the
    // detector saw the step 100 samples earlier.
    for (size_t i = 250; i < 300; ++i) EXPECT_NEAR(out[0][i], reduced, 1e-4) << i;
    EXPECT_FALSE(r.p.IsSilent(r.st.data(), 1));

    // 200 samples now: the 100 stored samples are stretched over 200.
    Rig s(1);
    s.p.lookahead = 100;
    s.Setup();
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = float(i);
    // The ramp of 100 samples fills the delay line exactly, so each stored value tells its own
    // position.
    s.Run({ramp});
    s.p.lookahead = 200;
    s.Setup();
    ASSERT_EQ(s.ch[0].delay.size, 200);
    // 200 zeros push the stretched contents out. Output j reads old position j * 99 / 199, so
    // first and last sample are kept and the values between are interpolated.
    const auto held = s.Run({Constant(200, 0.0f)});
    for (int j = 0; j < 200; ++j) EXPECT_NEAR(held[0][size_t(j)], j * 99.0 / 199.0, 1e-3) << j;
    EXPECT_EQ(held[0][199], 99.0f);
    s.p.lookahead = 0;
    s.Setup();
    EXPECT_EQ(s.ch[0].delay.size, 0);
}

TEST(YDynamicsProcessor, StereoLink) {
    const std::vector<float> left = Constant(50, 0.8f), right = Constant(50, 0.2f);
    // Link 1: one gain from the mean power; only channel 0's state moves.
    {
        // The link stays at its default here, which is 1.
        Rig r(2);
        r.s.inputGain = 2.0;
        r.Setup();
        r.Run({left, right});
        // The input gain of 2 counts squared in the power: 4 * (0.64 + 0.04) / 2 = 1.36.
        EXPECT_NEAR(r.ch[0].power, 4.0 * (0.64 + 0.04) / 2.0, 1e-6);
        EXPECT_EQ(r.ch[1].power, 0.0);
        EXPECT_EQ(r.ch[1].envelope, 0.0);
    }
    // Link 0.5: 0.75 of the own power and 0.25 of the other's.
    {
        Rig r(2);
        r.p.link = 0.5;
        r.s.inputGain = 2.0;
        r.Setup();
        r.Run({left, right});
        // The own weight is 1 - link / 2. At 0.5 channel 0 gets 4 * (0.48 + 0.01) = 1.96 and
        // channel 1 gets 4 * (0.03 + 0.16) = 0.76; a link of 1 would give both halves equal
        // weight, the mean of the case before.
        EXPECT_NEAR(r.ch[0].power, 4.0 * (0.75 * 0.64 + 0.25 * 0.04), 1e-6);
        EXPECT_NEAR(r.ch[1].power, 4.0 * (0.75 * 0.04 + 0.25 * 0.64), 1e-6);
    }
    // Link 0: each channel as if alone.
    {
        Rig pair(2), single(1);
        Curve curve = Compressor(0.1, 4.0);
        for (Rig* r : {&pair, &single}) {
            r->s.curveA = &curve;
            r->s.curveDomain = 2;
        }
        pair.p.link = 0.0;
        pair.Setup();
        single.Setup();
        const auto both = pair.Run({left, right});
        // No tolerance: at link 0 the louder left channel must not influence the right one in any
        // digit.
        EXPECT_EQ(both[1], single.Run({right})[0]);
    }
    // Gains shared by link 1 differ from the independent ones.
    {
        Rig r(2);
        Curve curve = Compressor(0.1, 4.0);
        r.s.curveA = &curve;
        r.s.curveDomain = 2;
        r.Setup();
        const auto out = r.Run({left, right});
        // Output over input is the gain, and it has to agree although the levels differ by a
        // factor of four.
        EXPECT_NEAR(out[0][49] / 0.8f, out[1][49] / 0.2f, 1e-5);
    }
}

TEST(YDynamicsProcessor, ApplyLinkCopiesOrResetsTheOtherChannels) {
    Rig r(2);
    r.Setup();
    r.ch[0].envelope = 0.5;
    r.ch[0].releaseSamples = 30.0;
    r.ch[1].envelope = 0.1;
    r.ch[1].gain = 0.3;
    r.p.link = 0.3;
    // Any link below 1 needs a detector state for each channel, so the others take over that of
    // channel 0.
    r.p.ApplyLink(2, r.st.data());
    EXPECT_EQ(r.ch[1].envelope, 0.5);
    EXPECT_EQ(r.ch[1].releaseSamples, 30.0);
    r.p.link = 1.0;
    // At a link of 1 only channel 0 is followed. The others go back to a neutral state with a gain
    // of 1, and channel 0 keeps its own.
    r.p.ApplyLink(2, r.st.data());
    EXPECT_EQ(r.ch[1].envelope, 0.0);
    EXPECT_EQ(r.ch[1].releaseSamples, 0.0);
    EXPECT_EQ(r.ch[1].gain, 1.0);
    EXPECT_EQ(r.ch[0].envelope, 0.5);
}

// The same signal in one block or in many gives the same output, with every
// detector stage and the look-ahead in use.
TEST(YDynamicsProcessor, BlockSplitEquality) {
    const std::vector<float> a = Noise(1200, 3), b = Noise(1200, 4);
    Curve curve = Compressor(0.2, 3.0);
    auto make = [&](Rig& r) {
        r.s.sampleRate = 44100.0;
        r.s.curveA = &curve;
        r.s.curveDomain = 2;
        r.s.attackTime = 0.001;
        r.s.releaseTime = 0.01;
        r.s.releaseMode = 1;
        r.s.releaseAdaptRate = 0.5;
        r.s.threshold = 0.3;
        r.s.smoothingTime = 0.0005;
        r.s.peakDecayTime = 0.002;
        r.p.link = 0.4;
        // 37 divides none of the longer block sizes below, so the delay line wraps around in the
        // middle of blocks.
        r.p.lookahead = 37;
        r.p.sideChainFilters = true;
        r.p.lowPassFrequency = 8000.0;
        r.p.highPassFrequency = 100.0;
        r.p.weighting = true;
        r.p.quadratureDetector = true;
        // Weighting and the quadrature detector use filters that Setup does not design, so this
        // call is needed before any processing.
        r.p.DesignDetectorFilters(44100.0);
        r.Setup();
    };
    Rig whole(2);
    make(whole);
    const auto expected = whole.Run({a, b});
    // Single samples, a block shorter than the look-ahead, one of 256, and one that leaves a rest:
    // 1200 = 3 * 333 + 201.
    for (int block : {1, 7, 256, 333}) {
        SCOPED_TRACE(block);
        Rig split(2);
        make(split);
        const auto got = split.Run({a, b}, block);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(got[size_t(c)][i], expected[size_t(c)][i], 1e-6) << i;
        // The envelope is compared far more strictly than the samples, so that a small drift
        // between blocks can't hide.
        EXPECT_NEAR(split.ch[0].envelope, whole.ch[0].envelope, 1e-12);
    }
}

// Processing in place gives what processing into other buffers gives, also
// when the channels' gains depend on each other's detectors.
TEST(YDynamicsProcessor, InPlaceEqualsSeparateBuffers) {
    const std::vector<float> a = Noise(300, 5), b = Noise(300, 6);
    Curve curve = Compressor(0.2, 3.0);
    // A partial link is the hard case: each channel's detector needs the other's input, so it must
    // be read before an in-place output overwrites it. Look-ahead 0 is tested too, as then no
    // delay line keeps the input.
    for (double link : {0.0, 0.5, 1.0}) {
        for (int lookahead : {0, 10}) {
            SCOPED_TRACE(link);
            SCOPED_TRACE(lookahead);
            Rig x(2), y(2);
            for (Rig* r : {&x, &y}) {
                r->s.curveA = &curve;
                r->s.curveDomain = 2;
                r->p.link = link;
                r->p.lookahead = lookahead;
                r->Setup();
            }
            EXPECT_EQ(x.Run({a, b}), y.Run({a, b}, 0, true));
        }
    }
}

TEST(YDynamicsProcessor, SideChainFilters) {
    const struct {
        double frequency;
        // A low-pass at 19999.5 Hz still counts as switched off, like one at 20000 Hz; at 15000 Hz
        // the filter is active.
        bool active;
    } cases[] = {{20000.0, false}, {19999.5, false}, {15000.0, true}};
    for (const auto& k : cases) {
        Rig r(1);
        r.p.sideChainFilters = true;
        r.p.lowPassFrequency = k.frequency;
        r.Setup();
        EXPECT_EQ(r.p.lowPassActive, k.active) << k.frequency;
        EXPECT_FALSE(r.p.highPassActive);
    }
    // Listening outputs the high-passed detector: a constant dies away.
    Rig r(1);
    r.s.sampleRate = 44100.0;
    r.p.sideChainFilters = true;
    r.p.listen = true;
    r.p.highPassFrequency = 1000.0;
    r.Setup();
    EXPECT_TRUE(r.p.highPassActive);
    const std::vector<float> x = Constant(2000, 0.5f);
    const auto out = r.Run({x});
    // The jump at the start passes the high-pass almost whole, while the constant that follows is
    // removed.
    EXPECT_NEAR(out[0][0], 0.5f, 0.1f);
    EXPECT_NEAR(out[0][1999], 0.0f, 1e-4f);
    EXPECT_EQ(x[1999], 0.5f);
}

TEST(YDynamicsProcessor, ExternalSideChainDrivesTheGain) {
    Rig r(1);
    Curve curve = Compressor(0.1, 4.0);
    r.s.curveA = &curve;
    r.s.curveDomain = 2;
    r.p.externalSideChain = true;
    r.Setup();
    std::vector<float> in = Constant(100, 0.5f), side = Constant(100, 1.0f), out(100);
    float* pi[] = {in.data()};
    float* po[] = {out.data()};
    float* ps[] = {side.data()};
    r.p.Process(pi, po, ps, 100, 1, r.st.data());
    // The side signal at level 1 sets the gain to 10^-0.75 = 0.178, so 0.5 becomes 0.089. Had the
    // input driven its own gain, the output would be about 0.15.
    EXPECT_NEAR(out[99], 0.5 * std::pow(10.0, -0.75), 1e-4);
    // With an external side chain switched on, its buffers are required; a null pointer is refused
    // instead of falling back to the input.
    EXPECT_THROW(r.p.Process(pi, po, nullptr, 100, 1, r.st.data()), YException);
}

TEST(YDynamicsProcessor, Refusals) {
    Curve curve = Compressor(0.1, 4.0);
    // Each entry spoils otherwise valid settings. Shapes 6 and 7 are refused here because the
    // processor has no attack or release curve; the test after this one sets them and succeeds.
    const std::function<void(YDynamicsSettings&)> bad[] = {
        [](YDynamicsSettings& s) { s.sampleRate = 0.0; },
        [](YDynamicsSettings& s) { s.sampleRate = NAN; },
        [](YDynamicsSettings& s) { s.attackShape = 8; },
        [](YDynamicsSettings& s) { s.releaseShape = -1; },
        [](YDynamicsSettings& s) { s.attackShape = 6; },
        [](YDynamicsSettings& s) { s.releaseShape = 7; },
        [](YDynamicsSettings& s) { s.releaseMode = 6; },
        [](YDynamicsSettings& s) {
            s.releaseMode = 3;
            s.threshold = 1.0;
        },
        [](YDynamicsSettings& s) { s.curveDomain = 3; },
        [](YDynamicsSettings& s) { s.curveA = nullptr; },
        [](YDynamicsSettings& s) { s.attackTime = -0.01; },
        [](YDynamicsSettings& s) { s.releaseTime = INFINITY; },
        [](YDynamicsSettings& s) { s.smoothingTime = -1.0; },
        [](YDynamicsSettings& s) { s.peakDecayTime = NAN; },
    };
    for (size_t i = 0; i < sizeof(bad) / sizeof(bad[0]); ++i) {
        SCOPED_TRACE(i);
        Rig r(1);
        r.s.curveA = &curve;
        r.Setup();
        const double wet = r.p.wetGain;
        YDynamicsSettings s = r.s;
        // This valid change would alter wetGain if it were taken over, so the unchanged value
        // below shows that Setup checks everything before it stores anything.
        s.mix = 0.25;
        bad[i](s);
        EXPECT_THROW(r.p.Setup(s), YException);
        EXPECT_EQ(r.p.wetGain, wet);
    }
    YDynamicsProcessor fresh;
    std::vector<float> buf(10);
    float* p[] = {buf.data()};
    YDynamicsChannel c;
    YDynamicsChannel* st[] = {&c};
    // Processing before the first Setup is refused, even with good buffers.
    EXPECT_THROW(fresh.Process(p, p, nullptr, 10, 1, st), YException);
    Rig r(1);
    r.Setup();
    EXPECT_THROW(r.p.Process(p, p, nullptr, -1, 1, st), YException);
    EXPECT_THROW(r.p.Process(p, p, nullptr, 10, 0, st), YException);
    EXPECT_THROW(r.p.Process(nullptr, p, nullptr, 10, 1, st), YException);
    YDynamicsChannel* none[] = {nullptr};
    EXPECT_THROW(r.p.Process(p, p, nullptr, 10, 1, none), YException);
    // Weighting needs its filters designed first.
    r.p.weighting = true;
    EXPECT_THROW(r.p.Process(p, p, nullptr, 10, 1, st), YException);
    r.p.DesignDetectorFilters(1000.0);
    EXPECT_NO_THROW(r.p.Process(p, p, nullptr, 10, 1, st));
    EXPECT_THROW(r.p.DesignDetectorFilters(-1.0), YException);
}

TEST(YDynamicsProcessor, CurveShapesReadTheProcessorsCurves) {
    Rig r(1);
    Curve flat([](double) { return 1.0; });
    // Both curves have to be set before Setup, which refuses the shapes 6 and 7 without them.
    r.p.attackCurve = &flat;
    r.p.releaseCurve = &flat;
    r.s.attackShape = 6;
    r.s.releaseShape = 7;
    r.s.attackTime = 0.01;
    r.Setup();
    // A single sample is enough: 0.01 seconds are 10 samples, so the first step covers 1 -
    // exp(-1/10), about 0.095 of the way.
    r.Run({Constant(1, 1.0f)});
    // w = (1 + 1e-10)(1 - q) with q = exp(-1/10).
    EXPECT_NEAR(r.ch[0].envelope, (1.0 + 1e-10) * (1.0 - std::exp(-0.1)), 1e-6);
}

}  // namespace

namespace {

// The quadrature detector follows a sine's amplitude with little ripple.
TEST(YDynamicsProcessor, QuadratureDetectorFollowsTheAmplitude) {
    Rig r(1);
    r.s.sampleRate = 44100.0;
    r.p.quadratureDetector = true;
    r.p.sideChainFilters = true;
    // Listening puts the detector signal on the output, so the detector can be measured directly.
    r.p.listen = true;
    r.p.DesignDetectorFilters(44100.0);
    r.Setup();
    std::vector<float> x;
    for (int i = 0; i < 8000; ++i) x.push_back(float(0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0)));
    const auto out = r.Run({x});
    // The first 6000 samples are left for the filters to settle. The bounds are 0.415 and 0.475
    // for an amplitude of 0.5; a merely rectified sine would touch 0 twice in each period and
    // break the lower one.
    for (size_t i = 6000; i < x.size(); ++i) {
        EXPECT_GT(out[0][i], 0.5f * 0.83f) << i;
        EXPECT_LT(out[0][i], 0.5f * 0.95f) << i;
    }
}

}  // namespace

namespace {

// Silence is a delay line whose largest magnitude stays below 1e-8, on the
// short-line loop and on the vector path alike.
TEST(YDynamicsProcessor, IsSilentLooksAtTheDelayLines) {
    // Look-ahead 2 and 100 reach the two code paths. The loud value is negative, so a test of the
    // plain maximum instead of the magnitude would miss it.
    const struct {
        int lookahead;
        float value;
        bool silent;
    } cases[] = {{2, 5e-9f, true}, {2, -2e-8f, false}, {100, 5e-9f, true}, {100, -2e-8f, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lookahead);
        Rig r(2);
        r.p.lookahead = k.lookahead;
        r.p.link = 0.0;
        r.Setup();
        std::vector<float> loud = Constant(1, 0.0f);
        loud[0] = k.value;
        // One sample is shorter than either look-ahead, so it is still in the delay line when
        // IsSilent looks. It sits in the second channel, which shows that the search goes beyond
        // the first.
        r.Run({Constant(1, 0.0f), loud});
        EXPECT_EQ(r.p.IsSilent(r.st.data(), 2), k.silent);
    }
}

}  // namespace

namespace {

// An envelope computer as transfer curve: levels that fall between blocks
// are evaluated on their own segment, not on the one the cursor left at.
TEST(YDynamicsProcessor, EnvelopeComputerCurveFollowsFallingLevels) {
    std::unique_ptr<YEnvelopeComputer> owned = YDynamicsTestCompressorComputer();
    YEnvelopeComputer& computer = *owned;
    Curve reference = Compressor(0.1, 4.0);
    Rig r(1);
    r.s.curveA = &computer;
    r.s.curveDomain = 2;
    r.Setup();
    // Levels jump back and forth across the threshold 0.1: 1.0 becomes about 0.178, then 0.05 has
    // to pass unchanged, then 0.5 becomes about 0.150. A cursor left on the upper segment would
    // give the wrong gain at each fall.
    for (float level : {1.0f, 0.05f, 0.5f, 0.02f, 0.9f}) {
        SCOPED_TRACE(level);
        // All levels run through the same rig, so the computer keeps its position from one block
        // to the next.
        const auto out = r.Run({Constant(4, level)});
        const double wanted = std::pow(10.0, reference.ValueAt(std::log10(double(level))));
        EXPECT_NEAR(out[0][3], wanted, 1e-4 * wanted);
    }
}

}  // namespace

namespace {

TEST(YDynamicsProcessor, BandCurveCompressesSteadyLevels) {
    const struct {
        double threshold, ratio, level;
    } cases[] = {{0.1, 4.0, 1.0}, {0.1, 4.0, 0.5}, {0.1, 4.0, 0.05}, {0.25, 2.0, 0.8}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.level);
        // Declared before the rig, which holds only a plain pointer to it, and so destroyed after
        // it.
        std::unique_ptr<YEnvelopeComputer> computer = YDynamicsTestBandComputer(k.threshold, k.ratio);
        Rig r(1);
        r.s.curveA = computer.get();
        r.s.curveDomain = 2;
        r.Setup();
        const auto out = r.Run({Constant(8, float(k.level))});
        const double wanted =
            k.level > k.threshold ? k.threshold * std::pow(k.level / k.threshold, 1.0 / k.ratio) : k.level;
        // The tolerance is relative to the wanted level. For threshold 0.25, ratio 2 and level 0.8
        // that level is 0.25 * sqrt(3.2), about 0.447; 0.05 lies below its threshold and has to
        // come out unchanged.
        EXPECT_NEAR(out[0][7], wanted, 1e-3 * wanted);
    }
}

}  // namespace
