/*
 * Checks gain and pan changes that are spread evenly over a block so that levels don't jump. One
 * set of functions computes a ramp from the previous and current parameter values and moves the
 * previous value forward; another applies a ramp to buffers, in place, overwriting or adding. The
 * parameter versions join the two, keeping the previous value in the parameter's applied field, so
 * a second call with an unchanged value is steady. Many comparisons are exact, so the expected
 * values repeat the same arithmetic in the same precision.
 */
#include "audio/YGainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/YAudioPlugin.h"
#include "gui/values/YParameterTexts.h"
#include "routines/YVectorRoutines.h"

namespace {

// Serves only as the plug-in argument of the ramp routines. Its message handlers do nothing, and
// the tests vary just the number of channels.
class Plugin : public YAudioEffectPlugin {
public:
    explicit Plugin(int32 channels) { Prepare(channels, 44100); }
    void OnMessage101(intptr_t, intptr_t, intptr_t, intptr_t) override {}
    intptr_t OnMessage102(int32, YServiceParams*) override { return 0; }
};

// Two channels with opposite slopes, so swapped channels or samples would be noticed. The steps of
// 1/8 and 1/4 are exact in float. The pointers refer to the object's own vectors, so a copy of the
// object would still point at the original's samples.
struct Channels {
    std::vector<float> a, b;
    float* p[2];
    Channels(float x, float y, int n = 8) : a(size_t(n), x), b(size_t(n), y) {
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] += 0.125f * float(i);
            b[size_t(i)] -= 0.25f * float(i);
        }
        p[0] = a.data();
        p[1] = b.data();
    }
};

TEST(YGainRampTest, VolumeRampsFromThePreviousValue) {
    double previous = 0.0;
    // previous is read as the old value and then overwritten with the new one. Here 0 dB is gain
    // 1, scaled by 2, so the ramp starts at 2 and falls towards 0.501 * 2.
    YGainRamp r = YComputeGainRamp(previous, -6.0, YVolumeScale::Decibels, 100, 2.0);
    EXPECT_TRUE(r.moving);
    EXPECT_EQ(previous, -6.0);
    EXPECT_EQ(r.start, 1.0 * 2.0);
    EXPECT_EQ(r.step, (std::pow(10.0, 0.05 * -6.0) * 2.0 - 2.0) / 100.0);
    EXPECT_NEAR(r.step, (0.501187 - 1.0) / 100.0 * 2.0, 1e-8);
    // previous now equals the target, so the same call gives a steady gain at the final level.
    r = YComputeGainRamp(previous, -6.0, YVolumeScale::Decibels, 100, 2.0);
    EXPECT_FALSE(r.moving);
    EXPECT_EQ(r.step, 0.0);
    EXPECT_NEAR(r.start, 0.501187 * 2.0, 1e-6);

    previous = 0.5;
    r = YComputeGainRamp(previous, 0.75, YVolumeScale::Linear, 10, 3.0);
    EXPECT_EQ(r.start, 0.5 * 3.0);
    // The linear scale divides first and multiplies by the factor last. The other order can differ
    // in the last bit, which an exact comparison would catch.
    EXPECT_EQ(r.step, (0.75 - 0.5) / 10.0 * 3.0);
    previous = 0.5;
    r = YComputeGainRamp(previous, 0.75, YVolumeScale::SquareRoot, 10, 3.0);
    EXPECT_EQ(r.start, 0.5 * 0.5 * 3.0);
    // The gain is the square of the value, and the ramp is linear in gain, not in the value. It
    // starts at 0.5 * 0.5 * 3 = 0.75 and ends at 0.75 * 0.75 * 3 = 1.6875, so the 0.75 subtracted
    // here is the starting gain.
    EXPECT_EQ(r.step, (0.75 * 0.75 * 3.0 - 0.75) / 10.0);
    r = YComputeGainRamp(previous, 0.75, YVolumeScale::SquareRoot, 10, 3.0);
    EXPECT_EQ(r.start, 0.75 * 0.75 * 3.0);
}

