/*
 * Renders client blocks through the audio file device into a memory stream and compares the result
 * with WAV bytes built by hand. Open checks the settings, prepares the buffers and announces the
 * format to the client. Render then asks the client for blocks until it returns nonzero, stores
 * them as 16-bit samples and goes back to complete the header. ProcessBlock runs a single block
 * without needing a stream, which the recording test relies on. Settings take effect at Open, so
 * the fields are set before it.
 */
#include "audio/YAudioDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/YAudioFile.h"
#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

using Bytes = std::string;
// Least significant byte first whatever the host order; the casts drop the higher bits. Negative
// samples go in as uint32: -8191 is 0xFFFFE001, from which Le16 makes 01 E0.
Bytes Le32(uint32 v) { return Bytes{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
Bytes Le16(uint32 v) { return Bytes{char(v), char(v >> 8)}; }

// A client that fills each block through `fill` and ends after `blocks`.
class Client : public YAudioDeviceCallback {
public:
    int32 blocks = 1;
    int32 calls = 0;
    int32 formatCalls = 0;
    int32 formatBits = 0, formatRate = 0, formatCount = 0, formatChannels = 0;
    std::function<void(YAudioBuffer*, int32)> fill;

    void OnFormat(int32 sampleRate, int32 bufferCount, int32 channels, int32 bits) override {
        ++formatCalls;
        formatRate = sampleRate;
        formatCount = bufferCount;
        formatChannels = channels;
        formatBits = bits;
    }
    // fill sees the zero-based call number, as calls goes up after it. Returning 1 ends the
    // stream, but the block just filled still counts: with blocks = 2, both are rendered.
    int32 Process(YAudioBuffer* buffer) override {
        if (fill) fill(buffer, calls);
        ++calls;
        return calls >= blocks ? 1 : 0;
    }
};

// Puts the position back after reading from the start, so looking at the bytes does not disturb
// the stream.
Bytes DeviceBytes(YMemoryStream& s) {
    const int64 position = s.GetPosition();
    Bytes bytes(size_t(s.GetSize()), '\0');
    s.Seek(0, YStream::kBegin);
    const int32 got = s.Read(&bytes[0], int32(bytes.size()));
    bytes.resize(size_t(got));
    s.Seek(position, YStream::kBegin);
    return bytes;
}

// Catches YException alone; another exception fails the test. The marker text turns a missing
// refusal into a readable mismatch of messages.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return U8(e.Message());
    }
    return "(no exception)";
}

// Two blocks of three stereo frames after five bytes already in the
// stream: every byte of the result, the header rewritten in place, the
// samples clipped before scaling and truncated, the shortened second block
// padded with silence.
TEST(YAudioFileDevice, RendersAWaveStreamByteForByte) {
    YMemoryStream stream;
    stream.Write("hello", 5);
    YAudioFileDevice device(&stream);
    device.bufferSize = 3;
    device.sampleRate = 8000;
    Client client;
    client.blocks = 2;
    client.fill = [](YAudioBuffer* b, int32 call) {
        const float l0[3] = {0.5f, 1.5f, -0.25f}, r0[3] = {-1.5f, 0.0f, 1.0f};
        if (call == 0) {
            for (int i = 0; i < 3; ++i) {
                b->data[0][i] = l0[i];
                b->data[1][i] = r0[i];
            }
        } else {
            b->data[0][0] = 0.25f;
            b->data[1][0] = -1.0f;
            b->length = 1;
        }
    };
    device.Open(&client);
    device.Render();
    // Render leaves the stream just after the 44-byte header, not at the end of the data.
    EXPECT_EQ(stream.GetPosition(), 5 + 44);

    // Data size: 2 blocks * 3 frames * 2 channels * 2 bytes = 24; the RIFF size adds 36 header
    // bytes, and the byte rate is 8000 * 4 = 32000. Samples scale by 32767 and lose the fraction,
    // so 0.5 gives 16383.5 and is stored as 16383. The eight zero bytes are the two frames missing
    // from block 2.
    const Bytes expected = Bytes("hello") + "RIFF" + Le32(24 + 36) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(2) +
                           Le32(8000) + Le32(32000) + Le16(4) + Le16(16) + "data" + Le32(24) +
                           // block 1: (16383, -32767) (32767, 0) (-8191, 32767)
                           Le16(16383) + Le16(uint32(-32767)) + Le16(32767) + Le16(0) + Le16(uint32(-8191)) +
                           Le16(32767) +
                           // block 2: (8191, -32767) then silence
                           Le16(8191) + Le16(uint32(-32767)) + Bytes(8, '\0');
    EXPECT_EQ(DeviceBytes(stream), expected);
    EXPECT_EQ(client.calls, 2);
}

