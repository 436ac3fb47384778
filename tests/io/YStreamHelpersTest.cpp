/*
 * Checks the helpers that work on top of a stream's basic reads and writes: text lines, filling,
 * copying, hex, length-prefixed strings, formatted output and comparison. Most inputs sit on a
 * boundary, such as a piece size, a length limit or the end of the data. YTestMemoryStream records
 * the size of each read and write, so the tests pin down the splitting into pieces as well as the
 * bytes. YMemoryStream is used where a test has to go back and read what it wrote.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "tests/core/YStringTestUtil.h"
#include "tests/io/YTestStreams.h"

namespace {

std::vector<uint8> Bytes(const std::string& text) { return std::vector<uint8>(text.begin(), text.end()); }

std::string Text(const std::vector<uint8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs the call and checks the exception's code and its empty context. A null message skips the
// text comparison. A call that returns normally is recorded as a failure, but the test goes on.
template <typename F>
void ExpectThrow(F&& call, const char16_t* message, int32 code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        if (message) {
            EXPECT_EQ(U16(e.Message()), message);
        }
        EXPECT_EQ(e.Code(), code);
        EXPECT_EQ(e.Context().Length(), 0);
    }
}

// Only a pointer is passed on, so the text must not contain a zero unit.
YString Wide(const std::u16string& s) { return YString::FromWide(s.c_str()); }

TEST(YStreamHelpers, TextLines) {
    const std::string longLine(300, 'x');
    YTestMemoryStream s(Bytes("one\r\n\n" + longLine + "\nlast"));
    YString line;
    const char16_t* expected[] = {u"one", u""};
    for (const char16_t* e : expected) {
        EXPECT_TRUE(YStream::TryReadTextLine(s, line));
        EXPECT_EQ(U16(line), e);
    }
    // Two line reads of 256 bytes bring the long line whole.
    EXPECT_EQ(U16(YStream::ReadTextLine(s)), std::u16string(300, u'x'));
    // The final line counts as a line although no line feed ends it.
    EXPECT_EQ(U16(YStream::ReadTextLine(s)), u"last");
    // The old text shows that a failed read empties the output instead of leaving it alone.
    line = "stale";
    EXPECT_FALSE(YStream::TryReadTextLine(s, line));
    EXPECT_EQ(line.Length(), 0);
    ExpectThrow([&] { YStream::ReadTextLine(s); }, u"Could not load a line from stream.", 256);
}

TEST(YStreamHelpers, ReadSignificantChar) {
    // Zero bytes and carriage returns are skipped wherever they stand. The final 0 and 13 are
    // passed over too, so the third call runs into the end, and its result of 0 can't be confused
    // with a byte from the data.
    YTestMemoryStream s(std::vector<uint8>{0, 13, 'A', 13, 0xE9, 0, 13});
    EXPECT_EQ(YStream::ReadSignificantChar(s), u'A');
    EXPECT_EQ(YStream::ReadSignificantChar(s), 0x00E9);  // bytes widen unsigned
    EXPECT_EQ(YStream::ReadSignificantChar(s), 0);
}

TEST(YStreamHelpers, FillingAndPadding) {
    YTestMemoryStream s;
    YStream::WriteBytes(s, 0x5A, 600);
    YStream::WriteBytes(s, 1, 0);
    YStream::WriteBytes(s, 1, -3);
    // 600 bytes go out as 256 + 256 + 88; the counts 0 and -3 add no write at all.
    EXPECT_EQ(s.writes, (std::vector<int32>{256, 256, 88}));
    for (uint8 b : s.Bytes()) ASSERT_EQ(b, 0x5A);

    // Padding fills up to the next multiple of 512 and adds nothing on one: 513 needs 511 to reach
    // 1024, while 0 and 512 need none.
    struct Case {
        int32 position;
        int32 padding;
    } cases[] = {{0, 0}, {1, 511}, {512, 0}, {513, 511}, {1023, 1}};
    for (const Case& c : cases) {
        YMemoryStream t;
        YStream::WriteBytes(t, 7, c.position);
        YStream::PadTo512(t);
        EXPECT_EQ(t.GetSize(), c.position + c.padding) << c.position;
        const uint8* bytes = t.GetBuffer().Data();
        // The filler before the position is 7, so zeros from there on can only come from the
        // padding.
        for (int32 i = c.position; i < t.GetLength(); ++i) ASSERT_EQ(bytes[i], 0);
    }
}

TEST(YStreamHelpers, Copying) {
    std::vector<uint8> data(8192);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>(i * 7);
    YTestMemoryStream source(data);
    YTestMemoryStream target;
    YStreamCopyAll(source, target);
    // The size is an exact multiple of 4096, so only a third read, which brings nothing, reveals
    // the end. It must not cause an empty write.
    EXPECT_EQ(source.reads, (std::vector<int32>{4096, 4096, 4096}));
    EXPECT_EQ(target.writes, (std::vector<int32>{4096, 4096}));
    EXPECT_EQ(target.Bytes(), data);

    YTestMemoryStream longer(std::vector<uint8>(9000, 3));
    YTestMemoryStream counted;
    YStreamCopyCount(longer, counted, 5000);
    EXPECT_EQ(counted.writes, (std::vector<int32>{4096, 904}));
    // The second piece is cut to 904 bytes on the reading side too, so the source stops right
    // behind the 5000 bytes and can be read further from there.
    EXPECT_EQ(longer.GetPosition(), 5000);
    YStreamCopyCount(longer, counted, 0);
    EXPECT_EQ(counted.writes.size(), 2u);

    std::vector<uint8> large(0x280000 + 17);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8>(i ^ (i >> 9));
    YTestMemoryStream largeSource(large);
    YTestMemoryStream largeTarget;
    YStreamCopyAllLarge(largeSource, largeTarget);
    // The large copy works in pieces of 0x100000 bytes, and the last one carries the remaining
    // 0x80000 + 17.
    EXPECT_EQ(largeTarget.writes, (std::vector<int32>{0x100000, 0x100000, 0x80000 + 17}));
    EXPECT_EQ(largeTarget.Bytes(), large);
}

TEST(YStreamHelpers, ReadAllAsTextAndHex) {
    YMemoryStream s;
    // The explicit length is needed because the text holds a zero byte.
    s.Write("a\r\n\0b\x01\tc", 8);
    s.Seek(2, YStream::kBegin);
    // With false, reading starts at the current position, here the line feed at offset 2. The zero
    // byte comes out as a line feed and the 0x01 is dropped, while the tab stays. With true the
    // stream is rewound first, and the carriage return vanishes.
    EXPECT_EQ(U16(YStream::ReadAllAsText(s, false)), u"\n\nb\tc");
    EXPECT_EQ(U16(YStream::ReadAllAsText(s, true)), u"a\n\nb\tc");

    YMemoryStream h;
    h.Write("\x00\x1F\xA0", 3);
    EXPECT_EQ(U16(YStream::ReadAllAsHex(h, true)), u"001FA0");
    // The call before has left the stream at its end, and false does not rewind it.
    EXPECT_EQ(U16(YStream::ReadAllAsHex(h, false)), u"");
    YMemoryStream empty;
    EXPECT_EQ(YStream::ReadAllAsHex(empty, true).Length(), 0);
    // More than one 128-byte piece.
    std::vector<uint8> bytes(300);
    std::u16string hex;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8>(255 - i);
        hex += u"0123456789ABCDEF"[bytes[i] >> 4];
        hex += u"0123456789ABCDEF"[bytes[i] & 15];
    }
    YTestMemoryStream t(bytes);
    EXPECT_EQ(U16(YStream::ReadAllAsHex(t, true)), hex);
}

TEST(YStreamHelpers, HexDigitsAndBytes) {
    const std::u16string digits = u"0123456789abcdefABCDEF";
    const uint8 values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(YHexDigitValue(digits[i]), values[i]);
    // These lie just outside the accepted ranges: '/' and ':' around the digits, '@' before 'A',
    // 'G' and 'g' after the letters. U+0660 is a decimal digit in Unicode but not a hex digit
    // here.
    for (char16 bad : {u'G', u'g', u' ', u'/', u':', u'@', char16(0x0660)}) {
        ExpectThrow([&] { YHexDigitValue(bad); }, u"Invalid character to be converted to a number.", 0);
    }

    YByteBuffer out;
    YHexToBytes(out, "00abFF");
    ASSERT_EQ(out.Size(), 3);
    EXPECT_EQ(out.Data()[0], 0x00);
    EXPECT_EQ(out.Data()[1], 0xAB);
    EXPECT_EQ(out.Data()[2], 0xFF);
    ExpectThrow([&] { YHexToBytes(out, "ABC"); }, u"Invalid hexa buffer length.", 0);
    ExpectThrow([&] { YHexToBytes(out, "00zz"); }, u"Invalid character to be converted to a number.", 0);
    EXPECT_EQ(out.Size(), 3);  // a refused text leaves the output as it was
    YHexToBytes(out, "");
    EXPECT_EQ(out.Size(), 0);

    YTestMemoryStream s;
    // Unlike YHexToBytes, this one takes an odd number of digits and ignores the last: "ABC" gives
    // AB, and "01023" gives 01 and 02.
    YWriteHexAsBytes(s, "ABC");
    EXPECT_EQ(s.Bytes(), (std::vector<uint8>{0xAB}));
    YWriteHexAsBytes(s, "01023");
    EXPECT_EQ(s.writes, (std::vector<int32>{1, 1, 1}));
    ExpectThrow([&] { YWriteHexAsBytes(s, "7FQ0"); }, u"Invalid character to be converted to a number.", 0);
    // Bytes are written one at a time as they are decoded, so the 7F before the bad 'Q' is already
    // in the stream when the exception comes.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8>{0xAB, 0x01, 0x02, 0x7F}));
}

TEST(YStreamHelpers, String16Writing) {
    YTestMemoryStream empty;
    YStream::WriteString16("", empty);
    EXPECT_EQ(empty.Bytes(), (std::vector<uint8>{0, 0}));

    YTestMemoryStream s;
    YStream::WriteString16("abc", s);
    // The prefix is the byte count, low byte first. The literal is split because "abc" would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(Text(s.Bytes()), std::string("\x03\x00" "abc", 5));
    EXPECT_EQ(s.writes, (std::vector<int32>{2, 3}));

    // Long texts are cut at 65535 bytes, never inside a character.
    const std::u16string e = u"\u00E9", euro = u"\u20AC", face = u"\U0001F600";
    // In UTF-8 the three characters take 2, 3 and 4 bytes. One 'a' and 32767 of the first make
    // exactly 65535 bytes and stay whole; a second 'a' makes 65536, so a full character goes and
    // 65534 remain. For the 4-byte one, 16384 are one byte too many, and 16383 leave 65532.
    struct Case {
        std::u16string text;
        std::u16string kept;
    } cases[] = {
        {std::u16string(70000, u'a'), std::u16string(65535, u'a')},
        {u"a" + std::u16string(32767, e[0]), u"a" + std::u16string(32767, e[0])},
        {u"aa" + std::u16string(32767, e[0]), u"aa" + std::u16string(32766, e[0])},
        {std::u16string(21846, euro[0]), std::u16string(21845, euro[0])},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    std::u16string faces, keptFaces;
    // This character is a pair of UTF-16 units, so it has to be appended as a string and can't be
    // repeated as a single unit.
    for (int i = 0; i < 16384; ++i) faces += face;
    for (int i = 0; i < 16383; ++i) keptFaces += face;
    all.push_back({faces, keptFaces});
    for (const Case& c : all) {
        YMemoryStream m;
        YStream::WriteString16(Wide(c.text), m);
        const int32 expectedBytes = Wide(c.kept).EncodeUtf8(false).Size();
        EXPECT_EQ(m.GetSize(), 2 + expectedBytes);
        m.Seek(0, YStream::kBegin);
        YString back;
        YStream::ReadString16(back, m);
        EXPECT_TRUE(U16(back) == c.kept) << c.text.size();
    }
}

TEST(YStreamHelpers, String16Reading) {
    YString text;
    YTestMemoryStream abc(Bytes(std::string("\x03\x00" "abc", 5)));
    YStream::ReadString16(text, abc);
    EXPECT_EQ(U16(text), u"abc");

    YTestMemoryStream utf8(Bytes(std::string("\x04\x00" "\xC3\xA9z!", 6)));
    // The count 4 is in bytes, not characters: two for the accented letter and one each for 'z'
    // and '!'.
    YStream::ReadString16(text, utf8);
    EXPECT_EQ(U16(text), u"\u00E9z!");

    // Here too the count is in bytes, so 6 covers three units. The text ends at the zero unit, and
    // the 'b' behind it is lost.
    YTestMemoryStream units(std::vector<uint8>{6, 0, 'a', 0, 0, 0, 'b', 0});
    YStream::ReadString16Utf16(text, units);
    EXPECT_EQ(U16(text), u"a");

    // Each byte becomes one character without UTF-8 decoding, and again a zero ends the text
    // early.
    YTestMemoryStream ascii(std::vector<uint8>{4, 0, 0xE9, 'x', 0, 'y'});
    YStream::ReadString16Ascii(text, ascii);
    EXPECT_EQ(U16(text), u"\u00E9x");

    // Data that ends early is an error, in the count and in the bytes.
    text = "kept";
    // The first input has only one of the two count bytes, the second only two of the five bytes
    // it announces.
    for (std::vector<uint8> bytes : {std::vector<uint8>{3}, std::vector<uint8>{5, 0, 'a', 'b'}}) {
        YTestMemoryStream s(bytes);
        ExpectThrow([&] { YStream::ReadString16(text, s); }, u"Could not read required data from stream.", 256);
    }
    EXPECT_EQ(U16(text), u"kept");

    std::vector<uint8> block{0x10, 0x00};
    block.resize(40, 9);
    YTestMemoryStream skip(block);
    YStream::SkipBlock16(skip);
    // The two count bytes plus the 16 they announce; the stream goes on to 40, so the end of the
    // data is not what stops the skip.
    EXPECT_EQ(skip.GetPosition(), 18);
}

TEST(YStreamHelpers, PrintfAndCopyUtf8) {
    YTestMemoryStream s;
    YStream::Printf(s, "%s=%d", "x", 42);
    EXPECT_EQ(Text(s.Bytes()), "x=42");
    const std::string big(10000, 'q');
    YTestMemoryStream t;
    YStream::Printf(t, "%s", big.c_str());
    // Formatted output is cut without an error: of 10000 characters, 8190 arrive, in one write.
    EXPECT_EQ(t.writes, (std::vector<int32>{8190}));

    char target[8];
    // The '#' left behind the text proves that no terminator is written when the flag is false.
    // With true the zero is written and counted, so "ab" also returns 3.
    std::memset(target, '#', sizeof(target));
    EXPECT_EQ(YString::CopyUtf8(Wide(u"\u00E9a"), target, false), 3);
    EXPECT_EQ(std::string(target, 4), "\xC3\xA9" "a#");
    EXPECT_EQ(YString::CopyUtf8("ab", target, true), 3);
    EXPECT_EQ(std::string(target, 3), std::string("ab\0", 3));
}

TEST(YStreamHelpers, Compare) {
    std::vector<uint8> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>(i * 13 + 1);
    struct Case {
        std::vector<uint8> a, b;
        int32 sign;
        // When lengths differ, the result is the difference between the two byte counts of the
        // first unequal pair of 4096-byte reads, not of the total sizes. 5000 against 4500 gives
        // 904 - 404 = 500 in the second round; 4000 against 5000 already gives 4000 - 4096 = -96
        // in the first.
        int32 exact;  // checked when sign is 0 or the counts differ
    } cases[] = {
        {data, data, 0, 0},
        {data, std::vector<uint8>(data.begin(), data.begin() + 4500), 1, 500},
        {std::vector<uint8>(data.begin(), data.begin() + 4000), data, -1, 4000 - 4096},
        {Bytes("abc"), Bytes("abd"), -1, 0},
        {{0xFF}, {0x01}, 1, 0},
        {{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        YTestMemoryStream a(c.a), b(c.b);
        const int32 r = YStream::Compare(a, b);
        // Reduces the result to -1, 0 or 1, as only its sign is fixed when the contents differ.
        // The 0xFF case needs bytes to be compared as unsigned.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        if (c.exact != 0 || c.sign == 0) {
            EXPECT_EQ(r, c.exact);
        }
    }
}

}  // namespace
