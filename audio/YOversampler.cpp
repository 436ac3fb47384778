/*
 * Raises a block to a multiple of its rate and brings the processed result back down. Upsample
 * fills one buffer and clears the other, the owner writes its result there, and Downsample filters
 * it and picks out the samples to keep. The FIR path convolves through queues in fixed blocks, so
 * callers may use any block length at the price of a constant delay; the other path interpolates
 * with a short history. Both directions share one kernel and transform but keep their own queues
 * and tails, so calls must follow the order of the stream.
 */
#include "audio/YOversampler.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"

namespace {
void Fail(const char* message) { throw YException(YString(), YString(message), 0); }
}  // namespace

YOversampler::YOversampler() {
    kernel.window.kaiserAttenuation = 170.0;
    std::vector<float> zeros(kBlock, 0.0f);
    upOutput.Write(zeros.data(), kBlock);
    downOutput.Write(zeros.data(), kBlock);
    Design();
}

void YOversampler::Design() {
    if (factor <= 1) {
        // Recording the factor makes a later return to the previous one count as a change, so the
        // filters are designed again.
        designedFactor = factor;
        return;
    }
    if (sampleRate <= 0) Fail("Invalid sample rate.");
    if (int64(sampleRate) * factor > 0x7FFFFFFF) Fail("The oversampling factor is too large.");
    const double highRate = double(sampleRate) * double(factor);
    if (useFIR) {
        // The cutoff lies just under half of the original rate, 21609 Hz for 44100, whatever the
        // factor is.
        kernel.Design(float(0.49 * sampleRate), float(highRate), 513, -1.0, true);
        std::memcpy(kernelSpectrum, kernel.taps, sizeof(float) * 513);
        // A block of 512 samples convolved with 513 taps gives 512 + 513 - 1 = 1024 values,
        // exactly the transform size. Zero padding to that size keeps the end of the result from
        // wrapping round onto its start.
        std::memset(kernelSpectrum + 513, 0, sizeof(float) * (2 * kBlock - 513));
        fft.Prepare(2 * kBlock);
        fft.Forward(kernelSpectrum);
        std::memset(upTail, 0, sizeof upTail);
        std::memset(downTail, 0, sizeof downTail);
        upInput.Clear();
        upOutput.Clear();
        downInput.Clear();
        downOutput.Clear();
        std::vector<float> zeros(kBlock, 0.0f);
        // Convolve releases only whole blocks, so one block of zeros is queued ahead to cover the
        // shortfall. A first call with 100 high-rate samples completes no block, yet can read 100
        // of these zeros. Each direction is therefore 512 high-rate samples late from its queue.
        upOutput.Write(zeros.data(), kBlock);
        downOutput.Write(zeros.data(), kBlock);
    } else if (useIIR) {
        upState.Release();
        downState.Release();
        YDesignFilter(lowPass, YFilterType::LowPass, 0.0, 0.49 * sampleRate, highRate, 0.7071067811865476);
    }
    designedRate = sampleRate;
    designedFactor = factor;
    designedFIR = useFIR;
    designedIIR = useIIR;
}

void YOversampler::EnsureDesigned() {
    // Streaming with taps that were never designed for these settings would
    // filter with stale or empty kernels.
    if (!Filtering()) return;
    // useIIR is compared only without the FIR, because the FIR path never looks at it.
    if (designedFactor != factor || designedRate != sampleRate || designedFIR != useFIR ||
        (!useFIR && designedIIR != useIIR))
        Design();
}

int32 YOversampler::HighRateCount(int32 count) const {
    const int32 f = factor >= 2 ? factor : 1;
    // The product is formed in 64 bits first, so the 32-bit multiplication below cannot overflow.
    if (int64(count) * f > 0x3FFFFFFF) Fail("Too many samples for one block.");
    return count * f;
}