// The defaults: one block of 1024 stereo frames, 4096 data bytes; the
// stream reads back as a WAV file.
TEST(YAudioFileDevice, SingleBlockWithDefaults) {
    YMemoryStream stream;
    YAudioFileDevice device(&stream);
    EXPECT_EQ(device.bufferSize, 1024);
    Client client;
    client.fill = [](YAudioBuffer* b, int32) {
        for (int32 i = 0; i < b->length; ++i) b->data[0][i] = b->data[1][i] = float(i % 64) / 64.0f;
    };
    device.Open(&client);
    // 1024 / 44100 s is 23.2 ms, cut to whole milliseconds.
    EXPECT_EQ(device.latency, 23);
    EXPECT_EQ(device.blockBytes, 4096);
    device.Render();
    EXPECT_EQ(stream.GetPosition(), 44);
    const Bytes bytes = DeviceBytes(stream);
    ASSERT_EQ(bytes.size(), 44u + 4096u);
    EXPECT_EQ(bytes.substr(4, 4), Le32(4096 + 36));
    EXPECT_EQ(bytes.substr(40, 4), Le32(4096));

    stream.Seek(0, YStream::kBegin);
    YAudioBuffer loaded;
    YAudioFile::LoadWAV(loaded, &stream);
    EXPECT_EQ(loaded.channelCount, 2);
    EXPECT_EQ(loaded.length, 1024);
    EXPECT_EQ(loaded.sampleRate, 44100);
    // One 16-bit step is about 3e-5, so the tolerance covers the loss from storing the value.
    EXPECT_NEAR(loaded.data[1][63], 63.0f / 64.0f, 1e-4);
}

TEST(YAudioFileDevice, OpenForcesSixteenBitsAndBindsTheClient) {
    YMemoryStream stream;
    YAudioFileDevice device(&stream);
    // Open overrules this value before it tells the client the format.
    device.bits = 24;
    device.channels = 1;
    device.bufferCount = 3;
    device.sampleRate = 22050;
    Client client;
    device.Open(&client);
    EXPECT_EQ(client.formatBits, 16);
    EXPECT_EQ(client.formatRate, 22050);
    EXPECT_EQ(client.formatCount, 3);
    EXPECT_EQ(client.formatChannels, 1);
    EXPECT_EQ(client.device, &device);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device.buffers[i].length, 1024) << i;
        EXPECT_EQ(device.buffers[i].channelCount, 1) << i;
        EXPECT_EQ(device.buffers[i].sampleRate, 22050) << i;
    }
    EXPECT_EQ(device.buffers[3].length, 0);
    device.Render();
    const Bytes bytes = DeviceBytes(stream);
    EXPECT_EQ(bytes.substr(32, 4), Le16(2) + Le16(16));  // block align, bits
    // One block of 1024 mono frames * 2 bytes: the client's return value ends the rendering, not
    // the number of buffers.
    EXPECT_EQ(bytes.size(), 44u + 2048u);

    // Opening again replaces the sample block; closing releases everything
    // and may be repeated.
    device.Open(&client);
    EXPECT_EQ(client.formatCalls, 2);
    device.Close();
    device.Close();
    EXPECT_EQ(device.sampleBlock, nullptr);
    EXPECT_EQ(device.buffers[0].length, 0);
}

TEST(YAudioFileDevice, Latency) {
    struct Case {
        int32 frames, rate, latency;
    };
    for (const Case& c : {Case{1024, 44100, 23}, Case{4096, 44100, 92}, Case{480, 48000, 10}}) {
        // Open works without a stream. 4096 / 44100 s is 92.9 ms and gives 92, so the latency is
        // truncated, not rounded.
        YAudioFileDevice device(nullptr);
        device.bufferSize = c.frames;
        device.sampleRate = c.rate;
        Client client;
        device.Open(&client);
        EXPECT_EQ(device.latency, c.latency) << c.frames;
    }
}

