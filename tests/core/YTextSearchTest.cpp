#include "core/YTextSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/YStringTestUtil.h"

namespace {

std::vector<std::u16string> Items(const YList<YString>& list) {
    std::vector<std::u16string> out;
    for (const YString& s : list)
        out.push_back(U16(s));
    return out;
}

YList<YString> ListOf(std::initializer_list<const char*> texts) {
    YList<YString> list;
    for (const char* t : texts)
        list.Add(YString(t));
    return list;
}

TEST(YTextSearch, FindsBaseLettersWithOrWithoutCase) {
    const struct {
        const char16_t* pattern;
        bool caseSensitive;
        const char16_t* text;
        int32 from;
        int32 found;
    } cases[] = {
        {u"cafe", false, u"Le Caf\u00e9", 0, 3},
        {u"Cafe", true, u"cafe", 0, -1},
        {u"Cafe", false, u"cafe", 0, 0},
        {u"CAF\u00c9", false, u"un caf\u00e9", 0, 3},  // accents fold on the pattern side too
        {u"ab", false, u"xxabxxab", 3, 6},
        {u"ab", false, u"xxabxxab", 7, -1},
        {u"", false, u"abc", 2, 2},
        {u"abc", false, u"ab", 0, -1},
        {u"stra\u00dfe", false, u"stra\u00dfe", 0, -1},  // no base letter below U+0080
        {u"aab", true, u"aaaaab", 0, 3},
        {u"needle", false, u"haystack with a NEEDLE inside", 0, 16},
    };
    for (const auto& c : cases) {
        YTextSearch search;
        search.Init(YString::FromWide(c.pattern), c.caseSensitive);
        EXPECT_EQ(search.Find(YString::FromWide(c.text), c.from), c.found)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str();
    }
}

TEST(YTextSearch, BorrowedAndOwnedTextsAgree) {
    YTextSearch search;
    search.Init(YString("World"), false);
    EXPECT_EQ(search.Find(YString("hello world"), 0), 6);
    EXPECT_EQ(search.Find(YString::FromText("hello world"), 0), 6);
    EXPECT_EQ(search.pattern.Size(), 5);
    EXPECT_EQ(search.shift['w'], 5);
    EXPECT_EQ(search.shift['d'], 1);
    EXPECT_EQ(search.shift['z'], 6);
    // Init replaces the previous pattern.
    search.Init(YString("lo"), true);
    EXPECT_EQ(search.Find(YString("hello"), 0), 3);
    EXPECT_EQ(search.Find(YString("hello"), 100), -1);
}

TEST(YTextSearchFilter, MatchesGroupsOfTerms) {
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
    filter.Parse(YString("a&&b|c"));
    ASSERT_EQ(filter.groups.count, 2);
    ASSERT_EQ(filter.groups[0]->count, 3);
    EXPECT_EQ((*filter.groups[0])[1]->pattern.Size(), 0);
    EXPECT_EQ(filter.groups[1]->count, 1);

    filter.Parse(YString("a & b"));
    ASSERT_EQ(filter.groups.count, 1);
    ASSERT_EQ(filter.groups[0]->count, 2);
    EXPECT_EQ((*filter.groups[0])[0]->pattern.Size(), 2);  // "a "
    EXPECT_EQ((*filter.groups[0])[0]->pattern.Data()[1], ' ');
    EXPECT_EQ((*filter.groups[0])[1]->pattern.Data()[0], ' ');

    filter.Parse(YString("&|&"));
    EXPECT_EQ(filter.groups.count, 0);
}

TEST(YStringList, FiltersByPattern) {
    YList<YString> list = ListOf({"x", "y"});
    YStringList::KeepMatching(list, YString("z"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"x", u"y"}));
    YStringList::KeepMatching(list, YString("z"), true);
    EXPECT_EQ(list.count, 0);

    list = ListOf({"Apple", "banana", "cherry", "APRICOT"});
    YStringList::KeepMatching(list, YString("ap"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"Apple", u"APRICOT"}));

    list = ListOf({"Apple", "banana", "cherry"});
    YStringList::RemoveMatching(list, YString("AN"), false);
    EXPECT_EQ(Items(list), (std::vector<std::u16string>{u"Apple", u"cherry"}));
    YStringList::RemoveMatching(list, YString(""), false);  // would empty it: left alone
    EXPECT_EQ(list.count, 2);
    YStringList::RemoveMatching(list, YString(""), true);
    EXPECT_EQ(list.count, 0);

    const YList<YString> source = ListOf({"one", "two", "three"});
    YList<YString> out = ListOf({"zero"});
    YStringList::CollectMatching(source, YString("T"), out);
    EXPECT_EQ(Items(out), (std::vector<std::u16string>{u"zero", u"two", u"three"}));
}

}  // namespace
