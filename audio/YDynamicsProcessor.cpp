/*
 * Derives a gain from the signal's level, block by block: detector samples become powers, powers
 * an envelope, and the envelope a factor that multiplies the output. Setup comes first, then
 * DesignDetectorFilters if weighting or the quadrature detector is on, then PrepareChannel for
 * each channel, and only then Process. Process builds the detector signal, delays the input and
 * calls ApplyGain, which sends powers through ComputeGain and FollowLevel. Signal memory lives in
 * the caller's channel states; the processor's own vectors are shared working space, so one
 * processor must not run two blocks at once.
 */
#include "audio/YDynamicsProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "core/YString.h"
#include "routines/YVectorRoutines.h"
#include "vector/YVectorMath.h"

namespace {

// Lifts silent samples and levels off zero, since ComputeGain later divides by the level and may
// take its logarithm.
const float kGuard = 1e-15f;

[[noreturn]] void Refuse(const char* text) {
    throw YException(YString(), YString(text), YException::kInvalidArgument);
}

// Makes a float list hold exactly n values (new ones 0).
void FitList(YList<float>& list, int32 n) {
    if (list.count > n) list.SetCount(n);
    list.Reserve(n);
    while (list.count < n) list.Add(0.0f);
}

// Levels come in any order, so the curve's cursor may have to step back.
double CurveAt(YEnvelopeCurve& curve, double x) {
    curve.SeekBackward(x);
    return curve.ValueAt(x);
}

// Doubles next to 1 lie about 1e-16 away, so this accepts exactly 1 alone, while IsZero also
// accepts a tiny value such as 1e-60.
bool IsOne(double v) { return std::fabs(v - 1.0) < 1e-50; }
bool IsZero(double v) { return std::fabs(v) < 1e-50; }

}  // namespace

// listen counts although it filters nothing: it forces a private copy of the detector, which
// Process can still hand out after ApplyGain has changed the output.
bool YDynamicsProcessor::DetectorPrepared() const {
    return weighting || quadratureDetector || lowPassActive || highPassActive || listen;
}

