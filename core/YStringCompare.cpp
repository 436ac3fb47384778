/*
 * Compares, folds, hashes and searches text one 16-bit unit at a time. The comparisons check their
 * start positions, pick a reader for each storage and run one loop, which reduces each character
 * to its base letter and, for the case-blind form, folds 'A' to 'Z' as well. The searches skip the
 * base-letter step: Find and FindString match exactly, while FindNoCase folds ASCII case only.
 * They return -1 when nothing matches and throw for a negative start, except that ReverseFind
 * returns -1 there.
 */
#include "core/YString.h"

#include "core/YBaseLetterTable.h"
#include "core/YException.h"

namespace {

[[noreturn]] void ThrowIndexOutOfRange() {
    throw YException(YString(), YString("Index out of range."), YException::kGeneral);
}

inline char16 FoldAscii(char16 c) {
    return (c >= 'A' && c <= 'Z') ? char16(c + 0x20) : c;
}

// Readers for the two storages, so that each pairing of storages gets its
// own comparison loop.
struct NarrowReader {
    // Unsigned, because a signed char holding 0xE9 would widen to 0xFFE9 instead of U+00E9.
    const uint8* p;
    char16 operator[](int32 i) const { return p[i]; }
};
struct WideReader {
    const char16* p;
    char16 operator[](int32 i) const { return p[i]; }
};

template <bool kFoldCase, typename A, typename B>
int32 CompareKernel(A a, B b, int32 n) {
    for (int32 i = 0; n > 0; --n, ++i) {
        char16 x = YBaseLetter(a[i]);
        char16 y = YBaseLetter(b[i]);
        const char16 base = x;
        if (kFoldCase) {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        // The sign gives the order. A text that ends first has its 0 compared with a character and
        // so sorts first.
        if (x != y)
            return int32(x) - int32(y);
        // The characters are equal here, so a 0 ends both texts at once and an n larger than the
        // rest reads no further.
        if (base == 0)
            break;
    }
    return 0;
}

template <bool kFoldCase>
int32 Compare(const YString& a, int32 ia, const YString& b, int32 ib, int32 n) {
    if (n <= 0)
        return 0;
    // The loop reads up to a terminator, so it must start within the text.
    if (ia < 0 || ia > a.Length() || ib < 0 || ib > b.Length())
        ThrowIndexOutOfRange();
    const char* na = a.BorrowedText();
    const char* nb = b.BorrowedText();
    if (na && nb)
        return CompareKernel<kFoldCase>(NarrowReader{reinterpret_cast<const uint8*>(na) + ia},
                                        NarrowReader{reinterpret_cast<const uint8*>(nb) + ib}, n);
    if (na)
        return CompareKernel<kFoldCase>(NarrowReader{reinterpret_cast<const uint8*>(na) + ia},
                                        WideReader{b.OwnedChars() + ib}, n);
    if (nb)
        return CompareKernel<kFoldCase>(WideReader{a.OwnedChars() + ia},
                                        NarrowReader{reinterpret_cast<const uint8*>(nb) + ib}, n);
    return CompareKernel<kFoldCase>(WideReader{a.OwnedChars() + ia}, WideReader{b.OwnedChars() + ib}, n);
}

}  // namespace

char16 YBaseLetter(char16 c) {
    // The pairs are in ascending order of code, so a character below the first one needs no
    // search.
    if (c < kYBaseLetterPairs[0][0])
        return c;
    int32 low = 0;
    int32 high = kYBaseLetterPairCount - 1;
    while (low <= high) {
        const int32 mid = (low + high) / 2;
        const char16 code = kYBaseLetterPairs[mid][0];
        if (code == c)
            return kYBaseLetterPairs[mid][1];
        if (code < c)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return c;
}

int32 YString::CompareNoCase(const YString& a, int32 ia, const YString& b, int32 ib, int32 n) {
    return Compare<true>(a, ia, b, ib, n);
}

int32 YString::CompareBaseLetters(const YString& a, int32 ia, const YString& b, int32 ib, int32 n) {
    return Compare<false>(a, ia, b, ib, n);
}

void YString::ToBaseLetters(YString& s) {
    char16* p = s.WritableChars();
    for (int32 i = 0; i < s.Length(); ++i)
        p[i] = YBaseLetter(p[i]);
}

YString YString::ToLower(const YString& s) {
    YString r(s);
    char16* p = r.WritableChars();
    for (int32 i = 0; i < r.Length(); ++i)
        p[i] = FoldAscii(p[i]);
    return r;
}

YString YString::ToUpper(const YString& s) {
    YString r(s);
    char16* p = r.WritableChars();
    for (int32 i = 0; i < r.Length(); ++i)
        if (p[i] >= 'a' && p[i] <= 'z')
            p[i] = char16(p[i] - 0x20);
    return r;
}

int32 YString::HashNoCase(const YString& s) {
    const int32 length = s.Length();
    if (length <= 0)
        return 0;
    int32 limit = length;
    int32 step = 1;
    // The limit bounds the index, not the number of characters read: length 20 gives limit 5 and
    // step 4, so indexes 0 and 4 count.
    if (length >= 16) {
        limit = length / 4 < 8 ? length / 4 : 8;
        step = 4;
    }
    uint32 h = 0;
    for (int32 i = 0; i < limit; i += step) {
        // The low byte is widened as signed, so a byte from 0x80 up also sets the bits above it.
        // "Ab" hashes to 0x61 ^ (0x62 << 1) = 0xA5.
        const int32 low = int8(uint8(FoldAscii(s.CharAt(i)) & 0xFF));
        h ^= uint32(low) << i;
    }
    return int32(h);
}

int32 YString::HashNoCaseOf(const YString& s) {
    const YString copy(s);
    return HashNoCase(copy);
}

int32 YString::Find(char16 c, int32 from) const {
    if (from < 0)
        ThrowIndexOutOfRange();
    for (int32 i = from; i < length_; ++i)
        if (CharAt(i) == c)
            return i;
    return -1;
}

int32 YString::ReverseFind(char16 c, int32 from) const {
    if (from < 0)
        return -1;
    // A start past the end means the last character; for an empty text that is -1 and the loop
    // does not run.
    if (from >= length_)
        from = length_ - 1;
    for (int32 i = from; i >= 0; --i)
        if (CharAt(i) == c)
            return i;
    return -1;
}

int32 YString::FindString(const YString& needle, int32 from) const {
    if (from < 0)
        ThrowIndexOutOfRange();
    const int32 k = needle.Length();
    if (k == 0 || from > length_ || from >= length_ - k + 1)
        return -1;
    for (int32 p = from; p <= length_ - k; ++p) {
        int32 i = 0;
        while (i < k && CharAt(p + i) == needle.CharAt(i))
            ++i;
        if (i == k)
            return p;
    }
    return -1;
}

int32 YString::FindNoCase(YString needle, int32 from) const {
    if (from < 0)
        ThrowIndexOutOfRange();
    if (from > length_)
        return -1;
    const int32 k = needle.Length();
    if (k == 0)
        return -1;
    needle = ToLower(needle);
    // One past the last possible start: length 5 and a needle of 2 give 4. A longer needle gives 0
    // or less, so no pass runs.
    const int32 last = length_ - k + 1;
    for (int32 p = from; p < last; ++p) {
        int32 i = 0;
        while (i < k && needle.CharAt(i) == FoldAscii(CharAt(p + i)))
            ++i;
        if (i == k)
            return p;
    }
    return -1;
}
