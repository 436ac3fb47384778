#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// Sorting, sorted insertion and bucketed sorted lists of YList.
//
// A comparison rule is a callable rule(a, b) on two slots that gives a
// negative number, 0 or a positive number; a is greater than b when it is
// positive. Items change places by swapping their bytes: nothing is copied,
// constructed or destroyed while a list is sorted.

// The default rules: strings without regard to case, doubles equal within
// 1e-50 (a NaN compares equal to everything).
template <>
struct YSortRule<YString> {
    int32 operator()(const YString& a, const YString& b) const {
        return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF);
    }
};

template <>
struct YSortRule<double> {
    static constexpr double kTolerance = 1e-50;
    int32 operator()(double a, double b) const {
        const double d = a - b;
        if (d > kTolerance) return 1;
        if (d < -kTolerance) return -1;
        return 0;
    }
};

namespace YListDetail {

// Exchanges the bytes of two items; x may be y.
template <class Slot>
inline void SwapItems(Slot* x, Slot* y) {
    unsigned char saved[sizeof(Slot)];
    std::memcpy(saved, static_cast<const void*>(x), sizeof(Slot));
    std::memmove(static_cast<void*>(x), static_cast<const void*>(y), sizeof(Slot));
    std::memcpy(static_cast<void*>(y), saved, sizeof(Slot));
}

// Whether a rule costs more than the bookkeeping that spares asking it
// again about the same two items: a call into the string code does, an
// inlined comparison does not.
template <class Rule>
struct RemembersAnswers : std::false_type {};
template <>
struct RemembersAnswers<YSortRule<YString>> : std::true_type {};

// The short-range sort (at most 7 items): the greatest of first..end goes to
// end, the first of several equal greatest items being taken; it is swapped
// there even when it already stands there. Its passes ask again about many
// of the pairs asked before (all of them on sorted input): a costly rule's
// answers are kept by the two items asked, in their order, and each pair is
// asked once.
template <class Slot, class Rule>
inline void SelectionSort(Slot* first, Slot* last, Rule& rule) {
    if constexpr (RemembersAnswers<std::remove_cv_t<Rule>>::value) {
        unsigned char who[8] = {0, 1, 2, 3, 4, 5, 6, 7};  // the item at each place, by where it started
        uint64_t asked = 0, greater = 0;                  // bit 8 p + q: of item p against item q
        for (ptrdiff_t end = last - first; end > 0; --end) {
            ptrdiff_t greatest = 0;
            for (ptrdiff_t p = 1; p <= end; ++p) {
                const uint64_t pair = uint64_t(1) << (who[p] * 8 + who[greatest]);
                if (!(asked & pair)) {
                    asked |= pair;
                    if (rule(first[p], first[greatest]) > 0) greater |= pair;
                }
                if (greater & pair) greatest = p;
            }
            SwapItems(first + greatest, first + end);
            std::swap(who[greatest], who[end]);
        }
    } else {
        for (Slot* end = last; end > first; --end) {
            Slot* greatest = first;
            for (Slot* p = first + 1; p <= end; ++p)
                if (rule(*p, *greatest) > 0) greatest = p;
            SwapItems(greatest, end);
        }
    }
}

// Whether each of items[0..n - 1] is greater than the pivot, item k giving
// bit k; n is at most 64. The rule's answers are stored before they are
// tested: tested as they come, a three-way rule compiles to a branch an
// item. Where the processor has SSE2, 32-bit answers are tested four at a
// time, read in the groups of four the compiler stores them in (a load that
// spans several smaller stores waits for them), the last few one at a time.
template <class Slot, class Rule>
inline uint64_t AskRun(Slot* items, ptrdiff_t n, Slot* pivot, Rule& rule) {
    typedef std::decay_t<decltype(rule(*items, *pivot))> Result;
    Result results[64];
    for (ptrdiff_t k = 0; k < n; ++k) results[k] = rule(items[k], *pivot);
    uint64_t bits = 0;
    ptrdiff_t k = 0;
#if defined(__SSE2__)
    if constexpr (std::is_integral<Result>::value && std::is_signed<Result>::value && sizeof(Result) == 4) {
        const __m128i zero = _mm_setzero_si128();
        for (; k + 4 <= n; k += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(results + k));
            bits |= uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(four, zero))))) << k;
        }
    }
