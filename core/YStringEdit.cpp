// Substrings, trimming, removing and replacing characters, splitting, and
// the word match score of YString.
#include <cstring>

#include "core/YCharFilter.h"
#include "core/YList.h"
#include "core/YString.h"

namespace {

inline bool IsWhitespace(char16 c) { return c <= 32; }
inline bool IsDigit(char16 c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char16 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char16 FoldUpper(char16 c) { return (c >= 'a' && c <= 'z') ? char16(c - 0x20) : c; }

}  // namespace

YString YString::Mid(int32 index, int32 count) const {
    // An index outside the text is not clamped but gives an empty result; index == length_ passes
    // here and ends at the count check.
    if (index < 0 || index > length_)
        return YString();
    // Compared with the remaining length because index + count could overflow for a very large
    // count.
    if (count > length_ - index)
        count = length_ - index;
    if (count <= 0)
        return YString();
    if (index == 0 && count == length_)
        return *this;
    YString result;
    // Reserve counts the terminator, hence the extra one. The characters, the 0 and length_ are
    // then written directly.
    result.Reserve(count + 1);
    char16* out = result.chars();
    if (IsBorrowed()) {
        for (int32 i = 0; i < count; ++i)
            out[i] = CharAt(index + i);
    } else {
        std::memcpy(out, chars() + index, size_t(count) * sizeof(char16));
    }
    out[count] = 0;
    result.length_ = count;
    return result;
}

void YString::Truncate(int32 index) {
    if (index < 0)
        index = 0;
    if (index > length_)
        index = length_;
    // Needed before the write below: the string may still borrow a literal or share its body with
    // copies.
    Reserve(length_ + 1);
    chars()[index] = 0;
    length_ = index;
}

void YString::Reverse() {
    Reserve(length_ + 1);
    char16* p = chars();
    for (int32 i = 0, j = length_ - 1; i < j; ++i, --j) {
        const char16 t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

namespace {

// Both trims work on a string made unique by the caller.
template <class Removable>
void CutStart(YString& s, Removable removable) {
    // The run is counted first so that a single Delete shifts the remaining text once.
    int32 n = 0;
    while (n < s.Length() && removable(s.CharAt(n)))
        ++n;
    s.Delete(0, n);
}

template <class Removable>
void CutEnd(YString& s, Removable removable) {
    // If everything is removable, last reaches -1 and the length becomes 0. SetLength also writes
    // the new terminator.
    int32 last = s.Length() - 1;
    while (last >= 0 && removable(s.CharAt(last)))
        --last;
    if (last + 1 < s.Length())
        s.SetLength(last + 1);
}

template <class Removable>
void CutBothEnds(YString& s, Removable removable) {
    s.Reserve(s.Length() + 1);
    CutStart(s, removable);
    // SetLength needs an owned string, so ownership and room are ensured again after the deletion.
    s.Reserve(s.Length() + 1);
    CutEnd(s, removable);
}

}  // namespace

void YString::TrimLeft() {
    Reserve(length_ + 1);
    CutStart(*this, IsWhitespace);
}

void YString::TrimRight() {
    Reserve(length_ + 1);
    CutEnd(*this, IsWhitespace);
}

void YString::Trim() {
    TrimLeft();
    TrimRight();
}

void YString::TrimDigits() {
    CutBothEnds(*this, [](char16 c) { return IsWhitespace(c) || IsDigit(c); });
}

void YString::TrimLetters() {
    CutBothEnds(*this, [](char16 c) { return IsWhitespace(c) || IsAsciiLetter(c); });
}

void YString::TrimRejected(const YCharFilter::Interface& filter) {
    CutBothEnds(*this, [&filter](char16 c) { return !filter.Accepts(c); });
}

namespace {

// Compacts the text in place in one pass. kept never runs ahead of i, so no character is
// overwritten before it has been read: removing blanks from "a b" moves 'b' from index 2 to 1 and
// sets the length to 2.
template <class Removable>
void RemoveEverywhere(YString& s, Removable removable) {
    s.Reserve(s.Length() + 1);
    char16* p = s.WritableChars();
    int32 kept = 0;
    for (int32 i = 0; i < s.Length(); ++i)
        if (!removable(p[i]))
            p[kept++] = p[i];
    s.SetLength(kept);
}

}  // namespace

void YString::RemoveWhitespace() { RemoveEverywhere(*this, IsWhitespace); }

void YString::RemoveNewlines() {
    RemoveEverywhere(*this, [](char16 c) { return c == 10; });
}

void YString::RemoveControlChars() {
    RemoveEverywhere(*this, [](char16 c) { return c >= 1 && c <= 31 && c != 9 && c != 10; });
}

YString& YString::KeepAccepted(const YCharFilter::Interface& filter) {
    RemoveEverywhere(*this, [&filter](char16 c) { return !filter.Accepts(c); });
    return *this;
}

void YString::KeepLettersAndDigits() {
    RemoveWhitespace();
    KeepAccepted(YCharFilter::AlphaStrictFilter);
}

void YString::WhitespaceToSpace() {
    Reserve(length_ + 1);
    char16* p = chars();
    for (int32 i = 0; i < length_; ++i)
        if (IsWhitespace(p[i]))
            p[i] = 32;
}

// Stops at the first rejected character; an empty text counts as accepted.
bool YString::AllAccepted(const YCharFilter::Interface& filter) const {
    for (int32 i = 0; i < length_; ++i)
        if (!filter.Accepts(CharAt(i)))
            return false;
    return true;
}

void YString::Replace(int32 index, int32 count, const YString& text) {
    // The text may be this string: keep it as it was before the deletion.
    const YString insert(text);
    // Clamped before both calls so that the insertion lands exactly where the deletion took place.
    if (index < 0)
        index = 0;
    if (index > length_)
        index = length_;
    Delete(index, count);
    Insert(index, insert);
}

int32 YString::ReplaceChar(const char16* c, const YString& text) {
    if (!c)
        return 0;
    const char16 find = *c;
    int32 replaced = 0;
    for (int32 i = 0; i < length_; ++i)
        if (CharAt(i) == find)
            ++replaced;
    // Without a match the string is left as it is, even if it borrows or shares its body.
    if (replaced == 0)
        return 0;
    // Built in one pass: replacing in place would shift the rest of the
    // text once per occurrence.
    const YString insert(text);
    // Each match trades one character for the whole insert: "a,b,c" with "; " for ',' gives 5 + 2
    // * (2 - 1) = 7. The sum is 64-bit because the product can exceed int32, and the reserved size
    // is capped at the int32 maximum.
    const int64 total = int64(length_) + int64(replaced) * (insert.length_ - 1);
    YString result;
    result.Reserve(static_cast<int32>(total < 0x7FFFFFFF ? total + 1 : 0x7FFFFFFF));
    for (int32 from = 0; from < length_;) {
        int32 at = from;
        while (at < length_ && CharAt(at) != find)
            ++at;
        if (IsBorrowed())
            result.AppendNarrow(BorrowedText() + from, at - from);
        else
            result.AppendWide(chars() + from, at - from);
        // The run after the last match has just been appended, and no separator follows it.
        if (at == length_)
            break;
        result.Append(insert);
        from = at + 1;
    }
    *this = result;
    return replaced;
}

int32 YString::ReplaceAll(const YString& find, const YString& text) {
    if (find.Length() == 0)
        return 0;
    // Either argument may be this string, which changes in the loop, so both are copied first.
    const YString pattern(find);
    const YString insert(text);
    int32 replaced = 0;
    int32 from = 0;
    for (;;) {
        const int32 at = FindNoCase(pattern, from);
        if (at < 0)
            return replaced;
        Replace(at, pattern.Length(), insert);
        ++replaced;
        // Continuing behind the inserted text keeps the loop finite even when the insert contains
        // the pattern.
        from = at + insert.Length();
    }
}

int32 YString::ReplaceCharSpan(const char16* c, const YString& text) {
    if (!c)
        return 0;
    // Read once up front, since the pointer could refer to this string's own characters, which
    // Replace changes.
    const char16 find = *c;
    const YString insert(text);
    int32 replaced = 0;
    int32 start = 0;
    for (;;) {
        const int32 at = Find(find, start);
        if (at < 0)
            return replaced;
        int32 left = at;
        // The start bound protects the previous replacement: whitespace at the end of inserted
        // text is not taken into the next span.
        while (left > start && IsWhitespace(CharAt(left - 1)))
            --left;
        int32 right = at;
        while (right < length_ - 1 && IsWhitespace(CharAt(right + 1)))
            ++right;
        // In "a , b" the comma at 2 widens to left 1 and right 3, so three characters go; with "-"
        // the text becomes "a-b" and the search resumes at 2.
        Replace(left, right - left + 1, insert);
        ++replaced;
        start = left + insert.Length();
    }
}

// A line feed is itself whitespace, so neighbouring line feeds and blanks join one span: "a\n\n b"
// gets a single replacement.
int32 YString::ReplaceNewlineSpans(const YString& text) {
    const char16 lineFeed = 10;
    return ReplaceCharSpan(&lineFeed, text);
}

void YString::RemoveTags() {
    int32 from = 0;
    for (;;) {
        const int32 open = Find('<', from);
        if (open < 0)
            return;
        const int32 close = Find('>', open + 1);
        if (close < 0) {
            Delete(open, length_ - open);
            return;
        }
        // Both brackets go: "a<b>c" has open 1 and close 3, so three characters are deleted and
        // "ac" is left. The rest moves down to open, where the search resumes.
        Delete(open, close - open + 1);
        from = open;
    }
}

void YString::Split(const char16* separator, YList<YString>& out) const {
    const int32 n = length_;
    // Without a separator a non-empty text is added whole. Pieces are appended to out, which is
    // not cleared.
    if (!separator) {
        if (n > 0)
            out.Add(*this);
        return;
    }
    const char16 sep = *separator;
    int32 p = 0;
    while (p < n && CharAt(p) == sep)
        ++p;
    // For ",a,,b," the leading comma is already skipped; the pieces are "a", "" and "b", and the
    // last comma moves p to n, which ends the loop without another piece.
    while (p < n) {
        const int32 q = Find(sep, p);
        if (q < 0) {
            out.Add(Mid(p, n - p));
            return;
        }
        out.Add(q > p ? Mid(p, q - p) : YString());
        p = q + 1;
    }
}

void YString::SplitByString(const YString& separator, YList<YString>& out) const {
    const int32 n = length_;
    if (n == 0)
        return;
    int32 b = 0;
    for (;;) {
        // An empty separator is never found, so the whole text becomes one piece.
        const int32 p = FindNoCase(separator, b);
        if (p < 0) {
            out.Add(Mid(b, n - b));
            return;
        }
        out.Add(p > b ? Mid(b, p - b) : YString());
        b = p + separator.Length();
        if (b >= n)
            return;
    }
}

// Words are scored independently, so the same place in searched can count for several of them.
// "cat dog" against "cart" scores 2: "ca" matches for the first word, nothing for the second.
int32 YString::MatchScore(const YString& words, const YString& searched) {
    const int32 lengthA = words.Length();
    const int32 lengthB = searched.Length();
    int32 score = 0;
    int32 i = 0;
    while (i < lengthA) {
        if (!IsAsciiLetter(words.CharAt(i))) {
            ++i;
            continue;
        }
        const int32 start = i;
        while (i < lengthA && IsAsciiLetter(words.CharAt(i)))
            ++i;
        const int32 wordLength = i - start;
        int32 best = 0;
        // Tries each start in searched and stops early once the whole word has matched, since no
        // better result is possible.
        for (int32 q = 0; q < lengthB && best < wordLength; ++q) {
            int32 m = 0;
            while (m < wordLength && q + m < lengthB &&
                   FoldUpper(searched.CharAt(q + m)) == FoldUpper(words.CharAt(start + m)))
                ++m;
            if (m > best)
                best = m;
        }
        score += best;
    }
    return score;
}

YString YString::CapitalizeFirst(const YString& text) {
    YString result(text);
    // Besides trimming, this makes the copy owned and unique, which the write through
    // WritableChars below relies on.
    result.TrimLeft();
    if (result.Length() > 0) {
        // Only the first remaining character is looked at, so "1abc" stays unchanged.
        const char16 first = result.CharAt(0);
        if (first >= 'a' && first <= 'z')
            result.WritableChars()[0] = char16(first - 0x20);
    }
    return result;
}