TEST(YGainRampTest, PanRampStaysWithinTheRange) {
    double previous = 0.0;
    // The third argument is an offset added to the pan. The ramp would run from 0.5 to 1.5, but
    // the end is held at 1, leaving 0.5 over 4 samples.
    YPanRamp r = YComputePanRamp(previous, 1.0, 0.5, 4);
    EXPECT_TRUE(r.moving);
    EXPECT_EQ(r.start, 0.5);
    EXPECT_EQ(r.step, 0.5 / 4.0);
    r = YComputePanRamp(previous, 1.0, 0.5, 4);
    EXPECT_FALSE(r.moving);
    EXPECT_EQ(r.start, 1.0);
    previous = 0.0;
    // The same limit on the other side: -0.5 - 0.75 = -1.25 is held at -1, so the ramp covers
    // -0.25 from its start at -0.75.
    r = YComputePanRamp(previous, -0.5, -0.75, 10);
    EXPECT_EQ(r.start, -0.75);
    EXPECT_EQ(r.step, -0.25 / 10.0);
}

TEST(YGainRampTest, InPlaceRampRestartsOnEveryChannel) {
    Plugin plugin(2);
    Channels c(1.0f, 2.0f);
    const std::vector<float> a = c.a, b = c.b;
    YApplyGainRampInPlace(plugin, YGainRamp{1.0, 0.0, false}, c.p, 8);
    EXPECT_EQ(c.a, a);
    YApplyGainRampInPlace(plugin, YGainRamp{0.5, 0.25, true}, c.p, 8);
    // One running gain checks both channels at once. That works only because the ramp begins again
    // at 0.5 for the second channel rather than going on from where the first ended.
    float g = 0.5f;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(c.a[size_t(i)], g * a[size_t(i)]);
        ASSERT_EQ(c.b[size_t(i)], g * b[size_t(i)]);
        g += 0.25f;
    }
    Channels d(1.0f, 2.0f);
    // A step this small is lost when added to a float gain of 0.5, so the ramp acts as a constant
    // gain although it is marked as moving.
    YApplyGainRampInPlace(plugin, YGainRamp{0.5, 1e-30, true}, d.p, 8);
    EXPECT_EQ(d.b[3], 0.5f * b[3]);
}

TEST(YGainRampTest, RampWritesOrAddsPerChannel) {
    Plugin plugin(2);
    Channels src(1.0f, 2.0f), dst(5.0f, 6.0f);
    const std::vector<float> before = dst.b;
    // The last argument selects adding to the destination; false overwrites it.
    YApplyGainRamp(plugin, YGainRamp{0.5, 0.125, true}, src.p, dst.p, 8, true);
    float g = 0.5f;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(dst.b[size_t(i)], before[size_t(i)] + g * src.b[size_t(i)]);
        g += 0.125f;
    }
    YApplyGainRamp(plugin, YGainRamp{1.0, 1e-30, true}, src.p, dst.p, 8, false);
    EXPECT_EQ(dst.a, src.a);
    YApplyGainRamp(plugin, YGainRamp{2.0, 0.0, false}, src.p, dst.p, 8, false);
    EXPECT_EQ(dst.a[7], 2.0f * src.a[7]);
    YApplyGainRamp(plugin, YGainRamp{2.0, 0.0, false}, src.p, dst.p, 8, true);
    // The destination already held twice the source from the call before, so adding the same again
    // gives the sum of two equal terms.
    EXPECT_EQ(dst.a[7], 2.0f * src.a[7] + 2.0f * src.a[7]);
}