TEST(YAudioFileDevice, Refusals) {
    YMemoryStream stream;
    Client client;
    {
        YAudioFileDevice device(nullptr);
        device.Open(&client);
        EXPECT_EQ(MessageOf([&] { device.Render(); }), "Audio file device has not been initialized.");
        // The missing stream is noticed before the client is asked for a block.
        EXPECT_EQ(client.calls, 0);
        EXPECT_EQ(MessageOf([&] { device.Pause(); }), "Audio-file device cannot be paused.");
        EXPECT_EQ(MessageOf([&] { device.Resume(); }), "Audio-file device cannot be resumed.");
    }
    {
        YAudioFileDevice device(&stream);
        EXPECT_EQ(MessageOf([&] { device.Render(); }), "Audio device is not open.");
        EXPECT_EQ(MessageOf([&] { device.ProcessBlock(); }), "Audio device is not open.");
        device.bufferCount = 65;
        EXPECT_EQ(MessageOf([&] { device.Open(&client); }), "Invalid buffer count.");
        // Back to a valid count, so that the sample rate is what gets refused next.
        device.bufferCount = 1;
        device.sampleRate = 0;
        EXPECT_EQ(MessageOf([&] { device.Open(&client); }), "Invalid sample rate.");
    }
    // Refused calls must not leave a header or other bytes behind.
    EXPECT_EQ(stream.GetSize(), 0);
    {
        // A client that lengthens the block past the sample block is refused
        // instead of writing beyond it.
        YAudioFileDevice device(&stream);
        // The sample block holds 4 frames * 4 bytes = 16 bytes, while the client's 4000 frames
        // would need 16000.
        device.bufferSize = 4;
        Client grower;
        grower.fill = [](YAudioBuffer* b, int32) { b->SetFormat(2, 4000); };
        device.Open(&grower);
        EXPECT_EQ(MessageOf([&] { device.Render(); }), "The audio block does not match the device format.");
    }
}

TEST(YAudioDevice, ChannelNamesRecordingAndSettings) {
    YAudioFileDevice device(nullptr);
    EXPECT_EQ(U8(device.GetChannelName(0)), "Undefined");
    // The index is checked against bufferCount: 1 is refused here and accepted once the count is
    // 2. A valid index without a stored name gives "Undefined".
    EXPECT_EQ(MessageOf([&] { device.GetChannelName(1); }), "Invalid channel index to get info about.");
    EXPECT_EQ(MessageOf([&] { device.GetChannelName(-1); }), "Invalid channel index to get info about.");
    device.bufferCount = 2;
    device.channelNames.Add(new YString("Left"));
    EXPECT_EQ(U8(device.GetChannelName(0)), "Left");
    EXPECT_EQ(U8(device.GetChannelName(1)), "Undefined");

    // Recording appends each processed block; Open empties the record.
    device.bufferCount = 1;
    device.bufferSize = 4;
    device.recording = true;
    Client client;
    client.fill = [](YAudioBuffer* b, int32 call) {
        for (int32 i = 0; i < 4; ++i) b->data[0][i] = b->data[1][i] = float(call * 4 + i);
    };
    device.Open(&client);
    // The client's result is passed through. It is 1 from the first block on, yet stopping is left
    // to the caller, so a second call is processed too.
    EXPECT_EQ(device.ProcessBlock(), 1);
    EXPECT_EQ(device.ProcessBlock(), 1);
    ASSERT_EQ(device.record.length, 8);
    for (int32 i = 0; i < 8; ++i) EXPECT_EQ(device.record.data[1][i], float(i));
    device.ClearBuffers();
    // This sample held 4 + 3 = 7 from the second block.
    EXPECT_EQ(device.buffers[0].data[0][3], 0.0f);
    device.Open(&client);
    EXPECT_EQ(device.record.length, 0);
    EXPECT_EQ(device.record.channelCount, 2);

    YXmlItem settings;
    settings.SetAttribute(YString("devicetype"), YString("card"));
    settings.SetAttribute(YString("samplerate"), YString("48000"));
    // This type gives no device and throws nothing, so callers have to check for null.
    EXPECT_EQ(YAudioDevice::CreateFromSettings(settings), nullptr);
}

}  // namespace