#endif
    for (; k < n; ++k) bits |= uint64_t(results[k] > 0) << k;
    return bits;
}

// The default rule for doubles asked about a run: its "greater" answer,
// item - pivot > tolerance, two items at a time and without a branch an
// item: stored, the rule's three-way answer still compiles to a branch on its
// first comparison, which random input mispredicts. The same subtraction and
// comparison as the rule's, so the same answers, NaNs included.
inline uint64_t AskRun(double* items, ptrdiff_t n, double* pivot, YSortRule<double>&) {
    const double p = *pivot;
    constexpr double tolerance = YSortRule<double>::kTolerance;
    uint64_t bits = 0;
    ptrdiff_t k = 0;
#if defined(__SSE2__)
    const __m128d pivots = _mm_set1_pd(p), tolerances = _mm_set1_pd(tolerance);
    for (; k + 2 <= n; k += 2) {
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(items + k), pivots);
        bits |= uint64_t(unsigned(_mm_movemask_pd(_mm_cmpgt_pd(d, tolerances)))) << k;
    }
#endif
    for (; k < n; ++k) bits |= uint64_t(items[k] - p > tolerance) << k;
    return bits;
}

// Whether the items a[k] of word w (k from 64w to 64w + 63) are greater than
// the pivot a[m], one bit each, asked only for open < k < close and k != m;
// the other bits are 0. The items on either side of the pivot are asked
// apart, each run from the start of the answers.
template <class Slot, class Rule>
uint64_t AskWord(Slot* a, ptrdiff_t w, ptrdiff_t open, ptrdiff_t close, ptrdiff_t m, Rule& rule) {
    ptrdiff_t from = w << 6, to = from + 64;
    if (from <= open) from = open + 1;
    if (to > close) to = close;
    if (from >= to) return 0;
    Slot* const pivot = a + m;
    Slot* const items = a + from;
    const ptrdiff_t n = to - from;
    const ptrdiff_t skip = m - from;
    uint64_t bits;
    if (skip < 0 || skip >= n) {
        bits = AskRun(items, n, pivot, rule);
    } else {
        bits = AskRun(items, skip, pivot, rule);
        if (skip + 1 < n) bits |= AskRun(items + skip + 1, n - skip - 1, pivot, rule) << (skip + 1);
    }
    return bits << (from & 63);
}

// The bits of word w for the places from k on.
inline uint64_t BitsFrom(ptrdiff_t w, ptrdiff_t k) {
    const ptrdiff_t shift = k - (w << 6);
    if (shift <= 0) return ~uint64_t(0);
    return shift >= 64 ? 0 : ~uint64_t(0) << shift;
}

inline unsigned LowestBit(uint64_t bits) { return unsigned(__builtin_ctzll(bits)); }

// Bit i to bit 63 - i: the high scan reads its word from the top down and
// so clears its lowest bit as the low scan does, a short chain of operations
// from one swap to the next.
inline uint64_t ReversedBits(uint64_t x) {
    x = (x >> 1 & 0x5555555555555555ull) | (x & 0x5555555555555555ull) << 1;
    x = (x >> 2 & 0x3333333333333333ull) | (x & 0x3333333333333333ull) << 2;
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0Full) | (x & 0x0F0F0F0F0F0F0F0Full) << 4;
    return __builtin_bswap64(x);
}

// The number of consecutive bits set from bit 0 up.
inline unsigned RunLength(uint64_t bits) { return ~bits ? LowestBit(~bits) : 64; }

