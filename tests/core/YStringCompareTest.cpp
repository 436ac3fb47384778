/*
 * Fixes the results of string comparison, case and accent folding, hashing and searching. The
 * tables state exact return values, and many are run with both borrowed 8-bit and owned 16-bit
 * text, because storage must not influence a result. Folding builds on YBaseLetter, which maps a
 * composed character to its base; comparisons use it, while the searches that ignore case do not
 * treat accented letters alike.
 */
#include "core/YString.h"

#include <gtest/gtest.h>

#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// A length limit larger than any text here, so a comparison runs until a difference or the end.
const int32 kWhole = 0x7FFFFFFF;

// The same text either borrowed (8-bit literal) or owned (16-bit body).
YString Make(const char* text, bool owned) {
    return owned ? YString::FromText(text) : YString(text);
}

}  // namespace

TEST(YBaseLetter, ComposedCharactersGiveTheirFirstCodePoint) {
    // Nested compositions are followed down: U+01D5 is U with diaeresis and macron and gives plain
    // U (0x55). U+01E2 stops at U+00C6, as that letter has no decomposition of its own.
    struct Case { char16 c, base; } cases[] = {
        {0x00C0, 0x0041}, {0x00E9, 0x0065}, {0x01D5, 0x0055}, {0x01E2, 0x00C6}, {0x0385, 0x00A8},
        {0x0F73, 0x0F71}, {0xFB4E, 0x05E4}, {0x1E69, 0x0073}, {0x00C7, 0x0043},
        // Unchanged: below the table, no decomposition, singleton, excluded, Hangul.
        {0x0041, 0x0041}, {0x00BF, 0x00BF}, {0x00C6, 0x00C6}, {0x00D8, 0x00D8}, {0x00DF, 0x00DF},
        {0x212B, 0x212B}, {0x2126, 0x2126}, {0x0344, 0x0344}, {0xAC01, 0xAC01}, {0xFFFF, 0xFFFF},
        {0xFB4F, 0xFB4F},
    };
    for (const Case& k : cases)
        EXPECT_EQ(YBaseLetter(k.c), k.base) << std::hex << int(k.c);
}

TEST(YString, CompareFoldsCaseAndAccentsInEveryStorage) {
    // The last two columns are exact differences between the first units that differ.
    // CompareBaseLetters drops accents but keeps case, so "R\xE9sum\xE9" against "RESUME" gives
    // 'e' - 'E' = 0x65 - 0x45 = 32. A text that ends first counts as 0 at that place: "ab" against
    // "abc" gives 0 - 0x63 = -99.
    struct Case { const char* a; const char* b; int32 n, noCase, baseLetters; } cases[] = {
        {"R\xE9sum\xE9", "RESUME", kWhole, 0, 32},
        {"abc", "abd", kWhole, -1, -1},
        {"b", "a", kWhole, 1, 1},
        {"a", "B", kWhole, -1, 31},
        {"ab", "abc", kWhole, -99, -99},
        {"abc", "xyz", 0, 0, 0},
        {"abcX", "ABCy", 3, 0, 32},
        {"\xC9", "e", kWhole, 0, -32},
        {"", "", kWhole, 0, 0},
    };
    // Every pairing of borrowed and owned storage gives the same results.
    for (const Case& k : cases)
        for (bool ownA : {false, true})
            for (bool ownB : {false, true}) {
                YString a = Make(k.a, ownA), b = Make(k.b, ownB);
                EXPECT_EQ(YString::CompareNoCase(a, 0, b, 0, k.n), k.noCase) << k.a << " / " << k.b << ownA << ownB;
                EXPECT_EQ(YString::CompareBaseLetters(a, 0, b, 0, k.n), k.baseLetters)
                    << k.a << " / " << k.b << ownA << ownB;
            }
}

