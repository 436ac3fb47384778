/*
 * Convolves blocks of audio with one kernel per channel, keeping the recent input of each channel
 * in a circular history. SetKernels sizes the bank through Setup and fills the taps; Normalize
 * derives the gains from those taps and so has to follow it; Process reads both. The histories
 * share one write position, which is stored back only after the last channel of a block.
 */
#include "audio/YFirFilterBank.h"

#include <cmath>

#include "core/YException.h"
#include "vector/YVectorBasics.h"

namespace {

[[noreturn]] void Refuse(const char* message) {
    throw YException(YString(), YString(message), YException::kInvalidArgument);
}

}  // namespace

void YFirFilterBank::Setup(int32 newKernelCount, int32 newLength, int32 newHistoryCount) {
    if (newHistoryCount < newKernelCount)
        newHistoryCount = newKernelCount;
    if (newKernelCount < 1 || newKernelCount > kMaxKernels || newHistoryCount > kMaxKernels)
        Refuse("Invalid number of filter kernels.");
    if (newLength < 1)
        Refuse("Invalid filter kernel length.");
    // Unchanged sizes keep the taps, gains and signal history, so replacing the taps by others of
    // the same size calls for a new Normalize.
    if (newLength == length && newKernelCount == kernelCount && newHistoryCount == historyCount)
        return;
    Free();
    for (int32 i = 0; i < newKernelCount; ++i) {
        kernels[i] = new float[newLength];
        ippsZero_32f(kernels[i], newLength);
        gains[i] = 1.0f;
    }
    for (int32 i = 0; i < newHistoryCount; ++i) {
        histories[i] = new float[newLength];
        ippsZero_32f(histories[i], newLength);
    }
    // The counts come last: if an allocation throws, they are still 0 from Free, so Process
    // refuses the bank and Free can release what was allocated.
    position = 0;
    kernelCount = newKernelCount;
    historyCount = newHistoryCount;
    length = newLength;
}

void YFirFilterBank::SetKernels(const YAudioBuffer& response, int32 newHistoryCount) {
    if (response.narrow != 0)
        Refuse("Cannot use 16-bit samples as a filter kernel.");
    Setup(response.channelCount, response.length, newHistoryCount);
    for (int32 i = 0; i < kernelCount; ++i) {
        const float* r = response.data[i];
        float* k = kernels[i];
        for (int32 j = 0; j < length; ++j)
            k[length - 1 - j] = r[j];
    }
}

void YFirFilterBank::Normalize() {
    for (int32 i = 0; i < kernelCount; ++i) {
        float s = 0.0f;
        for (int32 j = 0; j < length; ++j)
            s += std::fabs(kernels[i][j]);
        // The sum of absolute taps is the largest factor by which a kernel can raise a peak; taps
        // 0.5 and -1.5 sum to 2 and give a gain of 0.5.
        gains[i] = s < 1e-20f ? 1.0f : 1.0f / s;
    }
}

void YFirFilterBank::Process(const YAudioBuffer& source, YAudioBuffer& destination) {
    if (kernelCount < 1)
        Refuse("The filter bank has no kernels.");
    if (source.channelCount > historyCount)
        Refuse("More channels than the filter bank has histories.");
    if (destination.channelCount < source.channelCount || destination.length < source.length)
        Refuse("The destination is smaller than the source.");
    if (source.narrow != 0 || destination.narrow != 0)
        Refuse("Cannot filter 16-bit samples.");
    flag = false;
    const int32 L = length;
    int32 p = position;
    for (int32 c = 0; c < source.channelCount; ++c) {
        const float* k = kernels[c % kernelCount];
        const float g = gains[c % kernelCount];
        float* h = histories[c];
        const float* in = source.data[c];
        float* out = destination.data[c];
        p = position;
        for (int32 t = 0; t < source.length; ++t) {
            // The input is stored before out[t] is written, so a channel can be filtered in place.
            h[p] = in[t];
            float y = 0.0f;
            // h[(p + d) mod L] is the input d samples back.
            const int32 wrap = L - p;
            // With L 4 and p 1, this loop reads h[1] to h[3] and the next one h[0], which saves a
            // modulo per tap.
            for (int32 d = 0; d < wrap; ++d)
                y += k[d] * h[p + d];
            for (int32 d = wrap; d < L; ++d)
                y += k[d] * h[p + d - L];
            out[t] = y * g;
            p = p == 0 ? L - 1 : p - 1;
        }
    }
    position = p;
}

void YFirFilterBank::Free() {
    for (int32 i = 0; i < kMaxKernels; ++i) {
        delete[] kernels[i];
        kernels[i] = nullptr;
        delete[] histories[i];
        histories[i] = nullptr;
    }
    // The zero counts also keep the next Setup from returning early with no arrays.
    kernelCount = 0;
    historyCount = 0;
    length = 0;
}

