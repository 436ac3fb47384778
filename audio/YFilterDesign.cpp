/*
 * Computes filter coefficients from frequencies, gains and sample rates. YDesignFilter and its
 * float twin serve the general biquad types, and the all-pass pairs and weighting bands feed table
 * rows through them. Two bilinear designs make resonant low-pass and high-pass sections, and
 * YSincLowPass builds a symmetric tap array. Feedback coefficients are stored with their sign
 * reversed, so code that runs a section must add those terms.
 */
#include "audio/YFilterDesign.h"

#include <cmath>

#include "core/YException.h"

namespace {

const double kPi = 3.14159265358979323846;
// Added to the computed coefficients, so one that works out to exactly 0 is stored as 1e-15. The
// double guard is widened from the float constant to give both precisions the same offset.
const double kGuard = double(1e-15f);
const float kGuardF = 1e-15f;

[[noreturn]] void ThrowInvalidType() {
    throw YException(YString(), YString("Invalid filter type."), YException::kInvalidArgument);
}

[[noreturn]] void ThrowInvalidParameters() {
    throw YException(YString(), YString("Invalid filter parameters."), YException::kInvalidArgument);
}

// NaN and infinities fail as well as zero and negative values.
bool PositiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// Unnormalised b0 b1 b2 a0 a1 a2 of the two-pole shapes.
struct Raw {
    // Callers divide by a0, which leaves five coefficients to store.
    double b0, b1, b2, a0, a1, a2;
};

Raw RawCoefficients(int type, double gain, double w0, double twoQ) {
    // A is the square root of the linear gain, as gain is in decibels: 12 dB gives about 1.995.
    // The peak shape applies A once above and once below, which makes about 3.98 at its centre.
    const double A = std::pow(10.0, gain * 0.5 * 0.05);
    const double c = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn / twoQ;
    // Used by the two shelves alone.
    const double beta = 2.0 * std::sqrt(A) * alpha;
    switch (type) {
    case YFilterType::Peak:
        return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
    case YFilterType::LowShelf:
        return {A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c),
                A * ((A + 1) - (A - 1) * c - beta), (A + 1) + (A - 1) * c + beta,
                -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta};
    case YFilterType::HighShelf:
        return {A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
                A * ((A + 1) + (A - 1) * c - beta), (A + 1) - (A - 1) * c + beta,
                2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta};
    case YFilterType::LowPass:
        return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case YFilterType::HighPass:
        return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case YFilterType::BandPass:
        return {alpha, 0.0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
    case YFilterType::Notch:
        return {1.0, -2 * c, 1.0, 1 + alpha, -2 * c, 1 - alpha};
    // Other type numbers end up here too, so callers must handle the one-pole types and reject
    // invalid numbers beforehand.
    default:  // all-pass
        return {1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha};
    }
}

}  // namespace

const YWeightingBand YWeightingBands[4] = {
    {0.273167, YFilterType::HighPass, 1.973123, 0.0},
    {0.457839, YFilterType::LowShelf, 1.347759, -17.494531},
    {2.248291, YFilterType::Peak, 3.137128, -3.0},
    {0.41, YFilterType::HighShelf, 3.805944, 13.152},
};

// A row holds frequency and q in turn: the first eight values belong to the first section of the
// four pairs, the last eight to the second.
const double YAllPassPairPresets[4][16] = {
    {11629.519168, 0.089854, 13678.52373, 0.282245, 10391.091572, 0.365443, 72.411621, 0.289566,
     14284.124297, 0.186869, 16529.744963, 0.106929, 15265.468762, 0.432385, 222.787805, 0.342432},
    {3653.41648, 0.581283, 14245.116716, 0.410442, 90.659485, 0.26767, 3269.131597, 0.781633,
     5442.672761, 0.558864, 18588.652068, 0.356319, 313.151032, 0.308785, 3217.662235, 0.936966},
    {3586.494248, 0.576997, 13956.144219, 0.407778, 88.003961, 0.278659, 3450.337761, 0.764502,
     5114.922844, 0.549216, 18717.670741, 0.344937, 296.397423, 0.332946, 3492.548474, 0.966604},
    {3841.563842, 0.573919, 13864.172427, 0.427956, 202.512405, 0.237361, 3045.122682, 0.791918,
     4423.872157, 0.555974, 18558.467804, 0.348683, 592.129864, 0.440726, 3797.800371, 0.986079},
};