void YDynamicsProcessor::Setup(YDynamicsSettings& s) {
    // The negated comparison also refuses NaN, for which every ordering test is false; the time
    // check below works the same way.
    if (!(s.sampleRate > 0.0) || !std::isfinite(s.sampleRate)) Refuse("Invalid sample rate.");
    // A negative time would give a coefficient above 1 and a follower that runs away.
    for (double t : {s.attackTime, s.releaseTime, s.smoothingTime, s.peakDecayTime})
        if (!(t >= 0.0) || !std::isfinite(t)) Refuse("Invalid time constant.");
    const YDynamicsStep attack = YDynamicsAttackStep(s.attackShape);
    const YDynamicsStep release = YDynamicsReleaseStep(s.releaseShape);
    if (attack == nullptr || release == nullptr) Refuse("Invalid attack or release shape.");
    const YDynamicsModeStep mode = YDynamicsReleaseModeStep(s.releaseMode);
    if (mode == nullptr) Refuse("Invalid release mode.");
    const YDynamicsGainStep gain = YDynamicsGainStepFor(s.curveDomain);
    if (gain == nullptr) Refuse("Invalid curve domain.");
    if (s.curveA == nullptr) Refuse("No transfer curve.");
    if (s.attackShape >= 6 && attackCurve == nullptr) Refuse("No attack curve.");
    if (s.releaseShape >= 6 && releaseCurve == nullptr) Refuse("No release curve.");
    // Throws for a threshold the adaptive modes cannot divide by.
    const YDynamicsReleaseParameters params = YDynamicsSetupRelease(
        s.releaseMode, s.attackTime, s.releaseTime, s.releaseAdaptRate, s.threshold, s.sampleRate);
    // Designing into local copies leaves the processor untouched until the last check has passed.
    // Starting from the present sections carries their change count on, by which filter states
    // notice a new design.
    YBiquadSectionFloat low = sideLowPass, high = sideHighPass;
    bool lowActive = false, highActive = false;
    if (!gainOnly && sideChainFilters) {
        // A cut-off less than 1 Hz from the end of its range switches the filter off: 19999.5
        // skips the low-pass, 19999 designs it.
        lowActive = std::fabs(lowPassFrequency - 20000.0) >= 1.0;
        highActive = std::fabs(20.0 - highPassFrequency) >= 1.0;
        if (lowActive)
            YDesignFilterFloat(low, YFilterType::LowPass, 0.0f, float(lowPassFrequency), float(s.sampleRate),
                               float(lowPassQ));
        if (highActive)
            YDesignFilterFloat(high, YFilterType::HighPass, 0.0f, float(highPassFrequency), float(s.sampleRate),
                               0.5f);
    }

    s.rmsWindow = rmsWindow;
    mix = s.mix;
    dryGain = 1.0 - s.mix;
    inputGain = s.inputGain;
    outputGain = s.outputGain;
    wetGain = mix * inputGain * outputGain;
    inverseGain = 1.0 / (inputGain * outputGain);

    attackCoefficient = YDynamicsCoefficient(s.sampleRate * s.attackTime);
    peakDecay = YDynamicsCoefficient(s.sampleRate * s.peakDecayTime);
    releaseMode = s.releaseMode;
    if (releaseMode == 0) fixedReleaseCoefficient = YDynamicsCoefficient(s.sampleRate * s.releaseTime);
    smoothingSamples = s.sampleRate * s.smoothingTime;
    noSmoothing = std::fabs(smoothingSamples) < 1e-50;
    rmsWindowActive = s.rmsWindow;
    if (!noSmoothing && !rmsWindowActive) {
        // The two factors add up to 1, so a steady power passes unchanged. For 0.01 s at 44100 Hz,
        // 441 samples, they are about 0.99773 and 0.00227.
        smoothingFeedback = std::exp(-1.0 / smoothingSamples);
        smoothingInput = 1.0 - smoothingFeedback;
    }
    releaseParameters = params;
    modeStep = mode;
    attackStep = attack;
    releaseStep = release;
    curveDomain = s.curveDomain;
    gainStepA = gain;
    gainStepB = gain;
    curveA = s.curveA;
    curveB = (s.useCurveB && s.curveB != nullptr) ? s.curveB : s.curveA;

    if (gainOnly) {
        lookaheadActive = false;
        lowPassActive = false;
        highPassActive = false;
    } else {
        sideLowPass = low;
        sideHighPass = high;
        lowPassActive = lowActive;
        highPassActive = highActive;
        lookaheadActive = lookahead > 0;
        useSideChainInput = externalSideChain;
    }
    setUp = true;
}

// Setup does not call this and Process checks only that it has run once, so the caller must run it
// again whenever the sample rate changes.
void YDynamicsProcessor::DesignDetectorFilters(double sampleRate) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) Refuse("Invalid sample rate.");
    for (int b = 0; b < 4; ++b) YDesignWeightingBand(weightingBands[b], b, sampleRate);
    YDesignAllPassPairs(allPassPairs, sampleRate, 0);
    detectorFiltersDesigned = true;
}

