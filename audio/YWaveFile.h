#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YAudioBuffer;
class YStream;

// Reads RIFF/WAVE sample data (integer PCM, tag 1, or IEEE float, tag 3)
// block by block. Chunks may come in any order that puts "fmt " before
// "data"; other chunks are skipped.
struct YWaveReader {
    int32 sampleFormat = 0;  // 0 integer samples, 1 float samples
    YStream* stream = nullptr;
    int32 channels = 0;
    int32 bits = 0;
    int32 dataLength = 0;
    int32 remaining = 0;
    int32 sampleRate = 0;
    uint8* block = nullptr;
    bool floatData = false;

    YWaveReader() {}
    explicit YWaveReader(YStream* stream);
    ~YWaveReader();
    YWaveReader(const YWaveReader&) = delete;
    YWaveReader& operator=(const YWaveReader&) = delete;

    // Parses the header and leaves the stream at the first sample byte.
    void ReadHeader(YStream* stream);
    // Reads up to the buffer's length of frames; true when the sample data
    // ends within this call.
    bool ReadSamples(YAudioBuffer& buffer);
    void Release();

private:
    int32 blockSize_ = 0;
};

// Writes a WAV stream block by block; Finish rewrites the 44-byte header
// with the final sizes.
struct YWaveWriter {
    YStream* stream = nullptr;
    int32 channels = 0;
    int32 bits = 0;
    int32 framesWritten = 0;
    int32 sampleRate = 0;
    bool floatData = false;

    void Begin(YStream* stream, int32 channels, int32 sampleRate, int32 bits, bool floatData);
    void WriteHeader();
    void Append(const YAudioBuffer& buffer);
    void Finish();
};

// Writes a whole WAV image from an interleaved block, with the private text
// chunk "SRVA" when the text is not empty.
void YWriteWaveFile(YStream* stream, int32 channels, int32 sampleRate, int32 frames, const void* data,
                    const YString& text, int32 bits, bool floatSamples);
