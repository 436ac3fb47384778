/*
 * Checks the substring search YTextSearch and two users of it, the term filter YTextSearchFilter
 * and the list operations of YStringList. A search is prepared once with Init, which stores the
 * pattern and its shift table, and Find then returns the index of the first match at or after a
 * start position, or -1. The filter's Parse splits an expression into groups of such searches, and
 * Matches accepts a text when one group has all its terms in it. The list operations keep, remove
 * or collect items by the same kind of match.
 */
#include "core/YTextSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YSharedBuffer.h"
#include "tests/core/YStringTestUtil.h"

namespace {

std::vector<std::u16string> Items(const YList<YString>& list) {
    std::vector<std::u16string> out;
    for (const YString& s : list)
        out.push_back(U16(s));
    return out;
}

// The items borrow the characters they are built from, so the texts passed in must outlive the
// list; string literals do.
YList<YString> ListOf(std::initializer_list<const char*> texts) {
    YList<YString> list;
    for (const char* t : texts)
        list.Add(YString(t));
    return list;
}

// Gives failure messages a narrow string to print. The size is passed along, so the result does
// not depend on a terminator after the bytes.
std::string Utf8(const char16_t* text) {
    const YSharedBuffer bytes = YString::FromWide(text).EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

struct SearchCase {
    const char16_t* pattern;
    bool caseSensitive;
    const char16_t* text;
    int32 from;
    int32 found;
};

void ExpectFinds(std::initializer_list<SearchCase> cases) {
    for (const SearchCase& c : cases) {
        // A new search for each row keeps one pattern's table from affecting the next.
        YTextSearch search;
        search.Init(YString::FromWide(c.pattern), c.caseSensitive);
        EXPECT_EQ(search.Find(YString::FromWide(c.text), c.from), c.found)
            << "pattern " << Utf8(c.pattern) << " in " << Utf8(c.text)
            << (c.caseSensitive ? ", case-sensitive" : "");
    }
}

TEST(YTextSearch, FindsBaseLettersWithOrWithoutCase) {
    // Accents are dropped in both modes, and the flag affects only case. The start index is
    // honoured: "ab" stands at 2 and 6 in "xxabxxab", so a search from 3 gives 6 and one from 7
    // gives -1. An empty pattern is found right at the start index.
    ExpectFinds({
        {u"cafe", false, u"Le Caf\u00e9", 0, 3},
        {u"Cafe", true, u"cafe", 0, -1},
        {u"Cafe", false, u"cafe", 0, 0},
        {u"CAF\u00c9", false, u"un caf\u00e9", 0, 3},  // accents fold on the pattern side too
        {u"ab", false, u"xxabxxab", 3, 6},
        {u"ab", false, u"xxabxxab", 7, -1},
        {u"", false, u"abc", 2, 2},
        {u"abc", false, u"ab", 0, -1},
        {u"aab", true, u"aaaaab", 0, 3},
        {u"needle", false, u"haystack with a NEEDLE inside", 0, 16},
        {u"ECOLE", false, u"l'\u00e9cole", 0, 2},
        {u"\u00e9", true, u"caf\u00e9", 0, 3},
        {u"e", true, u"\u00c9t\u00e9", 0, 2},  // case stays: the base of U+00C9 is 'E'
    });
}

// Letters above U+007F are compared whole: found where they stand, and never
// taken for the character that shares their low byte.
TEST(YTextSearch, ComparesWholeCharactersAboveAscii) {
    // U+0430 ends in byte 0x30, the code of '0', and U+0436 in 0x36, the code of '6'. Comparing
    // low bytes alone would report false matches in "x0y" and "x6y". In the last row the pattern's
    // two characters would ask for shifts of 2 and 1; from index 0 a shift of 2 would jump over
    // the match at 1.
    ExpectFinds({
        {u"\u0430", false, u"x0y", 0, -1},
        {u"\u0430", true, u"x0y", 0, -1},
        {u"\u0436", false, u"x6y", 0, -1},
        {u"\u0436", true, u"x6y", 0, -1},
        {u"\u0430", false, u"x\u0430y", 0, 1},
        {u"\u00df", false, u"Stra\u00dfe", 0, 4},
        {u"STRA\u00dfE", false, u"Stra\u00dfe", 0, 0},
        {u"stra\u00dfe", true, u"Stra\u00dfe", 0, -1},
        {u"\u00c6", false, u"\u00c6sir", 0, 0},
        {u"\u00c6", true, u"\u00c6sir", 0, 0},
        // Two pattern characters share the low byte 0x30; the shift stays safe.
        {u"0\u0430", false, u"xx0\u0430", 0, 2},
        {u"\u0430\u0431", true, u"01\u0430\u0431", 0, 2},
        // Only the smaller of the two shifts lands on this match.
        {u"\u0430" u"0", true, u"x\u0430" u"0", 0, 1},
    });
}

TEST(YTextSearch, BorrowedAndOwnedTextsAgree) {
    YTextSearch search;
    search.Init(YString("World"), false);
    // The same text is searched first as borrowed 8-bit characters and then as an owned 16-bit
    // body, and both must give the same index.
    EXPECT_EQ(search.Find(YString("hello world"), 0), 6);
    EXPECT_EQ(search.Find(YString::FromText("hello world"), 0), 6);
    EXPECT_EQ(search.pattern.Length(), 5);
    // A character's shift is the pattern length minus its index: 5 - 0 for 'w' and 5 - 4 for 'd'.
    // One that does not occur gets the length plus 1, which moves the pattern wholly past it. The
    // 'W' of the pattern counts under 'w' because case is ignored.
    EXPECT_EQ(search.shift['w'], 5);
    EXPECT_EQ(search.shift['d'], 1);
    EXPECT_EQ(search.shift['z'], 6);
    // Init replaces the previous pattern.
    search.Init(YString("lo"), true);
    EXPECT_EQ(search.Find(YString("hello"), 0), 3);
    // A start index beyond the end of the text is a plain miss, not an error.
    EXPECT_EQ(search.Find(YString("hello"), 100), -1);
}

TEST(YTextSearchFilter, MatchesGroupsOfTerms) {
    // '&' binds tighter than '|'. "red car" fails because the first group lacks "big" and the
    // second lacks "blue". An empty term is found in any text, so "a&&b" asks for no more than a
    // and b, in either order.
    const struct {
        const char* expression;
        const char* text;
        bool matches;
    } cases[] = {
        {"red&big|blue", "big red box", true},
        {"red&big|blue", "blue sky", true},
        {"red&big|blue", "red car", false},
        {"", "anything", true},
        {"&", "anything", true},
        {"|", "anything", true},
        {"a&&b", "xbxa", true},
        {"a&&b", "xa", false},
        {"a & b", "a  b", true},   // the terms are "a " and " b"
        {"a & b", "ab", false},
        {"RED", "dark red", true},  // compiled without case
    };
    for (const auto& c : cases) {
        YTextSearchFilter filter;
        filter.Parse(YString(c.expression));
        EXPECT_EQ(filter.Matches(YString(c.text)), c.matches) << c.expression << " / " << c.text;
    }
}

TEST(YTextSearchFilter, ParseBuildsGroupsAndReplacesTheOldOnes) {
    YTextSearchFilter filter;
    // The empty term between the two '&' stays in the group as a search with a pattern of length
    // 0.
    filter.Parse(YString("a&&b|c"));
    ASSERT_EQ(filter.groups.count, 2);
    ASSERT_EQ(filter.groups[0]->count, 3);
    EXPECT_EQ((*filter.groups[0])[1]->pattern.Length(), 0);
    EXPECT_EQ(filter.groups[1]->count, 1);

    // Parsing again on the same object must leave one group, not add it to the two from before.
    filter.Parse(YString("a & b"));
    ASSERT_EQ(filter.groups.count, 1);
    ASSERT_EQ(filter.groups[0]->count, 2);
    EXPECT_EQ((*filter.groups[0])[0]->pattern.Length(), 2);  // "a "
    EXPECT_EQ((*filter.groups[0])[0]->pattern.CharAt(1), ' ');
    EXPECT_EQ((*filter.groups[0])[1]->pattern.CharAt(0), ' ');

    // Groups made up of nothing but empty terms are dropped, so no group remains.
    filter.Parse(YString("&|&"));
    EXPECT_EQ(filter.groups.count, 0);
}

TEST(YStringList, FiltersByPattern) {
    YList<YString> list = ListOf({"x", "y"});
    // The flag says whether the list may end up empty. No item contains "z", so with false the
    // list is left as it was, and with true it is cleared.
    YStringList::KeepMatching(list, YString("z"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"x", u"y"}));
    YStringList::KeepMatching(list, YString("z"), true);
    EXPECT_EQ(list.count, 0);

    list = ListOf({"Apple", "banana", "cherry", "APRICOT"});
    YStringList::KeepMatching(list, YString("ap"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"Apple", u"APRICOT"}));

    list = ListOf({"Apple", "banana", "cherry"});
    // Only "banana" contains "an", with case ignored, so two items remain and keep their order.
    YStringList::RemoveMatching(list, YString("AN"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"Apple", u"cherry"}));
    YStringList::RemoveMatching(list, YString(""), false);  // would empty it: left alone
    EXPECT_EQ(list.count, 2);
    YStringList::RemoveMatching(list, YString(""), true);
    EXPECT_EQ(list.count, 0);

    const YList<YString> source = ListOf({"one", "two", "three"});
    YList<YString> out = ListOf({"zero"});
    // Matches are added behind what out already holds, and source is not changed. "T" is found in
    // "two" and "three" but not in "one".
    YStringList::CollectMatching(source, YString("T"), out);
    EXPECT_EQ(Items(out), (std::vector<std::u16string>{u"zero", u"two", u"three"}));
}

}  // namespace
