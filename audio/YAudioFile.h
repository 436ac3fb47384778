#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YAudioBuffer;
class YStream;

// Reading and writing whole audio files into and out of a YAudioBuffer.
// Readers throw YException with code 0x100 and a message that begins
// "Invalid file contents. ". Path forms open the file, call the stream form
// and close the file also when it throws.
class YAudioFile {
public:
    static void LoadWAV(YAudioBuffer& buffer, YStream* stream);
    static void LoadWAV(YAudioBuffer& buffer, const YString& path);
    static void SaveWAV(const YAudioBuffer& buffer, YStream* stream, const YString& text);
    static void SaveWAV(const YAudioBuffer& buffer, const YString& path, const YString& text);

    static void LoadAIFF(YAudioBuffer& buffer, YStream* stream);
    static void LoadAIFF(YAudioBuffer& buffer, const YString& path);

    // The framework's own format: a 60-byte "YAF1" header, then planar int32
    // samples at full scale.
    static void LoadYAF(YAudioBuffer& buffer, YStream* stream);
    static void LoadYAF(YAudioBuffer& buffer, const YString& path);
    static void SaveYAF(YAudioBuffer& buffer, YStream* stream);
    static void SaveYAF(YAudioBuffer& buffer, const YString& path);

    static void LoadFLAC(YAudioBuffer& buffer, YStream* stream);
    static void LoadFLAC(YAudioBuffer& buffer, const YString& path);
    static void LoadFLACFile(YAudioBuffer& buffer, const YString& path);

    // By extension ("flac", "wav", "aif…", "yaf"), else every reader in turn.
    static void Load(YAudioBuffer& buffer, const YString& path);
    // YAF, then WAV, then AIFF; returns the samples per channel loaded.
    static int32 LoadFromStream(YAudioBuffer& buffer, YStream* stream);

    // "Invalid file contents. " and the text (both translated), code 0x100.
    [[noreturn]] static void ThrowInvalidContents(const char* text);
    // Bytes from the position to the end, or -1 when the stream cannot say.
    static int64 RemainingBytes(YStream* stream);
};

// The 80-bit IEEE extended value of 10 big-endian bytes.
double YConvertFromIeeeExtended(const uint8* bytes);
