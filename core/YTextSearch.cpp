/*
 * Finds a pattern in a text by sliding a window and, after a mismatch, moving it by a table entry
 * that Init computed from the pattern. Init folds the pattern once, while FindIn folds the text
 * character by character as it compares, so the text needs no folded copy. The filter and the list
 * functions build on this: each compiles its patterns first and then calls Find from position 0 on
 * every text it tests.
 */
#include "core/YTextSearch.h"

#include <utility>

namespace {

template <bool kCaseSensitive>
inline int32 Prepare(char16 c) {
    c = YBaseLetter(c);
    // Runs on the base letter, so an accented capital that was reduced to an ASCII capital is
    // lowered too. The result has to agree with Init's folding, because FindIn compares for
    // equality.
    if (!kCaseSensitive && c >= 'A' && c <= 'Z')
        c = char16(c + 0x20);
    return c;
}

template <bool kCaseSensitive>
int32 FindIn(const YString& text, int32 from, const YString& pattern, const int32* shift) {
    const int32 n = text.Length();
    const int32 k = pattern.Length();
    const char16* wanted = pattern.OwnedChars();
    while (from <= n - k) {
        int32 i = 0;
        while (i < k && wanted[i] == Prepare<kCaseSensitive>(text.CharAt(from + i)))
            ++i;
        if (i == k)
            return from;
        // The character after the window; past the end it is the terminator.
        const int32 next = from + k < n ? Prepare<kCaseSensitive>(text.CharAt(from + k)) : 0;
        // For "abc" the shifts are a 3, b 2, c 1 and 4 for the rest. In "xxabc" the window "xxa"
        // fails, the next character is b, and the window moves by 2 onto the match. No entry is
        // below 1, so the loop ends.
        from += shift[next & 0xFF];
    }
    return -1;
}

}  // namespace

YTextSearch::YTextSearch() {
    for (int32& s : shift)
        s = 1;
}

void YTextSearch::Init(const YString& text, bool caseSensitiveSearch) {
    caseSensitive = caseSensitiveSearch;
    // Folded as the text's characters are, and kept whole: a letter above
    // U+007F is never cut to its low byte. The result is always owned.
    YString folded(text);
    YString::ToBaseLetters(folded);
    if (!caseSensitive)
        folded = YString::ToLower(folded);
    pattern = folded;
    const int32 k = pattern.Length();
    const char16* chars = pattern.OwnedChars();
    // Entries are chosen by the low byte: characters that share one share the
    // smallest shift, which never skips a match.
    for (int32& s : shift)
        s = k + 1;
    // Runs upwards so that the last occurrence wins: in "abca" the letter a first gets 4, then 1.
    for (int32 i = 0; i < k; ++i)
        shift[chars[i] & 0xFF] = k - i;
}

int32 YTextSearch::Find(const YString& text, int32 from) const {
    const int32 k = pattern.Length();
    if (from < 0)
        from = 0;
    // Also covers the empty pattern: in a text of length 3 it is found at 3 but not at 4.
    if (from > text.Length() - k)
        return -1;
    if (k <= 0)
        return from;
    return caseSensitive ? FindIn<true>(text, from, pattern, shift) : FindIn<false>(text, from, pattern, shift);
}

void YTextSearchFilter::Parse(const YString& expression) {
    groups.Clear();
    const char16 orSign = '|', andSign = '&';
    YList<YString> alternatives;
    // Splitting at '|' first makes '&' bind tighter: "a&b|c" gives the groups {a, b} and {c}.
    expression.Split(&orSign, alternatives);
    for (const YString& alternative : alternatives) {
        YList<YString> terms;
        alternative.Split(&andSign, terms);
        // A group without terms would match every text, so none is created.
        if (terms.count == 0)
            continue;
        Group* group = new Group;
        groups.Add(group);
        for (const YString& term : terms) {
            YTextSearch* search = new YTextSearch;
            group->Add(search);
            search->Init(term, false);
        }
    }
}

bool YTextSearchFilter::Matches(const YString& text) const {
    if (groups.count == 0)
        return true;
    for (const Group* group : groups) {
        bool all = true;
        for (const YTextSearch* search : *group)
            if (search->Find(text, 0) < 0) {
                all = false;
                break;
            }
        if (all)
            return true;
    }
    return false;
}

namespace {

void KeepWhere(YList<YString>& list, const YString& pattern, bool force, bool keepMatches) {
    YTextSearch search;
    search.Init(pattern, false);
    YList<YString> kept;
    for (const YString& item : list)
        if ((search.Find(item, 0) >= 0) == keepMatches)
            kept.Add(item);
    // The result is built aside, so the old items are still there when nothing was kept.
    if (force || kept.count > 0)
        list = std::move(kept);
}

}  // namespace

void YStringList::RemoveMatching(YList<YString>& list, const YString& pattern, bool force) {
    KeepWhere(list, pattern, force, false);
}

void YStringList::KeepMatching(YList<YString>& list, const YString& pattern, bool force) {
    KeepWhere(list, pattern, force, true);
}

void YStringList::CollectMatching(const YList<YString>& source, const YString& pattern,
                                  YList<YString>& out) {
    YTextSearch search;
    search.Init(pattern, false);
    for (const YString& item : source)
        if (search.Find(item, 0) >= 0)
            out.Add(item);
}
