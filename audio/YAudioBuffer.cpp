/*
 * Keeps audio as one float array for each channel and sizes, copies, moves, measures, scales and
 * converts it. Channels allocated here lie in a block with a zero guard sample on each side, so
 * the data pointer is one float past the block's start, and the fast interpolation depends on
 * these guards. Memory can also be attached from outside, as floats or as 16-bit samples marked by
 * narrow, and borrowed_ tells Free to leave it alone. Scaling to a peak uses the value stored by
 * an earlier peak computation, so that has to run first.
 */
#include "audio/YAudioBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/YModule.h"
#include "audio/YAudioLoops.h"
#include "core/YException.h"
#include "core/YMemory.h"
#include "routines/YVectorRoutines.h"
#include "vector/YVectorBasics.h"

namespace {

// The three helpers accept a count of zero or less and do nothing, as the IPP calls reject such
// sizes. Callers can thus pass a computed remainder without testing it.
void Zero(float* p, int32 n) {
    if (n > 0) ippsZero_32f(p, n);
}
void Copy(const float* src, float* dst, int32 n) {
    if (n > 0) ippsCopy_32f(src, dst, n);
}
// For ranges that may overlap, such as two parts of one channel; Copy must not be used there.
void Move(const float* src, float* dst, int32 n) {
    if (n > 0) ippsMove_32f(src, dst, n);
}

// Float to int32 as the processor's truncating conversion gives it: values
// outside the range (and NaN) give the indefinite integer 0x80000000.
int32 TruncToInt32(double v) {
    // Written as a negation so that NaN, which fails both comparisons, lands here too. The lower
    // bound lies one below INT32_MIN because truncation goes toward zero: -2147483648.9 still
    // becomes -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32(v);
}

void Throw(const char* message) { throw YException(YString(), YString(message), 0); }

}  // namespace

YAudioBuffer::YAudioBuffer() {}

// A deep copy: SetFormat gives this buffer guarded blocks of its own even if other borrows its
// memory. Just length samples are copied, so spare capacity is not taken over.
YAudioBuffer::YAudioBuffer(const YAudioBuffer& other) {
    sampleRate = other.sampleRate;
    peak = other.peak;
    bitsPerSample = other.bitsPerSample;
    floatSamples = other.floatSamples;
    SetFormat(other.channelCount, other.length);
    for (int32 c = 0; c < channelCount; ++c) Copy(other.data[c], data[c], length);
}

