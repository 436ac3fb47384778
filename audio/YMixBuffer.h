#pragma once

#include "core/YTypes.h"

class YAudioBuffer;
class YAudioPlugin;
class YEnvelopeComputer;

// Writing and accumulating one multichannel float signal into another with
// a volume, an optional pan and an optional per-sample envelope (its x in
// source samples). A pan of magnitude 1e-20 or more on a stereo destination
// feeds source channels 0 and 1 (a mono source feeds both) through the pan
// law; otherwise destination channel c takes source channel c modulo the
// source's channel count.

// dst[dstOffset + k] = volume * src[srcOffset + k] for the part of the
// count samples that both buffers cover; the rest of the range is set to 0.
void YMixBufferSet(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, int32 srcOffset,
                   float volume, float pan, YEnvelopeComputer* envelope);
// The same reading the source at position, position + step, ... (4-point
// cubic reads); returns the source position after the last sample read.
double YMixBufferSetResampled(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src,
                              double position, double step, float volume, float pan, YEnvelopeComputer* envelope);
// As YMixBufferSet, adding instead of writing; samples outside the source
// are left as they are.
void YMixBufferAdd(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, int32 srcOffset,
                   float volume, float pan, YEnvelopeComputer* envelope);
double YMixBufferAddResampled(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src,
                              double position, double step, float volume, float pan, YEnvelopeComputer* envelope);

// dst = gain * src, and dst += gain * src, over every destination channel
// and the destination's length.
void YMixBufferSetScaled(YAudioBuffer& dst, const YAudioBuffer& src, float gain);
void YMixBufferAddScaled(YAudioBuffer& dst, const YAudioBuffer& src, float gain);

// For each of the plug-in's channels: dst = gain * src, the gain growing by
// step after every sample when ramp is set.
void YMixBufferGainSet(const YAudioPlugin& plugin, float* const* src, float* const* dst, int32 count, float gain,
                       float step, bool ramp);

// One side of the symmetric low-pass kernel of the high-quality sample-rate
// change, sampled every 1/128 of a sample (2501 entries, zero from 2500).
constexpr int32 kResampleKernelLength = 2501;
const double* YResampleKernel();
