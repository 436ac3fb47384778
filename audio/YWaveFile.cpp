/*
 * Reads and writes RIFF/WAVE sample data. YWaveReader walks the chunks up to "data", checks the
 * format and then hands out samples block by block, counting down the bytes that remain.
 * YWaveWriter first writes a header with zero sizes, appends converted blocks and rewrites the
 * header in Finish, so its stream must be seekable and start with the header. YWriteWaveFile knows
 * all sizes beforehand and writes the image in one pass. The streams belong to the caller; here
 * they are only borrowed.
 */
#include "audio/YWaveFile.h"

#include <cstdlib>
#include <cstring>

#include "audio/YAudioBuffer.h"
#include "audio/YAudioFile.h"
#include "audio/YSampleConversion.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YStream.h"

namespace {

uint32 Le32(const uint8* p) { return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24); }
// The result is signed, so a channel count or width of 0x8000 or more turns negative and fails the
// later range checks. The format tag is cast back to unsigned.
int16 Le16(const uint8* p) { return int16(uint16(p[0] | (p[1] << 8))); }
void Put32(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
    p[2] = uint8(v >> 16);
    p[3] = uint8(v >> 24);
}
void Put16(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
}

// The 24-byte "fmt " chunk.
void PutFormatChunk(uint8* p, int32 channels, int32 sampleRate, int32 bits, bool floatSamples) {
    // One frame in bytes: 16-bit stereo gives 4, and at 44100 Hz the byte rate is 176400.
    const uint32 align = uint32(bits / 8) * uint32(channels);
    memcpy(p, "fmt ", 4);
    Put32(p + 4, 16);
    // Tag 3 needs both 32 bits and the float flag; a float flag with another width is written as
    // integer PCM.
    Put16(p + 8, (bits == 32 && floatSamples) ? 3 : 1);
    Put16(p + 10, uint32(channels));
    Put32(p + 12, uint32(sampleRate));
    Put32(p + 16, uint32(sampleRate) * align);
    Put16(p + 20, align);
    Put16(p + 22, uint32(bits));
}

void ThrowSamples() { YAudioFile::ThrowInvalidContents("Could not load WAV samples."); }

}  // namespace

YWaveReader::YWaveReader(YStream* s) { ReadHeader(s); }

YWaveReader::~YWaveReader() { Release(); }

void YWaveReader::Release() {
    free(block);
    block = nullptr;
    blockSize_ = 0;
    stream = nullptr;
}

