/*
 * Reads and writes whole audio files: WAV through YWaveReader and YWriteWaveFile, AIFF and YAF by
 * handling the bytes here. The path forms open a file and run the matching stream form. Each
 * stream reader frees the buffer, checks the header, compares the announced data length with what
 * the stream still holds if it can tell, and only then allocates and fills the samples. Load
 * chooses a reader by extension or tries them in turn, while LoadFromStream rewinds between
 * attempts and so needs a stream that can seek. A reader that throws may leave the buffer partly
 * set.
 */
#include "audio/YAudioFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "audio/YSampleConversion.h"
#include "audio/YWaveFile.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YStream.h"

namespace {

constexpr int32 kStreamDomain = 0x100;

// Each byte is widened before the shift, since a byte of 0x80 or more moved up by 24 would not fit
// a signed int.
uint32 Be32(const uint8* p) { return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | uint32(p[3]); }
// The cast to int16 keeps the sign, so a channel count stored as FF FE reads as -2 and fails the
// range check in LoadAIFF.
int16 Be16(const uint8* p) { return int16(uint16((p[0] << 8) | p[1])); }
uint32 Le32(const uint8* p) { return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24); }
// Writing byte by byte gives the same file on hosts of either byte order.
void PutLe32(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
    p[2] = uint8(v >> 16);
    p[3] = uint8(v >> 24);
}

void ReadFully(YStream* s, void* data, int32 count) {
    // A header cut short is thus reported as a read error, not through ThrowInvalidContents.
    if (s->Read(data, count) < count) YStream::ThrowReadError();
}

// Runs the stream form of a reader or writer on a file opened with the flags;
// the file is closed on every way out.
template <class F>
void WithFile(const YString& path, uint8 flags, F f) {
    YFileStream file(path, flags);
    f(&file);
}

bool SameNoCase(const YString& a, const char* b) {
    const YString other(b);
    return a.Length() == other.Length() && YString::CompareNoCase(a, 0, other, 0, 0x7FFFFFFF) == 0;
}

}  // namespace

void YAudioFile::ThrowInvalidContents(const char* text) {
    YString message = YTranslate("Invalid file contents. ");
    message.Append(YTranslate(text));
    throw YException(YString(), message, kStreamDomain);
}

int64 YAudioFile::RemainingBytes(YStream* stream) {
    try {
        const int64 rest = stream->GetSize() - stream->GetPosition();
        return rest < 0 ? 0 : rest;
    } catch (const YException&) {
        // Callers skip their length check on -1, and a truncated stream then shows up when a read
        // comes back short.
        return -1;
    }
}

double YConvertFromIeeeExtended(const uint8* b) {
    // Drops the sign bit and keeps the 15-bit exponent, which is biased by 16383.
    const int32 exponent = ((b[0] & 0x7F) << 8) | b[1];
    const uint32 high = Be32(b + 2);
    const uint32 low = Be32(b + 6);
    double v;
    if (exponent == 0 && high == 0 && low == 0)
        v = 0.0;
    else if (exponent == 0x7FFF)
        v = HUGE_VAL;
    else
        v = std::ldexp(double(high), exponent - 16383 - 31) + std::ldexp(double(low), exponent - 16383 - 63);
    return (b[0] & 0x80) ? -v : v;
}

// --- WAV ---

void YAudioFile::LoadWAV(YAudioBuffer& buffer, YStream* stream) {
    buffer.Free();
    YWaveReader reader(stream);
    // Data announced beyond the end of the stream is a truncated file.
    const int64 rest = RemainingBytes(stream);
    if (rest >= 0 && reader.dataLength > rest) ThrowInvalidContents("Could not load WAV samples.");
    buffer.bitsPerSample = reader.bits;
    buffer.floatSamples = reader.floatData;
    // Integer division drops a trailing partial frame: 1003 bytes of 16-bit stereo give 250
    // frames.
    buffer.Prepare(reader.channels, reader.sampleRate, reader.dataLength / ((reader.bits / 8) * reader.channels),
                   false);
    reader.ReadSamples(buffer);
}

void YAudioFile::LoadWAV(YAudioBuffer& buffer, const YString& path) {
    WithFile(path, 1, [&](YStream* s) { LoadWAV(buffer, s); });
}

