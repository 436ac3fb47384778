/*
 * Tests the text forms of plain data: bytes as hex, byte counts with a unit, and four-part
 * versions packed into 32 bits. The version tests run in both directions, and parsing must leave
 * its output alone when it refuses the text.
 */
#include "core/YDataText.h"

#include <gtest/gtest.h>

#include "core/YByteBuffer.h"
#include "tests/core/YStringTestUtil.h"

namespace {

TEST(YDataText, ByteBufferToHex) {
    uint8 bytes[] = {0x00, 0xAB, 0x7F, 0x10};
    YByteBuffer buffer;
    EXPECT_EQ(U16(buffer.ToHex()), u"");
    // The length given here, not the size of the array, decides how many bytes are written out.
    // Attaching again replaces the earlier range.
    buffer.Attach(bytes, 2);
    EXPECT_EQ(U16(buffer.ToHex()), u"00AB");
    buffer.Attach(bytes, 4);
    EXPECT_EQ(U16(buffer.ToHex()), u"00AB7F10");
}

// A larger unit is taken only from 2048 of the smaller one, and the rest is cut off: 2097151 /
// 1024 is just under 2048 and gives "2047 kB", while one byte more gives "2 MB". GB is the last
// unit, so 5000 GB stays as it is.
TEST(YDataText, FromByteSize) {
    const struct {
        int64 count;
        const char16_t* text;
    } cases[] = {
        {0, u"0 B"},          {-5, u"-5 B"},          {2047, u"2047 B"},     {2048, u"2 kB"},
        {2097151, u"2047 kB"}, {2097152, u"2 MB"},    {3221225472LL, u"3 GB"},
        {int64(5000) << 30, u"5000 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(U16(YString::FromByteSize(c.count)), c.text) << c.count;
}

TEST(YDataText, ParseVersion) {
    const struct {
        const char* text;
        int32 result;
        uint32 quad;
    } cases[] = {
        {"192.168.0.1", 0, 0xC0A80001u},
        {"255.255.255.255", 0, 0xFFFFFFFFu},
        {"0.0.0.0", 0, 0},
        {"1.2.3.4 extra", 0, 0x01020304u},
        {"192.168.0", 1, 0},
        {"1.2.3.x", 1, 0},
        {"", 1, 0},
        // Numbers that do not fit a byte are refused rather than spilled over the neighbour.
        {"1.2.3.300", 1, 0},
        {"1.2.256.3", 1, 0},
        {"1.-1.2.3", 1, 0},
        {"4294967297.0.0.1", 1, 0},
        {"99999999999999999999.0.0.1", 1, 0},
    };
    for (const auto& c : cases) {
        // A filler that no row expects as a result, so a partly stored version would show up after
        // a refusal.
        uint32 out = 0x5A5A5A5Au;
        EXPECT_EQ(YParseVersion(out, YString(c.text)), c.result) << c.text;
        EXPECT_EQ(out, c.result == 0 ? c.quad : 0x5A5A5A5Au) << c.text;
    }
}

TEST(YDataText, VersionToText) {
    EXPECT_EQ(U16(YVersionToText(0xC0A80001u)), u"192.168.0.1");
    EXPECT_EQ(U16(YVersionToText(0xFFFFFFFFu)), u"255.255.255.255");
    EXPECT_EQ(U16(YVersionToText(0)), u"0.0.0.0");
    uint32 back = 0;
    ASSERT_EQ(YParseVersion(back, YVersionToText(0x0A0B0C0Du)), 0);
    EXPECT_EQ(back, 0x0A0B0C0Du);
}

}  // namespace
