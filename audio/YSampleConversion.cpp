/*
 * Translates between separate float channels and the interleaved little-endian bytes of audio
 * data. Packing scales by the largest positive value of the width, optionally clips, and writes
 * channel by channel with a stride; unpacking multiplies by the reciprocal. Mono data goes through
 * vector routines when width and alignment allow it, and everything else through byte-wise loops
 * that work at any address. The packing loop truncates while the vector packing rounds, so the two
 * may differ by one step for the same sample.
 */
#include "audio/YSampleConversion.h"

#include <cstdlib>
#include <cstring>

#include "app/YModule.h"
#include "audio/YAudioBuffer.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "routines/YVectorRoutines.h"
#include "vector/YVectorBasics.h"

namespace {

// Reciprocals of the packing factors: 1/127, 1/32767, 1/8388607 and 1/2147483520. The last appears
// as a double and as the float nearest to it. 2147483520 is the largest float below 2 to the power
// of 31, so a full-scale sample still fits into 32 bits.
constexpr float kScale8 = 0.007874015718698502f;
constexpr float kScale16 = 3.0518509447574615e-05f;
constexpr float kScale24 = 1.1920930376163597e-07f;
constexpr double kScale32Double = 4.656613150633165e-10;
constexpr float kScale32Float = 4.656613428188905e-10f;

// The processor's truncating conversion: out of range and NaN give 0x80000000.
int32 Trunc32(double v) {
    // The lower bound is one below the smallest integer because values such as -2147483648.5 still
    // truncate into range. NaN fails both comparisons and so takes the same exit, which keeps the
    // cast below defined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32(v);
}

void ThrowBitrate() { throw YException(YString(), YString("Invalid source bitrate."), 0); }

// These readers assemble values from single bytes, so neither the alignment of the data nor the
// byte order of the machine matters.
int16 Get16(const uint8* p) { return int16(uint16(p[0] | (p[1] << 8))); }
int32 Get24(const uint8* p) {
    int32 v = int32(uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16));
    // Extends the sign from bit 23: the bytes FF FF FF give 16777215, minus 16777216 is -1.
    return (v & 0x800000) ? v - 0x1000000 : v;
}
int32 Get32(const uint8* p) {
    return int32(uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24));
}
float GetFloat(const uint8* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}

// One packed sample at p into float; multichannel selects the double scale of
// 32-bit integers.
float Unpack(const uint8* p, int32 bits, bool isFloat, bool multichannel) {
    switch (bits) {
        // 0 becomes -1, 127 becomes 0 and 254 becomes 1. The byte 255 lies slightly above full
        // scale, at 128/127.
        case 8: return float(int32(p[0]) - 127) * kScale8;
        case 16: return float(Get16(p)) * kScale16;
        case 24: return float(Get24(p)) * kScale24;
        default:
            if (isFloat) return GetFloat(p);
            if (multichannel) return float(double(Get32(p)) * kScale32Double);
            return float(Get32(p)) * kScale32Float;
    }
}

// One channel of 16-bit, 32-bit integer or float samples through the vector
// primitives, which give the same values as the loop. False when the data
// is not aligned for them or the width is another.
bool UnpackMonoVector(float* out, const void* data, int32 count, int32 bits, bool isFloat) {
    // An empty run counts as done, so the caller does not go on to its loop.
    if (count <= 0) return true;
    const uintptr_t address = reinterpret_cast<uintptr_t>(data);
    if (bits == 16 && address % alignof(int16) == 0) {
        ippsConvert_16s32f(static_cast<const int16*>(data), out, count);
        ippsMulC_32f_I(kScale16, out, count);
        return true;
    }
    if (bits == 32 && address % 4 == 0) {
        if (isFloat) {
            ippsCopy_32f(static_cast<const float*>(data), out, count);
        } else {
            ippsConvert_32s32f(static_cast<const int32*>(data), out, count);
            ippsMulC_32f_I(kScale32Float, out, count);
        }
        return true;
    }
    // 8-bit and 24-bit samples end up here, as does misaligned data, and the caller then unpacks
    // them one at a time.
    return false;
}

}  // namespace

