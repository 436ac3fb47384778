/*
 * Checks the scanner that splits an input by a pattern with numbered placeholders and then hands
 * out the fields. Create does the matching and throws on a malformed pattern, whereas input that
 * does not fit just yields fewer fields. The Next calls then convert one field after another and
 * return the scanner, so they can be chained. GetCount gives the number of fields found, but drops
 * to 0 once a numeric conversion fails.
 */
#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YScan.h"
#include "tests/core/YStringTestUtil.h"

namespace {

TEST(YScan, SplitsFieldsAndConvertsThem) {
    int32 a = -1, b = -1;
    YScan s = YScan::Create("{0},{1}", "12,34");
    s.NextInt(a).NextInt(b);
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
}

// found is the number of fields after matching alone, before any conversion.
struct CountCase {
    const char* pattern;
    const char* input;
    int32 found;
};

TEST(YScan, MatchingStopsQuietly) {
    // A doubled brace in the pattern stands for a literal one, so "{{{0}}}" reads as an opening
    // brace, field 0 and a closing brace, and finds 7 in "{7}". Fields matched before a mismatch
    // are kept.
    const CountCase cases[] = {
        {"{0},{1}", "12;34", 1},          // no "," in the input: the first field takes all
        {"x{0}", "y5", 0},                // literal mismatch at once
        {"{0}.{1}.{2}.{3}", "1.2.3", 3},  // input ends before the fourth
        {"{0} {1}", "1    2", 2},         // blank runs match each other
        {"{0} {1}", "1,2", 1},
        {"{0}", "", 0},
        {"{{{0}}}", "{7}", 1},
        {"{{{0}", "x7", 0},
        {"{0} Hz", "250 Hz", 1},
        {"a {0}", "a", 0},                // the input ends inside the blank run
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(YScan::Create(c.pattern, c.input).GetCount(), c.found) << c.pattern << " on " << c.input;
    }
}

TEST(YScan, FieldsEndAtTheNextPatternCharacter) {
    char16 first = 0, second = 0;
    int32 n = 0;
    // Nothing between two placeholders: the first field runs to the first "{".
    YScan s = YScan::Create("{0}{1}", "ab{cd");
    // The fields are "ab" and "{cd"; NextChar takes just the first character of each.
    s.NextChar(first).NextChar(second);
    EXPECT_EQ(first, u'a');
    EXPECT_EQ(second, u'{');
    // Widths do not cut fields.
    YScan::Create("{0;04}", "123456").NextInt(n);
    EXPECT_EQ(n, 123456);
    // "}c" in the pattern is the literal c.
    int32 x = 0, y = 0;
    // Field 0 ends at '-', then "-x" is matched literally and 4 is left for field 1.
    EXPECT_EQ(YScan::Create("{0}-}x{1}", "3-x4").NextInt(x).NextInt(y).GetCount(), 2);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(YScan, ExtractorsReadFieldsInNumberOrder) {
    char16 first = 0, second = 0;
    // By position "a" belongs to field 1 and "b" to field 0. The first call reads field 0, so it
    // gets 'b'.
    YScan::Create("{1}-{0}", "a-b").NextChar(first).NextChar(second);
    EXPECT_EQ(first, u'b');
    EXPECT_EQ(second, u'a');
}

TEST(YScan, HexadecimalAndWidths) {
    int32 v = 0;
    // The x after the number makes the field hexadecimal.
    YScan::Create("{0x}", "ff").NextInt(v);
    EXPECT_EQ(v, 255);
    uint8 byte = 0;
    int8 signedByte = 0;
    int16 shortValue = 0;
    uint16 ushortValue = 0;
    uint32 uintValue = 0;
    int64 wide = 0;
    // Values too large for the destination lose their high bits and do not throw: 300 - 256 = 44,
    // 70000 - 65536 = 4464, -2 becomes 65536 - 2 = 65534, and 4294967297 is 2^32 + 1, which leaves
    // 1.
    YScan::Create("{0} {1} {2} {3} {4} {5}", "300 -1 70000 -2 4294967297 -9223372036854775808")
        .NextByte(byte)
        .NextSignedByte(signedByte)
        .NextShort(shortValue)
        .NextUShort(ushortValue)
        .NextUInt(uintValue)
        .NextInt64(wide);
    EXPECT_EQ(byte, 44);  // cut to 8 bits
    EXPECT_EQ(signedByte, -1);
    EXPECT_EQ(shortValue, 4464);
    EXPECT_EQ(ushortValue, 65534);
    EXPECT_EQ(uintValue, 1u);
    EXPECT_EQ(wide, INT64_MIN);
}

TEST(YScan, NonNumbersFreezeTheScanner) {
    struct Case {
        const char* input;
    } cases[] = {{"abc"}, {"-"}, {"-x"}, {""}};
    for (const Case& c : cases) {
        int32 v = 99, after = 99;
        // The second field holds a valid 5, so an untouched after shows that the failed first
        // conversion blocks it.
        YScan s = YScan::Create("{0} {1}", (std::string(c.input) + " 5").c_str());
        s.NextInt(v);
        // For the empty input nothing is asserted about v; the count and the later call are still
        // checked.
        if (c.input[0] != 0) {
            EXPECT_EQ(v, 0) << c.input;  // the value is stored all the same
        }
        EXPECT_EQ(s.GetCount(), 0) << c.input;
        s.NextInt(after);
        EXPECT_EQ(after, 99) << c.input;  // nothing is left to read
    }
    int32 v = 0;
    YScan s = YScan::Create("{0}", "-7");
    s.NextInt(v);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(s.GetCount(), 1);
}

TEST(YScan, FloatingPointFields) {
    double d = 0;
    float f = 0;
    // Both values are exact in binary, so they can be compared without a tolerance.
    YScan s = YScan::Create("{0};{1}", "2.5e1;-0.125");
    s.NextDouble(d).NextFloat(f);
    EXPECT_EQ(d, 25.0);
    EXPECT_EQ(f, -0.125f);
    EXPECT_EQ(s.GetCount(), 2);
    double g = 7;
    YScan t = YScan::Create("{0} {1}", "kHz 3");
    t.NextDouble(g);
    EXPECT_EQ(g, 0.0);
    EXPECT_EQ(t.GetCount(), 0);
}

TEST(YScan, ExtractorsBeyondTheFieldsLeaveTheDestination) {
    int32 a = 0, b = 42;
    char16 c = u'z';
    double d = 1.5;
    YScan s = YScan::Create("{0},{1}", "12;34");
    // The missing comma leaves one field, "12;34", from which NextInt reads 12. The later calls
    // find no field and store nothing, unlike a failed conversion, which stores 0.
    s.NextInt(a).NextInt(b).NextChar(c).NextDouble(d);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, u'z');
    EXPECT_EQ(d, 1.5);
}

TEST(YScan, MalformedPatternsThrow) {
    // The first three placeholders are not closed properly; the last two have numbers outside the
    // accepted range. Create itself throws, before any field is read.
    const char* patterns[] = {"{0", "{0;x", "{", "{40}", "{-2}"};
    for (const char* pattern : patterns) {
        EXPECT_THROW(YScan::Create(pattern, "12"), YException) << pattern;
    }
    try {
        YScan::Create("a{0", "a1");
        // Reached only if Create returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Formatting string ends in an argument specification.");
        EXPECT_EQ(e.Code(), 0);
    }
}

}  // namespace
