#pragma once

#include "core/YTypes.h"
#include "vector/YFftReal.h"

// A real transform of one power-of-two size, embedded by value in every FFT
// user of the audio code. Spectra are in the packed Perm layout: [0] DC,
// [1] Nyquist, then real and imaginary parts of bins 1 .. size/2 - 1.
struct YRealFFT {
    int32 size = 0;
    bool scaleOnInverse = true;  // inverse results also multiplied by scale
    float scale = 1.0f;          // 1/size
    float gain = 1.0f;           // applied to inverse results
    int32 order = 0;
    FFTSpec_R_32f* spec = nullptr;
    uint8* buffer = nullptr;

    YRealFFT() = default;
    YRealFFT(const YRealFFT&) = delete;
    YRealFFT& operator=(const YRealFFT&) = delete;
    ~YRealFFT() { Release(); }

    // Builds the transform for n values (a power of two) unless it is already
    // built for n. Throws for other sizes.
    void Prepare(int32 n);
    // In place; adds the 1e-15 guard to every value so that silence never
    // turns into denormals further on.
    void Forward(float* data) const;
    // In place; multiplies by gain (times scale with scaleOnInverse).
    void Inverse(float* data) const;
    void Release();
};

// Multiplies two Perm spectra of n values: DC and Nyquist as reals, the other
// bins as complex numbers. dst may be either source.
void YMultiplyPermSpectra(const float* a, const float* b, float* dst, int32 n);

