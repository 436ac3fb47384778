/*
 * Copies or adds audio from one buffer to another with volume, pan and an optional envelope, and
 * converts a buffer to another sample rate. Each set and add pair shares one worker with an add
 * flag: set also zeroes the outputs that the source does not reach, add leaves them alone. The
 * workers first clip the range to both buffers, then hand stretches to MixStretch, which picks the
 * loop for the channel layout. Sample-rate conversion uses either the resampling mixer or a
 * table-driven windowed sinc, which works in blocks that carry history over.
 */
#include "audio/YMixBuffer.h"

#include <cmath>
#include <mutex>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioLoops.h"
#include "audio/YAudioPlugin.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "routines/YVectorRoutines.h"
#include "vector/YVectorBasics.h"

namespace {

// Size of the stack buffers for envelope values and interpolated samples; longer ranges are worked
// through in pieces of at most this many samples.
constexpr int32 kChunk = 256;

int32 Min(int32 a, int32 b) { return a < b ? a : b; }
int32 Max(int32 a, int32 b) { return a > b ? a : b; }

// Pans this close to 0 count as centred and take the plain loops. Because the comparison is
// negated, a NaN counts as a pan.
bool HasPan(float pan) { return !(std::fabs(pan) < 1e-20f); }

// Zeroes outputs [from, to) of the range starting at dstOffset, in every
// channel, within the destination's samples.
void ZeroOutputs(YAudioBuffer& dst, int32 dstOffset, int32 from, int32 to) {
    // The sums are made in 64 bits so that large offsets cannot overflow. With dstOffset -10, from
    // 0 and to 30, the samples 0 to 19 are zeroed.
    const int64 begin = int64(dstOffset) + from;
    const int64 end = int64(dstOffset) + to;
    const int64 b = begin < 0 ? 0 : begin;
    const int64 e = end > dst.length ? dst.length : end;
    if (e <= b)
        return;
    for (int32 c = 0; c < dst.channelCount; ++c)
        ippsZero_32f(dst.data[c] + b, int32(e - b));
}

// One stretch of n samples: the destination from index dstIndex, the source
// channels as pointers to their first sample.
void MixStretch(bool add, YAudioBuffer& dst, int32 dstIndex, const float* const* src, int32 srcChannels, int32 n,
                const float* env, float v, float p) {
    if (n <= 0 || srcChannels < 1)
        return;
    // Pan has an effect only on a two-channel destination; with other layouts p is ignored.
    if (HasPan(p) && dst.channelCount == 2) {
        float* l = dst.data[0] + dstIndex;
        float* r = dst.data[1] + dstIndex;
        const float* sl = src[0];
        // A mono source feeds both sides.
        const float* sr = srcChannels >= 2 ? src[1] : src[0];
        if (add) {
            env ? YTransferBufferPanAddEnvelope(l, r, sl, sr, env, n, v, p) : YTransferBufferPanAdd(l, r, sl, sr, n, v, p);
        } else {
            env ? YTransferBufferPanEnvelope(l, r, sl, sr, env, n, v, p) : YTransferBufferPan(l, r, sl, sr, n, v, p);
        }
        return;
    }
    // Mono to stereo writes both outputs in one pass over the source.
    if (dst.channelCount == 2 && srcChannels == 1) {
        float* d0 = dst.data[0] + dstIndex;
        float* d1 = dst.data[1] + dstIndex;
        if (add) {
            env ? YAudioLoops::MultiplyArraysAddSrc2Dst2Value(d0, d1, src[0], env, n, v)
                : YAudioLoops::MultiplyAddSrcDst2(d0, d1, src[0], n, v);
        } else {
            env ? YAudioLoops::MultiplyArraysSrc2Dst2Value(d0, d1, src[0], env, n, v)
                : YAudioLoops::MultiplySrcDst2(d0, d1, src[0], n, v);
        }
        return;
    }
    for (int32 c = 0; c < dst.channelCount; ++c) {
        float* d = dst.data[c] + dstIndex;
        // Source channels repeat when the destination has more: four outputs from a stereo source
        // take 0, 1, 0, 1. A mono destination takes channel 0 alone, with no downmix.
        const float* s = src[c % srcChannels];
        if (add) {
            env ? YAudioLoops::MultiplyArraysAddSrc2DstValue(d, s, env, n, v) : YAudioLoops::MultiplyAddSrcDst(d, s, n, v);
        } else {
            env ? YAudioLoops::MultiplyArraysSrc2DstValue(d, s, env, n, v) : YAudioLoops::MultiplySrcDst(d, s, n, v);
        }
    }
}

// The source channels a stretch reads.
int32 ChannelsRead(const YAudioBuffer& dst, const YAudioBuffer& src, float pan) {
    // Has to agree with the channels MixStretch uses, since MixResampled fills only this many.
    // Capping at the destination's count leaves the channel mapping unchanged: for two outputs and
    // six source channels, 0 and 1 are read either way.
    if (HasPan(pan) && dst.channelCount == 2)
        return Min(src.channelCount, 2);
    return Min(src.channelCount, Max(dst.channelCount, 1));
}

void MixDirect(bool add, YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, int32 srcOffset,
               float v, float p, YEnvelopeComputer* env) {
    // The direct path below reads float data, while a narrow source holds 16-bit samples, so it
    // goes through the interpolating path with a step of 1.
    if (src.narrow) {
        if (add)
            YMixBufferAddResampled(dst, dstOffset, count, src, double(srcOffset), 1.0, v, p, env);
        else
            YMixBufferSetResampled(dst, dstOffset, count, src, double(srcOffset), 1.0, v, p, env);
        return;
    }
    // Outputs from start up to end have a valid index in both buffers. With a destination of 100
    // samples at offset -10, a source of 50 at offset 5 and a count of 80, end is 45 and start is
    // 10: destination 0 to 34 comes from source 15 to 49, and set zeroes destination 35 to 69.
    int64 reach = int64(dst.length) - dstOffset;
    if (int64(src.length) - srcOffset < reach)
        reach = int64(src.length) - srcOffset;
    const int32 end = reach <= 0 ? 0 : int32(reach < count ? reach : count);
    const int64 first = -int64(srcOffset) > -int64(dstOffset) ? -int64(srcOffset) : -int64(dstOffset);
    if (first >= count) {
        if (!add)
            ZeroOutputs(dst, dstOffset, 0, count);
        return;
    }
    const int32 start = first < 0 ? 0 : int32(first);
    // Also catches a count of zero or less when both offsets are positive.
    if (start >= count) {
        if (!add)
            ZeroOutputs(dst, dstOffset, 0, count);
        return;
    }
    if (!add) {
        ZeroOutputs(dst, dstOffset, 0, Min(start, count));
        // When the source ends before start, end is the smaller one; the maximum keeps the two
        // zeroed ranges from overlapping, and together they cover the whole count.
        ZeroOutputs(dst, dstOffset, Max(end, start), count);
    }
    if (end <= start)
        return;
    const int32 srcChannels = Min(src.channelCount, YAudioBuffer::kMaxChannels);
    const float* channels[YAudioBuffer::kMaxChannels];
    if (env == nullptr) {
        for (int32 c = 0; c < srcChannels; ++c)
            channels[c] = src.data[c] + srcOffset + start;
        MixStretch(add, dst, dstOffset + start, channels, srcChannels, end - start, nullptr, v, p);
        return;
    }
    float e[kChunk];
    env->SeekBackward(double(srcOffset + start));
    for (int32 k = start; k < end; k += kChunk) {
        const int32 n = Min(kChunk, end - k);
        // The envelope is read at source positions, so it follows the source material wherever
        // that is placed in the destination.
        env->Render(e, double(srcOffset + k), 1.0, n);
        for (int32 c = 0; c < srcChannels; ++c)
            channels[c] = src.data[c] + srcOffset + k;
        MixStretch(add, dst, dstOffset + k, channels, srcChannels, n, e, v, p);
    }
}

double MixResampled(bool add, YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, double pos,
                    double step, float v, float p, YEnvelopeComputer* env) {
    // Written as a negation so that NaN is refused too; the reciprocal below needs a finite step
    // above zero.
    if (!(step > 0.0) || std::isinf(step))
        throw YException(YString(), YString("The resampling step must be a positive number."),
                         YException::kInvalidArgument);
    if (std::isnan(pos))
        throw YException(YString(), YString("The resampling position must be a number."), YException::kInvalidArgument);
    // Outputs outside the destination are never written: those before it
    // are passed over, those after it dropped.
    if (dstOffset < 0) {
        const int32 skip = -dstOffset < count ? -dstOffset : count;
        // The source moves along with the passed-over outputs: offset -10 with step 0.5 moves the
        // position on by 5.
        pos = pos + double(skip) * step;
        count -= skip;
        dstOffset = 0;
    }
    if (count > dst.length - dstOffset)
        count = Max(0, dst.length - dstOffset);
    const double reciprocal = 1.0 / step;
    if (pos < 0.0) {
        // Number of outputs that fall before the first source sample. Position -1 with step 0.4
        // gives 2.5, rounded up to 3, and mixing then begins at position 0.2.
        const double before = std::ceil(-pos * reciprocal);
        int32 h;
        if (add) {
            if (double(count) < before)
                return pos;
            h = int32(before);
        } else {
            // Compared as double before the cast, because a far negative position can give a
            // number that does not fit an int32.
            h = before >= double(count) ? count : int32(before);
            ZeroOutputs(dst, dstOffset, 0, h);
        }
        count -= h;
        if (count < 1)
            return pos;
        pos = pos + double(h) * step;
        // Rounding can leave the position slightly below zero; this keeps the read from starting
        // before the source.
        if (pos < 0.0)
            pos = 0.0;
        dstOffset += h;
    }
    // Keeps each position below the last source sample. A source of 100 samples from position 0
    // gives 99 outputs at step 1 and 198 at step 0.5; set zeroes the rest of the count.
    const double reach = (double(float(src.length)) - pos - 1.0) * reciprocal;
    const int32 n = reach <= 0.0 ? 0 : (reach >= double(count) ? count : int32(reach));
    if (!add)
        ZeroOutputs(dst, dstOffset, n, count);
    if (env != nullptr)
        env->SeekBackward(pos);
    const int32 srcChannels = ChannelsRead(dst, src, p);
    float scratch[YAudioBuffer::kMaxChannels][kChunk];
    const float* channels[YAudioBuffer::kMaxChannels];
    float e[kChunk];
    for (int32 k = 0; k < n; k += kChunk) {
        const int32 chunk = Min(kChunk, n - k);
        if (env != nullptr)
            env->Render(e, pos, 1.0, chunk);
        for (int32 c = 0; c < srcChannels; ++c) {
            src.Interpolate(scratch[c], chunk, c, pos, step);
            channels[c] = scratch[c];
        }
        MixStretch(add, dst, dstOffset + k, channels, srcChannels, chunk, env ? e : nullptr, v, p);
        // Advanced only after the channel loop, so that the channels of a chunk start from the
        // same position.
        pos = pos + step * double(chunk);
    }
    return pos;
}

void Scaled(bool add, YAudioBuffer& dst, const YAudioBuffer& src, float g) {
    // Without source channels the destination stays untouched, in set mode too; the modulo below
    // would divide by zero.
    if (src.channelCount < 1)
        return;
    // The source is read no further than it reaches.
    const int32 n = Min(dst.length, src.length);
    for (int32 c = 0; c < dst.channelCount; ++c) {
        float* d = dst.data[c];
        const float* s = src.data[c % src.channelCount];
        // A gain of practically zero needs no source: set clears the whole channel, add has
        // nothing to do.
        if (std::fabs(g) < 1e-20f) {
            if (!add)
                ippsZero_32f(d, dst.length);
            continue;
        }
        // For a float this holds only at exactly 1, where a copy or plain addition replaces the
        // multiplication. A channel set onto itself needs no copy.
        if (std::fabs(double(g) - 1.0) < 1e-20) {
            if (add)
                YAudioLoops::AddDst(d, s, n);
            else if (d != s)
                ippsCopy_32f(s, d, n);
        } else if (add) {
            YAudioLoops::MultiplyAddSrcDst(d, s, n, g);
        } else {
            YAudioLoops::MultiplySrcDst(d, s, n, g);
        }
        // Set replaces the whole destination, so the part beyond a shorter source becomes silence.
        if (!add && n < dst.length)
            ippsZero_32f(d + n, dst.length - n);
    }
}

}  // namespace

