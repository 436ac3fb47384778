#pragma once

#include <memory>
#include <vector>

#include "audio/YRealFFT.h"
#include "audio/YSignalWindow.h"
#include "core/YObject.h"
#include "core/YTypes.h"

// Cuts a sample stream into Hann-windowed blocks of blockSize samples, of
// which the fraction overlap is kept for the next block, and hands the
// spectrum of each full block to ProcessSpectrum.
class YAudioFFTReader : public YObject {
public:
    static constexpr int32 kMaxBlockSize = 32768;

    std::unique_ptr<float[]> input;  // the block being collected
    std::unique_ptr<float[]> work;   // the windowed block, transformed in place
    int32 fill = 0;
    int32 blockSize = 4096;
    double overlap = 0.0;
    YSignalWindow window;  // Hann of blockSize weights
    YRealFFT fft;

    YAudioFFTReader();
    ~YAudioFFTReader() override;

    // Throws for a block size that is not a power of two from 2 to 32768 or
    // an overlap outside [0, 1); nothing is consumed then.
    void Write(const float* src, int32 count);
    void WriteSilence(int32 count);

    // Called once per full block; the spectrum may be modified.
    virtual void ProcessSpectrum(int32 blockSize, float* spectrum);

protected:
    void RebuildWindow();

private:
    void Check(const float* src, int32 count);
    void Run(const float* src, int32 count);
};

// Fields of the pitch analysis for blocks of up to MaxBlock samples.
template <int32 MaxBlock>
struct YPitchFFTBase {
    static constexpr int32 kBins = MaxBlock / 2;
    double hopRatio = 1.0;
    int32 lowBin = 0;
    int32 highBin = 0;
    float magnitudes[kBins] = {};
    float phases[kBins] = {};
    float weighted[kBins] = {};
    double frequencies[kBins] = {};  // cleared so that bins never analysed are rejected
    double previousPhases[kBins] = {};
    double phaseAdvance = 0.0;
    double binWidth = 0.0;
    int32 sampleRate = 0;
    double pitch = 0.0;  // last accepted estimate in Hz
};

// Estimates the fundamental between 50 and 2000 Hz from the magnitudes and
// the frame-to-frame phase change of half-overlapping 4096-sample blocks.
// SetSampleRate must run before the first block.
class YPitchDetectorFFT : public YAudioFFTReader, public YPitchFFTBase<4096> {
public:
    YPitchDetectorFFT();

    // Applies a changed blockSize (at most 4096).
    void SetBlockSize();
    void SetSampleRate(int32 rate);
    void ProcessSpectrum(int32 blockSize, float* spectrum) override;
};
