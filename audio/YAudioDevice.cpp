/*
 * Passes audio through a processing client block by block and renders it as 16-bit WAV. Open
 * checks the format fields, shapes the buffers and binds the client; ProcessBlock then lets the
 * client work on buffer 0 in place and, while recording, appends the result to the record buffer.
 * The file device adds a sample block into which Render converts the float samples before writing
 * them. Open must come before Render, and the output must be able to seek, because the header is
 * written twice.
 */
#include "audio/YAudioDevice.h"

#include <cstdlib>
#include <cstring>

#include "audio/YSampleConversion.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YStream.h"
#include "io/YXmlItem.h"

namespace {

[[noreturn]] void Throw(const YString& message) { throw YException(YString(), message, 0); }

// Stores the low byte first whatever the host's byte order, as RIFF numbers need: 0x1234 becomes
// 34 12.
void Put16(uint8* p, uint32 v) {
    p[0] = uint8(v);
    p[1] = uint8(v >> 8);
}
void Put32(uint8* p, uint32 v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The 44-byte header in the writes it goes out in (12, 24 and 8 bytes);
// the placeholder pass has every number zero.
void WriteHeader(YStream& stream, bool final, uint32 dataBytes, int32 channels, int32 sampleRate) {
    uint8 h[44] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    std::memcpy(h + 36, "data", 4);
    if (final) {
        const uint32 blockAlign = uint32(16 / 8 * channels);
        Put32(h + 4, dataBytes + 36);
        Put32(h + 16, 16);
        Put16(h + 20, 1);
        Put16(h + 22, uint32(channels));
        Put32(h + 24, uint32(sampleRate));
        // Bytes per second: 16-bit stereo has a block of 4 bytes, so 44100 Hz gives 176400.
        Put32(h + 28, blockAlign * uint32(sampleRate));
        Put16(h + 32, blockAlign);
        Put16(h + 34, 16);
        Put32(h + 40, dataBytes);
    }
    stream.Write(h, 12);
    stream.Write(h + 12, 24);
    stream.Write(h + 36, 8);
}

}  // namespace

YAudioDevice::YAudioDevice() {}

YAudioDevice::~YAudioDevice() { channelNames.Clear(); }

void YAudioDevice::Update() {}

void YAudioDevice::Open(YAudioDeviceCallback* client) {
    if (bufferCount < 1 || bufferCount > kMaxBuffers) Throw(YString("Invalid buffer count."));
    if (sampleRate < 1) Throw(YString("Invalid sample rate."));
    // The product is taken in 64 bits so that a large size cannot wrap around and pass the check.
    if (bufferSize < 0 || int64(bufferSize) * channels * 2 > INT32_MAX) Throw(YString("Invalid buffer size."));
    // Truncated to whole milliseconds: 4096 samples at 44100 Hz give 92.
    latency = int32(int64(bufferSize) * 1000 / sampleRate);
    PrepareBuffers();
    record.Free();
    record.channelCount = channels;
    record.sampleRate = sampleRate;
    // Bound once the buffers are ready and before OnFormat runs. A null client is accepted here,
    // but ProcessBlock then throws.
    callback = client;
    if (client) {
        client->device = this;
        client->OnFormat(sampleRate, bufferCount, channels, bits);
    }
}

int32 YAudioDevice::ProcessBlock() {
    if (!callback) Throw(YString("Audio device is not open."));
    const int32 result = callback->Process(&buffers[0]);
    if (recording) record.AppendFrom(buffers[0]);
    return result;
}

YString YAudioDevice::GetChannelName(int32 index) const {
    if (index < 0 || index >= bufferCount) Throw(YString("Invalid channel index to get info about."));
    if (index < channelNames.count) return *channelNames[index];
    return YTranslate(YString("Undefined"));
}

// Relies on the range check in Open: bufferCount is not clamped here as it is in ReleaseBuffers
// and ClearBuffers.
void YAudioDevice::PrepareBuffers() {
    for (int32 i = 0; i < bufferCount; ++i) {
        buffers[i].Free();
        buffers[i].sampleRate = sampleRate;
        buffers[i].SetFormat(channels, bufferSize);
    }
}

void YAudioDevice::ReleaseBuffers() {
    const int32 n = bufferCount < kMaxBuffers ? bufferCount : kMaxBuffers;
    for (int32 i = 0; i < n; ++i) buffers[i].Free();
}

YAudioDevice& YAudioDevice::ClearBuffers() {
    const int32 n = bufferCount < kMaxBuffers ? bufferCount : kMaxBuffers;
    for (int32 i = 0; i < n; ++i) buffers[i].Clear();
    return *this;
}

YAudioDevice* YAudioDevice::CreateFromSettings(const YXmlItem& settings) {
    const YString type = settings.GetAttribute(YString("devicetype"), YString());
    const int64 rate = YString::ParseDecimal(settings.GetAttribute(YString("samplerate"), YString("44100")));
    const int64 size = YString::ParseDecimal(settings.GetAttribute(YString("buffersize"), YString("4096")));
    const int64 prio = YString::ParseDecimal(settings.GetAttribute(YString("priority"), YString("5")));
    (void)type;
    (void)rate;
    (void)size;
    (void)prio;
    return nullptr;
}

YAudioFileDevice::YAudioFileDevice(YStream* stream) : output(stream) { bufferSize = 1024; }

YAudioFileDevice::~YAudioFileDevice() { YAudioFileDevice::Close(); }

void YAudioFileDevice::Open(YAudioDeviceCallback* client) {
    Close();
    // Set before the base Open, which reports bits to the client in OnFormat.
    if (bits != 16) bits = 16;
    YAudioDevice::Open(client);
    // The extra byte keeps the request above zero for an empty block, so a null result can only
    // mean failure.
    sampleBlock = static_cast<int16*>(std::malloc(size_t(bufferSize) * size_t(channels) * 2 + 1));
    if (!sampleBlock) Throw(YString("Out of memory."));
    blockBytes = bufferSize * channels * 2;
}

void YAudioFileDevice::Close() {
    // The callback stays bound after closing, so the null sample block is what makes Render refuse
    // a closed device. Freeing null does nothing, so Close may also run before the first Open.
    std::free(sampleBlock);
    sampleBlock = nullptr;
    ReleaseBuffers();
}

void YAudioFileDevice::Pause() { Throw(YTranslate(YString("Audio-file device cannot be paused."))); }

void YAudioFileDevice::Resume() { Throw(YTranslate(YString("Audio-file device cannot be resumed."))); }

void YAudioFileDevice::Render() {
    if (!output) Throw(YTranslate(YString("Audio file device has not been initialized.")));
    if (!sampleBlock || !callback) Throw(YString("Audio device is not open."));
    const int64 start = output->GetPosition();
    WriteHeader(*output, false, 0, channels, sampleRate);
    uint32 total = 0;
    int32 done;
    do {
        // A nonzero result ends the loop only after its own block has been written.
        done = ProcessBlock();
        const YAudioBuffer& block = buffers[0];
        // A client may shorten the block (the rest is silence) but never
        // change its shape beyond what the sample block holds.
        if (block.channelCount != channels || block.length > bufferSize || block.narrow)
            Throw(YString("The audio block does not match the device format."));
        // The header stores the data length plus 36 in 32 bits, so the sum is tested in 64 bits
        // before the block is written.
        if (uint64(total) + uint64(blockBytes) + 36 > 0xFFFFFFFFull)
            Throw(YString("The rendered audio is too large for a WAV stream."));
        void* out = sampleBlock;
        const int32 written = YConvertSamples(block, &out, true, false, 16, false);
        // The written count is in bytes. With 1024 stereo frames a block takes 4096 bytes; a
        // client that shortens it to 1000 frames fills 4000, and the other 96 become silence.
        std::memset(reinterpret_cast<uint8*>(sampleBlock) + written, 0, size_t(blockBytes - written));
        output->Write(sampleBlock, blockBytes);
        total += uint32(blockBytes);
    } while (done == 0);
    output->Seek(start, YStream::kBegin);
    WriteHeader(*output, true, total, channels, sampleRate);
}