// Fits one channel's ring, release coefficient and look-ahead queue to the latest Setup. The
// followed power, envelope and filter memory are kept, so a set-up between blocks does not restart
// the level.
void YDynamicsProcessor::PrepareChannel(YDynamicsChannel& c) {
    c.stepCounter = 0;
    c.owner = this;
    if (rmsWindowActive && !noSmoothing) {
        const double t = std::trunc(smoothingSamples);
        // The limit is tested before the conversion, because a double too large for int32 has no
        // defined result. A smoothing of 0.4 samples truncates to 0 and is raised to a ring of 1.
        if (!(t < 0x7FFFFFFF)) Refuse("Invalid smoothing time.");
        const int32 length = std::max<int32>(1, int32(t));
        c.ring.SetCount(0);
        FitList(c.ring, length);
        for (int32 i = 0; i < length; ++i) c.ring[i] = 0.0f;
        c.ringPosition = 0;
        // The sum is cleared together with the ring: FollowLevel changes it by differences only,
        // so a mismatch here would stay in the average.
        c.ringSum = 0.0;
        c.ringScale = 1.0 / length;
    }
    if (releaseMode == 0) c.releaseCoefficient = fixedReleaseCoefficient;
    if (gainOnly) return;
    const int32 length = lookahead;
    if (length < 1) {
        c.delay.Clear();
        return;
    }
    const int32 n = c.delay.size;
    // A queue that already fits keeps its samples. Otherwise its content is stretched or squeezed
    // to the new length, and an empty queue is filled with zeros, so that it holds exactly the
    // look-ahead.
    if (n == length) return;
    std::vector<float> old(static_cast<size_t>(n));
    if (n > 0) c.delay.Read(old.data(), n);
    std::vector<float> fitted(size_t(length), 0.0f);
    if (n == 1) {
        std::fill(fitted.begin(), fitted.end(), old[0]);
    } else if (n > 1) {
        // Linear interpolation with both ends fixed: 3 old samples fitted to 5 give a ratio of 0.5
        // and positions 0, 0.5, 1, 1.5 and 2.
        const double ratio = length > 1 ? double(n - 1) / double(length - 1) : 0.0;
        for (int32 j = 0; j < length; ++j) {
            const double pos = j * ratio;
            const int32 i = std::min<int32>(int32(pos), n - 1);
            const double frac = pos - i;
            fitted[size_t(j)] =
                i + 1 < n ? float(old[size_t(i)] + (old[size_t(i + 1)] - old[size_t(i)]) * frac) : old[size_t(i)];
        }
        // Rounding in j * ratio could miss the end slightly, and a length of 1 would otherwise
        // take the first old sample instead of the last.
        fitted[size_t(length - 1)] = old[size_t(n - 1)];
    }
    c.delay.Clear();
    c.delay.Write(fitted.data(), length);
}

