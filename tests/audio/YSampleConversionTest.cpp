#include "audio/YSampleConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/YAudioBuffer.h"
#include "core/YException.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

std::vector<uint8> Pack(const std::vector<std::vector<float>>& channels, int32 bits, bool clip, bool isFloat = false) {
    YAudioBuffer b;
    b.SetFormat(int32(channels.size()), int32(channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i) b.data[c][i] = channels[c][i];
    void* block = nullptr;
    const int32 n = YConvertSamples(b, &block, clip, true, bits, isFloat);
    std::vector<uint8> out(static_cast<uint8*>(block), static_cast<uint8*>(block) + n);
    free(block);
    return out;
}

std::vector<uint8> Le(std::initializer_list<uint32> words, int width) {
    std::vector<uint8> out;
    for (uint32 w : words)
        for (int k = 0; k < width; ++k) out.push_back(uint8(w >> (8 * k)));
    return out;
}

std::vector<uint8> FloatBytes(float f) {
    std::vector<uint8> out(4);
    memcpy(out.data(), &f, 4);
    return out;
}

TEST(YConvertSamples, PackingTable) {
    struct Case {
        const char* what;
        std::vector<std::vector<float>> channels;
        int32 bits;
        bool clip;
        bool isFloat;
        std::vector<uint8> expected;
    } cases[] = {
        {"8-bit scale", {{-1.0f, 0.0f, 1.0f}}, 8, false, false, {0, 127, 254}},
        {"8-bit clipped", {{1.5f, -2.0f}}, 8, true, false, {254, 0}},
        {"16-bit stereo truncates", {{0.99999f}, {0.99999f}}, 16, true, false, Le({32766, 32766}, 2)},
        {"16-bit clipped", {{1.5f, -1.5f}}, 16, true, false, Le({32767, uint32(-32767)}, 2)},
        {"16-bit interleaves", {{0.5f, 0.0f}, {-0.5f, 1.0f}}, 16, false, false,
         Le({16383, uint32(-16383), 0, 32767}, 2)},
        {"24-bit", {{0.5f, -1.0f}}, 24, false, false, {0xFF, 0xFF, 0x3F, 0x01, 0x00, 0x80}},
        {"24-bit clipped", {{3.0f}}, 24, true, false, {0xFF, 0xFF, 0x7F}},
        {"32-bit float unclipped", {{1.5f}}, 32, true, true, FloatBytes(1.5f)},
        {"32-bit integer mono clipped", {{2.0f, -1.0f}}, 32, true, false,
         Le({2147483520u, uint32(-2147483520)}, 4)},
        {"32-bit integer stereo", {{0.5f}, {-0.25f}}, 32, false, false,
         Le({1073741760u, uint32(-536870880)}, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(Pack(c.channels, c.bits, c.clip, c.isFloat), c.expected) << c.what;
}

TEST(YConvertSamples, TwentyFourBitBlockHasThreeSpareBytesNotCounted) {
    YAudioBuffer b;
    b.SetFormat(1, 3);
    for (int i = 0; i < 3; ++i) b.data[0][i] = 0.5f;
    void* block = nullptr;
    EXPECT_EQ(YConvertSamples(b, &block, false, true, 24, false), 9);
    EXPECT_EQ(static_cast<uint8*>(block)[9], 0);
    free(block);
}

TEST(YConvertToFloat, UnpackingTable) {
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        int32 bits;
        int32 channels;
        bool isFloat;
        std::vector<std::vector<float>> expected;
    } cases[] = {
        {"8-bit", {127, 254, 0}, 8, 1, false, {{0.0f, 1.0f, -127 * 0.007874015718698502f}}},
        {"16-bit stereo", Le({32767, uint32(-32767)}, 2), 16, 2, false, {{1.0f}, {-1.0f}}},
        {"16-bit partial frame lost", {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00, 0x00}, 16, 2, false, {{1.0f}, {-1.0f}}},
        {"24-bit sign extended", {0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F}, 24, 1, false, {{-1.0f, 1.0f}}},
        {"32-bit float", FloatBytes(1.5f), 32, 1, true, {{1.5f}}},
        {"32-bit integer mono", Le({2147483520u}, 4), 32, 1, false, {{1.0f}}},
        {"32-bit integer stereo", Le({1073741760u, uint32(-2147483520)}, 4), 32, 2, false, {{0.5f}, {-1.0f}}},
    };
    for (const Case& c : cases) {
        YAudioBuffer b;
        YConvertToFloat(b, c.bytes.data(), int32(c.bytes.size()), c.bits, c.channels, c.isFloat);
        ASSERT_EQ(b.channelCount, int32(c.expected.size())) << c.what;
        for (size_t ch = 0; ch < c.expected.size(); ++ch)
            EXPECT_EQ(std::vector<float>(b.data[ch], b.data[ch] + b.length), c.expected[ch]) << c.what;
    }
}

TEST(YConvertToFloat, MisalignedMonoDataGivesTheSameValues) {
    std::vector<uint8> bytes(1 + 8);
    const std::vector<uint8> words = Le({16384u << 16, 0x80000000u}, 4);
    std::copy(words.begin(), words.end(), bytes.begin() + 1);
    YAudioBuffer aligned, shifted;
    YConvertToFloat(aligned, words.data(), 8, 32, 1, false);
    YConvertToFloat(shifted, bytes.data() + 1, 8, 32, 1, false);
    EXPECT_EQ(std::vector<float>(shifted.data[0], shifted.data[0] + 2),
              std::vector<float>(aligned.data[0], aligned.data[0] + 2));
    EXPECT_EQ(aligned.data[0][0], 0.50000006f);
    YConvertToFloat(shifted, bytes.data() + 1, 4, 16, 1, false);
    EXPECT_EQ(shifted.data[0][1], 16384 * 3.0518509447574615e-05f);
}

// Less than one whole frame (a short data chunk) converts to no frames,
// whatever the data pointer is.
TEST(YConvertToFloat, PartialFrameGivesNoFrames) {
    const uint8 bytes[3] = {1, 2, 3};
    for (int32 channels : {1, 2}) {
        YAudioBuffer b;
        YConvertToFloat(b, bytes, channels == 1 ? 1 : 3, 16, channels, false);
        EXPECT_EQ(b.length, 0);
        YConvertToFloat(b, nullptr, 0, 24, channels, false);
        EXPECT_EQ(b.length, 0);
    }
    float out[1] = {7.0f};
    YConvertChannelToFloat(out, nullptr, 0, 16, false);
    YConvertChannelToFloat(out, bytes, 1, 16, false);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(YConvertChannelToFloat, SixteenAndThirtyTwoBits) {
    const std::vector<uint8> bytes = Le({16384u << 16, 0x80000000u}, 4);
    float out[2];
    YConvertChannelToFloat(out, bytes.data(), 8, 32, false);
    EXPECT_EQ(out[0], 0.50000006f);
    EXPECT_EQ(out[1], -1.0000001f);
    const std::vector<uint8> shorts = Le({32767}, 2);
    YConvertChannelToFloat(out, shorts.data(), 2, 16, false);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(YSampleConversion, UnsupportedWidthsAndChannelCounts) {
    YAudioBuffer b;
    b.SetFormat(1, 2);
    void* block = nullptr;
    uint8 bytes[16] = {};
    float out[4];
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { YConvertSamples(b, &block, false, true, 12, false); }, "Unsupported audio format to convert to."},
        {[&] { YConvertToFloat(b, bytes, 16, 12, 1, false); }, "Invalid source bitrate."},
        {[&] { YConvertToFloat(b, bytes, 16, 0, 1, false); }, "Invalid source bitrate."},
        {[&] { YConvertToFloat(b, bytes, 16, 16, 0, false); }, "Invalid channel count."},
        {[&] { YConvertToFloat(b, bytes, 16, 8, 9, false); }, "Invalid channel count."},
        {[&] { YConvertChannelToFloat(out, bytes, 16, 4, false); }, "Invalid source bitrate."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "nothing thrown for " << c.message;
        } catch (const YException& e) {
            EXPECT_EQ(U8(e.Message()), c.message);
            EXPECT_EQ(e.Code(), 0);
        }
    }
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(b.length, 2);
}

}  // namespace
