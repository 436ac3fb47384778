/*
 * Turns changes of volume and pan into straight per-sample ramps and applies them to the channels
 * of a plug-in. The compute functions compare the last applied value with the current one and mark
 * the current one as applied; the apply functions only read the resulting ramp. The mixing
 * functions at the end join both steps for a plug-in parameter. Computing a ramp uses up the
 * change, so it has to happen once per parameter and block, and the ramp it returns must be the
 * one applied.
 */
#include "audio/YGainRamp.h"

#include <cmath>

#include "audio/YAudioLoops.h"
#include "audio/YAudioPlugin.h"
#include "gui/values/YParameterTexts.h"
#include "routines/YVectorRoutines.h"
#include "vector/YVectorBasics.h"

namespace {

// A value of 0.5 gives 0.5 on the linear scale and 0.25 on the square-root scale; -20 decibels
// gives 10^-1, which is 0.1.
double GainOf(double value, YVolumeScale scale) {
    switch (scale) {
    case YVolumeScale::Linear:
        return value;
    case YVolumeScale::SquareRoot:
        return value * value;
    default:
        return std::pow(10.0, 0.05 * value);
    }
}

double Clamp1(double v) { return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v); }

// Copy, or a steady gain, for the unramped write.
void SteadyWrite(const float* s, float* d, int32 count, double g0, double unity) {
    if (std::fabs(g0 - 1.0) < unity) {
        if (d != s)
            ippsCopy_32f(s, d, count);
    } else {
        YAudioLoops::MultiplySrcDst(d, s, count, float(g0));
    }
}

// The pan law's four gains for one pan, in single precision.
void PanGains(float p, float& ll, float& lr, float& rl, float& rr) {
    // Panning moves part of one side into the other instead of just lowering it. A pan of -0.25
    // gives ll 1, lr 0.25, rl 0 and rr 0.75, so the two gains of each input sum to 1.
    if (p < 0.0f) {
        ll = 1.0f;
        lr = -p;
        rl = 0.0f;
        rr = 1.0f + p;
    } else {
        ll = 1.0f - p;
        lr = 0.0f;
        rl = p;
        rr = 1.0f;
    }
}

}  // namespace

YGainRamp YComputeGainRamp(double& previous, double current, YVolumeScale scale, int32 count, double multiplier) {
    // A block of no samples ramps over one.
    const double n = count > 0 ? double(count) : 1.0;
    // The bound is so small that practically any difference counts as a move; written as a
    // negation, the test also takes a NaN difference for one.
    if (!(std::fabs(current - previous) < 1e-50)) {
        const double old = previous;
        previous = current;
        YGainRamp r;
        r.moving = true;
        switch (scale) {
        case YVolumeScale::Linear:
            r.start = old * multiplier;
            // From 0 to 1 over 4 samples the gains are 0, 0.25, 0.5 and 0.75; the target itself
            // falls on the first sample of the next block.
            r.step = (current - old) / n * multiplier;
            break;
        case YVolumeScale::SquareRoot:
            r.start = old * old * multiplier;
            // The ramp is straight in the gain, not in the value: only its ends are squared. From
            // 0.5 to 1 over 4 samples it starts at 0.25 and steps by 0.1875.
            r.step = (current * current * multiplier - r.start) / n;
            break;
        default:
            r.start = std::pow(10.0, 0.05 * old) * multiplier;
            r.step = (std::pow(10.0, 0.05 * current) * multiplier - r.start) / n;
            break;
        }
        return r;
    }
    // Only the value is compared with its past, so a changed multiplier takes effect at once,
    // without a ramp.
    return YGainRamp{GainOf(current, scale) * multiplier, 0.0, false};
}

YPanRamp YComputePanRamp(double& previous, double current, double offset, int32 count) {
    const double n = count > 0 ? double(count) : 1.0;
    if (!(std::fabs(current - previous) < 1e-50)) {
        const double old = previous;
        previous = current;
        const double p0 = Clamp1(old + offset);
        const double d = current - old;
        // Limits the travel to the room left between p0 and the bound it moves towards. With old
        // 0.5, current 1 and offset 0.25, p0 is 0.75 and the travel of 0.5 is cut to 0.25.
        const double reach = d > 0.0 ? (d < 1.0 - p0 ? d : 1.0 - p0) : (d > -1.0 - p0 ? d : -1.0 - p0);
        return YPanRamp{p0, reach / n, true};
    }
    return YPanRamp{Clamp1(current + offset), 0.0, false};
}

void YApplyGainRampInPlace(const YAudioPlugin& plugin, const YGainRamp& gain, float* const* channels, int32 count) {
    const int32 n = plugin.ChannelCount();
    if (!gain.moving) {
        if (std::fabs(gain.start - 1.0) < 1e-50)
            return;
        for (int32 c = 0; c < n; ++c)
            YAudioLoops::MultiplySrc(channels[c], count, float(gain.start));
        return;
    }
    const float step = float(gain.step);
    for (int32 c = 0; c < n; ++c) {
        float* ch = channels[c];
        // Restarting the gain for each channel gives them all the same ramp.
        float g = float(gain.start);
        if (!(std::fabs(step) < 1e-20f)) {
            for (int32 i = 0; i < count; ++i) {
                ch[i] = g * ch[i];
                g += step;
            }
        } else if (!(std::fabs(double(g) - 1.0) < 1e-20)) {
            // A moving ramp can still be flat, for example with a multiplier of 0; one
            // multiplication by the start gain then does for the channel.
            YAudioLoops::MultiplySrc(ch, count, g);
        }
    }
}

