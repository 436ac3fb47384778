#pragma once

#include <vector>

#include "audio/YArrayQueue.h"
#include "audio/YBiquadState.h"
#include "audio/YFilterDesign.h"
#include "audio/YRealFFT.h"
#include "core/YTypes.h"

// Runs an effect at factor times the stream's rate: Upsample fills
// `upsampled`, the owner renders its high-rate result into `processed`, and
// Downsample low-passes that and keeps every factor-th sample. With useFIR a
// 513-tap windowed sinc is applied by FFT overlap-add in 512-sample blocks;
// otherwise a cubic interpolator goes up and, with useIIR, a biquad low-pass
// comes down. Set the fields, then call Design.
class YOversampler {
public:
    static constexpr int32 kBlock = 512;

    int32 sampleRate = 44100;
    int32 factor = 1;
    std::vector<float> upsampled;
    std::vector<float> processed;
    float history[3] = {};
    YSincLowPass kernel;
    float kernelSpectrum[2 * kBlock] = {};
    YRealFFT fft;
    YArrayQueue<float> upInput;
    YArrayQueue<float> upOutput;
    float upTail[kBlock] = {};
    YArrayQueue<float> downInput;
    YArrayQueue<float> downOutput;
    float downTail[kBlock] = {};
    YBiquadSection lowPass;
    YBiquadState upState;
    YBiquadState downState;
    bool useIIR = true;
    bool useFIR = true;

    YOversampler();
    YOversampler(const YOversampler&) = delete;
    YOversampler& operator=(const YOversampler&) = delete;

    void Design();
    // Fills upsampled with count * factor samples and processed with as many zeros.
    void Upsample(const float* src, int32 count);
    // Reads count * factor samples of processed; writes or adds count samples to dst.
    void Downsample(float* dst, int32 count, bool add);

private:
    // The settings the filters were last designed for; a change of any of
    // them redesigns before streaming.
    int32 designedRate = 0;
    int32 designedFactor = 1;
    bool designedFIR = false;
    bool designedIIR = false;

    bool Filtering() const { return factor >= 2; }
    void EnsureDesigned();
    int32 HighRateCount(int32 count) const;
    void Convolve(YArrayQueue<float>& in, YArrayQueue<float>& out, float* tail);
};
