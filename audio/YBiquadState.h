#pragma once
#include "audio/YAudioBuffer.h"
#include "audio/YFilterDesign.h"
#include "core/YTypes.h"
#include "vector/YVectorIir.h"

// The filter memory of one section on one channel. The coefficients stay in
// the design record; the state reloads them whenever the design's change
// count differs from the version it last loaded, keeping its delay line.
// A state releases its handles when destroyed; it is not copyable because
// the handles are its own.
struct YBiquadState {
    int32 floatVersion = -1;
    YVecIirState* floatState = nullptr;  // float taps, float data
    int32 doubleVersion = -1;
    YVecIirState* doubleState = nullptr;  // double taps, double data (released only)
    int32 mixedVersion = -1;
    YVecIirState* mixedState = nullptr;  // double taps, float data

    YBiquadState() = default;
    YBiquadState(const YBiquadState&) = delete;
    YBiquadState& operator=(const YBiquadState&) = delete;
    ~YBiquadState() { Release(); }

    // Filters n samples (src and dst may be the same array) and adds the
    // float 1e-15 to each output sample. Throws when the filter cannot be set up.
    void Run(const YBiquadSectionFloat& section, const float* src, float* dst, int n);
    void Run(const YBiquadSection& section, const float* src, float* dst, int n);

    // Frees the handles; versions stay as they are.
    void Release();
};

// Filters every channel in place through the four weighting bands designed
// for the buffer's rate, each channel from silent filter memory. Returns the
// number of channels processed. Throws for a buffer holding 16-bit samples.
int32 YApplyWeightingBands(YAudioBuffer& buffer);

// Filters src through chain A into outA and chain B into outB with eight
// states, one per section. Chain B runs first, so src may be outA but not outB.
void YRunAllPassPairs(const YAllPassPairBank& bank, YBiquadState* states, const float* src, float* outA,
                      float* outB, int n);
