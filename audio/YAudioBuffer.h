#pragma once

#include "core/YAttachmentTable.h"
#include "core/YString.h"
#include "core/YTypes.h"

// Up to eight planar channels of float samples of one length, with the rate
// and sample format of the file they came from or go to. Blocks the buffer
// allocates hold one zero guard sample before and after the samples, so that
// interpolating readers may look one sample past either end.
//
// Memory is malloc'ed: channel arrays handed over with AttachChannels or
// AttachInt16 at offset 0 are freed with free().
class YAudioBuffer {
public:
    static constexpr int32 kMaxChannels = 8;

    int32 counter = 1;
    float* data[kMaxChannels] = {};   // samples; int16 while narrow is set
    void* blocks[kMaxChannels] = {};  // allocation behind each channel, null when unguarded
    int32 length = 0;
    int32 sampleRate = 44100;
    int32 channelCount = 1;
    float peak = 0.0f;
    int32 capacity = 0;
    int32 bitsPerSample = 16;
    bool floatSamples = true;
    int32 narrow = 0;
    YString name;
    YAttachmentTable<8> attachments;

    YAudioBuffer();
    YAudioBuffer(const YAudioBuffer& other);
    YAudioBuffer& operator=(const YAudioBuffer& other);
    ~YAudioBuffer();

    // --- Construction and ownership ---
    void Free();
    void Detach();
    void CopyFrom(const YAudioBuffer& other);

    // --- Format and length ---
    void SetFormat(int32 channels, int32 length);
    void Prepare(int32 channels, int32 sampleRate, int32 length, bool clear);
    void PrepareLike(const YAudioBuffer& other, bool clear);
    void Reserve(int32 length, bool zeroNew);
    void ShrinkToLength();
    void Clear();
    int32 GetDataSize() const;
    // Throws "There are no channels." when there is none.
    void MakeStereo();

    // --- Moving samples ---
    void CopyRange(int32 sourceIndex, int32 count, YAudioBuffer& destination, int32 destinationIndex) const;
    void AppendFrom(const YAudioBuffer& source);
    void AppendRange(const YAudioBuffer& source, int32 sourceIndex, int32 count);
    void RemoveFront(int32 count);
    // 0 when moved (or nothing to move), 1 when too few samples are queued.
    int32 Pop(YAudioBuffer& destination, int32 destinationIndex, int32 count);
    int32 Pop(YAudioBuffer& destination);
    void DiscardFront(int32 count, bool zeroTail);
    void ShiftChannel(int32 channel, int32 shift);
    void Shift(int32 shift);
    void Rotate(int32 count);
    void RotateChannel(int32 channel, int32 count);
    void CopyChannelToAll(int32 channel);
    void ZeroRange(int32 first, int32 last);
    void TrimSilence(double threshold);

    // --- Outside memory ---
    void AttachInt16(int16* const* blocks, int32 count, int32 length, int32 offset);
    void AttachChannels(float* const* arrays, int32 count, int32 length, int32 offset);
    void AttachView(const YAudioBuffer& source, int32 maximumLength, int32 offset);

    // --- Peaks, statistics, conversions ---
    float ComputePeak();
    // Throws "Begin cannot follow the end in maximum detection." when end < begin.
    float ComputePeakRange(int32 begin, int32 end);
    float GetChannelPeak(int32 channel) const;
    bool IsSilent(float threshold) const;
    float MeanMagnitudeAbove(float threshold) const;
    float GetChannelMean(int32 channel) const;
    void AddToChannel(int32 channel, float offset);
    void RemoveDcOffset();
    void AddDenormalGuard();
    void ToInt16(int16* out, int32 channel, bool clip) const;
    void ToInt24(uint8* out, int32 channel, bool clip) const;
    void ToInt32(int32* out, int32 channel, bool clip) const;

    // --- Gain, normalisation, level, resampling reads ---
    void ApplyGainPan(float gain, float pan);
    void ApplyGainRange(float gain, int32 first, int32 last);
    // Multiplies samples first .. last of every channel by a gain moving
    // linearly from firstGain at first to lastGain at last; indexes outside
    // the buffer take no part but keep the ramp's slope. Throws "Begin
    // cannot follow the end in fade-in/out processing." (buffer untouched)
    // when last < first; first == last changes nothing.
    void Fade(int32 first, float firstGain, int32 last, float lastGain);
    void ApplyGainChannel(int32 channel, float gain);
    void NormalizeToPeak(float level);
    void NormalizeChannel(int32 channel, float level);
    void NormalizeChannels(float level);
    float GetRmsPeak(double seconds, int32 channel) const;
    float GetRmsPeakAll(double seconds) const;
    // Mean magnitude of channel 0 over that of channel 1 across the first
    // min(maximum, length) samples; 1.0 unless the buffer is stereo and both
    // counts are positive. A silent channel 1 gives infinity (or NaN when
    // both are silent), as the division gives it.
    double GetLevelRatio(int32 maximum) const;
    void Interpolate(float* out, int32 count, int32 channel, double position, double step) const;
    // Converts the samples to the new rate in place (length / ratio
    // samples), through cubic reads or, in high quality, through a
    // windowed-sinc kernel. The same rate changes nothing.
    void ChangeSampleRate(int32 rate, bool highQuality);

    int16* Samples16(int32 channel) const { return reinterpret_cast<int16*>(data[channel]); }

private:
    // Set while the channels point into memory this buffer may not free (a
    // view or channels attached at a nonzero offset).
    bool borrowed_ = false;

    void ReleaseChannel(int32 channel);
    void NewGuardedChannel(int32 channel, int32 length);
    float MaxAbs(int32 channel, int32 begin, int32 end) const;
};

// Raw channel arrays for processing callbacks.
struct YAudioChannelSet {
    int32 channelCount = 0;
    int32 unused = 0;
    int32 length = 0;
    float* inputs[8] = {};
    float* outputs[8] = {};
    bool outputsClear = true;

    // Zeroes the outputs unless they are known to be clear.
    void ClearOutputs();
};