void YDesignFilter(YBiquadSection& s, YFilterType::Enum type, double gain, double frequency, double sampleRate,
                   double q) {
    // The inputs and the counter are recorded before the checks, so they change even when the call
    // throws, while the coefficients stay as they were.
    s.changeCount += 1;
    s.gain = gain;
    s.frequency = frequency;
    s.sampleRate = sampleRate;
    s.type = type;
    s.q = q;
    if (!PositiveFinite(sampleRate))
        ThrowInvalidParameters();
    // Angular frequency in radians per sample: 1000 Hz at 48000 Hz gives about 0.131.
    const double w0 = frequency * 2.0 * kPi / sampleRate;
    // The one-pole types return before the q check and use neither q nor gain. At 1000 Hz and
    // 48000 Hz, e is about 0.877 and b0 about 0.123, so a constant input passes at a gain of 1.
    if (type == YFilterType::LowPass6) {
        const double e = std::exp(-w0);
        s.b0 = (1.0 - e) + kGuard;
        s.negA1 = e + kGuard;
        s.b1 = s.b2 = s.negA2 = 0.0;
        return;
    }
    if (type == YFilterType::HighPass6) {
        const double e = std::exp(-w0);
        // Opposite feed-forward terms cancel a constant input, and their size gives a gain of 1 at
        // half the sample rate.
        s.b0 = (1.0 + e) / 2.0 + kGuard;
        s.b1 = -(1.0 + e) / 2.0 + kGuard;
        s.negA1 = e + kGuard;
        s.b2 = s.negA2 = 0.0;
        return;
    }
    // The cast makes negative numbers huge, so one comparison rejects both ends.
    if (static_cast<uint32>(type) > 9u)
        ThrowInvalidType();
    if (!PositiveFinite(q))
        ThrowInvalidParameters();
    const Raw r = RawCoefficients(type, gain, w0, 2.0 * q);
    s.b0 = r.b0 / r.a0 + kGuard;
    s.b2 = r.b2 / r.a0 + kGuard;
    // The feedback terms change sign here, in line with their stored form.
    s.negA2 = -r.a2 / r.a0 + kGuard;
    s.b1 = r.b1 / r.a0 + kGuard;
    s.negA1 = -r.a1 / r.a0 + kGuard;
}

void YDesignFilterFloat(YBiquadSectionFloat& s, YFilterType::Enum type, float gain, float frequency,
                        float sampleRate, float q) {
    s.changeCount += 1;
    s.gain = gain;
    s.frequency = frequency;
    s.sampleRate = sampleRate;
    s.type = type;
    s.q = q;
    if (!PositiveFinite(sampleRate))
        ThrowInvalidParameters();
    const double w0 = double(frequency) * 2.0 * kPi / double(sampleRate);
    if (type == YFilterType::LowPass6) {
        const float e = float(std::exp(-w0));
        s.b0 = (1.0f - e) + kGuardF;
        s.negA1 = e + kGuardF;
        s.b1 = s.b2 = s.negA2 = 0.0f;
        return;
    }
    if (type == YFilterType::HighPass6) {
        const float e = float(std::exp(-w0));
        const float half = (e + 1.0f) * 0.5f;
        s.b0 = half + kGuardF;
        s.b1 = -half + kGuardF;
        s.negA1 = e + kGuardF;
        s.b2 = s.negA2 = 0.0f;
        return;
    }
    if (static_cast<uint32>(type) > 9u)
        ThrowInvalidType();
    if (!PositiveFinite(q))
        ThrowInvalidParameters();
    const float twoQ = 2.0f * q;
    // The shapes are calculated in double and narrowed only after the division by a0, which limits
    // rounding in the float version.
    const Raw r = RawCoefficients(type, double(gain), w0, double(twoQ));
    s.b0 = float(r.b0 / r.a0) + kGuardF;
    s.b2 = float(r.b2 / r.a0) + kGuardF;
    s.negA2 = float(-r.a2 / r.a0) + kGuardF;
    s.b1 = float(r.b1 / r.a0) + kGuardF;
    s.negA1 = float(-r.a1 / r.a0) + kGuardF;
}

void YDesignAllPassPairs(YAllPassPairBank& bank, double sampleRate, int preset) {
    if (preset < 0 || preset > 3)
        throw YException(YString(), YString("Invalid all-pass preset."), YException::kInvalidArgument);
    const double* p = YAllPassPairPresets[preset];
    for (int i = 0; i < 4; ++i) {
        // The two sections of a pair sit side by side in the bank. For i = 1, p[2] and p[3] go to
        // section 2, and p[10] and p[11] to section 3.
        for (int j = 0; j < 2; ++j)
            YDesignFilter(bank.sections[2 * i + j], kFilterTypeAllPass, 0.0, p[8 * j + 2 * i], sampleRate,
                          p[8 * j + 2 * i + 1]);
    }
}

// The band must be 0 to 3, as it indexes the table directly. Frequencies are stored as log10, so 3
// would mean 1000 Hz.
void YDesignWeightingBand(YBiquadSection& s, int band, double sampleRate) {
    const YWeightingBand& b = YWeightingBands[band];
    const double f = std::pow(10.0, b.log10Frequency);
    // A band above half the sample rate cannot be designed, so the section passes its input
    // unchanged. This path leaves the recorded parameters and changeCount alone.
    if (f > sampleRate / 2.0) {
        s.b0 = 1.0;
        s.b1 = s.b2 = s.negA1 = s.negA2 = 0.0;
        return;
    }
    YDesignFilter(s, YFilterType::Enum(b.type), b.gain, f, sampleRate, b.q);
}