// Swaps, in order, the pairs of places the two scans' words hold, the low
// scan's lowest bit with the high scan's, while the high place stays above
// the low one; the last pair swapped is left in low and high. Where both
// words hold a run of places in a row, as in an input in reverse order, the
// run's pairs are swapped without bit arithmetic.
template <class Slot>
inline void SwapHeldPairs(Slot* a, ptrdiff_t lw, uint64_t& lp, ptrdiff_t hw, uint64_t& hq, ptrdiff_t& low,
                          ptrdiff_t& high) {
    const ptrdiff_t lowBase = lw << 6, highTop = (hw << 6) + 63;
    Slot* l = a + (lowBase + LowestBit(lp));
    Slot* h = a + (highTop - LowestBit(hq));
    if (h <= l) return;
    const unsigned run = std::min(std::min(RunLength(lp >> LowestBit(lp)), RunLength(hq >> LowestBit(hq))),
                                  unsigned((h - l + 1) / 2));
    if (run >= 4) {
        for (unsigned t = 0; t < run; ++t) SwapItems(l + t, h - t);
        const uint64_t bits = run == 64 ? ~uint64_t(0) : (uint64_t(1) << run) - 1;
        lp &= ~(bits << LowestBit(lp));
        hq &= ~(bits << LowestBit(hq));
        l += run - 1;
        h -= run - 1;
    } else {
        SwapItems(l, h);
        lp &= lp - 1;
        hq &= hq - 1;
    }
    while (lp && hq) {
        Slot* const nextLow = a + (lowBase + LowestBit(lp));
        Slot* const nextHigh = a + (highTop - LowestBit(hq));
        if (nextHigh <= nextLow) break;
        SwapItems(nextLow, nextHigh);
        lp &= lp - 1;
        hq &= hq - 1;
        l = nextLow;
        h = nextHigh;
    }
    low = l - a;
    high = h - a;
}

// The partition of a[0..end] (end >= 7) around the pivot a[m]: the scans of
// the plain procedure, low stepping up to the next item greater than the
// pivot and high down to the next one that is not, the two swapped, the same
// pairs in the same order, the pivot followed as it moves. The scans read
// the rule's answers in blocks of 64 places, asked once (AskWord), and pick
// the next place with bit arithmetic instead of a branch an item; where the
// scans cross, past the places last swapped, they ask the rule one item at
// a time as the plain procedure does. An answer is read only while its item
// has not moved (strictly between the places last swapped), so it is the one
// the rule gives when asked again. On return low and high are where the
// plain scans stop, and m the pivot's place.
template <class Slot, class Rule>
void PartitionRange(Slot* const a, const ptrdiff_t end, ptrdiff_t& m, ptrdiff_t& lowOut, ptrdiff_t& highOut,
                    Rule& rule) {
    ptrdiff_t low = 0, high = end;  // the places last swapped
    // The words the two scans hold.
    ptrdiff_t upWord = -1, downWord = -1;
    uint64_t upBits = 0, downBits = 0;
    auto up = [&](ptrdiff_t w) {
        if (w != upWord) {
            upBits = w == downWord ? downBits : AskWord(a, w, low, high, m, rule);
            upWord = w;
        }
        return upBits;
    };
    auto down = [&](ptrdiff_t w) {
        if (w != downWord) {
            downBits = w == upWord ? upBits : AskWord(a, w, low, high, m, rule);
            downWord = w;
        }
        return downBits;
    };
    // The low scan's word and its places greater than the pivot still ahead
    // of it; the high scan's word and its places not greater still ahead,
    // the bits reversed (place 64 hw + 63 - i at bit i).
    ptrdiff_t lw = 0;
    uint64_t lp = up(0) & BitsFrom(0, 1) & ~BitsFrom(0, m);
    ptrdiff_t hw = (end - 1) >> 6;
    uint64_t hq = ReversedBits(~down(hw) & ~BitsFrom(hw, end) & BitsFrom(hw, m + 1));

    // While low is below the pivot, high cannot pass low; the first swap
    // with the pivot itself, or low reaching it, ends this stage.
    for (;;) {
        if (lp && hq) SwapHeldPairs(a, lw, lp, hw, hq, low, high);
        if (!lp) {
            while (!lp && ((lw + 1) << 6) < m) {
                ++lw;
                lp = up(lw) & ~BitsFrom(lw, m);
            }
            if (!lp) {
                low = m;
                lw = (m + 1) >> 6;
                lp = up(lw) & BitsFrom(lw, m + 1);
                break;
            }
        }
        const ptrdiff_t l = (lw << 6) + LowestBit(lp);
        if (!hq) {
            while (!hq && (hw << 6) > m + 1) {
                --hw;
                hq = ReversedBits(~down(hw) & BitsFrom(hw, m + 1));
            }
            if (!hq) {
                // High reaches the pivot, which moves to low.
                SwapItems(a + l, a + m);
                lp &= lp - 1;
                low = l;
                high = m;
                m = l;
                hw = (high - 1) >> 6;
                hq = ReversedBits(~down(hw) & ~BitsFrom(hw, high));
                break;
            }
        }
        const ptrdiff_t h = (hw << 6) + 63 - LowestBit(hq);
        SwapItems(a + l, a + h);
        lp &= lp - 1;
        hq &= hq - 1;
        low = l;
        high = h;
    }

    // Low is at or above the pivot, high above it, until they cross. Bits
    // of places outside low..high are stale: a place found there ends a scan.
    for (;;) {
        if (lp && hq) SwapHeldPairs(a, lw, lp, hw, hq, low, high);
        if (!lp)
            while (!lp && ((lw + 1) << 6) < high) lp = up(++lw);
        const ptrdiff_t l = lp ? (lw << 6) + LowestBit(lp) : high;
        if (l >= high) {
            // Nothing below high is greater: low asks on from high, and high
            // stops on the item just below it, which low passed.
            ptrdiff_t k = high - 1;
            do {
                ++k;
            } while (k <= end && !(rule(a[k], a[m]) > 0));
            lowOut = k;
            highOut = high - 1;
            return;
        }
        if (!hq)
            while (!hq && (hw << 6) > l + 1) hq = ReversedBits(~down(--hw));
        const ptrdiff_t h = hq ? (hw << 6) + 63 - LowestBit(hq) : l;
        if (h <= l) {
            // High passes low, which is greater, and stops on the item below:
            // one low passed as not greater, or the place low started from,
            // the pivot itself or the item last swapped there.
            lowOut = l;
            highOut = l - 1;
            return;
        }
        SwapItems(a + l, a + h);
        lp &= lp - 1;
        hq &= hq - 1;
        low = l;
        high = h;
    }
}