void YDynamicsProcessor::Process(float** in, float** out, float** sideChain, int count, int channels,
                                 YDynamicsChannel** states) {
    if (!setUp) Refuse("The dynamics processor is not set up.");
    if (count < 0 || channels < 1) Refuse("Invalid sample or channel count.");
    if (in == nullptr || out == nullptr || states == nullptr) Refuse("No samples to process.");
    for (int c = 0; c < channels; ++c)
        if (states[c] == nullptr || (count > 0 && (in[c] == nullptr || out[c] == nullptr)))
            Refuse("No samples to process.");
    if (count == 0) return;

    if (gainOnly) {
        const float g = float(wetGain);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i) out[c][i] = in[c][i] * g;
        lookaheadActive = false;
        return;
    }
    float** source = in;
    if (useSideChainInput) {
        if (sideChain == nullptr) Refuse("No side-chain input.");
        for (int c = 0; c < channels; ++c)
            if (sideChain[c] == nullptr) Refuse("No side-chain input.");
        source = sideChain;
    }
    if ((weighting || quadratureDetector) && !detectorFiltersDesigned)
        Refuse("The detector filters are not designed.");

    // Points at each channel's detector samples: its own filtered copy when DetectorPrepared
    // holds, otherwise the caller's input or side chain directly.
    std::vector<const float*> det(static_cast<size_t>(channels));
    if (DetectorPrepared()) {
        for (int c = 0; c < channels; ++c) {
            YDynamicsChannel& ch = *states[c];
            FitList(ch.detector, count);
            float* d = &ch.detector[0];
            // The guard goes into our own copy; the caller's samples stay as given.
            for (int i = 0; i < count; ++i) d[i] = source[c][i] + kGuard;
            // The bands run in series, each filtering the result of the one before.
            if (weighting)
                for (int b = 0; b < 4; ++b) ch.filters.weightingStates[b].Run(weightingBands[b], d, d, count);
            if (lowPassActive) ch.filters.lowPassState.Run(sideLowPass, d, d, count);
            if (highPassActive) ch.filters.highPassState.Run(sideHighPass, d, d, count);
            if (quadratureDetector) {
                outA.resize(size_t(count));
                outB.resize(size_t(count));
                float* a = outA.data();
                float* b = outB.data();
                YRunAllPassPairs(allPassPairs, ch.filters.allPassStates, d, a, b, count);
                const float s = float(std::sin(M_PI / 4.0));
                for (int i = 0; i < count; ++i) {
                    const float sa = s * a[i], sb = s * b[i];
                    a[i] = std::fabs(a[i]);
                    b[i] = std::fabs(b[i]);
                    // For two signals a quarter turn apart this estimates the amplitude almost
                    // independently of phase. The pairs (1, 0) and (0.7071, 0.7071) both sum to
                    // 2.4142 and give 0.854; the angle midway between them gives 0.924.
                    d[i] = (std::fabs(sa + sb) + std::fabs(sa - sb) + a[i] + b[i]) * 0.35355338f;
                }
            }
            det[size_t(c)] = d;
        }
    } else {
        for (int c = 0; c < channels; ++c) det[size_t(c)] = source[c];
    }

    if (lookaheadActive) {
        for (int c = 0; c < channels; ++c) {
            YDynamicsChannel& ch = *states[c];
            // The queue takes count samples here and gives count back below, so its length stays
            // the look-ahead. The detector is not delayed, so the gain reacts to a peak before the
            // peak reaches the output. Inputs are queued before any output is written, since
            // buffers may be shared.
            ch.delay.Write(in[c], count);
            // Reading the delayed signal into out would overwrite a detector that lies in the same
            // buffer, so it is copied first.
            if (det[size_t(c)] == out[c]) {
                FitList(ch.detector, count);
                std::memcpy(&ch.detector[0], det[size_t(c)], sizeof(float) * size_t(count));
                det[size_t(c)] = &ch.detector[0];
            }
        }
        for (int c = 0; c < channels; ++c) states[c]->delay.Read(out[c], count);
    } else {
        for (int c = 0; c < channels; ++c)
            if (out[c] != in[c]) std::memmove(out[c], in[c], sizeof(float) * size_t(count));
    }

    ApplyGain(det.data(), out, count, channels, states);

    // Replacing the output after the gain stage lets the envelopes keep following while the
    // detector is being heard.
    if (sideChainFilters && listen)
        for (int c = 0; c < channels; ++c)
            if (out[c] != det[size_t(c)]) std::memcpy(out[c], det[size_t(c)], sizeof(float) * size_t(count));
}

void YDynamicsProcessor::ApplyGain(const float* const* detector, float** out, int count, int n,
                                   YDynamicsChannel** states) {
    if (count <= 0 || n < 1) return;
    // Squared because it scales powers: an input gain of 2 raises the power by 4.
    const double g = inputGain * inputGain;
    gains.resize(size_t(count));
    float* w = gains.data();
    // Full link: one gain from the mean power drives every channel and only states[0] advances.
    // Powers of 1 and 0 in two channels give 0.5 for both.
    if (IsOne(link)) {
        for (int i = 0; i < count; ++i) {
            double sum = 0.0;
            for (int c = 0; c < n; ++c) sum += double(detector[c][i]) * detector[c][i];
            w[i] = float(g * sum / n);
        }
        ComputeGain(w, count, *states[0]);
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < count; ++i) out[c][i] *= w[i];
    } else if (IsZero(link)) {
        for (int c = 0; c < n; ++c) {
            for (int i = 0; i < count; ++i) w[i] = float(g * detector[c][i] * detector[c][i]);
            ComputeGain(w, count, *states[c]);
            for (int i = 0; i < count; ++i) out[c][i] *= w[i];
        }
    } else {
        // Every channel's gain is found before any output is changed, since
        // a detector may be the output buffer of another channel.
        const double f = link / n;
        // The weights h + (n - 1) * f add up to 1. With link 0.5 and two channels f is 0.25 and h
        // 0.75, so powers of 1 and 0 become 0.75 and 0.25.
        const double h = f + (1.0 - link);
        linkedGains.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            std::vector<float>& wc = linkedGains[size_t(c)];
            wc.resize(size_t(count));
            for (int i = 0; i < count; ++i) {
                double others = 0.0;
                for (int k = 0; k < n; ++k)
                    if (k != c) others += double(detector[k][i]) * detector[k][i];
                const double own = double(detector[c][i]) * detector[c][i];
                wc[size_t(i)] = float(g * (h * own + f * others));
            }
            ComputeGain(wc.data(), count, *states[c]);
        }
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < count; ++i) out[c][i] *= linkedGains[size_t(c)][size_t(i)];
    }
}

