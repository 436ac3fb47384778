#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YRealFFT.h"
#include "audio/YSignalWindow.h"
#include "core/YObject.h"
#include "core/YTypes.h"

// Short-time Fourier processing of one stream with overlap-add resynthesis.
// A subclass edits each spectrum in ProcessSpectrum; in push mode it receives
// the finished samples through ProcessOutput, in pull mode Process hands back
// as many samples as it consumed, blockSize samples late.
class YAudioFFTProcessor : public YObject {
public:
    static constexpr int32 kMaxBlockSize = 32768;

    std::unique_ptr<float[]> input;   // kMaxBlockSize
    std::unique_ptr<float[]> output;  // 2 * kMaxBlockSize: overlap-add accumulator
    std::unique_ptr<float[]> work;    // kMaxBlockSize
    int32 readPosition = 0;
    int32 fill = 0;
    int32 blockSize = 4096;
    YRealFFT fft;
    int32 overlap = 8;  // hop = blockSize / overlap
    YSignalWindow window;  // complementary Hann of blockSize weights
    bool windowOutput = false;

    YAudioFFTProcessor();
    ~YAudioFFTProcessor() override;

    // Rebuilds the window for blockSize and clears the positions.
    virtual void UpdateWindow();
    // Clears the sample buffers.
    virtual void Reset();
    virtual void ProcessSpectrum(int32 blockSize, float* spectrum);
    virtual void ProcessOutput(float* samples, int32 count);

    void Process(const float* src, int32 count);
    void Process(float* dst, const float* src, int32 count);
    // Always throws: in-place processing is not provided.
    void ProcessSpace(float* samples, int32 count);

private:
    int32 Begin(const float* src, int32 count);
    void RunBlock();
};

// Runs a multichannel buffer through transforms at half-block hops, hands
// every channel's spectrum to a callback and joins successive blocks with
// linear cross-fades. Consumes input from its front and appends to output.
class YAudioFFTProcessorCrossFade : public YObject {
public:
    using Callback = std::function<void(int32 channel, float* spectrum, int32 blockSize)>;

    YAudioBuffer* input = nullptr;
    YAudioBuffer* output = nullptr;
    int32 blockSize = 0;
    Callback callback;
    YAudioBuffer analysis;
    YAudioBuffer synthesis;
    int32 started = 0;

    // The method is called on object for every channel of every block.
    template <class T>
    YAudioFFTProcessorCrossFade(int32 blockSize, void (T::*method)(int32, float*, int32), T* object,
                                YAudioBuffer* input, YAudioBuffer* output)
        : YAudioFFTProcessorCrossFade(blockSize,
                                      Callback([method, object](int32 c, float* s, int32 n) { (object->*method)(c, s, n); }),
                                      input, output) {}
    YAudioFFTProcessorCrossFade(int32 blockSize, Callback callback, YAudioBuffer* input, YAudioBuffer* output);
    ~YAudioFFTProcessorCrossFade() override;

    void Process();
    void Release();
};

// Block frame for convolution-like processing: the work buffer holds a head
// region, the new input and a tail region; the subclass processes it and the
// head and tail are overlap-added with what the previous call carried over.
class YAudioOverlapAdd : public YObject {
public:
    std::vector<float> carry;
    std::vector<float> work;
    std::vector<float> history;
    int32 head = 0;
    int32 tail = 0;
    bool zeroHead = true;
    bool zeroTail = true;
    bool addHead = true;
    bool addTail = true;

    ~YAudioOverlapAdd() override;

    void Process(float* dst, const float* src, int32 count);
    void Clear();

    virtual void ProcessBlock(float* data, int32 count) = 0;
};
