/*
 * Checks the formatter, which parses a pattern when it is created, takes arguments in order and
 * returns the finished text. A table of patterns with their bindings and results covers the
 * placeholder syntax. Further tests cover repeated placeholders, reading a result early, shared
 * copies and the limits at which a pattern or radix is refused.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// Widens byte by byte, so \xe9 in an expected text means U+00E9. The unsigned cast stops such a
// byte from being sign-extended to FFE9.
std::u16string Text(const char* ascii) {
    std::u16string out;
    for (const char* p = ascii; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}

struct FormatCase {
    // A width counts digits without the sign: -12 with 04 gives -0012. It pads only after a
    // leading 0 or blank, so "{0;5}" prints a plain 7. With +, positive numbers get a sign but
    // zero does not, nor does 1e-21 when it prints as 0.0.
    const char* pattern;
    // Binds the arguments in order: the first call supplies argument 0 wherever its placeholder
    // stands. A placeholder left without an argument prints nothing, and bound text is not
    // searched for placeholders again.
    std::function<void(YFormat&)> bind;
    // Ties round to the even digit: 2.5 without decimals gives 2, and -1.25 with one gives -1.2. A
    // precision or radix passed with the argument wins over the pattern's, so 255 in radix 2
    // ignores the x.
    const char* expected;
};

TEST(YFormat, PatternsAndArguments) {
    const FormatCase cases[] = {
        {"{0;02}", [](YFormat& f) { f.ArgInt64(5); }, "05"},
        {"{0x;02}", [](YFormat& f) { f.ArgInt64(10); }, "0A"},
        {"{0;04}", [](YFormat& f) { f.ArgInt64(-12); }, "-0012"},
        {"{0; 4}", [](YFormat& f) { f.ArgInt64(-12); }, "-  12"},
        {"{0;+03}", [](YFormat& f) { f.ArgInt64(7); }, "+007"},
        {"{0;+03}", [](YFormat& f) { f.ArgInt64(0); }, "000"},
        {"{0;+}", [](YFormat& f) { f.ArgInt64(-3); }, "-3"},
        {"{0;.2} dB", [](YFormat& f) { f.ArgDouble(3.14159); }, "3.14 dB"},
        {"{+0.2} dB", [](YFormat& f) { f.ArgDouble(1.5); }, "+1.50 dB"},
        {"{0}", [](YFormat& f) { f.ArgDouble(2.5); }, "2.5000"},
        {"{0.2}%", [](YFormat& f) { f.ArgDouble(12.5); }, "12.50%"},
        {"{0;.0}", [](YFormat& f) { f.ArgDouble(2.5); }, "2"},
        {"{+0}", [](YFormat& f) { f.ArgDouble(0.0); }, "0.0000"},
        {"{+0.1}", [](YFormat& f) { f.ArgDouble(1e-21); }, "0.0"},
        {"{+0.1}", [](YFormat& f) { f.ArgDouble(-1.25); }, "-1.2"},
        {"{0;.3}", [](YFormat& f) { f.ArgDoublePrecision(1.0, 1); }, "1.0"},
        {"{{{0}}}", [](YFormat& f) { f.ArgText("a"); }, "{a}"},
        {"", [](YFormat&) {}, ""},
        {"plain {{text}} here", [](YFormat&) {}, "plain {text} here"},
        {"a}xb", [](YFormat&) {}, "axb"},
        {"end}", [](YFormat&) {}, "end}"},
        {"{0}{1}", [](YFormat& f) { f.ArgText("A").ArgText("B"); }, "AB"},
        {"{1}{0}", [](YFormat& f) { f.ArgText("A").ArgText("B"); }, "BA"},
        {"{1} {0}", [](YFormat& f) { f.ArgText("A").ArgText("B"); }, "B A"},
        {"{2}{1}{0}", [](YFormat& f) { f.ArgText("A").ArgText("B").ArgText("C"); }, "CBA"},
        {"{}-{x}", [](YFormat& f) { f.ArgInt64(255); }, "FF-FF"},
        {"[{0123}]", [](YFormat& f) {
             // Uses up arguments 0 to 11, so that the next one bound is number 12, which the
             // pattern asks for.
             for (int i = 0; i < 12; ++i) f.ArgText("-");
             f.ArgText("twelve");
         }, "[twelve]"},
        {"{0;5}", [](YFormat& f) { f.ArgInt64(7); }, "7"},
        {"{0;05}", [](YFormat& f) { f.ArgInt64(7); }, "00007"},
        {"{0; 5}", [](YFormat& f) { f.ArgInt64(7); }, "    7"},
        {"{0; -3}", [](YFormat& f) { f.ArgInt64(7); }, "7"},
        {"{0;10}", [](YFormat& f) { f.ArgInt64(7); }, "7"},
        {"{0:04}-{1:02}", [](YFormat& f) { f.ArgInt64(2009).ArgInt64(3); }, "2009-03"},
        {"{0}", [](YFormat& f) { f.ArgText("{1}"); }, "{1}"},
        {"{0} and {1}", [](YFormat& f) { f.ArgText("x"); }, "x and "},
        {"{0}", [](YFormat& f) { f.ArgUInt64(18446744073709551615ull); }, "18446744073709551615"},
        {"{0x}", [](YFormat& f) { f.ArgUInt64Radix(255, 2); }, "11111111"},
        {"{0;+}", [](YFormat& f) { f.ArgUInt64(1); }, "+1"},
        {"{0;08}", [](YFormat& f) { f.ArgInt64Radix(5, 2); }, "00000101"},
        {"<{0}>", [](YFormat& f) { f.ArgChar(u'\u00e9'); }, "<\xe9>"},
        // A gap: argument 1 has no placeholder and is dropped.
        {"{0}{2}", [](YFormat& f) { f.ArgText("a").ArgText("b").ArgText("c"); }, "ac"},
    };
    for (const FormatCase& c : cases) {
        YFormat f = YFormat::Create(c.pattern);
        c.bind(f);
        EXPECT_EQ(U16(f.GetResult()), Text(c.expected)) << "pattern " << c.pattern;
    }
}

TEST(YFormat, RepeatedPlaceholderReceivesTheSameArgument) {
    EXPECT_EQ(U16(YFormat::Create("{0} x {0}").ArgText("A").GetResult()), u"A x A");
    // Arguments are matched to numbers, not to places: "bb" is the second one bound and fills both
    // places marked 1.
    EXPECT_EQ(U16(YFormat::Create("{1}{0}{1}").ArgText("a").ArgText("bb").GetResult()), u"bbabb");
    // The second placeholder gives no width, yet it shows 007 too: the argument is formatted once
    // and that text is used in both places.
    EXPECT_EQ(U16(YFormat::Create("{0;03}/{0}").ArgInt64(7).GetResult()), u"007/007");
}

TEST(YFormat, WideAndStringArguments) {
    const char16 wide[] = {u'\u4e2d', u'x', 0};
    YString owned = YString::FromWide(wide);
    EXPECT_EQ(U16(YFormat::Create("{0}|{1}").ArgWide(wide).Arg(owned).GetResult()), u"\u4e2dx|\u4e2dx");
}

TEST(YFormat, ResultCanBeTakenBetweenBindings) {
    YFormat f = YFormat::Create("{0}-{1}");
    f.ArgText("a");
    // Taking a result does not end the formatting, and the string taken must not change when the
    // next argument is bound.
    YString partial = f.GetResult();
    f.ArgText("b");
    EXPECT_EQ(U16(partial), u"a-");
    EXPECT_EQ(U16(f.GetResult()), u"a-b");
}

TEST(YFormat, CopiesShareTheFormatter) {
    YFormat f = YFormat::Create("{0}{1}");
    YFormat g = f;
    f.ArgText("x");
    // Binding through the copy continues where the original stopped, so "y" becomes argument 1.
    // Copying a formatter does not give an independent one.
    g.ArgText("y");
    EXPECT_EQ(U16(f.GetResult()), u"xy");
}

TEST(YFormat, LongPatternsKeepEveryLiteral) {
    std::string pattern(600, 'q');
    // Leaves 300 literal characters on either side of the placeholder, so a limit on the length of
    // a literal run would show as lost text.
    pattern.insert(300, "{0}");
    std::u16string expected(300, u'q');
    expected += u"arg";
    expected += std::u16string(300, u'q');
    EXPECT_EQ(U16(YFormat::Create(pattern.c_str()).ArgText("arg").GetResult()), expected);
}

TEST(YFormat, MalformedPatternsThrow) {
    const char* unterminated[] = {"a{0", "{0;02", "{", "x{"};
    for (const char* pattern : unterminated) {
        try {
            // The error must come from Create itself, before any argument is bound.
            YFormat::Create(pattern);
            ADD_FAILURE() << pattern;
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), u"Formatting string ends in an argument specification.") << pattern;
            EXPECT_EQ(e.Code(), 0);
            EXPECT_EQ(e.Context().Length(), 0);
        }
    }
}

TEST(YFormat, OutOfRangePlaceholdersAndWidthsAreRefused) {
    // Argument numbers stop at 31, widths at 63 and precisions at 99; negative numbers and
    // precisions are refused as well.
    const char* refused[] = {"{-1}", "{100}", "{32}", "{0;064}", "{0; 99}", "{0;.-1}"};
    for (const char* pattern : refused) {
        EXPECT_THROW(YFormat::Create(pattern), YException) << pattern;
    }
    // The largest accepted width and precision work.
    YString wide = YFormat::Create("{31;063}").GetResult();
    // The width is not applied to a placeholder without an argument, so the result is empty, not
    // 63 zeros.
    EXPECT_EQ(wide.Length(), 0);
    YFormat f = YFormat::Create("{0;063}");
    f.ArgInt64(-1);
    // 63 digits and the minus sign, which the width does not count.
    EXPECT_EQ(f.GetResult().Length(), 64);
    // The characters "0." and 99 decimals make 101.
    EXPECT_EQ(YFormat::Create("{0;.99}").ArgDouble(0.5).GetResult().Length(), 101);
}

TEST(YFormat, InvalidRadixIsRefused) {
    // 1 and 17 lie just outside the radixes used above, binary and hexadecimal.
    EXPECT_THROW(YFormat::Create("{0}").ArgInt64Radix(5, 1), YException);
    EXPECT_THROW(YFormat::Create("{0}").ArgUInt64Radix(5, 17), YException);
}

}  // namespace
