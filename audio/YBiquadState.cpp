/*
 * Runs second-order filter sections over float samples through the IPP library and builds two
 * cascades from them. A YBiquadState creates its IPP state on the first Run and keeps it, so
 * consecutive blocks of one signal join up. It notices new coefficients only by the section's
 * change count, so a state should stay with one section and one channel. Both Run overloads work
 * alike but keep separate states and histories.
 */
#include "audio/YBiquadState.h"

#include "core/YException.h"

namespace {

const float kGuardF = 1e-15f;

[[noreturn]] void ThrowFilterFailure() {
    throw YException(YString(), YString("Could not set up the IIR filter."), YException::kGeneral);
}

// Lifts silence to 1e-15 so that later stages do not work on denormal numbers; a sample such as
// 0.5 is unchanged, because the sum rounds back to it.
void AddGuard(float* dst, int n) {
    for (int i = 0; i < n; ++i)
        dst[i] += kGuardF;
}

// IPP expects b0, b1, b2, a0, a1, a2 and subtracts the feedback terms. The sections store these
// negated, hence the sign change, and a0 is 1 because they are already normalised.
template <class T, class Section>
void MakeTaps(const Section& s, T taps[6]) {
    taps[0] = s.b0;
    taps[1] = s.b1;
    taps[2] = s.b2;
    taps[3] = T(1);
    taps[4] = -s.negA1;
    taps[5] = -s.negA2;
}

}  // namespace

void YBiquadState::Run(const YBiquadSectionFloat& section, const float* src, float* dst, int n) {
    if (n <= 0)
        return;
    if (src == nullptr || dst == nullptr)
        throw YException(YString(), YString("No samples to filter."), YException::kInvalidArgument);
    float taps[6];
    if (floatState == nullptr) {
        MakeTaps(section, taps);
        // IPP reports errors as negative numbers and warnings as positive ones, so only the former
        // fail. The pointer is reset so that a later Run starts over with a new allocation.
        if (ippsIIRInitAlloc_BiQuad_32f(&floatState, taps, 1, nullptr) < 0 || floatState == nullptr) {
            floatState = nullptr;
            ThrowFilterFailure();
        }
        floatVersion = section.changeCount;
    } else if (floatVersion != section.changeCount) {
        MakeTaps(section, taps);
        if (ippsIIRSetTaps_32f(taps, floatState) < 0)
            ThrowFilterFailure();
        // Recorded only after the taps were accepted; after a failure the next Run tries again.
        floatVersion = section.changeCount;
    }
    if (ippsIIR_32f(src, dst, n, floatState) < 0)
        ThrowFilterFailure();
    AddGuard(dst, n);
}

// Coefficients and arithmetic are in double precision while the samples stay float.
void YBiquadState::Run(const YBiquadSection& section, const float* src, float* dst, int n) {
    if (n <= 0)
        return;
    if (src == nullptr || dst == nullptr)
        throw YException(YString(), YString("No samples to filter."), YException::kInvalidArgument);
    double taps[6];
    if (mixedState == nullptr) {
        MakeTaps(section, taps);
        if (ippsIIRInitAlloc64f_BiQuad_32f(&mixedState, taps, 1, nullptr) < 0 || mixedState == nullptr) {
            mixedState = nullptr;
            ThrowFilterFailure();
        }
        mixedVersion = section.changeCount;
    } else if (mixedVersion != section.changeCount) {
        MakeTaps(section, taps);
        if (ippsIIRSetTaps64f_32f(taps, mixedState) < 0)
            ThrowFilterFailure();
        mixedVersion = section.changeCount;
    }
    if (ippsIIR64f_32f(src, dst, n, mixedState) < 0)
        ThrowFilterFailure();
    AddGuard(dst, n);
}

// Clearing the pointers lets a repeated call do nothing and makes the next Run begin with an empty
// history.
void YBiquadState::Release() {
    if (floatState != nullptr) {
        ippsIIRFree_32f(floatState);
        floatState = nullptr;
    }
    if (doubleState != nullptr) {
        ippsIIRFree_64f(doubleState);
        doubleState = nullptr;
    }
    if (mixedState != nullptr) {
        ippsIIRFree64f_32f(mixedState);
        mixedState = nullptr;
    }
}

// The four bands run in series, in place. Each channel gets new states, so neither other channels
// nor an earlier call influence it. The result is the number of channels, 0 when there are none.
int32 YApplyWeightingBands(YAudioBuffer& buffer) {
    if (buffer.narrow != 0)
        throw YException(YString(), YString("Cannot filter 16-bit samples."), YException::kInvalidArgument);
    YBiquadSectionFloat sections[4];
    const float rate = float(buffer.sampleRate);
    for (int band = 0; band < 4; ++band)
        YDesignWeightingBandFloat(sections[band], band, rate);
    int32 processed = 0;
    for (int32 c = 0; c < buffer.channelCount; ++c) {
        YBiquadState states[4];
        float* samples = buffer.data[c];
        for (int band = 0; band < 4; ++band)
            states[band].Run(sections[band], samples, samples, buffer.length);
        ++processed;
    }
    return processed;
}

void YRunAllPassPairs(const YAllPassPairBank& bank, YBiquadState* states, const float* src, float* outA,
                      float* outB, int n) {
    if (n <= 0)
        return;
    if (outB == src)
        throw YException(YString(), YString("The second output cannot be the input."),
                         YException::kInvalidArgument);
    // The odd sections feed outB first because outA may be the input itself, which the even chain
    // then overwrites. The two outputs must be different arrays, and states must hold eight
    // entries that the caller keeps between blocks.
    states[1].Run(bank.sections[1], src, outB, n);
    for (int i = 3; i < 8; i += 2)
        states[i].Run(bank.sections[i], outB, outB, n);
    states[0].Run(bank.sections[0], src, outA, n);
    for (int i = 2; i < 8; i += 2)
        states[i].Run(bank.sections[i], outA, outA, n);
}
