/*
 * Drives YTextReader and YTextWriter over memory streams to pin how lines are decoded and encoded
 * by the codec a label names. Open ties a reader or writer to a stream and a codec; lines then
 * pass through a byte buffer, and the writer's Flush sends what is left and ends the tie. The
 * sizes recorded by the test stream show when buffered bytes really reach it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YCodecRegistry.h"
#include "core/YException.h"
#include "io/YStream.h"
#include "tests/io/YTestStreams.h"

namespace {

YTestMemoryStream StreamOf(const std::string& bytes) {
    return YTestMemoryStream(std::vector<uint8>(bytes.begin(), bytes.end()));
}

std::string Written(const YTestMemoryStream& stream) {
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

std::u16string U16(const YString& s) {
    std::u16string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += s.CharAt(i);
    return out;
}

YString Chars(const std::u16string& s) {
    YString out;
    out.AppendChars(s.data(), int32(s.size()));
    return out;
}

std::vector<std::u16string> AllLines(YTextReader& reader) {
    std::vector<std::u16string> lines;
    YString line;
    while (reader.ReadLine(line))
        lines.push_back(U16(line));
    // The call that reports the end must also clear the line, so no text of the previous one
    // remains.
    EXPECT_EQ(0, line.Length());
    return lines;
}

TEST(YTextBindingTest, TableCodecReadsLinesAcrossSmallBuffers) {
    // With fills of three bytes the "\r" ends one and the "\n" begins the next, and the pair must
    // still count as one line end. The final "x" has no line end and is returned as a line all the
    // same.
    YTestMemoryStream stream = StreamOf(std::string("ab\r\n\xC0\xC1\n\nx", 9));
    YTextReader reader;
    reader.Open(stream, "CP1251", 3);
    EXPECT_EQ(3, reader.buffer.Size());
    EXPECT_EQ((std::vector<std::u16string>{u"ab", u"\u0410\u0411", u"", u"x"}), AllLines(reader));
}

TEST(YTextBindingTest, ChangingTheEncodingKeepsTheBufferedBytes) {
    YTestMemoryStream stream = StreamOf("<?xml encoding=\"KOI8-R\"?>\n\xE1\xE2\n");
    YTextReader reader;
    // The buffer is larger than the input, so the second line may already be buffered when the
    // encoding changes. Its bytes must therefore be decoded only when the line is read.
    reader.Open(stream, "utf-8", 1024);
    YString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(u"<?xml encoding=\"KOI8-R\"?>", U16(line));
    const int32 position = reader.position;
    reader.SetEncoding("koi8-r");
    EXPECT_EQ(position, reader.position);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(u"\u0410\u0411", U16(line));
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(YTextBindingTest, OpeningFailsForUnknownLabelsMissingMarksAndEmptyBuffers) {
    YTestMemoryStream stream = StreamOf("AB");
    YTextReader reader;
    try {
        reader.Open(stream, "latin1", 16);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(u"No codec found for encoding latin1.", U16(e.Message()));
    }
    // A failed Open must not leave a codec behind.
    EXPECT_EQ(nullptr, reader.codec);
    EXPECT_THROW(reader.Open(stream, "utf-16", 16), YException);  // "AB" is no byte-order mark
    try {
        reader.Open(stream, "", 0);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(YException::kInvalidArgument, e.Code());
    }
}

TEST(YTextBindingTest, Utf16ReaderConsumesItsMark) {
    // The literal is split because the "A" would otherwise be read as another digit of the hex
    // escape, and the length is given because the text contains NUL bytes.
    YTestMemoryStream stream = StreamOf(std::string("\xFF\xFE" "A\0\n\0B\0", 8));
    YTextReader reader;
    reader.Open(stream, "UTF16", 64);
    EXPECT_EQ((std::vector<std::u16string>{u"A", u"B"}), AllLines(reader));
}

TEST(YTextBindingTest, WriterHoldsBytesUntilFlushOrOverflow) {
    YTestMemoryStream stream;
    {
        YTextWriter writer;
        writer.Open(stream, "latin2");
        EXPECT_TRUE(stream.writes.empty());  // no header for code pages
        writer.Write(Chars(u"\u0104\u00E9"));  // U+00E9 is in ISO-8859-2 too
        // The euro sign is not: the line is refused and nothing of it is kept.
        EXPECT_THROW(writer.WriteLine(Chars(u"!\u20AC")), YException);
        // The refused line began with "!", which can be encoded, so that byte has to be dropped
        // again: the output below holds a single "!".
        writer.WriteLine(Chars(u"!"));
        EXPECT_TRUE(stream.writes.empty());
        writer.Flush();
        // Flush also lets go of the stream and the codec, so the writer needs another Open before
        // it can write again.
        EXPECT_EQ(nullptr, writer.stream);
        EXPECT_EQ(nullptr, writer.codec);
    }
    EXPECT_EQ("\xA1\xE9!\n", Written(stream));

    YTestMemoryStream big;
    YTextWriter writer;
    writer.Open(big, "windows-1252");
    writer.Write(YString::FromText(std::string(1024, 'a').c_str()));
    EXPECT_TRUE(big.writes.empty());
    // The buffer holds exactly 1024 bytes and is sent only when one more has to fit.
    writer.Write(Chars(u"\u20AC"));  // the 1025th byte pushes out the first 1024
    EXPECT_EQ(std::vector<int32>{1024}, big.writes);
    writer.Flush();
    EXPECT_EQ((std::vector<int32>{1024, 1}), big.writes);
    EXPECT_EQ('\x80', char(big.Bytes().back()));
}

TEST(YTextBindingTest, Utf16WriterWritesItsMarkWhenOpened) {
    YTestMemoryStream stream;
    YTextWriter writer;
    writer.Open(stream, "utf-16");
    // Opening alone already writes to the stream here, unlike with the code pages above.
    EXPECT_EQ((std::vector<int32>{1, 1}), stream.writes);  // one Write per mark byte
    writer.WriteLine(YString("A"));
    writer.Flush();
    EXPECT_EQ(std::string("\xFF\xFE" "A\0\n\0", 6), Written(stream));
}

}  // namespace