YAudioBuffer& YAudioBuffer::operator=(const YAudioBuffer& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

YAudioBuffer::~YAudioBuffer() { Free(); }

// A block pointer is the start of an allocation and the data pointer may lie inside it, so data is
// freed only when there is no block. Clearing both pointers makes a second call harmless.
void YAudioBuffer::ReleaseChannel(int32 c) {
    if (!borrowed_) {
        if (blocks[c])
            free(blocks[c]);
        else if (data[c])
            free(data[c]);
    }
    blocks[c] = nullptr;
    data[c] = nullptr;
}

// Leaves channelCount and sampleRate as they are. Reserve relies on this: after Free it finds null
// channels and allocates the same number again.
void YAudioBuffer::Free() {
    for (int32 c = 0; c < kMaxChannels; ++c) {
        if (c < channelCount) ReleaseChannel(c);
        data[c] = nullptr;
        blocks[c] = nullptr;
    }
    borrowed_ = false;
    length = 0;
    capacity = 0;
    narrow = 0;
}

// Forgets the memory without freeing it, for when another holder is to keep it. The channel count
// stays, as after Free.
void YAudioBuffer::Detach() {
    for (int32 c = 0; c < kMaxChannels; ++c) {
        data[c] = nullptr;
        blocks[c] = nullptr;
    }
    borrowed_ = false;
    length = 0;
    capacity = 0;
    narrow = 0;
}

void YAudioBuffer::CopyFrom(const YAudioBuffer& other) {
    if (this == &other) return;
    Free();
    counter = 1;
    capacity = 0;
    sampleRate = other.sampleRate;
    peak = other.peak;
    bitsPerSample = other.bitsPerSample;
    floatSamples = other.floatSamples;
    // Free has set the length to 0, so SetFormat allocates new channels for any source that has
    // samples.
    SetFormat(other.channelCount, other.length);
    for (int32 c = 0; c < channelCount; ++c) Copy(other.data[c], data[c], length);
}

// Four samples take six floats: block[0] and block[5] are the guards and data[0] to data[3] are
// block[1] to block[4]. The old pointers are overwritten, so the channel must hold no memory of
// its own at this point.
void YAudioBuffer::NewGuardedChannel(int32 c, int32 n) {
    float* block = static_cast<float*>(malloc(sizeof(float) * (size_t(n) + 2)));
    if (block == nullptr) YThrowOutOfMemory();
    block[0] = 0.0f;
    block[n + 1] = 0.0f;
    blocks[c] = block;
    data[c] = block + 1;
}

void YAudioBuffer::SetFormat(int32 channels, int32 newLength) {
    // An unchanged float format keeps both memory and samples. In the other cases the samples are
    // lost and the new ones are uninitialised.
    if (channels == channelCount && newLength == length && narrow == 0) return;
    if (channels < 0 || channels > kMaxChannels) Throw("Invalid channel count.");
    if (newLength < 0) Throw("Invalid sample count.");
    // Done after the argument checks, so a rejected request leaves the buffer untouched.
    Free();
    channelCount = channels;
    narrow = 0;
    length = newLength;
    try {
        for (int32 c = 0; c < channels; ++c) NewGuardedChannel(c, newLength);
    } catch (...) {
        // No channel may be left without its memory: the buffer ends empty.
        Free();
        channelCount = 0;
        throw;
    }
    capacity = newLength;
}

void YAudioBuffer::Prepare(int32 channels, int32 rate, int32 newLength, bool clear) {
    if (channels != channelCount || rate != sampleRate || newLength != length || narrow) {
        // SetFormat does not look at the rate and would return early if that alone had changed;
        // freeing first sets the length to 0 and makes it allocate anew.
        Free();
        sampleRate = rate;
        SetFormat(channels, newLength);
    }
    // Without clear the samples are either those from before or, after an allocation,
    // uninitialised.
    if (clear) Clear();
}

void YAudioBuffer::PrepareLike(const YAudioBuffer& other, bool clear) {
    bitsPerSample = other.bitsPerSample;
    floatSamples = other.floatSamples;
    Prepare(other.channelCount, other.sampleRate, other.length, clear);
}

// Sets the length as well as making room. Shrinking keeps the memory, so growing again within the
// capacity needs no allocation, while a length of zero or less releases it.
void YAudioBuffer::Reserve(int32 newLength, bool zeroNew) {
    if (newLength <= 0) {
        Free();
        return;
    }
    if (newLength <= capacity) {
        if (newLength == length) return;
        length = newLength;
        for (int32 c = 0; c < channelCount; ++c) {
            // Unguarded memory has no slot past its capacity to write into.
            if (!blocks[c]) continue;
            data[c][-1] = 0.0f;
            // The upper guard follows the length, so interpolation reads 0 right behind the last
            // sample: with a capacity of 100 and a length of 60, data[60] becomes 0.
            data[c][newLength] = 0.0f;
        }
        return;
    }
    const int32 oldLength = length;
    for (int32 c = 0; c < channelCount; ++c) {
        if (blocks[c]) {
            float* block = static_cast<float*>(realloc(blocks[c], sizeof(float) * (size_t(newLength) + 2)));
            blocks[c] = block;
            // realloc may move the block, so the data pointer is derived again. The previous upper
            // guard is now an ordinary sample position, and a new guard is set at the end.
            data[c] = block + 1;
            block[0] = 0.0f;
            block[newLength + 1] = 0.0f;
        } else if (data[c]) {
            // Attached memory without a block grows without gaining guards.
            data[c] = static_cast<float*>(realloc(data[c], sizeof(float) * size_t(newLength)));
        } else {
            // The channel has no memory, as after Free.
            NewGuardedChannel(c, newLength);
        }
        // Starts at the old length rather than the old capacity, so leftovers between the two are
        // zeroed as well.
        if (zeroNew) Zero(data[c] + oldLength, newLength - oldLength);
    }
    length = newLength;
    capacity = newLength;
}

void YAudioBuffer::ShrinkToLength() {
    // The sizes below are counted in floats, which would not fit 16-bit samples.
    if (narrow || length >= capacity) return;
    capacity = length;
    for (int32 c = 0; c < channelCount; ++c) {
        if (blocks[c]) {
            float* block = static_cast<float*>(realloc(blocks[c], sizeof(float) * (size_t(length) + 2)));
            blocks[c] = block;
            data[c] = block + 1;
            block[0] = 0.0f;
            // The block is now shorter, so the upper guard needs a new place directly behind the
            // last sample.
            block[length + 1] = 0.0f;
        } else if (data[c] && length > 0) {
            data[c] = static_cast<float*>(realloc(data[c], sizeof(float) * size_t(length)));
        }
    }
}

void YAudioBuffer::Clear() {
    for (int32 c = 0; c < channelCount; ++c) Zero(data[c], length);
}

// The size in bytes of the samples in use, without guards or spare capacity: 1000 float samples in
// two channels give 8000.
int32 YAudioBuffer::GetDataSize() const { return (narrow ? 2 : 4) * length * channelCount; }

void YAudioBuffer::MakeStereo() {
    if (channelCount > 1) return;
    if (channelCount == 0) Throw("There are no channels.");
    NewGuardedChannel(1, length);
    // Raised after the allocation, so that a failure there leaves a valid one-channel buffer.
    channelCount = 2;
    Copy(data[0], data[1], length);
}

// Cuts the count to what the source holds and the destination has room for: 20 samples from index
// 90 of 100 become 10. Neither buffer changes its length, and destination channels beyond the
// source's count keep their samples.
void YAudioBuffer::CopyRange(int32 sourceIndex, int32 count, YAudioBuffer& destination, int32 destinationIndex) const {
    int32 n = count;
    if (length - sourceIndex < n) n = length - sourceIndex;
    if (destination.length - destinationIndex < n) n = destination.length - destinationIndex;
    if (n <= 0 || sourceIndex < 0 || destinationIndex < 0) return;
    const int32 channels = destination.channelCount < channelCount ? destination.channelCount : channelCount;
    // Move rather than Copy, as the destination may be this same buffer with overlapping ranges.
    for (int32 c = 0; c < channels; ++c)
        Move(data[c] + sourceIndex, destination.data[c] + destinationIndex, n);
}

void YAudioBuffer::AppendFrom(const YAudioBuffer& source) { AppendRange(source, 0, source.length); }

void YAudioBuffer::AppendRange(const YAudioBuffer& source, int32 sourceIndex, int32 count) {
    if (sourceIndex < 0) return;
    // A count of 0 stands for everything from sourceIndex to the end, and too large a count is cut
    // to the same.
    if (count == 0 || sourceIndex + count > source.length) count = source.length - sourceIndex;
    if (count <= 0 || source.channelCount <= 0) return;
    const int32 oldLength = length;
    // Destination channels take the source channels in turn: one source channel feeds them all,
    // and two fill four as 0, 1, 0, 1. Source channels beyond the destination's count are dropped.
    const int32 sourceChannels = source.channelCount;
    Reserve(oldLength + count, false);
    // Source pointers are read after Reserve: appending a buffer to itself.
    for (int32 c = 0; c < channelCount; ++c)
        Move(source.data[c % sourceChannels] + sourceIndex, data[c] + oldLength, count);
}

// Shortens the buffer from the front and keeps its capacity, except that removing everything also
// releases the memory.
void YAudioBuffer::RemoveFront(int32 count) {
    if (count <= 0) return;
    if (count > length) {
        Free();
        return;
    }
    for (int32 c = 0; c < channelCount; ++c) Move(data[c] + count, data[c], length - count);
    length -= count;
    if (length == 0) Reserve(0, false);
}

// Returns 1 when fewer samples are held than wanted, in which case nothing is taken, and 0
// otherwise, including when there is nothing to copy. Room in the destination limits the request
// first: index 500 of 512 with a count of 64 asks for 12.
int32 YAudioBuffer::Pop(YAudioBuffer& destination, int32 destinationIndex, int32 count) {
    int32 n = count;
    if (destinationIndex + count > destination.length) n = destination.length - destinationIndex;
    if (n <= 0) return 0;
    if (n > length) return 1;
    CopyRange(0, n, destination, destinationIndex);
    RemoveFront(n);
    return 0;
}

int32 YAudioBuffer::Pop(YAudioBuffer& destination) { return Pop(destination, 0, destination.length); }

// Keeps the length, unlike RemoveFront. With the samples 1 2 3 4 and a count of 1, the result is 2
// 3 4 0 with zeroTail and 2 3 4 4 without it.
void YAudioBuffer::DiscardFront(int32 count, bool zeroTail) {
    if (length <= 0 || count < 0) return;
    if (count < length) {
        for (int32 c = 0; c < channelCount; ++c) {
            Move(data[c] + count, data[c], length - count);
            if (zeroTail) Zero(data[c] + length - count, count);
        }
    } else if (zeroTail) {
        Clear();
    }
}

// A positive shift moves samples later and a negative one earlier, with zeros filling the gap: 1 2
// 3 4 becomes 0 1 2 3 for 1 and 2 3 4 0 for -1.
void YAudioBuffer::ShiftChannel(int32 channel, int32 shift) {
    if (length <= 0 || shift == 0) return;
    float* p = data[channel];
    // Negated in 64 bits, because the smallest int32 has no positive counterpart in 32.
    const int64 magnitude = shift < 0 ? -int64(shift) : int64(shift);
    if (magnitude >= length) {
        Zero(p, length);
    } else if (shift > 0) {
        Move(p, p + shift, length - shift);
        Zero(p, shift);
    } else {
        // With a negative shift, p - shift lies ahead of p and length + shift is the number of
        // samples that remain.
        Move(p - shift, p, length + shift);
        Zero(p + length + shift, -shift);
    }
}

void YAudioBuffer::Shift(int32 shift) {
    for (int32 c = 0; c < channelCount; ++c) ShiftChannel(c, shift);
}

void YAudioBuffer::RotateChannel(int32 channel, int32 count) {
    if (length <= 0) return;
    // The remainder takes the sign of count, so a negative one is brought into range: for length
    // 4, a count of -1 gives 3, and 1 2 3 4 becomes 2 3 4 1.
    int32 k = count % length;
    if (k < 0) k += length;
    if (k == 0) return;
    float* p = data[channel];
    float* temp = static_cast<float*>(malloc(sizeof(float) * size_t(k)));
    // The last k samples are saved first, since the move to the right overwrites them.
    Copy(p + length - k, temp, k);
    Move(p, p + k, length - k);
    Copy(temp, p, k);
    free(temp);
}

void YAudioBuffer::Rotate(int32 count) {
    for (int32 c = 0; c < channelCount; ++c) RotateChannel(c, count);
}

void YAudioBuffer::CopyChannelToAll(int32 channel) {
    for (int32 c = 0; c < channelCount; ++c)
        if (c != channel) Copy(data[channel], data[c], length);
}

void YAudioBuffer::ZeroRange(int32 first, int32 last) {
    if (last < first || length <= 0) return;
    if (first < 0) first = 0;
    if (first > length - 1) first = length - 1;
    if (last < 0) last = 0;
    if (last > length - 1) last = length - 1;
    if (first >= last) return;
    // Both ends belong to the range, hence the added one.
    for (int32 c = 0; c < channelCount; ++c) Zero(data[c] + first, last - first + 1);
}

void YAudioBuffer::TrimSilence(double threshold) {
    auto level = [this](int32 j) {
        double v = 0.0;
        // The level of a position is its loudest channel, so a sample is kept in all channels if
        // one of them reaches the threshold. fmax ignores NaN, which therefore counts as silent.
        for (int32 c = 0; c < channelCount; ++c) v = std::fmax(v, std::fabs(double(data[c][j])));
        return v;
    };
    int32 start = -1;
    for (int32 j = 0; j < length; ++j)
        if (level(j) >= threshold) {
            start = j;
            break;
        }
    // Nothing reaches the threshold, so the whole buffer goes.
    if (start < 0) {
        Free();
        return;
    }
    // If no later sample is loud enough, end stays at start and one sample remains.
    int32 end = start;
    for (int32 j = length - 1; j > start; --j)
        if (level(j) >= threshold) {
            end = j;
            break;
        }
    // With loud samples at 3 and 7 of 10, removing the front leaves 7 samples and Reserve then
    // cuts them to 5.
    RemoveFront(start);
    Reserve(end - start + 1, false);
}

void YAudioBuffer::AttachInt16(int16* const* arrays, int32 count, int32 newLength, int32 offset) {
    Free();
    channelCount = count < 0 ? 0 : (count < kMaxChannels ? count : kMaxChannels);
    length = capacity = newLength;
    narrow = 1;
    for (int32 c = 0; c < channelCount; ++c) {
        // The block holds the start of the array, which is what gets freed; the data pointer may
        // lie offset samples further in. That pointer is a 16-bit one in disguise and has to be
        // read through Samples16.
        blocks[c] = arrays[c];
        data[c] = reinterpret_cast<float*>(arrays[c] + offset);
    }
}

void YAudioBuffer::AttachChannels(float* const* arrays, int32 count, int32 newLength, int32 offset) {
    Free();
    channelCount = count < 0 ? 0 : (count < kMaxChannels ? count : kMaxChannels);
    length = capacity = newLength;
    for (int32 c = 0; c < channelCount; ++c) data[c] = arrays[c] + offset;
    // At offset 0 the arrays now belong to this buffer, which releases them with free, so they
    // must come from malloc. With an offset the pointers are not the start of an allocation and
    // cannot be freed.
    borrowed_ = offset != 0;
}

// Shares the memory of source without copying samples, so source must keep it alive. From 100
// samples, a maximum of 50 at offset 80 gives a view of 20.
void YAudioBuffer::AttachView(const YAudioBuffer& source, int32 maximumLength, int32 offset) {
    Free();
    channelCount = source.channelCount;
    sampleRate = source.sampleRate;
    narrow = source.narrow;
    int32 n = source.length < maximumLength ? source.length : maximumLength;
    // A view never reaches past the end of its source.
    if (n > source.length - offset) n = source.length - offset;
    if (n < 0) n = 0;
    length = capacity = n;
    for (int32 c = 0; c < channelCount; ++c) {
        if (!source.data[c]) continue;
        if (narrow)
            data[c] = reinterpret_cast<float*>(source.Samples16(c) + offset);
        else
            data[c] = source.data[c] + offset;
        // With the block known, Interpolate can recognise a guarded channel; a view at another
        // offset does without guards.
        if (offset == 0) blocks[c] = source.blocks[c];
    }
    borrowed_ = offset != 0;
}

// Both begin and end belong to the range, and neither is checked here, so callers clamp them
// first.
float YAudioBuffer::MaxAbs(int32 c, int32 begin, int32 end) const {
    float m = 0.0f;
    const float* p = data[c];
    if (end - begin + 1 >= 4 && YCpuHasSSE) {
        asm_GetMaxAbs(p + begin, end - begin + 1, &m);
        return m;
    }
    for (int32 i = begin; i <= end; ++i) {
        const float a = std::fabs(p[i]);
        // NaN fails this comparison, so the loop passes over it.
        if (a > m) m = a;
    }
    return m;
}

// Stores the result for NormalizeToPeak; an empty buffer stores 0.
float YAudioBuffer::ComputePeak() {
    float m = 0.0f;
    if (length > 0)
        for (int32 c = 0; c < channelCount; ++c) m = std::fmax(m, MaxAbs(c, 0, length - 1));
    peak = m;
    return m;
}

float YAudioBuffer::ComputePeakRange(int32 begin, int32 end) {
    if (end < begin) Throw("Begin cannot follow the end in maximum detection.");
    // A range wholly outside the samples gives 0 and leaves the stored peak as it was.
    if (end < 0 || begin >= length) return 0.0f;
    if (begin < 0) begin = 0;
    if (end > length - 1) end = length - 1;
    float m = 0.0f;
    for (int32 c = 0; c < channelCount; ++c) m = std::fmax(m, MaxAbs(c, begin, end));
    // The stored peak now describes this range alone, and a following NormalizeToPeak scales the
    // whole buffer by it.
    peak = m;
    return m;
}

float YAudioBuffer::GetChannelPeak(int32 channel) const {
    return length > 0 ? MaxAbs(channel, 0, length - 1) : 0.0f;
}

// A sample exactly at the threshold still counts as silent, and so does an empty buffer.
bool YAudioBuffer::IsSilent(float threshold) const {
    for (int32 c = 0; c < channelCount; ++c)
        for (int32 i = 0; i < length; ++i)
            if (std::fabs(data[c][i]) > threshold) return false;
    return true;
}

float YAudioBuffer::MeanMagnitudeAbove(float threshold) const {
    double sum = 0.0;
    double count = 0.0;
    for (int32 c = 0; c < channelCount; ++c)
        for (int32 i = 0; i < length; ++i)
            if (data[c][i] > threshold) {
                sum += std::fabs(double(data[c][i]));
                count += 1.0;
            }
    return float(sum / count);
}

float YAudioBuffer::GetChannelMean(int32 channel) const {
    double sum = 0.0;
    // Summed in double, since a float sum would lose small samples as it grows over a long
    // channel.
    for (int32 i = 0; i < length; ++i) sum += data[channel][i];
    return float(sum / double(length));
}

void YAudioBuffer::AddToChannel(int32 channel, float offset) {
    for (int32 i = 0; i < length; ++i) data[channel][i] += offset;
}

void YAudioBuffer::RemoveDcOffset() {
    for (int32 c = 0; c < channelCount; ++c) AddToChannel(c, -GetChannelMean(c));
}

// Keeps decaying signals out of the denormal range, where many processors calculate slowly. The
// offset vanishes in rounding beside an ordinary sample: 0.5 stays 0.5. Integer samples have no
// denormals and are left alone.
void YAudioBuffer::AddDenormalGuard() {
    if (narrow) return;
    const float guard = 1e-15f;
    for (int32 c = 0; c < channelCount; ++c)
        for (int32 i = 0; i < length; ++i) data[c][i] += guard;
}

void YAudioBuffer::ToInt16(int16* out, int32 channel, bool clip) const {
    const float* p = data[channel];
    if (YCpuHasSSE) {
        if (clip)
            asm_ConvertFloattoInt16Limit(out, p, length, 32767.0f, -1.0f, 1.0f);
        else
            asm_ConvertFloattoInt16(out, p, length, 32767.0f);
        return;
    }
    // Truncates toward zero: 0.5 gives 16383. With clip the range is symmetrical, from -32767 to
    // 32767; without it the low 16 bits are kept, so 1.5 gives 49150, which wraps to -16386.
    for (int32 i = 0; i < length; ++i) {
        const float x = p[i];
        if (clip && x > 1.0f)
            out[i] = 32767;
        else if (clip && x < -1.0f)
            out[i] = -32767;
        else
            out[i] = int16(uint16(uint32(TruncToInt32(x * 32767.0f))));
    }
}

void YAudioBuffer::ToInt24(uint8* out, int32 channel, bool clip) const {
    memset(out, 0, size_t(length) * 3);
    const float* p = data[channel];
    for (int32 i = 0; i < length; ++i) {
        double x = p[i];
        if (clip && x > 1.0) x = 1.0;
        if (clip && x < -1.0) x = -1.0;
        // The product is formed in double, which holds it exactly. The low three bytes are stored
        // lowest first: 1.0 gives FF FF 7F and -1.0 gives 01 00 80 (hex).
        const uint32 v = uint32(TruncToInt32(x * 8388607.0));
        out[3 * i] = uint8(v);
        out[3 * i + 1] = uint8(v >> 8);
        out[3 * i + 2] = uint8(v >> 16);
    }
}

// The scale 2147483520 is the largest float below 2^31. The usual maximum 2147483647 would round
// up to 2^31 as a float, and a sample of 1.0 would fall outside the integer range.
void YAudioBuffer::ToInt32(int32* out, int32 channel, bool clip) const {
    const float* p = data[channel];
    if (YCpuHasSSE) {
        if (clip)
            asm_ConvertFloattoInt32Limit(out, p, length, 2147483520.0f, -1.0f, 1.0f);
        else
            asm_ConvertFloattoInt32(out, p, length, 2147483520.0f);
        return;
    }
    for (int32 i = 0; i < length; ++i) {
        const float x = p[i];
        if (clip && x > 1.0f)
            out[i] = 2147483520;
        else if (clip && x < -1.0f)
            out[i] = -2147483520;
        else
            out[i] = TruncToInt32(x * 2147483520.0f);
    }
}

void YAudioBuffer::ApplyGainPan(float gain, float pan) {
    const bool hasPan = !(std::fabs(pan) < 1e-20f);
    // Panning needs exactly two channels; with any other number pan is ignored and gain alone
    // applies.
    if (hasPan && channelCount == 2) {
        float ll, lr, rl, rr;
        // Panning mixes the channel being turned down into the other instead of losing it. With
        // gain 1 and pan -0.25, left becomes left plus 0.25 of right, and right drops to 0.75.
        if (pan < 0.0f) {
            ll = gain;
            lr = gain * -pan;
            rl = 0.0f;
            rr = gain * (1.0f + pan);
        } else {
            ll = gain * (1.0f - pan);
            lr = 0.0f;
            rl = gain * pan;
            rr = gain;
        }
        float* l = data[0];
        float* r = data[1];
        for (int32 i = 0; i < length; ++i) {
            // Both inputs are read before either output is written, since each output may need
            // both.
            const float a = l[i];
            const float b = r[i];
            l[i] = ll * a + lr * b;
            r[i] = rl * a + rr * b;
        }
        return;
    }
    if (std::fabs(double(gain) - 1.0) < 1e-20) return;
    for (int32 c = 0; c < channelCount; ++c) ApplyGainChannel(c, gain);
}

// Both ends belong to the range, which is cut to the buffer: with 10 samples, 6 to 20 scales the
// four samples 6 to 9.
void YAudioBuffer::ApplyGainRange(float gain, int32 first, int32 last) {
    if (length <= 0) return;
    if (first < 0) first = 0;
    if (first > length - 1) first = length - 1;
    if (last > length - 1) last = length - 1;
    if (last < first) last = first;
    for (int32 c = 0; c < channelCount; ++c)
        YAudioLoops::MultiplySrc(data[c] + first, last - first + 1, gain);
}

void YAudioBuffer::Fade(int32 first, float firstGain, int32 last, float lastGain) {
    if (last < first) Throw("Begin cannot follow the end in fade-in/out processing.");
    // Equal ends leave no ramp to apply, and the step below would divide by zero.
    if (last < 0 || first >= length || first == last) return;
    // The distance in 64 bits: first and last may lie far apart on either
    // side of zero.
    const float step = 1.0f / float(int64(last) - int64(first));
    const int32 start = first >= 0 ? first : 0;
    int32 stop = last < length - 1 ? last : length - 1;
    if (stop < 0) stop = 0;
    for (int32 i = start; i <= stop; ++i) {
        // Measured from first even when that lies before the buffer, so the fade enters partway:
        // from -50 to 50 with gains 0 to 1, sample 0 gets 0.5.
        const float t = float(double(int64(i) - int64(first)) * double(step));
        const float gain = (1.0f - t) * firstGain + t * lastGain;
        for (int32 c = 0; c < channelCount; ++c) {
            if (narrow != 0) {
                // Truncated toward zero; a gain above 1 saturates rather
                // than wrapping round to the opposite sign.
                int16& s = Samples16(c)[i];
                const float v = float(s) * gain;
                // Saturation is tested before the conversion, which is undefined outside the int16
                // range; v == v fails for NaN alone, which becomes 0.
                s = v >= 32767.0f ? int16(32767) : v <= -32768.0f ? int16(-32768) : v == v ? int16(v) : int16(0);
            } else {
                data[c][i] *= gain;
            }
        }
    }
}

void YAudioBuffer::ApplyGainChannel(int32 channel, float gain) {
    YAudioLoops::MultiplySrc(data[channel], length, gain);
}

// Scales all channels by one gain, which keeps their balance. The stored peak is not updated: with
// peak 0.5 and level 1 the gain is 2, and a second call would double the samples again unless the
// peak is computed anew.
void YAudioBuffer::NormalizeToPeak(float level) {
    if (!(peak > 1e-20f)) return;
    const float gain = level / peak;
    for (int32 c = 0; c < channelCount; ++c) ApplyGainChannel(c, gain);
}

// Measures the channel afresh and leaves the stored peak alone. A nearly silent channel is
// skipped, as the division would give a huge gain.
void YAudioBuffer::NormalizeChannel(int32 channel, float level) {
    const float p = GetChannelPeak(channel);
    if (p > 1e-20f) ApplyGainChannel(channel, level / p);
}

// Each channel gets a gain of its own, so their relative loudness changes, unlike with
// NormalizeToPeak.
void YAudioBuffer::NormalizeChannels(float level) {
    for (int32 c = 0; c < channelCount; ++c) NormalizeChannel(c, level);
}

// Follows the squared signal with a one-pole smoother and returns the root of its highest value.
// At 48000 Hz, 0.01 seconds is 480 samples, giving a of about 0.9979 and b of about 0.0021. A time
// of 0 leaves a at 0 and b at 1, so the result is practically the plain peak.
float YAudioBuffer::GetRmsPeak(double seconds, int32 channel) const {
    const double x = seconds * double(sampleRate);
    double a = 0.0;
    double b = 1.0;
    if (!(std::fabs(x) < 1e-50)) {
        a = std::exp(-1.0 / x);
        b = 1.0 - a;
    }
    const double guard = double(1e-15f);
    double e = 0.0;
    double top = 0.0;
    for (int32 i = 0; i < length; ++i) {
        const double s = data[channel][i];
        // The added guard keeps the decaying value from sinking into denormals during silence.
        e = e * a + s * s * b + guard;
        if (e > top) top = e;
    }
    return float(std::sqrt(top));
}

float YAudioBuffer::GetRmsPeakAll(double seconds) const {
    float m = 0.0f;
    for (int32 c = 0; c < channelCount; ++c) m = std::fmax(m, GetRmsPeak(seconds, c));
    return m;
}

// Divides the mean magnitude of the first channel by that of the second over at most maximum
// samples from the start: sums of 30 and 60 give 0.5. Other channel counts, or no samples, give 1.
double YAudioBuffer::GetLevelRatio(int32 maximum) const {
    const int32 n = maximum < length ? maximum : length;
    if (channelCount != 2 || n <= 0) return 1.0;
    float sums[2];
    for (int32 c = 0; c < 2; ++c) {
        if (narrow != 0) {
            // 16-bit samples: the ratio does not depend on their scale.
            float s = 0.0f;
            for (int32 i = 0; i < n; ++i) s += std::fabs(float(Samples16(c)[i]));
            sums[c] = s;
        } else {
            sums[c] = YAudioLoops::GetSumAbs(data[c], n);
        }
    }
    return (double(sums[0]) / double(n)) / (double(sums[1]) / double(n));
}

void YAudioBuffer::Interpolate(float* out, int32 count, int32 channel, double position, double step) const {
    double p = position;
    const bool isNarrow = narrow != 0;
    const float* f = data[channel];
    const int16* s = Samples16(channel);
    // Outside the samples the guards read 0; unguarded and 16-bit memory has
    // no guards, so those reads are answered here.
    const int64 n0 = length;
    auto at = [&](int64 k) -> double {
        if (k < 0 || k >= n0) return 0.0;
        return isNarrow ? double(s[k]) : double(f[k]);
    };
    // The vector reads touch the guard samples on both sides of the channel,
    // so only float channels in their own guarded block (of two or more
    // samples) take them; attached 16-bit memory has no guards.
    const bool guarded = !isNarrow && blocks[channel] && static_cast<float*>(blocks[channel]) + 1 == f;
    if (YCpuHasSSE2 && count > 0 && guarded && length >= 2) {
        asm_AudioInterpolate(&position, &step, count, f, out, length - 2);
        return;
    }
    for (int32 n = 0; n < count; ++n) {
        int64 i = int64(p);
        // Near the end the index stays at the last pair and t grows past 1 instead, so the curve
        // of that pair is continued.
        if (i > length - 2) i = length - 2;
        const double t = p - double(i);
        const double sm = at(i - 1), s0 = at(i), s1 = at(i + 1), s2 = at(i + 2);
        // A Catmull-Rom cubic through four neighbours: t = 0 gives s0 and t = 1 gives s1, so the
        // curve meets the samples. Halfway between 2 and 3 in the run 1 2 3 4 it gives 2.5.
        const double v =
            s0 + t * (0.5 * (s1 - sm) + t * (2.0 * s1 + sm - 0.5 * (5.0 * s0 + s2) + 0.5 * t * (3.0 * (s0 - s1) - sm + s2)));
        float r = float(v);
        // Divides by 32767, the scale ToInt16 multiplies by, so a 16-bit sample of 32767 comes out
        // as 1.0.
        if (isNarrow) r *= 3.0518509447574615e-05f;
        out[n] = r;
        p += step;
    }
}

void YAudioChannelSet::ClearOutputs() {
    // A set flag skips the fill, so it must be false whenever something has been written to the
    // outputs, or old samples remain.
    if (outputsClear) return;
    for (int32 c = 0; c < channelCount; ++c)
        if (outputs[c]) memset(outputs[c], 0, sizeof(float) * size_t(length));
}
