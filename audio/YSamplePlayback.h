#pragma once

#include "core/YTypes.h"

class YAudioBuffer;
class YEnvelopeComputer;

// Plays source from position (in source samples) into out[start .. start +
// count), the way a sampler voice does: the position advances by 2^v per
// output sample where v is the pitch envelope's value (octaves) at the read
// position, samples are read by cubic interpolation, scaled by volume and
// the optional volume envelope, and spread over the output channels (pan -1
// left .. 1 right; below 1e-20 in magnitude no panning). Playback stops at
// endPosition. Returns the read position after the last rendered sample.
// YRenderSample writes every sample of the block (zeros where nothing
// plays); YRenderSampleAdd mixes into the block and leaves the rest alone.
// A missing pitch envelope, a source without channels or a block outside the
// output throws "Invalid argument.".
double YRenderSample(YAudioBuffer& out, int32 start, int32 count, const YAudioBuffer& source, double position,
                     int32 endPosition, float volume, float pan, YEnvelopeComputer* pitch,
                     YEnvelopeComputer* volumeEnvelope);
double YRenderSampleAdd(YAudioBuffer& out, int32 start, int32 count, const YAudioBuffer& source, double position,
                        int32 endPosition, float volume, float pan, YEnvelopeComputer* pitch,
                        YEnvelopeComputer* volumeEnvelope);
