#pragma once

#include <cstring>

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
    int32 operator()(double a, double b) const {
        const double d = a - b;
        if (d > 1e-50) return 1;
        if (d < -1e-50) return -1;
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

// The short-range sort: the greatest of first..end goes to end, the first of
// several equal greatest items being taken; it is swapped there even when it
// already stands there.
template <class Slot, class Rule>
inline void SelectionSort(Slot* first, Slot* last, Rule& rule) {
    for (Slot* end = last; end > first; --end) {
        Slot* greatest = first;
        for (Slot* p = first + 1; p <= end; ++p)
            if (rule(*p, *greatest) > 0) greatest = p;
        SwapItems(greatest, end);
    }
}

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
        Slot* low = first;
        Slot* high = last;
        // While low is below the pivot, high cannot pass low; the first swap
        // with the pivot itself, or low reaching it, ends this stage.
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
        // Low is at or above the pivot, high above it, until they cross.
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