// The same partition one item at a time, as the procedure reads: cheaper
// than asking in blocks where the range is short.
template <class Slot, class Rule>
inline void ScanPartition(Slot* first, Slot* last, Slot*& mid, Slot*& lowOut, Slot*& highOut, Rule& rule) {
    Slot* low = first;
    Slot* high = last;
    for (;;) {
        do {
            ++low;
        } while (low < mid && !(rule(*low, *mid) > 0));
        if (low == mid) break;
        do {
            --high;
        } while (high > mid && rule(*high, *mid) > 0);
        SwapItems(low, high);
        if (high == mid) {
            mid = low;
            break;
        }
    }
    for (;;) {
        do {
            ++low;
        } while (low <= last && !(rule(*low, *mid) > 0));
        do {
            --high;
        } while (high > mid && rule(*high, *mid) > 0);
        if (high < low) break;
        SwapItems(low, high);
    }
    lowOut = low;
    highOut = high;
}

// Ranges of more items than this are partitioned in blocks.
constexpr ptrdiff_t kBlockPartitionFrom = 33;

// The quicksort over first..last (first < last), which the list and the
// polygon code share so that items sorted through small keys end in the order
// the list would give them. The pivot is followed by its address; every scan
// is bounded by the pivot or the range ends whatever the rule answers.
template <class Slot, class Rule>
void QuickSortRange(Slot* first, Slot* last, Rule& rule) {
    while (last - first >= 7) {
        Slot* mid = first + (last - first) / 2;
        if (rule(*first, *last) > 0) SwapItems(first, last);
        if (rule(*first, *mid) > 0) SwapItems(first, mid);
        if (rule(*mid, *last) > 0) SwapItems(mid, last);
        Slot* low;
        Slot* high;
        if (last - first + 1 >= kBlockPartitionFrom) {
            ptrdiff_t m = mid - first, lowAt, highAt;
            PartitionRange(first, last - first, m, lowAt, highAt, rule);
            mid = first + m;
            low = first + lowAt;
            high = first + highAt;
        } else {
            ScanPartition(first, last, mid, low, high, rule);
        }
        // Leave the items equal to the pivot at the top of the left part out
        // of it. High is not below the pivot here, so the first scan always
        // runs; it never passes first.
        ++high;
        do {
            --high;
        } while (high > mid && rule(*high, *mid) == 0);
        if (high == mid) {
            do {
                --high;
            } while (high > first && rule(*high, *mid) == 0);
        }
        if (high > first) QuickSortRange(first, high, rule);
        first = low;
    }
    if (last > first) SelectionSort(first, last, rule);
}

