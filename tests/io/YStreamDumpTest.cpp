/*
 * Checks the text produced when a stream's bytes are dumped as a C array. The dump makes one read
 * for each output line, and it throws if the stream yields fewer bytes than GetSize reports or if
 * a read fails.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"
#include "tests/io/YTestStreams.h"

namespace {

TEST(YStreamDump, DecimalAndHexadecimalLines) {
    YTestMemoryStream stream({1, 2, 255});
    EXPECT_EQ(U16(stream.DumpAsCArray(YString(""), YString("data"), 16, false, YString("  "))),
              u"unsigned char data[3] = {\n  1,2,255\n};");
    YTestMemoryStream again({1, 2, 255});
    EXPECT_EQ(U16(again.DumpAsCArray(YString(""), YString("data"), 16, true, YString("  "))),
              u"unsigned char data[3] = {\n  0x01,0x02,0xFF\n};");
}

TEST(YStreamDump, PrefixAndLineBreaks) {
    YTestMemoryStream stream({10, 11, 12, 13, 14});
    EXPECT_EQ(U16(stream.DumpAsCArray(YString("static const"), YString("t"), 2, true, YString("\t"))),
              u"static const unsigned char t[5] = {\n\t0x0A,0x0B,\n\t0x0C,0x0D,\n\t0x0E\n};");
    // The last read asks for just the one byte that is left, 5 - 2 * 2.
    EXPECT_EQ(stream.reads, (std::vector<int32>{2, 2, 1}));
    // Four bytes at two per line fill the last line exactly: no comma follows the final 4 and no
    // empty line comes after it.
    YTestMemoryStream even({1, 2, 3, 4});
    EXPECT_EQ(U16(even.DumpAsCArray(YString(""), YString("e"), 2, false, YString(""))),
              u"unsigned char e[4] = {\n1,2,\n3,4\n};");
}

TEST(YStreamDump, EmptyStream) {
    YTestMemoryStream stream;
    // Without data there is no data line, not even a blank one, and the closing brace follows
    // directly.
    EXPECT_EQ(U16(stream.DumpAsCArray(YString(""), YString("none"), 8, false, YString("  "))),
              u"unsigned char none[0] = {\n};");
}

// Reports more bytes than it delivers.
class ShortStream : public YTestMemoryStream {
public:
    ShortStream() : YTestMemoryStream({1, 2}) {}
    // At 4 bytes per line the first read wants 4 bytes and gets 2, which has to end in an
    // exception.
    int64 GetSize() override { return 5; }
};

TEST(YStreamDump, RefusesBadInputAndShortStreams) {
    ShortStream shortStream;
    EXPECT_THROW(shortStream.DumpAsCArray(YString(""), YString("s"), 4, false, YString("")), YException);
    YTestMemoryStream stream({1});
    try {
        stream.DumpAsCArray(YString(""), YString("s"), 0, false, YString(""));
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), YException::kInvalidArgument);
    }
    // The stream's own failures pass through.
    YTestMemoryStream failing({1, 2, 3});
    failing.failReadAfter = 0;
    EXPECT_THROW(failing.DumpAsCArray(YString(""), YString("f"), 4, false, YString("")), YException);
}

}  // namespace