TEST(YGainRampTest, PanRampAppliesThePanLawPerSample) {
    Plugin plugin(2);
    Channels src(1.0f, 2.0f), dst(0.0f, 0.0f);
    const YGainRamp gain{1.0, -0.0625, true};
    // The pan starts at -0.5 and reaches 0 at the third sample, so both branches of the pan law
    // are used.
    const YPanRamp pan{-0.5, 0.25, true};
    YApplyGainPanRamp(plugin, gain, pan, src.p, dst.p, 8, false);
    double g = 1.0, p = -0.5;
    for (int i = 0; i < 8; ++i) {
        const float l = src.a[size_t(i)], r = src.b[size_t(i)];
        // The pan is narrowed to float before the law is applied, while the gain stays in double
        // and the product is narrowed last. The exact comparison depends on this mix.
        const float fp = float(p);
        // A negative pan moves part of the right channel to the left: at -0.5 the left output is l
        // + 0.5 * r and the right one 0.5 * r. A positive pan mirrors this, and at 0 both channels
        // pass unchanged.
        const float ll = fp < 0 ? 1.0f : 1.0f - fp, lr = fp < 0 ? -fp : 0.0f;
        const float rl = fp < 0 ? 0.0f : fp, rr = fp < 0 ? 1.0f + fp : 1.0f;
        ASSERT_EQ(dst.a[size_t(i)], float(double(ll * l + lr * r) * g)) << i;
        ASSERT_EQ(dst.b[size_t(i)], float(double(rl * l + rr * r) * g)) << i;
        g += gain.step;
        p += pan.step;
    }
    // Steady pan and gain: the transfer routine.
    Channels expected(0.0f, 0.0f);
    YTransferBufferPan(expected.p[0], expected.p[1], src.p[0], src.p[1], 8, 0.5f, 0.25f);
    YApplyGainPanRamp(plugin, YGainRamp{0.5, 0.0, false}, YPanRamp{0.25, 0.0, false}, src.p, dst.p, 8, false);
    EXPECT_EQ(dst.a, expected.a);
    EXPECT_EQ(dst.b, expected.b);
    // No pan, or a plug-in that is not stereo: the gain alone.
    Plugin mono(1);
    // The pan of 0.9 is marked as moving, yet it is ignored because the plug-in has one channel.
    YApplyGainPanRamp(mono, YGainRamp{0.5, 0.0, false}, YPanRamp{0.9, 0.0, true}, src.p, dst.p, 8, false);
    EXPECT_EQ(dst.a[2], 0.5f * src.a[2]);
    YApplyGainPanRamp(plugin, YGainRamp{0.25, 0.0, false}, YPanRamp{0.0, 0.0, false}, src.p, dst.p, 8, false);
    EXPECT_EQ(dst.b[2], 0.25f * src.b[2]);
}

// applied holds the value the last block ended on and value the current setting, so the pair
// describes one pending ramp.
YPluginParameter Volume(YPluginParameterTextFunction text, double previous, double current) {
    YPluginParameter p;
    p.type = YPluginParameter::kReal;
    p.textCallback = text;
    p.real.applied = previous;
    p.real.value = current;
    return p;
}

TEST(YGainRampTest, TheTextFunctionOfAVolumeParameterTellsItsScale) {
    // Only the linear and the square-root text functions are told apart. Another function, or none
    // at all, means decibels.
    struct Case {
        YPluginParameterTextFunction text;
        YVolumeScale scale;
    } cases[] = {{YVolumeParameterText, YVolumeScale::Linear},
                 {YSqrtVolumeParameterText, YVolumeScale::SquareRoot},
                 {YPercentsParameterText, YVolumeScale::Decibels},
                 {nullptr, YVolumeScale::Decibels}};
    for (const Case& c : cases) {
        // Made anew for each case, because the ramp call below uses up the difference between
        // applied and value.
        YPluginParameter volume = Volume(c.text, 0.5, 0.75);
        EXPECT_EQ(YVolumeScaleOf(volume), c.scale);
        double expectedPrevious = 0.5;
        const YGainRamp expected = YComputeGainRamp(expectedPrevious, 0.75, c.scale, 10, 3.0);
        double start = 0.0, step = 0.0;
        EXPECT_TRUE(YVolumeValueRamp(volume, 10, start, step, 3.0));
        EXPECT_EQ(start, expected.start);
        EXPECT_EQ(step, expected.step);
        // The ramp has caught up with the setting; without this the next block would repeat it.
        EXPECT_EQ(volume.real.applied, 0.75);
        EXPECT_EQ(volume.real.value, 0.75);
    }
    // A decibel volume from 0 to -6 over 100 samples, then steady.
    YPluginParameter volume = Volume(nullptr, 0.0, -6.0);
    double start = 0.0, step = 0.0;
    EXPECT_TRUE(YVolumeValueRamp(volume, 100, start, step, 2.0));
    EXPECT_EQ(start, 2.0);
    EXPECT_NEAR(step, (0.501187 - 1.0) / 100.0 * 2.0, 1e-8);
    // The same call again reports that nothing moves and gives the final gain with a step of 0.
    EXPECT_FALSE(YVolumeValueRamp(volume, 100, start, step, 2.0));
    EXPECT_NEAR(start, 0.501187 * 2.0, 1e-6);
    EXPECT_EQ(step, 0.0);
}