template <class Slot, class Rule>
void QuickSort(Slot* a, int32_t first, int32_t last, Rule rule) {
    if (last > first) QuickSortRange(a + first, a + last, rule);
}

}  // namespace YListDetail

// Quicksort with a median of three; ranges of at most 7 items are finished by
// a selection sort. Not stable. Sorting first..last where last < first does
// nothing; every scan stays inside first..last, whatever the rule answers.
template <class T, YItemType::Enum E>
template <class Rule>
void YList<T, E>::Sort(int32_t first, int32_t last, Rule rule) {
    YListDetail::QuickSort(items, first, last, rule);
}

// Forward and backward passes over the whole list until one swaps nothing.
// Equal items are never swapped, so their order is kept.
template <class T, YItemType::Enum E>
template <class Rule>
void YList<T, E>::ShakerSort(Rule rule) {
    Slot* a = items;
    while (count > 1) {
        bool swapped = false;
        for (int32_t i = 1; i < count; ++i) {
            if (rule(a[i - 1], a[i]) > 0) {
                YListDetail::SwapItems(a + i - 1, a + i);
                swapped = true;
            }
        }
        if (!swapped) return;
        swapped = false;
        for (int32_t i = count - 1; i >= 1; --i) {
            if (rule(a[i - 1], a[i]) > 0) {
                YListDetail::SwapItems(a + i - 1, a + i);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}

// Inserts before the first item that is not less than the new one, so an
// item goes before those equal to it; returns its index.
template <class T, YItemType::Enum E>
template <class Rule>
int32_t YList<T, E>::AddSorted(const Slot& item, Rule rule) {
    const Slot own(item);  // the item may live inside this list
    for (int32_t i = 0; i < count; ++i) {
        if (rule(items[i], own) >= 0) return Insert(i, own);
    }
    Add(own);
    return count - 1;
}

// N sorted lists chosen by a hash of the key (bucket = hash AND (N - 1)) and
// the number of items in all of them.
template <class T, int32 N, YItemType::Enum E = YItemType::Value>
struct YBucketedList {
    static_assert(N > 0 && (N & (N - 1)) == 0, "the bucket count is a power of two");
    typedef YList<T, E> List;
    typedef typename List::Slot Slot;

    List buckets[N];
    int32 total = 0;

    static int32 BucketOf(int32 hash) { return hash & (N - 1); }

    // Sorted insertion into the key's bucket; nothing checks for an equal key.
    template <class Rule>
    int32 Add(int32 hash, const Slot& item, Rule rule) {
        const int32 index = buckets[BucketOf(hash)].AddSorted(item, rule);
        ++total;
        return index;
    }

    // Bisection in the key's bucket: the item that compares equal to key,
    // or null. rule(item, key) orders an item against the key.
    template <class Key, class Rule>
    const Slot* Find(int32 hash, const Key& key, Rule rule) const {
        const List& bucket = buckets[BucketOf(hash)];
        int32 low = 0;
        int32 high = bucket.count - 1;
        while (low <= high) {
            const int32 probe = low + (high - low) / 2;
            const int32 order = rule(bucket.items[probe], key);
            if (order == 0) return &bucket.items[probe];
            if (order > 0) {
                high = probe - 1;
            } else {
                low = probe + 1;
            }
        }
        return nullptr;
    }

    void Clear() {
        for (int32 i = 0; i < N; ++i) buckets[i].Clear();
        total = 0;
    }
};
