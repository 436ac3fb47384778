/*
 * Checks reading single characters through YStreamReader, either line by line from a text reader
 * or from one whole string, up to the end, where both calls return 0.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/YEncoding.h"
#include "io/YMLParser.h"
#include "io/YMemoryStream.h"

namespace {

TEST(YStreamReaderChars, PeekAndGetAcrossLines) {
    YMemoryStream stream;
    stream.Write("ab\n\nc", 5);
    stream.Seek(0, YStream::kBegin);
    YTextReader text;
    text.Open(stream, "utf-8", 16);
    YStreamReader in(&text);
    EXPECT_EQ(in.PeekChar(), u'a');
    EXPECT_EQ(in.PeekChar(), u'a');  // peeking does not move
    std::u16string got;
    // The end of "ab" gives no character of its own, so 'a' and 'b' are followed at once by the
    // empty line's zero, then 'c' and the zero for the end.
    for (int i = 0; i < 5; ++i) got += in.GetChar();
    // The empty line gives its terminator once.
    EXPECT_EQ(got, std::u16string(u"ab\0c", 4) + u'\0');
    EXPECT_TRUE(in.end);
    EXPECT_EQ(in.PeekChar(), 0);
    EXPECT_EQ(in.GetChar(), 0);
}

TEST(YStreamReaderChars, WholeTextWithoutReader) {
    YStreamReader in(YString("xy"));
    EXPECT_EQ(in.GetChar(), u'x');
    EXPECT_EQ(in.GetChar(), u'y');
    EXPECT_EQ(in.PeekChar(), 0);
    EXPECT_TRUE(in.end);
}

}  // namespace
