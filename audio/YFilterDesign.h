#pragma once
#include "audio/YSignalWindow.h"
#include "core/YEnumNames.h"
#include "core/YTypes.h"

// Second-order section designs, the all-pass pair bank, the weighting bands,
// two resonant two-pole designs and the windowed-sinc low-pass kernel. Every
// stored coefficient gets the float constant 1e-15 added so that recursive
// filters never reach denormal numbers (coefficients set to exactly zero stay
// zero unless noted).

// The all-pass type; only the all-pass pair bank designs it.
constexpr YFilterType::Enum kFilterTypeAllPass = YFilterType::Enum(9);

// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + negA1 y[n-1] + negA2 y[n-2].
struct YBiquadSection {
    int32 type = YFilterType::Peak;
    double gain = 0.0;
    double frequency = 0.0;
    double sampleRate = 0.0;
    double q = 0.0;
    int32 changeCount = 0;  // grows with every design call; runners reload taps on a change
    double b0 = 0.0;
    double b2 = 0.0;
    double negA2 = 0.0;
    double b1 = 0.0;
    double negA1 = 0.0;
};

struct YBiquadSectionFloat {
    int32 type = YFilterType::Peak;
    float gain = 0.0f;
    float frequency = 0.0f;
    float sampleRate = 0.0f;
    float q = 0.0f;
    int32 changeCount = 0;
    float b0 = 0.0f;
    float b2 = 0.0f;
    float negA2 = 0.0f;
    float b1 = 0.0f;
    float negA1 = 0.0f;
};

// Element 2*i + j: stage i (0..3) of chain j (0 = A, 1 = B).
struct YAllPassPairBank {
    YBiquadSection sections[8];
};

struct YResonantBiquad {
    double frequency = 0.0;
    double resonance = 0.0;  // 0..1
    double sampleRate = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double negA1 = 0.0;
    double negA2 = 0.0;
};

struct YWeightingBand {
    double q;
    int32 type;
    double log10Frequency;
    double gain;
};
extern const YWeightingBand YWeightingBands[4];

// Per preset: (frequency, q) of stages 0..3 of chain A, then of chain B.
extern const double YAllPassPairPresets[4][16];

// Throws "Invalid filter type." (code 2) for a type above 9, and
// "Invalid filter parameters." (code 2) for a sample rate or, where the
// shape uses it, a quality that is not a positive finite number; either way
// the new parameters and change count are kept with the old coefficients.
void YDesignFilter(YBiquadSection& s, YFilterType::Enum type, double gain, double frequency, double sampleRate,
                   double q);
void YDesignFilterFloat(YBiquadSectionFloat& s, YFilterType::Enum type, float gain, float frequency,
                        float sampleRate, float q);

// Designs the eight all-pass sections of a preset 0..3; throws for another preset.
void YDesignAllPassPairs(YAllPassPairBank& bank, double sampleRate, int preset);

// Weighting band `band` for the sample rate: designed, or an identity section
// (no guard, change count kept) when the band lies above half the rate.
void YDesignWeightingBand(YBiquadSection& s, int band, double sampleRate);
void YDesignWeightingBandFloat(YBiquadSectionFloat& s, int band, float sampleRate);

// Resonant two-pole low-pass and high-pass, resonance 0..1.
void YDesignBilinearCoefficients(YResonantBiquad& s, double frequency, double resonance, double sampleRate);
void YDesignBilinearHighPassCoefficients(YResonantBiquad& s, double frequency, double resonance,
                                         double sampleRate);

// Windowed-sinc low-pass kernel of odd length, at most 513 taps, of which
// activeLength around the centre are non-zero.
struct YSincLowPass {
    static constexpr int32 kMaxLength = 513;

    float taps[kMaxLength] = {};
    int32 length = 0;
    int32 activeLength = 0;
    YSignalWindow window;

    // Throws "Invalid filter parameters." (code 2) for a length below 0 or a
    // sample rate that is not a positive finite number, before changing anything.
    void Design(float cutoff, float sampleRate, int length, double transitionWidth, bool applyWindow);
};