void YAudioFile::SaveWAV(const YAudioBuffer& buffer, YStream* stream, const YString& text) {
    void* block = nullptr;
    // The converted block belongs to this function and must go through free on both the normal and
    // the throwing path.
    YConvertSamples(buffer, &block, true, true, buffer.bitsPerSample, buffer.floatSamples);
    try {
        YWriteWaveFile(stream, buffer.channelCount, buffer.sampleRate, buffer.length, block, text,
                       buffer.bitsPerSample, buffer.floatSamples);
    } catch (...) {
        free(block);
        throw;
    }
    free(block);
}

void YAudioFile::SaveWAV(const YAudioBuffer& buffer, const YString& path, const YString& text) {
    WithFile(path, 6, [&](YStream* s) { SaveWAV(buffer, s, text); });
}

// --- AIFF ---

void YAudioFile::LoadAIFF(YAudioBuffer& buffer, YStream* stream) {
    buffer.Free();
    uint8 head[18];
    ReadFully(stream, head, 4);
    if (memcmp(head, "FORM", 4) != 0) ThrowInvalidContents("The stream is not an AIFF standard file.");
    // These 8 bytes are the announced form size, which is not used, and the form type. AIFF-C
    // files carry the type "AIFC" and are refused here.
    ReadFully(stream, head, 8);
    if (memcmp(head + 4, "AIFF", 4) != 0) ThrowInvalidContents("The stream is not an AIFF standard file.");

    bool haveCommon = false;
    int32 channels = 0;
    int32 bits = 0;
    uint32 size = 0;
    // Walks the chunks until the sound data, skipping unknown ones. The loop leaves size holding
    // the length of the SSND chunk and the stream just behind its header, so the common chunk has
    // to come first. A stream that ends earlier leaves through ReadFully.
    for (;;) {
        ReadFully(stream, head, 8);
        size = Be32(head + 4);
        if (memcmp(head, "SSND", 4) == 0) break;
        if (memcmp(head, "COMM", 4) == 0) {
            if (size < 18) ThrowInvalidContents("The stream is not an AIFF standard file.");
            ReadFully(stream, head, 18);
            // Channels are at offset 0, bits at 6 and the rate at 8. The frame count at offset 2
            // is not read, because the size of the sound chunk determines how much is converted.
            channels = Be16(head);
            bits = Be16(head + 6);
            // More channels than the buffer holds, or none, cannot be read.
            if (channels < 1 || channels > YAudioBuffer::kMaxChannels)
                ThrowInvalidContents("Invalid number of channels.");
            const double v = YConvertFromIeeeExtended(head + 8);
            // Written as a negated range so that a value failing every comparison is refused too;
            // the upper limit keeps the rounded rate within int32.
            if (!(v >= 0.0 && v < 2147483647.0)) ThrowInvalidContents("Invalid sample rate.");
            double r = std::floor(v);
            // Rounds to the nearest whole rate, so 22254.545 becomes 22255.
            if (v - r >= 0.5) r += 1.0;
            buffer.channelCount = channels;
            buffer.bitsPerSample = bits;
            buffer.floatSamples = false;
            buffer.sampleRate = int32(r);
            haveCommon = true;
            if (size > 18) stream->Seek(int64(size) - 18, YStream::kCurrent);
        } else if (size > 0) {
            stream->Seek(int64(size), YStream::kCurrent);
        }
    }
    // Samples whose layout was never given cannot be read.
    if (!haveCommon) ThrowInvalidContents("No common chunk found.");
    // The sound chunk opens with an offset to the first sample and a block size; only the offset
    // matters here.
    ReadFully(stream, head, 8);
    const uint32 offset = Be32(head);
    // Computed in 64 bits so that an offset larger than the chunk turns negative instead of
    // wrapping: size 100 with offset 200 gives -108 and is refused below.
    const int64 sampleBytes = int64(size) - 8 - int64(offset);
    const int64 rest = RemainingBytes(stream);
    if (sampleBytes < 0 || sampleBytes > INT32_MAX || (rest >= 0 && int64(offset) + sampleBytes > rest))
        ThrowInvalidContents("Could not load AIFF samples.");
    if (offset > 0) stream->Seek(int64(offset), YStream::kCurrent);
    // The extra byte keeps the vector non-empty, so data() points at storage even when there are
    // no samples.
    std::vector<uint8> block(size_t(sampleBytes) + 1);
    if (sampleBytes > 0 && stream->Read(block.data(), int32(sampleBytes)) < sampleBytes)
        ThrowInvalidContents("Could not load AIFF samples.");
    const int32 width = bits / 8;
    uint8* p = block.data();
    // A sample width below 8 bits gives a width of zero, which must not reach the division.
    const int64 samples = width > 0 ? sampleBytes / width : 0;
    // AIFF samples are big-endian; they are reversed in place for the converter, so 12 34 56
    // becomes 56 34 12. Single bytes need no change.
    for (int64 i = 0; i < samples; ++i, p += width) {
        if (width == 2) {
            std::swap(p[0], p[1]);
        } else if (width == 3) {
            std::swap(p[0], p[2]);
        } else if (width == 4) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
    YConvertToFloat(buffer, block.data(), int32(sampleBytes), bits, channels, false);
}

void YAudioFile::LoadAIFF(YAudioBuffer& buffer, const YString& path) {
    WithFile(path, 1, [&](YStream* s) { LoadAIFF(buffer, s); });
}

// --- YAF ---

namespace {
// Layout: "YAF1" at 0, a text at 4, the rate at 36, channels at 40, samples per channel at 44 and
// the peak at 48. The rest stays zero. Reader and writer must agree on these offsets.
constexpr int32 kYafHeader = 60;
// Samples converted per read or write, so the temporary buffer stays at 16384 bytes whatever the
// file length.
constexpr int32 kPiece = 4096;
}  // namespace

void YAudioFile::SaveYAF(YAudioBuffer& buffer, YStream* stream) {
    if (buffer.channelCount < 1 || buffer.length < 1)
        throw YException(YString(), YTranslate("The stream contains no data."), 0);
    // Updates the buffer's own peak, which is why saving takes a non-const buffer.
    buffer.ComputePeak();
    uint8 head[kYafHeader] = {};
    memcpy(head, "YAF1", 4);
    const char* text = "Sorvanta Audio File";
    memcpy(head + 4, text, strlen(text));
    PutLe32(head + 36, uint32(buffer.sampleRate));
    PutLe32(head + 40, uint32(buffer.channelCount));
    PutLe32(head + 44, uint32(buffer.length));
    uint32 peakBits;
    // Stores the float's bit pattern, not a converted number; LoadYAF reverses this with the same
    // kind of copy.
    memcpy(&peakBits, &buffer.peak, 4);
    PutLe32(head + 48, peakBits);
    stream->Write(head, kYafHeader);
    std::vector<uint8> piece(size_t(kPiece) * 4);
    for (int32 c = 0; c < buffer.channelCount; ++c) {
        const float* src = buffer.data[c];
        for (int32 done = 0; done < buffer.length; done += kPiece) {
            const int32 n = buffer.length - done < kPiece ? buffer.length - done : kPiece;
            for (int32 i = 0; i < n; ++i) {
                // Samples past full scale would overflow the integer; they clip.
                double x = src[done + i];
                if (x > 1.0) x = 1.0;
                if (x < -1.0) x = -1.0;
                // NaN passes both clip tests because its comparisons are false, and converting it
                // to an integer would be undefined.
                if (x != x) x = 0.0;
                // The product is formed in double because float cannot hold 2147483647. Full scale
                // maps to plus or minus 2147483647, and 0.5 truncates to 1073741823.
                PutLe32(&piece[size_t(i) * 4], uint32(int32(x * 2147483647.0)));
            }
            stream->Write(piece.data(), n * 4);
        }
    }
}

void YAudioFile::SaveYAF(YAudioBuffer& buffer, const YString& path) {
    WithFile(path, 6, [&](YStream* s) { SaveYAF(buffer, s); });
}

void YAudioFile::LoadYAF(YAudioBuffer& buffer, YStream* stream) {
    buffer.Free();
    uint8 head[kYafHeader];
    if (stream->Read(head, kYafHeader) < kYafHeader) ThrowInvalidContents("No YAF header found.");
    // Header values of 2 to the power of 31 or more turn negative in these casts and fail the
    // tests below.
    const int32 rate = int32(Le32(head + 36));
    const int32 channels = int32(Le32(head + 40));
    const int32 samples = int32(Le32(head + 44));
    if (memcmp(head, "YAF1", 4) != 0 || rate <= 0 || channels <= 0 || samples <= 0 ||
        channels > YAudioBuffer::kMaxChannels)
        ThrowInvalidContents("Invalid YAF header.");
    const int64 rest = RemainingBytes(stream);
    // The product is 64-bit: two channels of 600000000 samples need 4800000000 bytes, more than
    // int32 holds.
    if (rest >= 0 && int64(channels) * samples * 4 > rest) ThrowInvalidContents("Could not load samples.");
    float peak;
    const uint32 peakBits = Le32(head + 48);
    memcpy(&peak, &peakBits, 4);
    buffer.sampleRate = rate;
    buffer.bitsPerSample = 32;
    buffer.peak = peak;
    buffer.SetFormat(channels, samples);
    // The writer stores every sample at full scale whatever the peak, so the
    // reader scales by full scale too.
    const double scale = 1.0 / 2147483647.0;
    std::vector<uint8> piece(size_t(kPiece) * 4);
    // Channels are stored one after another, so each is read completely before the next begins.
    for (int32 c = 0; c < channels; ++c) {
        float* dst = buffer.data[c];
        for (int32 done = 0; done < samples; done += kPiece) {
            const int32 n = samples - done < kPiece ? samples - done : kPiece;
            if (stream->Read(piece.data(), n * 4) < n * 4) ThrowInvalidContents("Could not load samples.");
            for (int32 i = 0; i < n; ++i) dst[done + i] = float(double(int32(Le32(&piece[size_t(i) * 4]))) * scale);
        }
    }
}

void YAudioFile::LoadYAF(YAudioBuffer& buffer, const YString& path) {
    WithFile(path, 1, [&](YStream* s) { LoadYAF(buffer, s); });
}

// --- Loading any kind ---

namespace {
void RequireSamples(const YAudioBuffer& buffer) {
    if (buffer.length < 1) throw YException(YString(), YString("Empty audio file."), 0);
}
}  // namespace

void YAudioFile::Load(YAudioBuffer& buffer, const YString& path) {
    const YString ext = YPath::GetExtension(path);
    if (SameNoCase(ext, "flac")) {
        LoadFLAC(buffer, path);
    } else if (SameNoCase(ext, "wav")) {
        LoadWAV(buffer, path);
    } else if (ext.Length() >= 3 && YString::CompareNoCase(ext, 0, YString("aif"), 0, 3) == 0) {
        // Matching only the first three letters admits aif, aiff and aifc; the reader then decides
        // by the form type.
        LoadAIFF(buffer, path);
    } else if (SameNoCase(ext, "yaf")) {
        LoadYAF(buffer, path);
    } else {
        // The element type selects the path overloads. Here a failure just moves on to the next
        // reader, whereas a known extension lets the reader's own exception through.
        void (*readers[])(YAudioBuffer&, const YString&) = {&LoadWAV, &LoadAIFF, &LoadYAF, &LoadFLAC};
        bool loaded = false;
        for (auto reader : readers) {
            try {
                reader(buffer, path);
                loaded = true;
                break;
            } catch (const YException&) {
            }
        }
        if (!loaded) {
            // The last failed attempt may have left format fields or samples behind.
            buffer.Free();
            throw YException(YString(), YFormat::Create(YTranslate("Unknown audio format {0}.")).Arg(path).GetResult(),
                             0);
        }
    }
    // Stands outside the attempts, so a file that a reader accepted but that holds no samples is
    // reported as empty, not as an unknown format.
    RequireSamples(buffer);
}

int32 YAudioFile::LoadFromStream(YAudioBuffer& buffer, YStream* stream) {
    // Remembered because the audio may start in the middle of the stream; each failed attempt has
    // consumed bytes and must be undone from here.
    const int64 start = stream->GetPosition();
    try {
        LoadYAF(buffer, stream);
    } catch (const YException&) {
        stream->Seek(start, YStream::kBegin);
        try {
            LoadWAV(buffer, stream);
        } catch (const YException&) {
            stream->Seek(start, YStream::kBegin);
            // The last attempt is not guarded, so the caller sees the AIFF reader's exception when
            // nothing fits.
            LoadAIFF(buffer, stream);
        }
    }
    RequireSamples(buffer);
    return buffer.length;
}