int32 YConvertSamples(const YAudioBuffer& buffer, void** block, bool clip, bool allocate, int32 bits,
                      bool floatSamples) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw YException(YString(), YTranslate("Unsupported audio format to convert to."), 0);
    const int32 n = buffer.channelCount;
    const int32 frames = buffer.length;
    const int32 width = bits / 8;
    const int64 bytes64 = int64(frames) * n * width;
    // The margin of 3 leaves room for the zero bytes that follow 24-bit data, and the size is
    // computed in 64 bits so that the test itself cannot overflow.
    if (bytes64 > INT32_MAX - 3) throw YException(YString(), YString("The buffer is too large to convert."), 0);
    const int32 bytes = int32(bytes64);
    // The extra byte keeps the request above zero even for an empty buffer.
    if (allocate) *block = malloc(size_t(bytes) + (bits == 24 ? 3 : 0) + 1);
    uint8* out = static_cast<uint8*>(*block);
    const bool mono = n == 1;

    // Mono 16- and 32-bit integer packing takes the vector conversion when
    // the processor has SSE (nearest integer instead of truncation), as long
    // as the block is aligned for the sample type.
    if (mono && YCpuHasSSE && frames > 0) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(out);
        if (bits == 16 && address % alignof(int16) == 0) {
            int16* o = reinterpret_cast<int16*>(out);
            // A sample of 0.5 scales to 16383.5, which becomes 16384 here and 16383 in the loop
            // below.
            if (clip)
                asm_ConvertFloattoInt16Limit(o, buffer.data[0], frames, 32767.0f, -1.0f, 1.0f);
            else
                asm_ConvertFloattoInt16(o, buffer.data[0], frames, 32767.0f);
            return bytes;
        }
        // Float output is excluded because its bits are copied unscaled by the loop.
        if (bits == 32 && !floatSamples && address % alignof(int32) == 0) {
            int32* o = reinterpret_cast<int32*>(out);
            if (clip)
                asm_ConvertFloattoInt32Limit(o, buffer.data[0], frames, 2147483520.0f, -1.0f, 1.0f);
            else
                asm_ConvertFloattoInt32(o, buffer.data[0], frames, 2147483520.0f);
            return bytes;
        }
    }

    for (int32 c = 0; c < n; ++c) {
        const float* src = buffer.data[c];
        // Each channel starts at its own offset within the frame and steps over the others: in
        // 16-bit stereo the second channel starts at byte 2 and advances by 4.
        uint8* dst = out + c * width;
        const int32 stride = n * width;
        for (int32 i = 0; i < frames; ++i, dst += stride) {
            const float x = src[i];
            switch (bits) {
                case 8: {
                    uint8 v;
                    if (clip && x < -1.0f)
                        v = 0;
                    else if (clip && x > 1.0f)
                        v = 254;
                    else
                        v = uint8(uint32(Trunc32((x + 1.0f) * 127.0f)));
                    dst[0] = v;
                    break;
                }
                case 16: {
                    int32 v;
                    // The limits are symmetric, so clipping never yields -32768. Unclipped values
                    // wrap: 1.5 gives 49150, which reads back as -16386.
                    if (clip && x > 1.0f)
                        v = 32767;
                    else if (clip && x < -1.0f)
                        v = -32767;
                    else
                        v = Trunc32(x * 32767.0f);
                    dst[0] = uint8(v);
                    dst[1] = uint8(uint32(v) >> 8);
                    break;
                }
                case 24: {
                    int32 v;
                    if (clip && x < -1.0f)
                        v = -8388607;
                    else if (clip && x > 1.0f)
                        v = 8388607;
                    else
                        v = Trunc32(double(x) * 8388607.0);
                    dst[0] = uint8(v);
                    dst[1] = uint8(uint32(v) >> 8);
                    dst[2] = uint8(uint32(v) >> 16);
                    break;
                }
                default: {
                    if (floatSamples) {
                        // Float samples are stored bit for bit, so clip has no effect on them.
                        memcpy(dst, &x, 4);
                        break;
                    }
                    int32 v;
                    // Mono multiplies in float and several channels in double, so the low bits of
                    // the same sample can differ between the two. Unpacking makes a similar
                    // distinction in its scale.
                    if (mono) {
                        if (clip && x > 1.0f)
                            v = 2147483520;
                        else if (clip && x < -1.0f)
                            v = -2147483520;
                        else
                            v = Trunc32(x * 2147483520.0f);
                    } else {
                        double d = x;
                        if (clip && d > 1.0) d = 1.0;
                        if (clip && d < -1.0) d = -1.0;
                        v = Trunc32(d * 2147483520.0);
                    }
                    const uint32 u = uint32(v);
                    dst[0] = uint8(u);
                    dst[1] = uint8(u >> 8);
                    dst[2] = uint8(u >> 16);
                    dst[3] = uint8(u >> 24);
                    break;
                }
            }
        }
    }
    // Written into a caller's own block as well, which is why that block needs the three
    // additional bytes.
    if (bits == 24) memset(out + bytes, 0, 3);
    return bytes;
}

void YConvertToFloat(YAudioBuffer& buffer, const void* data, int32 byteCount, int32 bits, int32 channels,
                     bool isFloat) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) ThrowBitrate();
    if (channels < 1 || channels > YAudioBuffer::kMaxChannels)
        throw YException(YString(), YString("Invalid channel count."), 0);
    const int32 width = bits / 8;
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 2 frames, and the last 2
    // bytes are ignored. The checks above ensure that the divisor is not zero.
    const int32 frames = byteCount > 0 ? byteCount / (channels * width) : 0;
    // Runs before the empty exit, so the buffer takes on the new channel count and a length of 0
    // instead of keeping old samples.
    buffer.SetFormat(channels, frames);
    // Less than one whole frame: nothing to convert, and the data may be null.
    if (frames == 0) return;
    if (channels == 1 && UnpackMonoVector(buffer.data[0], data, frames, bits, isFloat)) return;
    const uint8* in = static_cast<const uint8*>(data);
    const bool multichannel = channels > 1;
    for (int32 c = 0; c < channels; ++c) {
        float* dst = buffer.data[c];
        const uint8* p = in + c * width;
        for (int32 i = 0; i < frames; ++i, p += channels * width) dst[i] = Unpack(p, bits, isFloat, multichannel);
    }
}

void YConvertChannelToFloat(float* out, const void* data, int32 byteCount, int32 bits, bool isFloat) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) ThrowBitrate();
    const int32 width = bits / 8;
    // The output must have room for this many samples. With none to convert, neither pointer is
    // touched.
    const int32 count = byteCount > 0 ? byteCount / width : 0;
    if (count == 0) return;
    if (UnpackMonoVector(out, data, count, bits, isFloat)) return;
    const uint8* p = static_cast<const uint8*>(data);
    // Passing false selects the float scale for 32-bit integers, so the values match those of the
    // mono path in YConvertToFloat.
    for (int32 i = 0; i < count; ++i, p += width) out[i] = Unpack(p, bits, isFloat, false);
}