// w arrives holding powers and leaves holding gain factors. FollowLevel turns it into levels, the
// curve is read in its domain, the answer is converted back to a linear level, and dividing by the
// input level gives the factor. In domain 0, a level of 0.5 with a curve value of 0.25 gives 0.5.
void YDynamicsProcessor::ComputeGain(float* w, int count, YDynamicsChannel& c) {
    if (count <= 0) return;
    if (curveA == nullptr) Refuse("No transfer curve.");
    FollowLevel(w, count, c);
    domainValues.resize(size_t(count));
    float* v = domainValues.data();
    if (curveDomain == 0) {
        for (int i = 0; i < count; ++i) w[i] = float(CurveAt(*curveA, w[i]) / w[i]);
    } else if (curveDomain == 1) {
        ippsSqrt_32f_A24(w, v, count);
        for (int i = 0; i < count; ++i) {
            const double y = CurveAt(*curveA, v[i]);
            w[i] = float(y * y / w[i]);
        }
    } else {
        ippsLog10_32f_A24(w, v, count);
        for (int i = 0; i < count; ++i) v[i] = float(CurveAt(*curveA, v[i]));
        tens.assign(size_t(count), 10.0f);
        ippsPow_32f_A24(tens.data(), v, v, count);
        for (int i = 0; i < count; ++i) w[i] = v[i] / w[i];
    }
    const float wet = float(wetGain), dry = float(dryGain);
    // The output still holds the dry signal, so one factor can blend both parts: gain 0.5 at mix
    // 0.25 with unity gains gives 0.125 + 0.75 = 0.875.
    for (int i = 0; i < count; ++i) w[i] = w[i] * wet + dry;
}

// Works in two stages: the powers are smoothed in one of three ways, then their roots drive the
// attack and release steps. The results replace w, and c carries both stages on to the next block.
void YDynamicsProcessor::FollowLevel(float* w, int count, YDynamicsChannel& c) {
    if (attackStep == nullptr || releaseStep == nullptr || modeStep == nullptr)
        Refuse("The dynamics processor is not set up.");
    if (count < 1) {
        c.blockPeak = 0.0;
        return;
    }
    double p = c.power;
    if (noSmoothing) {
        for (int i = 0; i < count; ++i) {
            // Rises at once and falls by the decay factor: with 0.9, a power of 1 followed by
            // silence goes 0.9, 0.81.
            p = std::max(double(w[i]), peakDecay * p);
            w[i] = float(p);
        }
    } else if (rmsWindowActive) {
        if (c.ring.count < 1) Refuse("The channel is not prepared.");
        for (int i = 0; i < count; ++i) {
            const double x = w[i];
            // ringPosition marks the oldest power. x came from a float, so the stored copy is
            // exact and the later subtraction takes out the same value that was added.
            c.ringSum += x - c.ring[c.ringPosition];
            c.ring[c.ringPosition] = float(x);
            c.ringPosition = (c.ringPosition + 1) % c.ring.count;
            p = std::max(c.ringSum * c.ringScale, peakDecay * p);
            w[i] = float(p);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const float x = float(w[i] * smoothingInput);
            p = std::max(x + p * smoothingFeedback, p * peakDecay);
            w[i] = float(p);
        }
    }
    c.power = p;
    // The root comes after the smoothing, which makes the level a root mean square in the
    // averaging modes.
    for (int i = 0; i < count; ++i) w[i] = std::sqrt(w[i]) + kGuard;
    c.envelope += kGuard;
    float peak = 0.0f;
    for (int i = 0; i < count; ++i) {
        const double v = w[i];
        if (v > c.envelope)
            attackStep(c, v, attackCoefficient);
        else
            releaseStep(c, v, c.releaseCoefficient);
        c.envelope += kGuard;
        // Runs after the envelope has moved, so a release coefficient it changes takes effect from
        // the next sample.
        modeStep(releaseParameters, c);
        w[i] = float(c.envelope);
        if (i == 0 || w[i] > peak) peak = w[i];
    }
    c.blockPeak = peak;
}

