/*
 * Plays a stretch of a sample buffer into an output block at a varying speed, with volume, pan and
 * an optional volume envelope. Both public functions run the same renderer and differ only in
 * whether they overwrite the output or add to it. Positions are measured in source samples, and
 * both envelopes are read at the source position, not at the output time. The returned position is
 * where the next block continues, so a caller feeds it back in to play on without a gap.
 */
#include "audio/YSamplePlayback.h"

#include <cmath>

#include "audio/YAudioBuffer.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"

namespace {

[[noreturn]] void ThrowInvalid() { throw YException(YString(), YString("Invalid argument."), 0); }

// One sample of a source channel; outside the samples it is the zero of the
// guard samples, also for buffers that view memory without guards.
double SourceSample(const YAudioBuffer& source, int32 channel, int32 index) {
    if (index < 0 || index >= source.length) return 0.0;
    // A nonzero narrow means that the channel pointers refer to 16-bit integers. They come back
    // unscaled here, and ReadChannel scales them after interpolating.
    if (source.narrow != 0) return double(reinterpret_cast<const int16*>(source.data[channel])[index]);
    return double(source.data[channel][index]);
}

double ReadChannel(const YAudioBuffer& source, int32 channel, double position) {
    double whole = std::trunc(position);
    if (whole > double(source.length - 2)) whole = double(source.length - 2);
    const int32 i = int32(whole);
    const double u = position - double(i);
    const double sm1 = SourceSample(source, channel, i - 1);
    const double s0 = SourceSample(source, channel, i);
    const double s1 = SourceSample(source, channel, i + 1);
    const double s2 = SourceSample(source, channel, i + 2);
    // Coefficients of a Catmull-Rom cubic that passes through s0 at u = 0 and s1 at u = 1. For the
    // neighbours 0, 0, 1, 1 they are 0.5, 1.5 and -1, which gives 0.5 at u = 0.5.
    const double c1 = (s1 - sm1) / 2.0;
    const double c2 = sm1 - 2.5 * s0 + 2.0 * s1 - s2 / 2.0;
    const double c3 = (s2 - sm1) / 2.0 + 1.5 * (s0 - s1);
    const double v = s0 + u * (c1 + u * (c2 + u * c3));
    // The curve is linear in its samples, so a single multiplication at the end replaces four
    // conversions.
    if (source.narrow != 0) return v * double(1.0f / 32767.0f);
    return v;
}

void Put(YAudioBuffer& out, int32 channel, int32 index, double value, bool add) {
    float& target = out.data[channel][index];
    if (add) {
        target += float(value);
    } else {
        target = float(value);
    }
}

// Callers use it only in overwriting mode; when adding, silence means leaving the output as it is.
void ZeroFrom(YAudioBuffer& out, int32 index, int32 end) {
    for (int32 k = 0; k < out.channelCount; ++k) {
        for (int32 i = index; i < end; ++i) out.data[k][i] = 0.0f;
    }
}

// Checks its arguments, places the envelopes, then renders until the output range is full or the
// source position reaches endPosition. Pitch is required, while a null volumeEnvelope means
// constant volume. The function returns the first position not yet rendered.
double Render(YAudioBuffer& out, int32 start, int32 count, const YAudioBuffer& source, double position,
              int32 endPosition, float volume, float pan, YEnvelopeComputer* pitch,
              YEnvelopeComputer* volumeEnvelope, bool add) {
    // NaN is refused because it would fail every position comparison below. The sum of start and
    // count is taken in 64 bits so that large values cannot wrap past the length test. Narrow
    // output is refused because Put stores floats.
    if (pitch == nullptr || std::isnan(position) || source.channelCount < 1 || source.channelCount > YAudioBuffer::kMaxChannels ||
        out.channelCount < 0 || out.channelCount > YAudioBuffer::kMaxChannels || out.narrow != 0 || start < 0 ||
        count < 0 || int64(start) + int64(count) > int64(out.length)) {
        ThrowInvalid();
    }
    for (int32 k = 0; k < source.channelCount; ++k) {
        // An empty source may have null channels, since SourceSample returns before reading them.
        if (source.length > 0 && source.data[k] == nullptr) ThrowInvalid();
    }
    for (int32 k = 0; k < out.channelCount; ++k) {
        if (count > 0 && out.data[k] == nullptr) ThrowInvalid();
    }

    const int32 end = start + count;
    int32 index = start;
    while (position < 0.0 && index < end) {
        if (!add) ZeroFrom(out, index, index + 1);
        ++index;
        position += 1.0;
        position += 1.0;
    }
    // Both envelopes are placed at the starting position before their first ValueAt, even if this
    // block turns out to render nothing.
    if (volumeEnvelope != nullptr) volumeEnvelope->SeekBackward(position);
    pitch->SeekBackward(position);
    if (index >= end) return position;
    // Playback that has already ended returns its position unchanged, so further calls keep
    // producing silence.
    if (position >= double(endPosition)) {
        if (!add) ZeroFrom(out, index, end);
        return position;
    }

    const int32 outChannels = out.channelCount;
    const int32 sourceChannels = source.channelCount;
    // Pan applies to stereo output only, and a centred pan takes the plain branches below.
    const bool panning = outChannels == 2 && !(std::fabs(pan) < 1e-20);
    const double p = pan;
    for (; index < end && position < double(endPosition); ++index) {
        double g = volume;
        if (volumeEnvelope != nullptr) g *= volumeEnvelope->ValueAt(position);
        // Mono output takes the first source channel alone; the others are not mixed in.
        if (outChannels == 1) {
            Put(out, 0, index, g * ReadChannel(source, 0, position), add);
        } else if (panning) {
            const double l = ReadChannel(source, 0, position);
            const double r = sourceChannels > 1 ? ReadChannel(source, 1, position) : l;
            // Panning moves one side across instead of just fading it. At -0.5 the left output is
            // l + 0.5r and the right one 0.5r; at -1 the right is silent and the left carries
            // both. A mono source supplies the same value for l and r.
            if (p < 0.0) {
                Put(out, 0, index, g * (l + (-p) * r), add);
                Put(out, 1, index, g * (1.0 + p) * r, add);
            } else {
                Put(out, 0, index, g * (1.0 - p) * l, add);
                Put(out, 1, index, g * (p * l + r), add);
            }
        } else if (outChannels == 2 && sourceChannels == 1) {
            const double v = g * ReadChannel(source, 0, position);
            Put(out, 0, index, v, add);
            Put(out, 1, index, v, add);
        } else {
            for (int32 k = 0; k < outChannels; ++k) {
                // Source channels repeat when the output has more of them: four outputs from a
                // stereo source read channels 0, 1, 0, 1.
                Put(out, k, index, g * ReadChannel(source, k % sourceChannels, position), add);
            }
        }
        // The pitch envelope is in octaves: 0 advances by one source sample, 1 by two and -1 by
        // half of one. It is read at the position just rendered, before that position moves.
        position += std::exp2(pitch->ValueAt(position));
    }
    // When the source ends inside the block, the rest is cleared so that no old output remains.
    if (!add) ZeroFrom(out, index, end);
    return position;
}

}  // namespace

double YRenderSample(YAudioBuffer& out, int32 start, int32 count, const YAudioBuffer& source, double position,
                     int32 endPosition, float volume, float pan, YEnvelopeComputer* pitch,
                     YEnvelopeComputer* volumeEnvelope) {
    return Render(out, start, count, source, position, endPosition, volume, pan, pitch, volumeEnvelope, false);
}

double YRenderSampleAdd(YAudioBuffer& out, int32 start, int32 count, const YAudioBuffer& source, double position,
                        int32 endPosition, float volume, float pan, YEnvelopeComputer* pitch,
                        YEnvelopeComputer* volumeEnvelope) {
    return Render(out, start, count, source, position, endPosition, volume, pan, pitch, volumeEnvelope, true);
}
