#pragma once
#include "audio/YAudioBuffer.h"
#include "core/YTypes.h"

// Finite impulse responses, one per kernel, run over every channel of a
// buffer; channel c uses kernel c modulo the kernel count and history c. The
// circular histories carry the signal from one block to the next, so every
// block must have the same channel count. The bank owns its arrays and frees
// them when destroyed.
struct YFirFilterBank {
    static constexpr int32 kMaxKernels = 8;

    int32 kernelCount = 0;
    int32 historyCount = 0;
    int32 length = 0;
    float* kernels[kMaxKernels] = {};
    float* histories[kMaxKernels] = {};
    float gains[kMaxKernels] = {};
    int32 position = 0;
    bool flag = false;  // cleared by each Process

    YFirFilterBank() = default;
    YFirFilterBank(const YFirFilterBank&) = delete;
    YFirFilterBank& operator=(const YFirFilterBank&) = delete;
    ~YFirFilterBank() { Free(); }

    // Allocates cleared kernels and histories with gain 1.0; nothing happens
    // when the counts and length are unchanged. Throws for a kernel count
    // outside 1..8, a length below 1 or more than 8 histories, keeping the bank.
    void Setup(int32 kernelCount, int32 length, int32 historyCount);
    // One kernel per response channel, holding that channel in reverse order.
    void SetKernels(const YAudioBuffer& response, int32 historyCount);
    // Gain of each kernel: one over the sum of its absolute taps, 1.0 for a silent kernel.
    void Normalize();
    // Filters source into destination. Throws, writing nothing, when the bank
    // is not set up, the source has more channels than there are histories,
    // or the destination has fewer channels or samples than the source.
    void Process(const YAudioBuffer& source, YAudioBuffer& destination);
    void Free();
};
