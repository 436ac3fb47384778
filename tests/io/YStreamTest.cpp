/*
 * Checks what the stream base class offers by itself. Operations a stream doesn't supply throw an
 * exception that names the service, while line reading, string writing, filling and forward
 * seeking are built from reads and writes. The recorded sizes of those calls show how each helper
 * splits its work.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "tests/io/YTestStreams.h"

namespace {

std::u16string U16(const YString& s) {
    std::u16string out;
    for (int32 i = 0; i < s.Length(); ++i) out.push_back(s.CharAt(i));
    return out;
}

// The length is found by looking for the terminator, so data with a zero byte in it has to be
// given as a vector instead.
std::vector<uint8> Bytes(const char* text) { return std::vector<uint8>(text, text + std::char_traits<char>::length(text)); }

TEST(YStream, MissingOperationsThrowNotImplemented) {
    YBareStream s;
    struct Case {
        std::function<void()> call;
        const char16_t* message;
    } cases[] = {
        {[&] { s.GetSubStream(); }, u"Service \"return substream\" is not implemented."},
        {[&] { s.Write("x", 1); }, u"Service \"write to stream\" is not implemented."},
        {[&] {
             char c;
             s.Read(&c, 1);
         },
         u"Service \"read from stream\" is not implemented."},
        {[&] { s.GetPosition(); }, u"Service \"get stream position\" is not implemented."},
        {[&] { s.Flush(); }, u"Service \"flush stream\" is not implemented."},
        {[&] { s.IsEnd(); }, u"Service \"end of stream test\" is not implemented."},
        {[&] { s.Truncate(); }, u"Service \"truncate stream\" is not implemented."},
        {[&] { s.GetSize(); }, u"Service \"stream size detection\" is not implemented."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), c.message);
            EXPECT_EQ(e.Code(), 1);
            EXPECT_EQ(e.Context().Length(), 0);
        }
    }
    // Unlike the calls above, this one has a default answer and doesn't throw.
    EXPECT_TRUE(s.IsOpen());
}

TEST(YStream, ThrowReadError) {
    try {
        YStream::ThrowReadError();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Could not read required data from stream.");
        EXPECT_EQ(e.Code(), 256);
    }
}

TEST(YStream, ReadLineByteByByte) {
    struct Case {
        const char* data;
        int32 size;
        // Each pair is the return value and the text. 0 means a line was completed, 1 that the
        // buffer filled up first, and 2 that the data ended with nothing to return. A last line
        // without a line feed still gives 0, but a lone carriage return is dropped and gives 2.
        // With size 2 there is room for one character and the terminator, so "abc" comes in three
        // parts and the line feed then yields an empty 0.
        std::vector<std::pair<int32, std::string>> lines;
    } cases[] = {
        {"ab\r\ncd", 256, {{0, "ab"}, {0, "cd"}, {2, ""}}},
        {"ab", 256, {{0, "ab"}, {2, ""}}},
        {"\r", 256, {{2, ""}}},
        {"\n\n", 256, {{0, ""}, {0, ""}, {2, ""}}},
        {"abc\n", 2, {{1, "a"}, {1, "b"}, {1, "c"}, {0, ""}, {2, ""}}},
    };
    for (const Case& c : cases) {
        YTestMemoryStream s(Bytes(c.data));
        for (const auto& expected : c.lines) {
            char buffer[256];
            EXPECT_EQ(s.ReadLine(buffer, c.size), expected.first) << c.data;
            EXPECT_EQ(std::string(buffer), expected.second) << c.data;
        }
    }
    // A NUL byte ends a line like a line feed.
    std::vector<uint8> withNul = {'a', 'b', 0, 'c', 'd'};
    YTestMemoryStream s(withNul);
    char buffer[8];
    EXPECT_EQ(s.ReadLine(buffer, 8), 0);
    EXPECT_EQ(std::string(buffer), "ab");
    EXPECT_EQ(s.ReadLine(buffer, 8), 0);
    EXPECT_EQ(std::string(buffer), "cd");
    // A buffer of one byte reads nothing.
    EXPECT_EQ(s.ReadLine(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0);
    // Five reads for the five bytes and one that found the end: ReadLine takes a single byte per
    // read, and the call with a one-byte buffer made none.
    EXPECT_EQ(s.reads.size(), 5u + 1u);
}

TEST(YStream, WriteStringAndLine) {
    YTestMemoryStream s;
    const char16 e[] = {0xE9, 0};
    s.WriteString(YString::FromWide(e));
    s.WriteString("");
    s.WriteLine("");
    EXPECT_EQ(s.Bytes(), (std::vector<uint8>{0xC3, 0xA9, 0x0A}));
    // An empty string still causes a write of length 0. WriteLine writes its text and the line
    // feed separately, which gives the last 0 and 1.
    EXPECT_EQ(s.writes, (std::vector<int32>{2, 0, 0, 1}));
}

TEST(YStream, WriteFillerInPieces) {
    YTestMemoryStream s;
    s.WriteFiller(2500);
    s.WriteFiller(-4);
    // 2500 is 1024 + 1024 + 452, and the negative count writes nothing.
    EXPECT_EQ(s.writes, (std::vector<int32>{1024, 1024, 452}));
    for (uint8 b : s.Bytes()) ASSERT_EQ(b, 0);
}

TEST(YStream, SeekMovesForwardByReading) {
    YTestMemoryStream s(std::vector<uint8>(3000, 7));
    s.Seek(100, YStream::kCurrent);
    EXPECT_EQ(s.GetPosition(), 100);
    s.Seek(2000, YStream::kBegin);
    EXPECT_EQ(s.GetPosition(), 2000);
    // The target is 3000 - 500 = 2500, which still lies ahead of 2000 and can be reached by
    // reading.
    s.Seek(-500, YStream::kEnd);
    EXPECT_EQ(s.GetPosition(), 2500);
    s.Seek(10000, YStream::kBegin);  // past the end: stops at the end
    EXPECT_EQ(s.GetPosition(), 3000);
    try {
        // The stream stands at 3000, so the start could only be reached by going back, which
        // reading can't do.
        s.Seek(0, YStream::kBegin);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Service \"backward seek in a stream\" is not implemented.");
        EXPECT_EQ(e.Code(), 1);
    }
    try {
        // An unknown origin is refused with its own code, 2, and not reported as a backward seek.
        s.Seek(0, 3);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Invalid seek origin.");
        EXPECT_EQ(e.Code(), 2);
    }
}

}  // namespace
