#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// A precompiled substring search that compares base letters, so a pattern
// written without accents finds accented text; ASCII case is folded unless
// the search is case sensitive. After a mismatch it shifts by the table entry
// of the text character that follows the current window.
//
// Characters are compared whole: a letter above U+007F (such as U+00DF) is
// found where it stands and never matches a character that shares its low
// byte. Case folding covers the ASCII letters only.
class YTextSearch {
public:
    YTextSearch();
    YTextSearch(const YTextSearch&) = delete;
    YTextSearch& operator=(const YTextSearch&) = delete;

    // Compiles the pattern, replacing any previous one.
    void Init(const YString& pattern, bool caseSensitive);
    // The first occurrence at or after from, or -1. An empty pattern is found
    // at from.
    int32 Find(const YString& text, int32 from) const;

    bool caseSensitive = false;
    YString pattern;  // base letters, ASCII case folded unless case sensitive
    // By a character's low byte: k - i for the last index i whose character
    // has that low byte, k + 1 when none has.
    int32 shift[256];
};

// Searches combined with '|' (or) and '&' (and): a text matches when it holds
// every pattern of at least one group. An empty filter matches every text.
// Terms are not trimmed, so blanks around the operators belong to the patterns.
class YTextSearchFilter {
public:
    typedef YList<YTextSearch, YItemType::Owned> Group;

    void Parse(const YString& expression);
    bool Matches(const YString& text) const;

    YList<Group, YItemType::Owned> groups;
};

// Filters of string lists by a pattern, compiled case-insensitively.
struct YStringList {
    // Keep the items that do not hold, or that hold, the pattern. When no item
    // would remain the list is left as it was unless force is set.
    static void RemoveMatching(YList<YString>& list, const YString& pattern, bool force);
    static void KeepMatching(YList<YString>& list, const YString& pattern, bool force);
    // Appends to out a copy of each source item that holds the pattern.
    static void CollectMatching(const YList<YString>& source, const YString& pattern,
                                YList<YString>& out);
};
