#pragma once
// The abstract audio device, which hands fixed-length blocks to a processing
// client one at a time, and the file device, which renders the client's
// blocks into a 16-bit PCM WAV stream.

#include "audio/YAudioBuffer.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"

class YAudioDevice;
class YStream;
class YXmlItem;

// The processing client of a device.
class YAudioDeviceCallback {
public:
    // Written by YAudioDevice::Open.
    YAudioDevice* device = nullptr;

    virtual ~YAudioDeviceCallback() {}
    virtual void OnFormat(int32 sampleRate, int32 bufferCount, int32 channels, int32 bits) = 0;
    // Fills the buffer in place; zero while more blocks follow, anything
    // else for the last block.
    virtual int32 Process(YAudioBuffer* buffer) = 0;
};

class YAudioDevice : public YObject {
public:
    static constexpr int32 kMaxBuffers = 64;

    bool state = false;
    int32 bufferSize = 4096;
    YAudioDeviceCallback* callback = nullptr;  // not owned
    int32 sampleRate = 44100;
    int32 bufferCount = 1;
    int32 channels = 2;
    int32 bits = 16;
    bool recording = false;
    int32 latency = 0;  // milliseconds, set by Open
    int32 priority = 3;
    YAudioBuffer buffers[kMaxBuffers];
    YAudioBuffer record;
    YList<YString, YItemType::Owned> channelNames;

    YAudioDevice();
    ~YAudioDevice() override;

    virtual void Update();
    // Prepares the buffers and the record buffer for the format fields and
    // binds the client. A buffer count outside 1..64, a sample rate below 1
    // or a block beyond 2 GB throws.
    virtual void Open(YAudioDeviceCallback* client);
    virtual void Close() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;

    // One block through the client (buffer 0), appended to the record buffer
    // while recording; returns the client's result.
    int32 ProcessBlock();
    YString GetChannelName(int32 index) const;
    void PrepareBuffers();
    void ReleaseBuffers();
    YAudioDevice& ClearBuffers();

    // Reads the device settings of the element; no device type can be made
    // from them, so the answer is always null.
    static YAudioDevice* CreateFromSettings(const YXmlItem& settings);

    YAudioDevice(const YAudioDevice&) = delete;
    YAudioDevice& operator=(const YAudioDevice&) = delete;
};

class YAudioFileDevice : public YAudioDevice {
public:
    YStream* output = nullptr;  // not owned
    int16* sampleBlock = nullptr;
    int32 blockBytes = 0;

    explicit YAudioFileDevice(YStream* stream);
    ~YAudioFileDevice() override;

    void Open(YAudioDeviceCallback* client) override;
    void Close() override;
    void Pause() override;
    void Resume() override;

    // Writes one WAV stream at the output's position from the client's
    // blocks until the client reports the last one, and leaves the output
    // just after the 44-byte header.
    void Render();
};
