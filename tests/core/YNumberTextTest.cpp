/*
 * Checks conversions between text and numbers: integers in a chosen radix, doubles, printf-style
 * formatting and hexadecimal colors. Parsing reads the number at the start of the text, stops at
 * the first character that does not fit and can report how many characters it used. Text without a
 * number yields zero, whereas overflow and a radix, width or decimal count out of range throw a
 * YException. The tables keep narrow text, which also labels a failing case, and Text widens it
 * for comparison.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/YColor.h"
#include "core/YException.h"
#include "core/YString.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// The step through unsigned char keeps bytes from 0x80 up from being sign-extended into large
// char16_t values.
std::u16string Text(const char* ascii) {
    std::u16string out;
    for (const char* p = ascii; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}

TEST(YNumberText, ToInt64ReadsALeadingNumber) {
    // count is the number of characters used, sign included: "-12x" uses 3, and "-x" uses 1
    // although no digit follows. A digit too large for the radix ends the number, so "19" in radix
    // 8 gives 1. Leading blanks and a plus sign are not skipped.
    struct Case {
        const char* text;
        int32 radix;
        int64 value;
        int32 count;
    } cases[] = {
        {"", 10, 0, 0},
        {"-", 10, 0, 1},
        {"-x", 10, 0, 1},
        {"-12x", 10, -12, 3},
        {"12ab", 10, 12, 2},
        {"ff", 16, 255, 2},
        {"FF", 16, 255, 2},
        {"fg", 16, 15, 1},
        {"19", 8, 1, 1},
        {"1012", 2, 5, 3},
        {" 5", 10, 0, 0},
        {"+5", 10, 0, 0},
        {"9223372036854775807", 10, INT64_MAX, 19},
        {"-9223372036854775808", 10, INT64_MIN, 20},
        {"7FFFFFFFFFFFFFFF", 16, INT64_MAX, 16},
    };
    for (const auto& c : cases) {
        // Starts at -1, a value no case expects, so a call that fails to store the count is
        // noticed.
        int32 count = -1;
        EXPECT_EQ(YString::ToInt64(c.text, c.radix, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    EXPECT_EQ(YString::ToInt64("42", 10), 42);  // no place for the count
    EXPECT_EQ(YString::ParseDecimal("-305 m"), -305);
    int32 count = 0;
    // The unsigned reader takes no sign, so the minus ends the number at once.
    EXPECT_EQ(YString::ToUInt64("-5", 10, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(YString::ToUInt64("FFFFFFFFFFFFFFFF", 16), UINT64_MAX);
}

TEST(YNumberText, OverflowIsReported) {
    // The first text is 2^64 + 1, which would wrap round to a plausible 1 in 64 bits. The next two
    // lie one step beyond INT64_MAX and INT64_MIN.
    const char* tooLarge[] = {"18446744073709551617", "9223372036854775808", "-9223372036854775809",
                              "99999999999999999999999"};
    for (const char* text : tooLarge) {
        EXPECT_THROW(YString::ToInt64(text, 10), YException) << text;
    }
    EXPECT_THROW(YString::ToUInt64("18446744073709551616", 10), YException);
    EXPECT_THROW(YString::ToInt64("10000000000000000", 16), YException);
}

TEST(YNumberText, InvalidRadixOrWidthIsRefused) {
    // The tests use radixes from 2 to 16, and the values just outside are refused. For the width,
    // 63 is still accepted further down while 64 throws.
    EXPECT_THROW(YString::ToInt64("1", 1), YException);
    EXPECT_THROW(YString::ToInt64("1", 17), YException);
    EXPECT_THROW(YString::FromInt64(1, 0, 0, u' '), YException);
    EXPECT_THROW(YString::FromUInt64(1, 17, 0, u' '), YException);
    EXPECT_THROW(YString::FromInt64(1, 10, 64, u'0'), YException);
    EXPECT_THROW(YString::FromDouble(1.0, -1), YException);
    EXPECT_THROW(YString::FromDouble(1.0, 100), YException);
}

TEST(YNumberText, IntegersToText) {
    // The width counts digits, not the sign, and the sign stands before the padding: -5 with width
    // 3 gives "-005" or "-  5". Longer numbers are not cut, and a negative width adds nothing.
    // Negative values are written as sign and magnitude in other radixes too, so -255 is "-FF".
    struct Case {
        int64 value;
        int8 radix;
        int8 width;
        char16 pad;
        const char* text;
    } cases[] = {
        {0, 10, 0, u' ', "0"},
        {255, 16, 0, u' ', "FF"},
        {-255, 16, 0, u' ', "-FF"},
        {7, 10, 3, u'0', "007"},
        {-5, 10, 3, u'0', "-005"},
        {-5, 10, 3, u' ', "-  5"},
        {1234, 10, 2, u'0', "1234"},
        {5, 10, -4, u'0', "5"},
        {INT64_MIN, 10, 0, u' ', "-9223372036854775808"},
        {INT64_MIN, 2, 0, u' ', "-1000000000000000000000000000000000000000000000000000000000000000"},
        {83, 8, 6, u'0', "000123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U16(YString::FromInt64(c.value, c.radix, c.width, c.pad)), Text(c.text)) << c.text;
    }
    EXPECT_EQ(U16(YString::FromUInt64(UINT64_MAX, 16, 0, u' ')), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(YString::FromUInt64(UINT64_MAX, 2, 0, u' ').Length(), 64);
    // One sign and 63 padded digits make 64 characters.
    EXPECT_EQ(YString::FromInt64(-1, 10, 63, u'0').Length(), 64);
}

TEST(YNumberText, DoublesToText) {
    // Exact ties go to the even digit: 2.5 gives 2, 3.5 gives 4 and -12.25 gives -12.2. The double
    // nearest to 1.005 lies slightly below it, hence "1.00". A negative value rounded to zero
    // keeps its sign.
    struct Case {
        double value;
        int8 decimals;
        const char* text;
    } cases[] = {
        {2.5, 0, "2"},  {3.5, 0, "4"},         {1.005, 2, "1.00"}, {-0.001, 2, "-0.00"},
        {0.1, 12, "0.100000000000"}, {-12.25, 1, "-12.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U16(YString::FromDouble(c.value, c.decimals)), Text(c.text)) << c.text;
    }
    EXPECT_EQ(U16(YString::FromDouble2(3.14159)), u"3.14");
    EXPECT_EQ(U16(YString::FromDouble(INFINITY, 2)), u"inf");
    // 1e300 has 301 digits before the point, so the result must not be limited to a short buffer.
    EXPECT_EQ(YString::FromDouble(1e300, 0).Length(), 301);
}

TEST(YNumberText, PrintfCutsLongTexts) {
    std::string longText(9000, 'z');
    YString s = YString::Printf("%s", longText.c_str());
    EXPECT_EQ(s.Length(), 8190);
    EXPECT_EQ(U16(YString::Printf("%d-%s", 12, "ab")), u"12-ab");
}

TEST(YNumberText, ToDoubleReadsTheLeadingNumber) {
    // Unlike ToInt64, this reader skips leading blanks. It also takes an exponent, so "-1e3" is
    // -1000.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"  2.5kg", 2.5}, {"-1e3", -1000.0}, {"abc", 0.0}, {"", 0.0}, {".5", 0.5}};
    for (const auto& c : cases) EXPECT_EQ(YString::ToDouble(c.text), c.value) << c.text;
    // A character beyond ASCII ends the number; it is never read as a digit.
    const char16 text[] = {u'1', 0x0131, u'5', 0};
    // The low byte of 0x0131 is the digit '1', so narrowing the text before parsing would give
    // 115.
    EXPECT_EQ(YString::ToDouble(YString::FromWide(text)), 1.0);
    int32 count = -1;
    YString::ToDouble("x", &count);
    EXPECT_EQ(count, 0);
}

TEST(YNumberText, ColorParseHex) {
    // Alpha is 255 unless eight digits are given. Short text is read as one number with its digits
    // at the low end: "fff" is 0x000FFF, so red is 0, green 15 and blue 255. A leading '#' is no
    // digit, which leaves opaque black.
    struct Case {
        const char* text;
        uint8 r, g, b, a;
    } cases[] = {
        {"FF8000", 255, 128, 0, 255},
        {"FF800040", 255, 128, 0, 64},
        {"fff", 0, 15, 255, 255},
        {"#FF0000", 0, 0, 0, 255},
        {"", 0, 0, 0, 255},
    };
    for (const auto& c : cases) {
        YColor color = YColor::ParseHex(c.text);
        EXPECT_EQ(color.red, c.r) << c.text;
        EXPECT_EQ(color.green, c.g) << c.text;
        EXPECT_EQ(color.blue, c.b) << c.text;
        EXPECT_EQ(color.alpha, c.a) << c.text;
    }
}

}  // namespace