void YApplyGainRamp(const YAudioPlugin& plugin, const YGainRamp& gain, const float* const* src, float* const* dst,
                    int32 count, bool add) {
    const int32 n = plugin.ChannelCount();
    const float step = float(gain.step);
    for (int32 c = 0; c < n; ++c) {
        const float* s = src[c];
        float* d = dst[c];
        if (gain.moving && add) {
            float g = float(gain.start);
            for (int32 i = 0; i < count; ++i) {
                d[i] += g * s[i];
                g += step;
            }
        } else if (gain.moving) {
            if (!(std::fabs(gain.step) < 1e-20)) {
                float g = float(gain.start);
                for (int32 i = 0; i < count; ++i) {
                    d[i] = g * s[i];
                    g += step;
                }
            } else {
                SteadyWrite(s, d, count, gain.start, 1e-20);
            }
        } else if (add) {
            YAudioLoops::MultiplyAddSrcDst(d, s, count, float(gain.start));
        } else {
            SteadyWrite(s, d, count, gain.start, 1e-50);
        }
    }
}

void YApplyGainPanRamp(const YAudioPlugin& plugin, const YGainRamp& gain, const YPanRamp& pan,
                       const float* const* src, float* const* dst, int32 count, bool add) {
    // A steady pan of 0 leaves left and right unmixed, so the plain gain path gives the same mix
    // without the cross terms.
    if (plugin.ChannelCount() != 2 || (!pan.moving && std::fabs(pan.start) < 1e-50)) {
        YApplyGainRamp(plugin, gain, src, dst, count, add);
        return;
    }
    const float* sl = src[0];
    const float* sr = src[1];
    float* dl = dst[0];
    float* dr = dst[1];
    if (!pan.moving && !gain.moving) {
        const float g = float(gain.start);
        const float p = float(pan.start);
        if (add)
            YTransferBufferPanAdd(dl, dr, sl, sr, count, g, p);
        else
            YTransferBufferPan(dl, dr, sl, sr, count, g, p);
        return;
    }
    double g = gain.start;
    double p = pan.start;
    // Both inputs are read before either output is written, so the block can be processed in
    // place. Gain and pan are summed in double precision to keep rounding from building up over
    // the block.
    for (int32 i = 0; i < count; ++i) {
        float ll, lr, rl, rr;
        PanGains(float(p), ll, lr, rl, rr);
        const float l = sl[i];
        const float r = sr[i];
        const double left = double(ll * l + lr * r) * g;
        const double right = double(rl * l + rr * r) * g;
        if (add) {
            dl[i] = float(double(dl[i]) + left);
            dr[i] = float(double(dr[i]) + right);
        } else {
            dl[i] = float(left);
            dr[i] = float(right);
        }
        g += gain.step;
        p += pan.step;
    }
}

// The scale is recognised by the identity of the text callback. A volume parameter with another
// callback is taken as decibels, so a new linear or square-root text function has to be added
// here.
YVolumeScale YVolumeScaleOf(const YPluginParameter& volume) {
    if (volume.textCallback == YVolumeParameterText)
        return YVolumeScale::Linear;
    if (volume.textCallback == YSqrtVolumeParameterText)
        return YVolumeScale::SquareRoot;
    return YVolumeScale::Decibels;
}

namespace {

// Writes the parameter's applied value through the reference, so a second call in the same block
// finds no move.
YGainRamp VolumeRamp(YPluginParameter& volume, int32 count, double multiplier) {
    return YComputeGainRamp(volume.real.applied, volume.real.value, YVolumeScaleOf(volume), count, multiplier);
}

}  // namespace

// Marks the volume as applied although no samples are touched here; the caller has to apply the
// start and step it receives.
bool YVolumeValueRamp(YPluginParameter& volume, int32 count, double& start, double& step, double multiplier) {
    const YGainRamp ramp = VolumeRamp(volume, count, multiplier);
    start = ramp.start;
    step = ramp.step;
    return ramp.moving;
}

void YMixBufferGainRampInPlace(const YAudioPlugin& plugin, YPluginParameter& volume, float* const* channels,
                               int32 count, double multiplier) {
    YApplyGainRampInPlace(plugin, VolumeRamp(volume, count, multiplier), channels, count);
}

void YMixBufferGainRamp(const YAudioPlugin& plugin, YPluginParameter& volume, const float* const* src,
                        float* const* dst, int32 count, double multiplier, bool add) {
    YApplyGainRamp(plugin, VolumeRamp(volume, count, multiplier), src, dst, count, add);
}

void YMixBufferGainPanRamp(const YAudioPlugin& plugin, YPluginParameter& volume, YPluginParameter& pan,
                           const float* const* src, float* const* dst, int32 count, double multiplier,
                           double panOffset, bool add) {
    if (plugin.ChannelCount() != 2) {
        // The pan's applied value stays as it was on this path, so a pan move is not used up.
        YMixBufferGainRamp(plugin, volume, src, dst, count, multiplier, add);
        return;
    }
    const YPanRamp panRamp = YComputePanRamp(pan.real.applied, pan.real.value, panOffset, count);
    YApplyGainPanRamp(plugin, VolumeRamp(volume, count, multiplier), panRamp, src, dst, count, add);
}