void YMixBufferSet(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, int32 srcOffset,
                   float volume, float pan, YEnvelopeComputer* envelope) {
    MixDirect(false, dst, dstOffset, count, src, srcOffset, volume, pan, envelope);
}

void YMixBufferAdd(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src, int32 srcOffset,
                   float volume, float pan, YEnvelopeComputer* envelope) {
    MixDirect(true, dst, dstOffset, count, src, srcOffset, volume, pan, envelope);
}

double YMixBufferSetResampled(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src,
                              double position, double step, float volume, float pan, YEnvelopeComputer* envelope) {
    return MixResampled(false, dst, dstOffset, count, src, position, step, volume, pan, envelope);
}

double YMixBufferAddResampled(YAudioBuffer& dst, int32 dstOffset, int32 count, const YAudioBuffer& src,
                              double position, double step, float volume, float pan, YEnvelopeComputer* envelope) {
    return MixResampled(true, dst, dstOffset, count, src, position, step, volume, pan, envelope);
}

void YMixBufferSetScaled(YAudioBuffer& dst, const YAudioBuffer& src, float gain) { Scaled(false, dst, src, gain); }

void YMixBufferAddScaled(YAudioBuffer& dst, const YAudioBuffer& src, float gain) { Scaled(true, dst, src, gain); }