void YDesignWeightingBandFloat(YBiquadSectionFloat& s, int band, float sampleRate) {
    const YWeightingBand& b = YWeightingBands[band];
    // The frequency is narrowed first, so the comparison and the design use the same float value.
    const float f = float(std::pow(10.0, b.log10Frequency));
    if (f > sampleRate / 2.0f) {
        s.b0 = 1.0f;
        s.b1 = s.b2 = s.negA1 = s.negA2 = 0.0f;
        return;
    }
    YDesignFilterFloat(s, YFilterType::Enum(b.type), float(b.gain), f, sampleRate, float(b.q));
}

void YDesignBilinearCoefficients(YResonantBiquad& s, double frequency, double resonance, double sampleRate) {
    s.frequency = frequency;
    s.resonance = resonance;
    s.sampleRate = sampleRate;
    // The frequency must lie between 0 and half the sample rate, exclusive; at 0 the tangent is 0
    // and k has no finite value.
    const double k = 1.0 / std::tan(kPi * frequency / sampleRate);
    // Damping falls from 1.4 at resonance 0 to 0.1 at resonance 1. At a quarter of the sample rate
    // k is 1, so resonance 0 gives r = 1.4 and d = 1 / 3.4, about 0.294.
    const double r = (double(1.4f) + (double(0.1f) - double(1.4f)) * resonance) * k;
    const double d = 1.0 / (1.0 + r + k * k);
    s.b0 = d + kGuard;
    s.b1 = 2.0 * d + kGuard;
    s.b2 = d + kGuard;
    s.negA1 = -2.0 * (1.0 - k * k) * d + kGuard;
    s.negA2 = -(k * k + 1.0 - r) * d + kGuard;
}

void YDesignBilinearHighPassCoefficients(YResonantBiquad& s, double frequency, double resonance,
                                         double sampleRate) {
    s.frequency = frequency;
    s.resonance = resonance;
    s.sampleRate = sampleRate;
    // Here k is the tangent itself, not its reciprocal as in the low-pass. Together with the
    // negative b1 this blocks a constant input.
    const double k = std::tan(kPi * frequency / sampleRate);
    const double r = (double(1.4f) + (double(0.02f) - double(1.4f)) * resonance) * k;
    const double d = 1.0 / (1.0 + r + k * k);
    s.b0 = d + kGuard;
    s.b1 = -2.0 * d + kGuard;
    s.b2 = d + kGuard;
    s.negA1 = -2.0 * (k * k - 1.0) * d + kGuard;
    s.negA2 = -(k * k + 1.0 - r) * d + kGuard;
}

void YSincLowPass::Design(float cutoff, float sampleRate, int lengthArgument, double transitionWidth,
                          bool applyWindow) {
    if (lengthArgument < 0 || !PositiveFinite(sampleRate))
        ThrowInvalidParameters();
    // An odd length gives the filter a centre tap: 64 becomes 65 and 0 becomes 1. The limit is
    // applied afterwards, so kMaxLength must itself be odd.
    int32 n = lengthArgument | 1;
    if (n > kMaxLength)
        n = kMaxLength;
    int32 active = n;
    // A width of 0 or less keeps the full length. A width of 1000 Hz at 48000 Hz gives 601 active
    // taps, provided n is larger.
    if (transitionWidth > 0.0) {
        // Compared in double first: a narrow transition would overflow the integer.
        const double estimate = std::trunc(180.0 / (14.357078426905355 * transitionWidth / sampleRate));
        if (estimate < double(n))
            active = std::min(n, int32(estimate) | 1);
    }
    // The length stays n even when fewer taps are active. The zeros on both sides keep the centre,
    // and so the delay, in place.
    length = n;
    activeLength = active;

    const float fc = 2.0f * cutoff / sampleRate;
    const int32 h = n / 2;
    const int32 a = active / 2;
    // The sinc formula would divide 0 by 0 at the centre, so its limit is set directly: a cutoff
    // of 12000 Hz at 48000 Hz gives 0.5.
    taps[h] = fc;
    for (int32 k = 1; k <= h; ++k) {
        const float v = k <= a ? float(std::sin(k * double(fc) * kPi) / (k * kPi)) : 0.0f;
        taps[h + k] = v;
        taps[h - k] = v;
    }
    if (applyWindow) {
        // The window is kept between designs and rebuilt just when the active length changes.
        if (window.size != active)
            YMakeSignalWindow(window, active, YSignalWindowType::Kaiser, false);
        // Both lengths are odd, so the difference halves evenly and the window sits centred: n =
        // 1001 with 601 active taps starts at tap 200.
        float* t = taps + (n - active) / 2;
        const float* w = window.values.items;
        for (int32 i = 0; i < active; ++i)
            t[i] *= w[i];
    }
}