TEST(YGainRampTest, VolumeParametersRampOnceThenHoldTheirGain) {
    Plugin plugin(2);
    YPluginParameter volume = Volume(YVolumeParameterText, 0.5, 1.0);
    Channels c(1.0f, 2.0f);
    const std::vector<float> a = c.a;
    YMixBufferGainRampInPlace(plugin, volume, c.p, 8, 1.0);
    float g = 0.5f;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(c.a[size_t(i)], g * a[size_t(i)]) << i;
        // 0.5 spread over 8 samples is 0.0625, which is exact in float, so the running sum doesn't
        // drift from the routine's.
        g += float(0.5 / 8.0);
    }
    // Unity once applied: nothing changes.
    const std::vector<float> after = c.a;
    YMixBufferGainRampInPlace(plugin, volume, c.p, 8, 1.0);
    EXPECT_EQ(c.a, after);

    // An unchanged square-root volume writes one constant gain.
    YPluginParameter sqrtVolume = Volume(YSqrtVolumeParameterText, 0.5, 0.5);
    Channels src(1.0f, 2.0f), dst(7.0f, 7.0f);
    // The constant gain is 0.5 * 0.5 * 2 = 0.5, and the 7s in the destination must be replaced.
    YMixBufferGainRamp(plugin, sqrtVolume, src.p, dst.p, 8, 2.0, false);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(dst.a[size_t(i)], 0.5f * src.a[size_t(i)]) << i;
        ASSERT_EQ(dst.b[size_t(i)], 0.5f * src.b[size_t(i)]) << i;
    }
    YMixBufferGainRamp(plugin, sqrtVolume, src.p, dst.p, 8, 2.0, true);
    EXPECT_EQ(dst.b[5], 0.5f * src.b[5] + 0.5f * src.b[5]);
}

TEST(YGainRampTest, PanParametersRampOnStereoPluginsOnly) {
    Plugin mono(1);
    YPluginParameter volume = Volume(YVolumeParameterText, 1.0, 0.5);
    YPluginParameter pan = Volume(YPanParameterText, 0.0, 0.5);
    Channels src(1.0f, 2.0f), dst(0.0f, 0.0f);
    YMixBufferGainPanRamp(mono, volume, pan, src.p, dst.p, 8, 1.0, 0.0, false);
    // A mono plug-in has no use for pan, so its ramp stays pending, while the volume ramp has been
    // used up.
    EXPECT_EQ(pan.real.applied, 0.0);
    EXPECT_EQ(volume.real.applied, 0.5);
    EXPECT_EQ(dst.a[0], 1.0f * src.a[0]);

    Plugin stereo(2);
    // The volume has to be set up again because the mono call finished its ramp. The pan still
    // waits at 0 and is used as it is.
    volume = Volume(YVolumeParameterText, 1.0, 0.5);
    Channels expected(0.0f, 0.0f);
    {
        // Separate copies of the old values, so working out the expected result leaves the two
        // parameters alone for the call being tested.
        double previousVolume = 1.0, previousPan = 0.0;
        const YGainRamp g = YComputeGainRamp(previousVolume, 0.5, YVolumeScale::Linear, 8, 1.0);
        const YPanRamp p = YComputePanRamp(previousPan, 0.5, 0.25, 8);
        YApplyGainPanRamp(stereo, g, p, src.p, expected.p, 8, false);
    }
    YMixBufferGainPanRamp(stereo, volume, pan, src.p, dst.p, 8, 1.0, 0.25, false);
    EXPECT_EQ(pan.real.applied, 0.5);
    EXPECT_EQ(volume.real.applied, 0.5);
    EXPECT_EQ(dst.a, expected.a);
    EXPECT_EQ(dst.b, expected.b);
    // Both steady now: the pan law at pan 0.75 with gain 0.5.
    YTransferBufferPan(expected.p[0], expected.p[1], src.p[0], src.p[1], 8, 0.5f, 0.75f);
    YMixBufferGainPanRamp(stereo, volume, pan, src.p, dst.p, 8, 1.0, 0.25, false);
    EXPECT_EQ(dst.a, expected.a);
    EXPECT_EQ(dst.b, expected.b);
}

}  // namespace