// The plugin supplies only the channel count; src and dst must each hold that many pointers, with
// count samples behind each. Without ramp, step is ignored.
void YMixBufferGainSet(const YAudioPlugin& plugin, float* const* src, float* const* dst, int32 count, float gain,
                       float step, bool ramp) {
    for (int32 c = 0; c < plugin.ChannelCount(); ++c) {
        const float* s = src[c];
        float* d = dst[c];
        if (!ramp) {
            YAudioLoops::MultiplySrcDst(d, s, count, gain);
        } else if (!(std::fabs(step) < 1e-20f)) {
            // Starts again from gain for each channel, so the channels get the same ramp. Gain 0.5
            // with step 0.25 multiplies the first three samples by 0.5, 0.75 and 1. The final gain
            // is not returned; the caller has to work it out.
            float x = gain;
            for (int32 i = 0; i < count; ++i) {
                d[i] = x * s[i];
                x += step;
            }
        } else if (std::fabs(double(gain) - 1.0) < 1e-20) {
            if (d != s)
                ippsCopy_32f(s, d, count);
        } else {
            YAudioLoops::MultiplySrcDst(d, s, count, gain);
        }
    }
}

// --- Sample-rate change ---------------------------------------------------------

namespace {

// A Kaiser-windowed sinc: cut-off kCutoff of the Nyquist band, window
// half-width kHalfWidth samples, window parameter kBeta; scaled so that the
// centre is kCentre.
constexpr double kCutoff = 0.8314706885204303;
constexpr double kCentre = 0.8314723729548406;
constexpr double kHalfWidth = 19.234375;
constexpr double kBeta = 10.08;
constexpr double kPi = 3.141592653589793;

// Power series of the modified Bessel function of order zero; each term is the previous one times
// (x / 2k) squared. For arguments up to kBeta the terms have shrunk to nothing well before k
// reaches 60.
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int32 k = 1; k < 60; ++k) {
        const double q = x / (2.0 * k);
        term *= q * q;
        sum += term;
    }
    return sum;
}