TEST(YString, CompareFromOffsetsStopsAtTerminator) {
    YString a = YString::FromText("xxHello");
    YString b("hello");
    EXPECT_EQ(YString::CompareNoCase(a, 2, b, 0, kWhole), 0);
    // Index 7 is the length of a and 5 that of b. Starting exactly at the end is allowed and
    // compares two empty remainders; index 8 below is already refused.
    EXPECT_EQ(YString::CompareNoCase(a, 7, b, 5, kWhole), 0);
    EXPECT_GT(YString::CompareNoCase(a, 0, b, 0, kWhole), 0);
    // Composed letters outside Latin fold too; unsigned difference of units.
    YString greek = YString::FromWide(u"\u03AC");  // alpha with tonos
    EXPECT_EQ(YString::CompareNoCase(greek, 0, YString::FromWide(u"\u03B1"), 0, kWhole), 0);
    // The difference is taken between unsigned units. As a signed 16-bit value 0xFFFF would be -1
    // and the result would turn negative.
    EXPECT_EQ(YString::CompareNoCase(YString::FromWide(u"\uFFFF"), 0, YString("a"), 0, kWhole), 0xFFFF - 0x61);
    // An index outside the text is refused rather than read past the end.
    EXPECT_THROW(YString::CompareNoCase(a, 8, b, 0, kWhole), YException);
    EXPECT_THROW(YString::CompareBaseLetters(a, 0, b, -1, 1), YException);
}

TEST(YString, CaseConversions) {
    // Case conversion touches only the letters A to Z in this text; both accented letters stay as
    // they are. The results are new strings, so mixed keeps its content.
    YString mixed = YString::FromWide(u"aZ\u00E9\u00C9-q");
    EXPECT_EQ(U16(YString::ToLower(mixed)), u"az\u00E9\u00C9-q");
    EXPECT_EQ(U16(YString::ToUpper(mixed)), u"AZ\u00E9\u00C9-Q");
    EXPECT_EQ(U16(mixed), u"aZ\u00E9\u00C9-q");
    EXPECT_EQ(U16(YString::ToLower(YString("ABC"))), u"abc");

    // ToBaseLetters changes its argument in place, unlike the two conversions above, so a shared
    // body has to be separated first or mixed would lose its accents too.
    YString shared = mixed;
    YString::ToBaseLetters(shared);
    EXPECT_EQ(U16(shared), u"aZeE-q");
    EXPECT_EQ(U16(mixed), u"aZ\u00E9\u00C9-q");
    // The literal reads as U+00C0 followed by 'x', because 'x' is no hex digit and ends the
    // escape. The change must go to a copy and not into the literal.
    YString borrowed("\xC0x");
    YString::ToBaseLetters(borrowed);
    EXPECT_EQ(U16(borrowed), u"Ax");
}

TEST(YString, HashNoCase) {
    // Each lowercased unit is shifted left by its index and combined with XOR: 0x61 ^ 0xC4 ^ 0x18C
    // = 0x129.
    const int32 abc = 0x61 ^ (0x62 << 1) ^ (0x63 << 2);
    EXPECT_EQ(YString::HashNoCase(YString("ABC")), abc);
    EXPECT_EQ(YString::HashNoCase(YString::FromText("abc")), abc);
    EXPECT_EQ(YString::HashNoCaseOf(YString("aBc")), abc);
    EXPECT_EQ(YString::HashNoCase(YString("")), 0);
    // The low byte counts as a signed 8-bit value.
    EXPECT_EQ(YString::HashNoCase(YString::FromWide(u"\u00E9")), int32(int8(0xE9)));
    // With a signed low byte 0xE9 is -23, so the upper bits of the hash are set as well. Borrowed
    // and owned text must agree on this to land on the same hash.
    EXPECT_EQ(YString::HashNoCase(YString("\xE9x")), int32(int8(0xE9)) ^ (0x78 << 1));
    // Fifteen characters all count; a sixteenth switches to sampling.
    EXPECT_NE(YString::HashNoCase(YString("aaaaaaaaaaaaaab")), YString::HashNoCase(YString("aaaaaaaaaaaaaac")));
    // These two texts share only their length of 16 and their first letter, yet hash alike, so at
    // this length the other places have no influence.
    EXPECT_EQ(YString::HashNoCase(YString("abcdefghijklmnop")), YString::HashNoCase(YString("aXXXXXXXXXXXXXXX")));
    // Twenty characters and more sample indexes 0 and 4.
    EXPECT_EQ(YString::HashNoCase(YString("abcdEfghijklmnopqrst")), YString::HashNoCase(YString("Axxxexxxxxxxxxxxxxxx")));
    EXPECT_EQ(YString::HashNoCase(YString("abcdEfghijklmnopqrst")), 0x61 ^ (0x65 << 4));
    // Changing index 4 from 'E' to 'F' changes the hash, while the pair above differs at unsampled
    // places only.
    EXPECT_NE(YString::HashNoCase(YString("abcdEfghijklmnopqrst")), YString::HashNoCase(YString("abcdFfghijklmnopqrst")));
}