void YWaveReader::ReadHeader(YStream* s) {
    // A reader can be used again, so the old block goes first. The stream pointer stays null until
    // the header has been accepted.
    free(block);
    block = nullptr;
    blockSize_ = 0;
    stream = nullptr;
    uint8 head[20];
    if (s->Read(head, 12) < 12) YAudioFile::ThrowInvalidContents("No WAVe header found.");
    if (memcmp(head, "RIFF", 4) != 0) YAudioFile::ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (memcmp(head + 8, "WAVE", 4) != 0) YAudioFile::ThrowInvalidContents("Note a WAVe file.");
    bool haveFormat = false;
    bool afterOddChunk = false;
    for (;;) {
        char id[4];
        if (s->Read(id, 4) < 4) YAudioFile::ThrowInvalidContents("No chunk identifier found.");
        // A chunk of odd size is followed by a pad byte; files written
        // before it was added have none. Identifiers are printable, the pad
        // byte is not.
        if (afterOddChunk && (uint8(id[0]) < 0x20 || uint8(id[0]) > 0x7E)) {
            // The pad byte was read as the first character. The other three move down and one more
            // byte completes the identifier: 0, 'd', 'a', 't' becomes "data".
            memmove(id, id + 1, 3);
            if (s->Read(id + 3, 1) < 1) YAudioFile::ThrowInvalidContents("No chunk identifier found.");
        }
        afterOddChunk = false;
        if (memcmp(id, "fmt ", 4) == 0) {
            // The chunk size and the 16 fixed bytes are read together. The byte rate and block
            // alignment among them are not used; ReadSamples derives the frame size from channels
            // and bits.
            if (s->Read(head, 20) < 20) YAudioFile::ThrowInvalidContents("No format chunk found.");
            const uint32 size = Le32(head);
            // A format chunk shorter than its 16 fixed bytes would make the
            // skip below go backwards.
            if (size < 16) YAudioFile::ThrowInvalidContents("No format chunk found.");
            const uint8* f = head + 4;
            const int32 tag = uint16(Le16(f));
            if (tag == 1)
                sampleFormat = 0;
            else if (tag == 3)
                sampleFormat = 1;
            else
                YAudioFile::ThrowInvalidContents("Invalid WAVe file format tag contents.");
            channels = Le16(f + 2);
            sampleRate = int32(Le32(f + 4));
            bits = Le16(f + 14);
            floatData = sampleFormat == 1;
            // Longer format chunks carry extra fields after the fixed part, which are skipped.
            if (size > 16) s->Seek(int64(size) - 16, YStream::kCurrent);
            haveFormat = true;
            afterOddChunk = (size & 1) != 0;
        } else if (memcmp(id, "data", 4) == 0) {
            if (s->Read(head, 4) < 4) YAudioFile::ThrowInvalidContents("No data chunk length found.");
            // As a signed value, a length of 2 GB or more is negative and is refused together with
            // 0.
            const int32 size = int32(Le32(head));
            if (size <= 0) YAudioFile::ThrowInvalidContents("Invalid data chunk length.");
            // Samples without a format, or in a layout the buffer cannot
            // hold, are refused before anything is allocated.
            if (!haveFormat) YAudioFile::ThrowInvalidContents("No format chunk found.");
            if (channels < 1 || channels > YAudioBuffer::kMaxChannels)
                YAudioFile::ThrowInvalidContents("Invalid number of channels.");
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                YAudioFile::ThrowInvalidContents("Invalid sample width.");
            dataLength = remaining = size;
            stream = s;
            return;
        } else {
            if (s->Read(head, 4) < 4) YAudioFile::ThrowInvalidContents("No unknown chunk length found.");
            const uint32 size = Le32(head);
            // The size is unsigned and widened before the seek, so a large chunk cannot move the
            // stream backwards.
            if (size > 0) s->Seek(int64(size), YStream::kCurrent);
            afterOddChunk = (size & 1) != 0;
        }
    }
}

bool YWaveReader::ReadSamples(YAudioBuffer& buffer) {
    if (remaining == 0) {
        buffer.Reserve(0, false);
        return true;
    }
    const int32 frameBytes = channels * (bits / 8);
    // Computed in 64 bits, since frame size times buffer length can exceed an int32. The smaller
    // of room and remaining always fits one.
    const int64 room = int64(frameBytes) * buffer.length;
    const int32 n = int32(remaining < room ? remaining : room);
    // Strictly less: data that fills the buffer exactly returns false, and the next call finds
    // nothing remaining and returns true.
    const bool ends = remaining < room;
    if (bits == 32 && floatData && channels == 1 && buffer.channelCount >= 1) {
        // Mono float data already has the layout of a channel, so it is read straight into place.
        if (n > 0 && stream->Read(buffer.data[0], n) < n) ThrowSamples();
    } else if (bits == 32 && floatData && channels == 2 && buffer.channelCount == 2) {
        float piece[1024];
        int32 done = 0;
        int32 frame = 0;
        while (done < n) {
            const int32 want = (n - done) < 4096 ? (n - done) : 4096;
            if (stream->Read(piece, want) < want) ThrowSamples();
            // A stereo float frame takes 8 bytes, so a full piece of 4096 bytes holds 512 frames.
            // The frame counter runs on across pieces.
            for (int32 k = 0; k < want / 8; ++k, ++frame) {
                buffer.data[0][frame] = piece[2 * k];
                buffer.data[1][frame] = piece[2 * k + 1];
            }
            done += want;
        }
    } else {
        if (n > blockSize_) {
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated, and Release must still free it.
            uint8* grown = static_cast<uint8*>(realloc(block, size_t(n)));
            if (!grown) throw YException(YString(), YString("Out of memory."), 0);
            block = grown;
            blockSize_ = n;
        }
        if (n > 0 && stream->Read(block, n) < n) ThrowSamples();
        YConvertToFloat(buffer, block, n, bits, channels, floatData);
    }
    remaining -= n;
    return ends;
}