double resampleKernel[kResampleKernelLength];
std::once_flag resampleKernelOnce;

void BuildResampleKernel() {
    const double scale = kCentre / kCutoff;
    const double i0 = BesselI0(kBeta);
    // Set directly because the formula below would divide zero by zero at the centre. The factor
    // scale makes the other entries approach this same value near it.
    resampleKernel[0] = kCentre;
    for (int32 i = 1; i < kResampleKernelLength; ++i) {
        // The table has 128 entries per sample of distance and holds one half, as the kernel is
        // symmetric. The window ends at 19.234375 * 128 = 2462; zero entries from there on also
        // keep the square root argument from going negative.
        const double t = double(i) / 128.0;
        if (t >= kHalfWidth || i >= 2500) {
            resampleKernel[i] = 0.0;
            continue;
        }
        const double r = t / kHalfWidth;
        const double window = BesselI0(kBeta * std::sqrt(1.0 - r * r)) / i0;
        resampleKernel[i] = scale * std::sin(kPi * kCutoff * t) / (kPi * t) * window;
    }
}

// The filter reaches this many samples to each side. A block yields positions up to index 1023, so
// the furthest read ahead is 1023 + 18 = 1041, which lies within the kBlockRead samples loaded.
constexpr int32 kHistory = 18;
constexpr int32 kBlock = 1024;
constexpr int32 kBlockRead = 1043;

