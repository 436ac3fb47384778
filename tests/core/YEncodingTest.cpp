/*
 * Checks the three text codecs and the string conversions built on them by comparing exact code
 * units and bytes. Expected values are written as plain vectors and UTF-16 literals, and small
 * helpers carry them into and out of the library's buffer and string types. The tables pin down
 * what malformed input turns into as well as what valid input does. Later tests cover round trips,
 * the optional terminator, and when a conversion lends existing memory instead of copying it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEncoding.h"
#include "tests/core/YStringTestUtil.h"

namespace {

using Bytes = std::vector<uint8>;

// Sizes the buffer first and then writes through Writable(), so an empty vector gives a buffer of
// size 0 and the loop never runs.
YSharedBuffer BufferOf(const Bytes& bytes) {
    YSharedBuffer buffer;
    buffer.Resize(static_cast<int32>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) buffer.Writable().Data()[i] = bytes[i];
    return buffer;
}

Bytes BytesOf(const YSharedBuffer& buffer) { return Bytes(buffer.Data(), buffer.Data() + buffer.Size()); }

// Passes an explicit length, so lone surrogates and other odd units reach the string exactly as
// the test wrote them.
YString Wide(const std::u16string& units) {
    YString s;
    s.AppendChars(units.data(), static_cast<int32>(units.size()));
    return s;
}

TEST(YEncoding, Names) {
    EXPECT_EQ(U16(YEncoding::ASCIICodec::Instance().GetName()), u"ascii");
    EXPECT_EQ(U16(YEncoding::UTF8Codec::Instance().GetName()), u"utf8");
    EXPECT_EQ(U16(YEncoding::UTF16Codec::Instance().GetName()), u"utf16");
    // Compares addresses: repeated calls must hand out the same codec object, not an equal one.
    EXPECT_EQ(&YEncoding::UTF8Codec::Instance(), &YEncoding::UTF8Codec::Instance());
}

TEST(YEncoding, Utf8Decode) {
    // U+FFFD stands for a whole bad sequence or for one bad byte, depending on its shape. E0 80 AF
    // has the form of a three-byte sequence, so it gives one mark; F8 starts no sequence, so F8 88
    // 80 80 80 gives five, one per byte.
    struct Case {
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {{0xC3, 0xA9}, u"\u00e9"},
        {{0xE2, 0x82, 0xAC}, u"\u20ac"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\xd83d\xde00"},
        {{0xEF, 0xBB, 0xBF, 0x41}, u"A"},                 // a byte-order mark is dropped
        {{0x41, 0xEF, 0xBB, 0xBF, 0x42}, u"AB"},          // wherever it stands
        {{0x41, 0x00, 0x42}, u"A"},                       // 0 ends the text
        {{0xC3, 0x41}, u"\xfffd" u"A"},                   // the byte that breaks a sequence is kept
        {{0xE2, 0x82, 0x0A}, u"\xfffd\n"},
        {{0xC3, 0x00, 0x41}, u"\xfffd"},
        {{0x80, 0x41}, u"\xfffd" u"A"},                   // a stray continuation byte
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, u"\xfffd\xfffd\xfffd\xfffd\xfffd"},
        {{0xC0, 0x80, 0x41}, u"\xfffd" u"A"},             // overlong forms
        {{0xE0, 0x80, 0xAF}, u"\xfffd"},
        {{0xF0, 0x82, 0x82, 0xAC}, u"\xfffd"},
        {{0xED, 0xA0, 0x80}, u"\xfffd"},                  // an encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, u"\xfffd"},            // above U+10FFFF
        {{0xF4, 0x8F, 0xBF, 0xBF}, u"\xdbff\xdfff"},      // U+10FFFF itself
        {{0xE2, 0x82}, u"\xfffd"},                        // cut off by the end
        {{}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(YEncoding::UTF8Codec::Instance().Decode(BufferOf(c.bytes))), c.text);
    }
    // The string starts with text in it to show that AssignUtf8 replaces the content and does not
    // append.
    YString s("old");
    s.AssignUtf8(BufferOf({0x78, 0xC3, 0xA9}));
    EXPECT_EQ(U16(s), u"x\u00e9");
}

TEST(YEncoding, Utf8Encode) {
    // The row with 7F, 80, 7FF, 800 and FFFF sits on the edges where the encoded length changes
    // between one, two and three bytes. DBFF DEE9 is U+10FEE9 and comes out as the single byte E9,
    // while DBFF DFFF is U+10FFFF and is encoded normally in four bytes.
    struct Case {
        std::u16string text;
        Bytes bytes;
    } cases[] = {
        {u"\xd83d\xde00" u"A", {0xF0, 0x9F, 0x98, 0x80, 0x41}},
        {u"\xdc00", {}},                       // a lone low surrogate is dropped
        {u"\xd800" u"A", {0x41}},              // a lone high one too, not what follows
        {u"a\xd800", {0x61}},
        {u"\xd800\xd83d\xde00", {0xF0, 0x9F, 0x98, 0x80}},
        {u"\xdbff\xde41", {0x41}},             // U+10FE41 carries the raw byte 41
        {u"\xdbff\xdee9", {0xE9}},
        {u"\x7f\x80\x7ff\x800\xffff", {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {u"\xdbff\xdfff", {0xF4, 0x8F, 0xBF, 0xBF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesOf(YEncoding::UTF8Codec::Instance().Encode(Wide(c.text), false)), c.bytes);
    }
    // With true, a zero byte is appended and counted in the buffer's size.
    EXPECT_EQ(BytesOf(Wide(u"\u00e9").EncodeUtf8(true)), (Bytes{0xC3, 0xA9, 0x00}));
    // A plain run, then what follows it: encoded, or a lone half dropped.
    EXPECT_EQ(BytesOf(Wide(u"ab\u00e9c").EncodeUtf8(false)), (Bytes{0x61, 0x62, 0xC3, 0xA9, 0x63}));
    EXPECT_EQ(BytesOf(Wide(u"ab\xd800" u"c\xdc00").EncodeUtf8(true)), (Bytes{0x61, 0x62, 0x63, 0x00}));
}

TEST(YEncoding, Utf8RoundTrip) {
    std::u16string all;
    // Starts at 1 because a zero would end the decoded text. The step of 7 samples the range up to
    // U+10FFF, which takes in the start of the code points that need surrogate pairs.
    for (char32_t c = 1; c < 0x11000; c += 7) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // The decoder drops U+FEFF wherever it stands, so it could not survive the round trip.
        if (c == 0xFEFF) continue;
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
        } else {
            // Splits the offset above 0x10000 into two ten-bit halves: U+10006 has offset 6 and
            // becomes D800 DC06.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    YString text = Wide(all);
    EXPECT_EQ(U16(YEncoding::UTF8Codec::Instance().Decode(text.EncodeUtf8(false))), all);
}

TEST(YEncoding, AsciiCodec) {
    YEncoding::Codec& ascii = YEncoding::ASCIICodec::Instance();
    EXPECT_EQ(U16(ascii.Decode(BufferOf({0xE9, 0x41, 0x00, 0x42}))), u"\u00e9A");
    // Encoding is lossy above ASCII: U+00E9 comes out as 65, a plain e, while U+20AC keeps just
    // its low byte, AC.
    EXPECT_EQ(BytesOf(ascii.Encode(Wide(u"\u00e9\u20ac"), false)), (Bytes{0x65, 0xAC}));
    EXPECT_EQ(BytesOf(ascii.Encode(Wide(u"ab"), true)), (Bytes{0x61, 0x62, 0x00}));
}

TEST(YEncoding, Utf16Codec) {
    YEncoding::Codec& utf16 = YEncoding::UTF16Codec::Instance();
    // Units are read low byte first, so 0A 01 is U+010A. The zero byte inside 00 01 ends nothing,
    // since it is half of U+0100.
    EXPECT_EQ(U16(utf16.Decode(BufferOf({0x41, 0x00, 0x0A, 0x01, 0xFF, 0xFE, 0x00, 0x01, 0x7A}))),
              u"A\u010a\ufeff\u0100");  // the odd last byte is ignored, the mark stays
    EXPECT_EQ(U16(utf16.Decode(BufferOf({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}))), u"A");
    // The terminator is a whole unit here, two zero bytes, unlike the single one of the other
    // codecs.
    EXPECT_EQ(BytesOf(utf16.Encode(Wide(u"A\u20ac"), true)), (Bytes{0x41, 0x00, 0xAC, 0x20, 0x00, 0x00}));
}

TEST(YEncoding, StringConversionsLendWhereTheyCan) {
    static const char literal[] = "abc";
    YString borrowed(literal);
    // ASCII text is already valid UTF-8, so the buffer can point at the literal itself; size 4 is
    // three letters plus its terminator.
    YSharedBuffer utf8 = borrowed.ToUtf8(true);
    EXPECT_TRUE(utf8.IsBorrowed());
    EXPECT_EQ(utf8.Data(), reinterpret_cast<const uint8*>(literal));
    EXPECT_EQ(utf8.Size(), 4);

    YString owned = Wide(u"xy");
    // This string holds UTF-16 units, so they can be lent as they are: two units and a terminator
    // make 6 bytes.
    YSharedBuffer utf16 = owned.ToUtf16(true);
    EXPECT_TRUE(utf16.IsBorrowed());
    EXPECT_EQ(utf16.Size(), 6);
    EXPECT_EQ(BytesOf(utf16), (Bytes{0x78, 0x00, 0x79, 0x00, 0x00, 0x00}));

    // The narrow literal has to be widened to two bytes per letter, which needs memory of its own.
    YSharedBuffer copied = borrowed.ToUtf16(false);
    EXPECT_FALSE(copied.IsBorrowed());
    EXPECT_EQ(BytesOf(copied), (Bytes{0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
    EXPECT_EQ(BytesOf(owned.ToUtf8(false)), (Bytes{0x78, 0x79}));
}

TEST(YEncoding, PrintWritesUtf8AndANewline) {
    // Capturing must begin before Print runs, and GetCapturedStdout ends it.
    testing::internal::CaptureStdout();
    Wide(u"caf\u00e9").Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "caf\xc3\xa9\n");
}

}  // namespace