// Overlap-add: each block of 512 inputs yields 1024 values, the first half is completed by the
// tail of the block before, and the second half becomes the next tail. Fewer than 512 samples stay
// in the input queue for the next call.
void YOversampler::Convolve(YArrayQueue<float>& in, YArrayQueue<float>& out, float* tail) {
    float work[2 * kBlock];
    while (in.size >= kBlock) {
        in.Read(work, kBlock);
        std::memset(work + kBlock, 0, sizeof(float) * kBlock);
        fft.Forward(work);
        YMultiplyPermSpectra(work, kernelSpectrum, work, 2 * kBlock);
        fft.Inverse(work);
        for (int32 i = 0; i < kBlock; ++i) work[i] += tail[i];
        out.Write(work, kBlock);
        std::memcpy(tail, work + kBlock, sizeof(float) * kBlock);
    }
}

void YOversampler::Upsample(const float* src, int32 count) {
    if (count < 0 || (count > 0 && src == nullptr)) Fail("Invalid sample count or buffer.");
    EnsureDesigned();
    const int32 n = HighRateCount(count);
    upsampled.assign(size_t(n), 0.0f);
    if (!Filtering()) {
        // Factor 1: nothing to interpolate.
        if (n > 0) std::memcpy(upsampled.data(), src, sizeof(float) * size_t(n));
    } else if (useFIR) {
        // Only one of each factor samples carries signal, which lowers the level to 1/factor, and
        // this gain makes up for it. The tiny offset keeps silence from turning into denormals.
        const float gain = float(factor);
        for (int32 i = 0; i < count; ++i) {
            float* p = upsampled.data() + size_t(i) * size_t(factor);
            p[0] = (src[i] + 1e-15f) * gain;
            for (int32 j = 1; j < factor; ++j) p[j] = 1e-15f;
        }
        upInput.Write(upsampled.data(), n);
        Convolve(upInput, upOutput, upTail);
        upOutput.Read(upsampled.data(), n);
    } else if (count > 0) {
        // Catmull-Rom through the samples i-3 .. i, two input samples late;
        // the history lets blocks of any length continue the curve.
        std::vector<float> x(size_t(count) + 3);
        std::copy(history, history + 3, x.begin());
        std::copy(src, src + count, x.begin() + 3);
        for (int32 i = 0; i < count; ++i) {
            // At t = 0 the curve gives f and it approaches g as t nears 1. With factor 4 the four
            // outputs lie at t = 0, 0.25, 0.5 and 0.75.
            const float h = x[size_t(i)], f = x[size_t(i) + 1], g = x[size_t(i) + 2], e = x[size_t(i) + 3];
            for (int32 j = 0; j < factor; ++j) {
                const float t = float(j) / float(factor);
                upsampled[size_t(i) * size_t(factor) + size_t(j)] =
                    f + t * (0.5f * (g - h) +
                             t * (2.0f * g + h - 0.5f * (5.0f * f + e) + 0.5f * (e + 3.0f * (f - g) - h) * t));
            }
        }
        // Because x begins with the old history, this also holds for blocks shorter than three
        // samples, where part of the old history is kept.
        std::copy(x.end() - 3, x.end(), history);
    }
    // Cleared after each Upsample, so the owner may either add into it or overwrite it.
    processed.assign(size_t(n), 0.0f);
}

void YOversampler::Downsample(float* dst, int32 count, bool add) {
    if (count < 0 || (count > 0 && dst == nullptr)) Fail("Invalid sample count or buffer.");
    EnsureDesigned();
    const int32 n = HighRateCount(count);
    // Guards against an owner that shrank the buffer, or a count larger than the one given to
    // Upsample.
    if (processed.size() < size_t(n)) Fail("Fewer processed samples than the block asks for.");
    const int32 step = Filtering() ? factor : 1;
    if (Filtering() && n > 0) {
        if (useFIR) {
            downInput.Write(processed.data(), n);
            Convolve(downInput, downOutput, downTail);
            downOutput.Read(processed.data(), n);
        } else if (useIIR) {
            // Filtering happens in place, so processed no longer holds the owner's own samples
            // afterwards. With both filters off the samples are picked without any low-pass.
            downState.Run(lowPass, processed.data(), processed.data(), n);
        }
    }
    for (int32 i = 0; i < count; ++i) {
        const float v = processed[size_t(i) * size_t(step)];
        dst[i] = add ? dst[i] + v : v;
    }
}