// Linear interpolation between neighbouring entries: w = 2.25 takes 0.75 of entry 2 and 0.25 of
// entry 3. The resampler reads up to entry 18 * 128 + 128 = 2432, so the table must be longer than
// that.
double KernelAt(const double* kernel, double w) {
    const int32 i = int32(w);
    const double f = w - double(i);
    return kernel[i] * (1.0 - f) + kernel[i + 1] * f;
}

double SampleOf(const YAudioBuffer& buffer, int32 channel, int32 index) {
    // Full scale 32767 becomes 1; -32768 lands slightly below -1.
    if (buffer.narrow)
        return double(buffer.Samples16(channel)[index]) * (1.0 / 32767.0);
    return double(buffer.data[channel][index]);
}

void ResampleChannelHighQuality(const YAudioBuffer& in, int32 channel, float* out, int32 outLength, double ratio) {
    const double* kernel = YResampleKernel();
    // Layout: the last 18 samples of the previous block, then the current block with its
    // read-ahead. The zeros stand for silence before the first sample.
    double work[kHistory + kBlockRead] = {};
    double pos = 0.0;
    int32 produced = 0;
    for (int32 blockStart = 0; produced < outLength && blockStart < in.length; blockStart += kBlock) {
        const int32 remaining = in.length - blockStart;
        const int32 read = Min(remaining, kBlockRead);
        // Past the end of the input the work area is filled with zeros, so the filter runs out
        // into silence and old block data does not leak in.
        for (int32 k = 0; k < kBlockRead; ++k)
            work[kHistory + k] = k < read ? SampleOf(in, channel, blockStart + k) : 0.0;
        const double limit = double(blockStart) + double(Min(remaining, kBlock));
        while (produced < outLength && pos < limit) {
            const double jd = std::trunc(pos);
            const int32 j = int32(jd);
            const double w = 128.0 * (pos - jd);
            // Points at sample j inside the work area. Position 10.25 gives j = 10 and w = 32: a
            // sample k to the left lies at 128k + 32 in the table, one k to the right at 128k -
            // 32.
            const double* x = work + kHistory + (j - blockStart);
            double sum = x[0] * KernelAt(kernel, w);
            for (int32 k = 1; k <= kHistory; ++k) {
                sum += x[-k] * KernelAt(kernel, 128.0 * k + w);
                sum += x[k] * KernelAt(kernel, 128.0 * k - w);
            }
            out[produced++] = float(sum);
            pos += ratio;
        }
        // Saves block samples 1006 to 1023 as history, so that x[-18] is valid for the first
        // position of the next block.
        for (int32 k = 0; k < kHistory; ++k)
            work[k] = work[kHistory + kBlock - kHistory + k];
    }
    for (; produced < outLength; ++produced)
        out[produced] = 0.0f;
}

}  // namespace

// The table is built once, on first use, also when several threads ask together. Code that reads
// resampleKernel without this call could find only zeros.
const double* YResampleKernel() {
    std::call_once(resampleKernelOnce, BuildResampleKernel);
    return resampleKernel;
}

void YAudioBuffer::ChangeSampleRate(int32 rate, bool highQuality) {
    if (rate == sampleRate)
        return;
    if (rate <= 0 || sampleRate <= 0)
        throw YException(YString(), YString("A sample rate must be positive."), YException::kInvalidArgument);
    // Source samples per output sample: from 48000 to 24000 the ratio is 2, and 1000 samples
    // become 500. A fraction in the new length is cut off.
    const double ratio = double(sampleRate) / double(rate);
    const double wanted = std::trunc(double(length) / ratio);
    // Checked while still a double, since casting a larger value to int32 is undefined.
    if (wanted > 2147483647.0)
        throw YException(YString(), YString("The converted buffer would be too long."), YException::kInvalidArgument);
    const int32 newLength = int32(wanted);
    YAudioBuffer converted;
    converted.Prepare(channelCount, rate, newLength, false);
    if (!highQuality) {
        YMixBufferSetResampled(converted, 0, newLength, *this, 0.0, ratio, 1.0f, 0.0f, nullptr);
    } else {
        for (int32 c = 0; c < channelCount; ++c)
            ResampleChannelHighQuality(*this, c, converted.data[c], newLength, ratio);
    }
    AttachView(converted, newLength, 0);
    // Changed only after the conversion, because the ratio needs the old rate and an exception
    // before this point leaves it in place.
    sampleRate = rate;
    converted.Detach();
}