void YWriteWaveFile(YStream* stream, int32 channels, int32 sampleRate, int32 frames, const void* data,
                    const YString& text, int32 bits, bool floatSamples) {
    const int64 dataSize = int64(frames) * channels * (bits / 8);
    // Extends 24-bit data to a multiple of 4 bytes using whole 3-byte samples: 9 bytes get 3 more,
    // 6 get 6 and 3 get 9. Unlike the RIFF pad byte, these bytes count in the data size.
    const int64 pad = bits == 24 ? (dataSize % 4) * 3 : 0;
    YSharedBuffer textBytes;
    int64 textSize = 0;
    if (text.Length() != 0) {
        textBytes = text.EncodeUtf8(true);
        textSize = textBytes.Size();
    }
    // A chunk of odd size is followed by a pad byte that its size leaves out.
    const int64 textPad = textSize & 1;
    const int64 dataPad = (dataSize + pad) & 1;
    // The 36 bytes are "WAVE" (4), the format chunk (24) and the data chunk's header (8). Five
    // 8-bit mono frames give 36 + 5 + 1 = 42.
    int64 riffSize = 36 + dataSize + pad + dataPad;
    if (textSize) riffSize += 8 + textSize + textPad;
    // Checked before the first write, so a refused call leaves the stream untouched.
    if (dataSize < 0 || riffSize > int64(UINT32_MAX) || dataSize + pad > INT32_MAX)
        throw YException(YString(), YString("The audio data is too large for a WAV file."), 0);
    uint8 head[36];
    memcpy(head, "RIFF", 4);
    Put32(head + 4, uint32(riffSize));
    memcpy(head + 8, "WAVE", 4);
    PutFormatChunk(head + 12, channels, sampleRate, bits, floatSamples);
    stream->Write(head, 36);
    if (textSize) {
        uint8 chunk[8];
        memcpy(chunk, "SRVA", 4);
        Put32(chunk + 4, uint32(textSize));
        stream->Write(chunk, 8);
        stream->Write(textBytes.Data(), int32(textSize));
        if (textPad) YStream::WriteBytes(*stream, 0, 1);
    }
    uint8 chunk[8];
    memcpy(chunk, "data", 4);
    Put32(chunk + 4, uint32(dataSize + pad));
    stream->Write(chunk, 8);
    if (dataSize > 0) stream->Write(data, int32(dataSize));
    if (pad > 0) YStream::WriteBytes(*stream, 0, int32(pad));
    if (dataPad) YStream::WriteBytes(*stream, 0, 1);
}

void YWaveWriter::Begin(YStream* s, int32 ch, int32 rate, int32 b, bool isFloat) {
    // Completes the header of a stream that is still open before its fields are overwritten.
    Finish();
    stream = s;
    channels = ch;
    sampleRate = rate;
    bits = b;
    floatData = isFloat;
    // Must be 0 before WriteHeader, which derives the sizes from it.
    framesWritten = 0;
    WriteHeader();
}

void YWaveWriter::WriteHeader() {
    const uint32 dataSize = uint32(framesWritten) * uint32(channels) * uint32(bits / 8);
    uint8 head[44];
    memcpy(head, "RIFF", 4);
    Put32(head + 4, 36 + dataSize + (dataSize & 1));
    memcpy(head + 8, "WAVE", 4);
    PutFormatChunk(head + 12, channels, sampleRate, bits, floatData);
    memcpy(head + 36, "data", 4);
    Put32(head + 40, dataSize);
    stream->Write(head, 44);
}

void YWaveWriter::Append(const YAudioBuffer& buffer) {
    if (!stream) throw YException(YString(), YString("No WAV stream is open."), 0);
    void* block = nullptr;
    // The converter allocates the block and this method frees it, also when the write throws.
    // Frames are counted only after a successful write, so the final header does not include a
    // failed block.
    const int32 bytes = YConvertSamples(buffer, &block, true, true, bits, floatData);
    try {
        if (bytes > 0) stream->Write(block, bytes);
    } catch (...) {
        free(block);
        throw;
    }
    free(block);
    framesWritten += buffer.length;
}

// Must be called explicitly, since the writer has no destructor to do it and the sizes would stay
// 0. The pad byte is written first, while the stream still stands at the end of the data. A second
// call does nothing.
void YWaveWriter::Finish() {
    if (!stream) return;
    // The pad byte after odd data, which the data size leaves out.
    if ((uint32(framesWritten) * uint32(channels) * uint32(bits / 8)) & 1) YStream::WriteBytes(*stream, 0, 1);
    stream->Seek(0, YStream::kBegin);
    WriteHeader();
    stream = nullptr;
}