TEST(YString, FindCharacter) {
    YString s("abca");
    // Find looks forward from the index and ReverseFind backward from it. A start beyond the text
    // means "not found" for Find, but ReverseFind begins at the last character instead: from 100
    // in "abca" it finds the 'a' at 3.
    struct Case { char16 c; int32 from, find, reverse; } cases[] = {
        {u'a', 0, 0, 0}, {u'a', 1, 3, 0}, {u'a', 3, 3, 3}, {u'a', 4, -1, 3}, {u'a', 100, -1, 3},
        {u'c', 0, 2, -1}, {u'c', 2, 2, 2}, {u'z', 0, -1, -1},
    };
    for (bool owned : {false, true}) {
        YString t = Make("abca", owned);
        for (const Case& k : cases) {
            EXPECT_EQ(t.Find(k.c, k.from), k.find) << char(k.c) << k.from;
            EXPECT_EQ(t.ReverseFind(k.c, k.from), k.reverse) << char(k.c) << k.from;
        }
        // A negative start gives -1 here, whereas Find refuses it with an exception, as checked at
        // the end of the test.
        EXPECT_EQ(t.ReverseFind(u'a', -1), -1);
    }
    EXPECT_EQ(YString().ReverseFind(u'a', 5), -1);
    // The borrowed byte must widen to 0x00E9. Sign extension would make it 0xFFE9 and the search
    // would miss it.
    EXPECT_EQ(YString("\xE9").Find(0x00E9, 0), 0);
    EXPECT_THROW(s.Find(u'a', -1), YException);
}

TEST(YString, FindStrings) {
    // The accented row shows the limit of FindNoCase: it matches "XML" with "xml" but not \xC9
    // with \xE9, although CompareNoCase treats those two as equal. An empty needle is never found,
    // not even at the start index.
    struct Case { const char* hay; const char* needle; int32 from, exact, noCase; } cases[] = {
        {"a.xml", "XML", 0, -1, 2},
        {"a.xml", "xml", 0, 2, 2},
        {"a.xml", "xml", 2, 2, 2},
        {"a.xml", "xml", 3, -1, -1},
        {"a.xml", "", 0, -1, -1},
        {"abab", "ab", 1, 2, 2},
        {"abc", "abcd", 0, -1, -1},
        {"abc", "c", 3, -1, -1},
        {"abc", "c", 9, -1, -1},
        {"R\xC9SUM\xC9", "r\xE9sum\xE9", 0, -1, -1},
        {"AbC", "aBc", 0, -1, 0},
    };
    for (const Case& k : cases)
        for (bool owned : {false, true}) {
            YString hay = Make(k.hay, owned);
            EXPECT_EQ(hay.FindString(YString(k.needle), k.from), k.exact) << k.hay << " " << k.needle << k.from;
            EXPECT_EQ(hay.FindNoCase(YString::FromText(k.needle), k.from), k.noCase)
                << k.hay << " " << k.needle << k.from;
        }
    // A start past the end simply finds nothing, but a negative one is an error in both searches.
    EXPECT_THROW(YString("abc").FindString(YString("a"), -1), YException);
    EXPECT_THROW(YString("abc").FindNoCase(YString("a"), -1), YException);
}
