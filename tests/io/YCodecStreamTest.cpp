/*
 * Checks how codecs turn bytes into lines and text into bytes through YTextReader and YTextWriter,
 * with memory streams in place of files. The Attach helpers fill in the reader's or writer's
 * fields directly, which lets a test choose the reader's buffer size and so where a refill cuts
 * the data. ReadAll collects the result of each ReadLine up to the first false, and ExpectLines
 * compares that list. The writer tests look at the sizes of the single writes as well as the
 * bytes, since they depend on when the buffer is emptied. Small codecs defined here reach the line
 * handling shared by codecs without their own.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YCodecRegistry.h"
#include "core/YEncoding.h"
#include "core/YException.h"
#include "tests/io/YTestStreams.h"

namespace {

using Bytes = std::vector<uint8>;

// Copies unit by unit, so lone surrogates stay visible in a comparison and are not lost in a
// conversion.
std::u16string U16(const YString& s) {
    std::u16string out;
    for (int32 i = 0; i < s.Length(); ++i) out.push_back(s.CharAt(i));
    return out;
}

YString Wide(const std::u16string& units) {
    YString s;
    s.AppendChars(units.data(), static_cast<int32>(units.size()));
    return s;
}

// Puts the reader in the state of a freshly opened one: with filled and position at 0 the buffer
// holds nothing, and the first read has to go to the stream.
void Attach(YTextReader& reader, YStream& stream, YEncoding::Codec& codec, int32 bufferSize) {
    reader.source = &stream;
    reader.stream = &stream;
    reader.codec = &codec;
    reader.buffer.Resize(bufferSize);
    reader.filled = 0;
    reader.position = 0;
}

// The stream must outlive the writer, whose destructor still writes what is pending. The tests
// therefore declare the stream first.
void Attach(YTextWriter& writer, YStream& stream, YEncoding::Codec& codec) {
    writer.target = &stream;
    writer.stream = &stream;
    writer.codec = &codec;
    writer.buffer.Resize(YTextWriter::kBufferSize);
    writer.used = 0;
}

struct Line {
    bool result;
    std::u16string text;
};

// The result has one entry more than there are lines: the last one is the call that returned
// false.
std::vector<Line> ReadAll(YEncoding::Codec& codec, const Bytes& bytes, int32 bufferSize) {
    YTestMemoryStream stream(bytes);
    YTextReader reader;
    Attach(reader, stream, codec, bufferSize);
    std::vector<Line> lines;
    for (;;) {
        // The old content shows whether ReadLine replaces the string, also when it returns false
        // at the end.
        YString line("stale");
        const bool result = reader.ReadLine(line);
        lines.push_back(Line{result, U16(line)});
        if (!result) break;
    }
    return lines;
}

void ExpectLines(const std::vector<Line>& got, const std::vector<std::u16string>& expected, const char* what) {
    // The extra entry is the final false. This has to be an assertion that returns, because the
    // loop below indexes got by the size of expected.
    ASSERT_EQ(got.size(), expected.size() + 1) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(got[i].result) << what << " line " << i;
        EXPECT_EQ(got[i].text, expected[i]) << what << " line " << i;
    }
    EXPECT_FALSE(got.back().result) << what;
    EXPECT_EQ(got.back().text, u"") << what;
}

YEncoding::Codec* const kByteCodecs[] = {&YEncoding::ASCIICodec::Instance(), &YEncoding::UTF8Codec::Instance()};

// Carriage returns are dropped wherever they stand, so two of them before z and one after leave
// just z. Data that ends without a line feed still gives its last line, while a final line feed
// adds no empty one, and empty data gives no line at all.
TEST(YCodecStream, LinesEndAtLineFeedOrZero) {
    struct Case {
        Bytes bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {{'a', 'b', '\r', '\n', 'c', 'd'}, {u"ab", u"cd"}},
        {{'\n'}, {u""}},
        {{}, {}},
        {{'x', 0, 'y', '\n'}, {u"x", u"y"}},
        {{'\r', '\r', 'z', '\r'}, {u"z"}},
        {{'\n', '\n', 'q'}, {u"", u"", u"q"}},
    };
    for (YEncoding::Codec* codec : kByteCodecs) {
        for (const Case& c : cases) {
            for (int32 bufferSize : {1, 3, 1024}) ExpectLines(ReadAll(*codec, c.bytes, bufferSize), c.lines, "bytes");
        }
    }
}

TEST(YCodecStream, AsciiLinesWidenBytesWithoutSign) {
    // Byte 0xE9 must become U+00E9; widened as a signed char it would be U+FFE9.
    ExpectLines(ReadAll(YEncoding::ASCIICodec::Instance(), {0xE9, 0x0A}, 1024), {u"\u00e9"}, "ascii");
}

TEST(YCodecStream, Utf8LinesAcrossRefills) {
    // "é€😀" around line ends, read through buffers that cut every sequence.
    const Bytes bytes = {0xC3, 0xA9, 0xE2, 0x82, 0xAC, '\r', '\n', 0xF0, 0x9F, 0x98, 0x80, '\n', 0xEF, 0xBB, 0xBF, 'k'};
    // At size 1 even a two-byte sequence needs two reads, so the decoder has to carry unfinished
    // sequences over a refill. The last line also shows that a byte order mark in mid-stream, EF
    // BB BF, is dropped.
    for (int32 bufferSize : {1, 2, 3, 5, 1024}) {
        ExpectLines(ReadAll(YEncoding::UTF8Codec::Instance(), bytes, bufferSize),
                    {u"\u00e9\u20ac", u"\xd83d\xde00", u"k"}, "utf8");
    }
}

TEST(YCodecStream, Utf8BrokenSequencesInLines) {
    // A line feed that breaks a sequence still ends the line.
    ExpectLines(ReadAll(YEncoding::UTF8Codec::Instance(), {0xC3, '\n', 'A'}, 2), {u"\xfffd", u"A"}, "broken");
    // Two bytes of a three-byte sequence at the end of the data give one replacement character,
    // not two.
    ExpectLines(ReadAll(YEncoding::UTF8Codec::Instance(), {'a', 0xE2, 0x82}, 1024), {u"a\xfffd"}, "cut off");
    // C0 8A is a line feed written in two bytes. It must not end the line and turns into one
    // replacement character. The literal is in two parts because b would otherwise be read as
    // another hex digit of the escape.
    ExpectLines(ReadAll(YEncoding::UTF8Codec::Instance(), {0xC0, 0x8A, 'b', '\n'}, 1024), {u"\xfffd" u"b"},
                "overlong line feed");
}

TEST(YCodecStream, Utf8LinesMatchDecodingOfEachLine) {
    // Random bytes rich in lead and continuation bytes: whatever the buffer
    // size, each line read equals the decoding of the bytes between line feeds.
    std::mt19937 random(2024);
    // Neither a carriage return nor 0 is in the pool: the reader drops the one and ends a line at
    // the other, which the simple split at line feeds below does not model.
    const uint8 pool[] = {'a', '\n', 0x80, 0xBF, 0xC3, 0xA9, 0xC0, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0xF0, 0x9F, 0xF4, 0x90, 0xF8, 0xEF, 0xBB};
    for (int32 round = 0; round < 40; ++round) {
        Bytes bytes(1 + random() % 300);
        for (uint8& b : bytes) b = pool[random() % sizeof(pool)];
        std::vector<std::u16string> expected;
        Bytes segment;
        for (size_t i = 0; i <= bytes.size(); ++i) {
            if (i == bytes.size() || bytes[i] == '\n') {
                // A line feed always closes a line, even an empty one, but the end of the data
                // closes one only if bytes are left. This mirrors the rule of the reader.
                if (i < bytes.size() || !segment.empty()) {
                    YSharedBuffer piece;
                    piece.Resize(static_cast<int32>(segment.size()));
                    for (size_t k = 0; k < segment.size(); ++k) piece.Writable().Data()[k] = segment[k];
                    expected.push_back(U16(YEncoding::UTF8Codec::Instance().Decode(piece)));
                }
                segment.clear();
            } else {
                segment.push_back(bytes[i]);
            }
        }
        // The same bytes must give the same lines wherever the refills fall.
        for (int32 bufferSize : {1, 2, 3, 7, 1024}) {
            ExpectLines(ReadAll(YEncoding::UTF8Codec::Instance(), bytes, bufferSize), expected, "random");
        }
    }
}

TEST(YCodecStream, LongLinesStayWhole) {
    std::u16string expected;
    Bytes bytes;
    for (int32 i = 0; i < 300; ++i) {
        expected.push_back(static_cast<char16_t>(u'a' + i % 26));
        bytes.push_back(static_cast<uint8>('a' + i % 26));
    }
    bytes.push_back('\n');
    // The 301 bytes take 43 fills of a 7-byte buffer, and the line must still come back in one
    // piece.
    for (YEncoding::Codec* codec : kByteCodecs) ExpectLines(ReadAll(*codec, bytes, 7), {expected}, "long");
}

// One string receives every line while copies of it are kept. If a copy shares its characters with
// the string, the next ReadLine must not write over them. The lines grow and then shrink, so both
// reusing and enlarging the string are covered.
TEST(YCodecStream, LinesReadIntoOneStringLeaveEarlierCopiesAlone) {
    const std::string text = "first line\nsecond, a longer line than the first\nx\n\nlast";
    for (YEncoding::Codec* codec : kByteCodecs) {
        YTestMemoryStream stream(Bytes(text.begin(), text.end()));
        YTextReader reader;
        Attach(reader, stream, *codec, 5);
        YString line;
        std::vector<YString> kept;
        while (reader.ReadLine(line)) kept.push_back(line);
        std::vector<std::u16string> got;
        for (const YString& k : kept) got.push_back(U16(k));
        EXPECT_EQ(got, (std::vector<std::u16string>{u"first line", u"second, a longer line than the first", u"x", u"",
                                                    u"last"}));
    }
}

TEST(YCodecStream, Utf16ReaderWithByteOrderMark) {
    YTestMemoryStream stream({0xFF, 0xFE, 'A', 0, '\n', 0, 'B', 0});
    YTextReader reader;
    // The header is read from the stream before the reader is attached, so the mark FF FE is
    // already consumed and does not turn up in the first line.
    YEncoding::UTF16Codec::Instance().ReadHeader(stream);
    Attach(reader, stream, YEncoding::UTF16Codec::Instance(), 1024);
    YString line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(U16(line), u"A");
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(U16(line), u"B");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(YCodecStream, Utf16LinesKeepUnitsWholeAcrossRefills) {
    // U+010A and U+0100 hold the bytes of a line feed and of 0; odd buffer
    // sizes cut units between two reads.
    const Bytes bytes = {0x0A, 0x01, 0x00, 0x01, 0x0D, 0x00, 0x0A, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00, 'z', 0};
    // The smallest size is 2, as a buffer of one byte cannot hold a unit and is refused.
    for (int32 bufferSize : {2, 3, 5, 1024}) {
        ExpectLines(ReadAll(YEncoding::UTF16Codec::Instance(), bytes, bufferSize),
                    {u"\u010a\u0100", u"\xd83d\xde00", u"z"}, "utf16");
    }
}

TEST(YCodecStream, ReaderRefusesUnusableState) {
    YTextReader closed;
    YString line;
    // No stream or codec was ever attached, so the read throws and does not report an end of data.
    EXPECT_THROW(closed.ReadLine(line), YException);
    YTestMemoryStream stream({'a', 0});
    YTextReader tiny;
    // A one-byte buffer could never hold a whole UTF-16 unit; the reader must throw here and not
    // return a line or loop.
    Attach(tiny, stream, YEncoding::UTF16Codec::Instance(), 1);
    EXPECT_THROW(tiny.ReadLine(line), YException);
}

// A codec with nothing of its own but decoding: it reads lines through the
// shared line reader.
class PlainBytesCodec : public YEncoding::Codec {
public:
    YString GetName() override { return "plain"; }
    YString Decode(const YSharedBuffer& bytes) override {
        YString text;
        // Stops at the first 0 as at a terminator.
        for (int32 i = 0; i < bytes.Size() && bytes.Data()[i] != 0; ++i) {
            const char16 c = bytes.Data()[i];
            text.AppendChars(&c, 1);
        }
        return text;
    }
    // Returns nothing because this codec is only used for reading.
    YSharedBuffer Encode(const YString&, bool) override { return YSharedBuffer(); }
};

// A stream that fails in the middle of a line fails the read: the part read
// so far never comes back as a short last line.
TEST(YCodecStream, ReadErrorsPassThrough) {
    PlainBytesCodec plain;
    const struct {
        const char* name;
        YEncoding::Codec* codec;
    } codecs[] = {{"ascii", &YEncoding::ASCIICodec::Instance()},
                  {"utf8", &YEncoding::UTF8Codec::Instance()},
                  {"utf16", &YEncoding::UTF16Codec::Instance()},
                  {"code page", YEncoding::FindCodec("windows-1251")},
                  {"shared line reader", &plain}};
    for (const auto& [name, codec] : codecs) {
        for (bool inParts : {false, true}) {
            // The eight bytes hold no line end and the buffer takes two at a time, so the line
            // needs several reads and the failure comes with part of it already collected.
            YTestMemoryStream stream({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
            stream.failReadAfter = 1;
            YTextReader reader;
            Attach(reader, stream, *codec, 2);
            YString line;
            bool whole = true;
            try {
                if (inParts)
                    reader.ReadLinePart(line, 1000, whole);
                else
                    reader.ReadLine(line);
                // Reached only if the read returned normally. The failure is recorded without an
                // exception, so the handler below does not swallow it.
                ADD_FAILURE() << "a failed read was taken as the end of the data: " << name << " " << inParts;
            } catch (const YException& e) {
                // Text and code are those of the stream's own error, passed on unchanged by each
                // codec.
                EXPECT_EQ(U16(e.Message()), u"Error reading from file \"test\".");
                EXPECT_EQ(e.Code(), 256);
            }
        }
    }
}

TEST(YCodecStream, Utf16Header) {
    YTestMemoryStream out;
    YEncoding::UTF16Codec::Instance().WriteHeader(out);
    EXPECT_EQ(out.Bytes(), (Bytes{0xFF, 0xFE}));
    // The mark goes out as two writes of one byte each.
    EXPECT_EQ(out.writes, (std::vector<int32>{1, 1}));
    YEncoding::ASCIICodec::Instance().WriteHeader(out);
    YEncoding::UTF8Codec::Instance().WriteHeader(out);
    // ASCII and UTF-8 have no header, so the size stays at the two bytes of the UTF-16 mark.
    EXPECT_EQ(out.Bytes().size(), 2u);

    // The mark in the other byte order is refused with code 0, unlike a stream too short for a
    // mark, which reports the read error 256.
    YTestMemoryStream wrong({0xFE, 0xFF, 'A', 0});
    try {
        YEncoding::UTF16Codec::Instance().ReadHeader(wrong);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
    }
    YTestMemoryStream shortStream({0xFF});
    try {
        YEncoding::UTF16Codec::Instance().ReadHeader(shortStream);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Could not read required data from stream.");
        EXPECT_EQ(e.Code(), 256);
    }
    YTestMemoryStream plain({'x'});
    YEncoding::UTF8Codec::Instance().ReadHeader(plain);
    // The UTF-8 codec does not even look at the stream here; a mark in the data is left for the
    // decoding to drop.
    EXPECT_TRUE(plain.reads.empty());
}

// ASCII keeps the low byte of U+00E9, UTF-8 leaves out the lone surrogate D800 completely, and
// UTF-16 writes the low byte first, for the line feed as well.
TEST(YCodecStream, WritersEncode) {
    struct Case {
        YEncoding::Codec* codec;
        std::u16string text;
        Bytes bytes;
    } cases[] = {
        {&YEncoding::ASCIICodec::Instance(), u"\u00e9a", {0xE9, 'a', '\n'}},
        {&YEncoding::UTF8Codec::Instance(), u"\u00e9\xd800" u"a", {0xC3, 0xA9, 'a', '\n'}},
        {&YEncoding::UTF16Codec::Instance(), u"\u20ac", {0xAC, 0x20, 0x0A, 0x00}},
    };
    for (const Case& c : cases) {
        YTestMemoryStream stream;
        YTextWriter writer;
        Attach(writer, stream, *c.codec);
        writer.WriteLine(Wide(c.text));
        EXPECT_TRUE(stream.Bytes().empty());  // pending until flushed
        writer.Flush();
        EXPECT_EQ(stream.Bytes(), c.bytes);
        // A successful flush also detaches the writer, so it has to be attached again before more
        // text is written. Only the buffer keeps its size for the next use.
        EXPECT_EQ(writer.stream, nullptr);
        EXPECT_EQ(writer.target, nullptr);
        EXPECT_EQ(writer.codec, nullptr);
        EXPECT_EQ(writer.buffer.Size(), YTextWriter::kBufferSize);
    }
}

TEST(YCodecStream, Utf8WriterMatchesTheEncodingOfTheWholeText) {
    // Runs of ASCII between accents, symbols, surrogates (paired and lone)
    // and raw bytes, long enough to cross the writer's buffer several times.
    std::mt19937 random(7);
    const char16_t pool[] = {u'a', u' ', u'<', 0x7F, 0x80, 0xE9, 0x7FF, 0x20AC, 0xD83D, 0xDE00, 0xD800, 0xDC00, 0xDBFF, 0xDE41};
    for (int32 round = 0; round < 20; ++round) {
        std::u16string units;
        const size_t length = 1 + random() % 3000;
        while (units.size() < length) {
            const char16_t c = pool[random() % (sizeof(pool) / sizeof(pool[0]))];
            // An a becomes a run of 0 to 39 letters. The runs shift the other characters, so that
            // they meet the end of the buffer at varying positions.
            units.append(c == u'a' ? size_t(random() % 40) : size_t(1), c);
        }
        const YString text = Wide(units);
        // Encoded in one go and without a terminator, this is the reference: a surrogate pair
        // split by the writer's buffer would come out differently.
        const YSharedBuffer encoded = YEncoding::UTF8Codec::Instance().Encode(text, false);
        YTestMemoryStream stream;
        YTextWriter writer;
        Attach(writer, stream, YEncoding::UTF8Codec::Instance());
        writer.Write(text);
        writer.Flush();
        EXPECT_EQ(stream.Bytes(), Bytes(encoded.Data(), encoded.Data() + encoded.Size())) << "round " << round;
    }
}

TEST(YCodecStream, WriterBufferOverflows) {
    YTestMemoryStream stream;
    YTextWriter writer;
    Attach(writer, stream, YEncoding::ASCIICodec::Instance());
    writer.Write(YString(std::string(1024, 'a').c_str()));
    // A buffer filled exactly to the brim is not written yet; only the next byte forces it out.
    EXPECT_TRUE(stream.writes.empty());
    writer.Write("b");  // the 1025th byte pushes the first 1024 out
    EXPECT_EQ(stream.writes, (std::vector<int32>{1024}));
    writer.Flush();
    EXPECT_EQ(stream.writes, (std::vector<int32>{1024, 1}));
}

TEST(YCodecStream, Utf16UnitsNeverStraddleAWrite) {
    // One odd byte first, then units: every write must end on a unit boundary.
    YTestMemoryStream stream;
    YTextWriter writer;
    Attach(writer, stream, YEncoding::UTF8Codec::Instance());
    writer.Write("x");
    // Changing the codec with one byte pending puts the units at odd offsets. Of the 1024 bytes,
    // 1023 remain, room for 511 units, so a write that includes the first byte can be 1 + 2 * 511
    // = 1023 bytes long at most.
    writer.codec = &YEncoding::UTF16Codec::Instance();
    std::u16string units;
    for (int32 i = 0; i < 1500; ++i) units.push_back(static_cast<char16_t>(0x4E00 + i));
    writer.Write(Wide(units));
    writer.Flush();
    ASSERT_GE(stream.writes.size(), 2u);
    int32 offset = 0;
    for (int32 count : stream.writes) {
        offset += count;
        // Subtracting the leading byte leaves only units, so each write must end at an odd total.
        EXPECT_EQ((offset - 1) % 2, 0) << "a write ended inside a unit";
    }
    ASSERT_EQ(stream.Bytes().size(), 1u + 3000u);
    for (int32 i = 0; i < 1500; ++i) {
        // Joins the two bytes of a unit, low byte first, and skips the single byte in front.
        EXPECT_EQ(stream.Bytes()[1 + 2 * i] | (stream.Bytes()[2 + 2 * i] << 8), 0x4E00 + i);
    }
}

TEST(YCodecStream, WriterFlushesWhenDestroyed) {
    YTestMemoryStream stream;
    {
        YTextWriter writer;
        Attach(writer, stream, YEncoding::UTF8Codec::Instance());
        writer.Write("kept");
    }
    EXPECT_EQ(stream.Bytes(), (Bytes{'k', 'e', 'p', 't'}));
    YTestMemoryStream failing;
    // The bytes are lost in this case, but the exception must stay inside the destructor, where it
    // would end the program.
    failing.failWrites = true;
    {
        YTextWriter writer;
        Attach(writer, failing, YEncoding::UTF8Codec::Instance());
        writer.Write("lost");
    }  // the failure cannot leave the destructor
    YTextWriter closed;
    EXPECT_THROW(closed.Write("x"), YException);
}

// After a failed flush the writer must keep its stream and codec as well as the three bytes, or
// the second flush could not deliver them.
TEST(YCodecStream, FailedFlushKeepsThePendingBytes) {
    YTestMemoryStream stream;
    YTextWriter writer;
    Attach(writer, stream, YEncoding::ASCIICodec::Instance());
    writer.Write("abc");
    stream.failWrites = true;
    EXPECT_THROW(writer.Flush(), YException);
    EXPECT_EQ(writer.used, 3);
    stream.failWrites = false;
    writer.Flush();
    EXPECT_EQ(stream.Bytes(), (Bytes{'a', 'b', 'c'}));
}

// A codec that supplies only the abstract operations, so that the defaults
// of the interface do the line reading and writing: bytes are characters.
class LatinCodec : public YEncoding::Codec {
public:
    YString GetName() override { return "latin"; }
    YString Decode(const YSharedBuffer& bytes) override {
        return YEncoding::ASCIICodec::Instance().Decode(bytes);
    }
    YSharedBuffer Encode(const YString& text, bool withTerminator) override {
        YSharedBuffer bytes;
        bytes.Resize(text.Length() + (withTerminator ? 1 : 0));
        // Keeps the low byte of each unit, so only characters up to U+00FF survive.
        for (int32 i = 0; i < text.Length(); ++i) bytes.Writable().Data()[i] = static_cast<uint8>(text[i]);
        if (withTerminator) bytes.Writable().Data()[text.Length()] = 0;
        return bytes;
    }
};

TEST(YCodecStream, InterfaceDefaults) {
    LatinCodec latin;
    // The 0 right after the line feed ends a line of its own, hence the empty line in the middle.
    ExpectLines(ReadAll(latin, {'a', 0xE9, '\r', '\n', 0, 'c'}, 2), {u"a\u00e9", u"", u"c"}, "defaults");
    YTestMemoryStream stream;
    YTextWriter writer;
    Attach(writer, stream, latin);
    // Leaves p in the buffer. The default writer bypasses that buffer, so it must empty it first
    // or the text would overtake p.
    YEncoding::UTF8Codec::Instance().Write(writer, "p");  // pending bytes of another codec
    writer.WriteLine("qr");
    EXPECT_EQ(stream.writes, (std::vector<int32>{1, 3}));  // pending first, then the text in one write
    EXPECT_EQ(stream.Bytes(), (Bytes{'p', 'q', 'r', '\n'}));
}

// The count in front is 16 bits, low byte first. The ASCII form replaces the accented letter with
// a plain e, and the UTF-16 form counts bytes, not characters: two units give 4. An empty string
// is just a count of 0.
TEST(YCodecStream, CountedStrings) {
    YTestMemoryStream stream;
    Wide(u"ab\u00e9").WriteCountedAscii(stream);
    Wide(u"h\u20ac").WriteCountedUtf16(stream);
    YString("").WriteCountedUtf16(stream);
    EXPECT_EQ(stream.Bytes(), (Bytes{3, 0, 'a', 'b', 'e', 4, 0, 'h', 0, 0xAC, 0x20, 0, 0}));

    YTestMemoryStream big;
    YString longest = Wide(std::u16string(32767, u'w'));
    longest.WriteCountedUtf16(big);
    // 32767 units are 65534 bytes, FFFE in hex, the largest even number a 16-bit count can hold.
    EXPECT_EQ(big.Bytes()[0], 0xFE);
    EXPECT_EQ(big.Bytes()[1], 0xFF);
    EXPECT_EQ(big.Bytes().size(), 2u + 65534u);

    // Too long for a 16-bit count: refused, nothing written.
    YTestMemoryStream refused;
    EXPECT_THROW(Wide(std::u16string(40000, u'w')).WriteCountedUtf16(refused), YException);
    // One unit more makes 65536 bytes, which would wrap to a count of 0.
    EXPECT_THROW(Wide(std::u16string(32768, u'w')).WriteCountedUtf16(refused), YException);
    EXPECT_THROW(YString::FromText(std::string(65536, 'a').c_str()).WriteCountedAscii(refused), YException);
    EXPECT_TRUE(refused.Bytes().empty());
    // With one byte per character the limit is 65535, and this longest string must still pass.
    YString::FromText(std::string(65535, 'a').c_str()).WriteCountedAscii(refused);
    EXPECT_EQ(refused.Bytes().size(), 2u + 65535u);
}

}  // namespace
