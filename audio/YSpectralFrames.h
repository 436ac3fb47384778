#pragma once

#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YRealFFT.h"
#include "core/YTypes.h"

// Whole-channel spectral routines: half-overlapping rectangular frames of n
// values (Perm layout) and their resynthesis by linear cross-fades.

// Writes the spectra of one channel and returns the number of frames. When
// *spectra is null an array of ceil(length / (n/2)) frames is malloc'ed and
// stored there; the caller frees it.
int32 YAnalyzeChannelSpectra(const YAudioBuffer& buffer, int32 channel, float** spectra, int32 n);

// Fills the channel's samples from consecutive frames as written by
// YAnalyzeChannelSpectra for the same length; n is at most 16384.
void YSynthesizeChannelFromSpectra(YAudioBuffer& buffer, int32 channel, const float* spectra, int32 n);

// Time offset between two signals by FFT cross-correlation.
class YCrossCorrelator {
public:
    YRealFFT fft;
    std::vector<float> first;
    std::vector<float> second;

    // Lag in samples, from -maxLag - 1 to maxLag - 1; positive when a lags
    // behind b. Only the first half of the common (power-of-two) length of
    // each signal is correlated.
    int32 FindLag(const float* a, int32 aLength, const float* b, int32 bLength, int32 maxLag);
};

// FindLag over the first min(length, maxLength) samples of two channels.
int32 YFindChannelLag(const YAudioBuffer& buffer, int32 channelA, int32 channelB, int32 maxLength, int32 maxLag);