// Brings the other channels into line with channel 0 for the current link. At full link ApplyGain
// advances only states[0], so the rest are reset; otherwise they take over channel 0's envelope.
// Calling it between ordinary blocks would wipe out envelopes that had moved apart.
void YDynamicsProcessor::ApplyLink(int n, YDynamicsChannel** states) {
    if (n < 1) return;
    if (states == nullptr) Refuse("No channel states.");
    for (int c = 0; c < n; ++c)
        if (states[c] == nullptr) Refuse("No channel states.");
    for (int c = 1; c < n; ++c) {
        YDynamicsChannel& ch = *states[c];
        if (!IsOne(link)) {
            ch.envelope = states[0]->envelope;
            ch.releaseSamples = states[0]->releaseSamples;
        } else {
            ch.power = 0.0;
            ch.envelope = 0.0;
            ch.releaseCoefficient = 0.0;
            ch.releaseSamples = 0.0;
            ch.stepCounter = 0;
            ch.blockPeak = 0.0;
            ch.gain = 1.0;
            ch.filters.ReleaseAll();
        }
    }
}

// Lets the envelopes fall as if count zero samples had arrived, without touching any audio or the
// look-ahead queue. Active detector filters drop their handles instead of being run. At full link
// only channel 0 is followed, as in ApplyGain.
void YDynamicsProcessor::ProcessSilence(int count, int n, YDynamicsChannel** states) {
    if (gainOnly || n < 1) return;
    if (states == nullptr) Refuse("No channel states.");
    for (int c = 0; c < n; ++c)
        if (states[c] == nullptr) Refuse("No channel states.");
    if (DetectorPrepared()) {
        for (int c = 0; c < n; ++c) {
            YDynamicsFilterStates& f = states[c]->filters;
            if (weighting)
                for (YBiquadState& s : f.weightingStates) s.Release();
            if (quadratureDetector)
                for (YBiquadState& s : f.allPassStates) s.Release();
            if (lowPassActive) f.lowPassState.Release();
            if (highPassActive) f.highPassState.Release();
        }
    }
    if (count < 1) return;
    const int followed = IsOne(link) ? 1 : n;
    scratch.resize(256);
    for (int c = 0; c < followed; ++c) {
        for (int done = 0; done < count; done += 256) {
            const int block = std::min(256, count - done);
            // Cleared for each block because FollowLevel leaves envelope values in it; 600 samples
            // run as 256, 256 and 88.
            std::fill(scratch.begin(), scratch.begin() + block, 0.0f);
            FollowLevel(scratch.data(), block, *states[c]);
        }
    }
}

// Tells whether the look-ahead queues still hold something to play; without look-ahead nothing is
// pending, so the answer is true.
bool YDynamicsProcessor::IsSilent(YDynamicsChannel** states, int channels) {
    if (gainOnly || !lookaheadActive) return true;
    if (channels > 0 && states == nullptr) Refuse("No channel states.");
    for (int c = 0; c < channels; ++c) {
        if (states[c] == nullptr) Refuse("No channel states.");
        const YArrayQueue<float>& q = states[c]->delay;
        if (q.size < 1) continue;
        // Peeks without consuming, which relies on the unread samples lying in one run from
        // readOffset.
        const float* v = q.values.data() + q.readOffset;
        float m = 0.0f;
        if (q.size >= 4) {
            asm_GetMaxAbs(v, q.size, &m);
        } else {
            for (int32 i = 0; i < q.size; ++i) m = std::max(m, std::fabs(v[i]));
        }
        // 1e-8 is -160 dB relative to full scale; one channel at or above it settles the answer.
        if (double(m) >= 1e-8) return false;
    }
    return true;
}
