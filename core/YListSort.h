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

template <class Slot>
inline void SwapBytes(Slot* items, int32_t i, int32_t j) {
    if (i == j) return;
    unsigned char saved[sizeof(Slot)];
    std::memcpy(saved, static_cast<const void*>(items + i), sizeof(Slot));
    std::memcpy(static_cast<void*>(items + i), static_cast<const void*>(items + j), sizeof(Slot));
    std::memcpy(static_cast<void*>(items + j), saved, sizeof(Slot));
}

}  // namespace YListDetail

namespace YListDetail {

// The list's quicksort over an array: the same comparisons and swaps for any
// array of items, so that items sorted through small keys end in the order
// the list would give them.
template <class Slot, class Rule>
void QuickSort(Slot* a, int32_t first, int32_t last, Rule rule) {
    auto greater = [&](int32_t i, int32_t j) { return rule(a[i], a[j]) > 0; };
    auto equal = [&](int32_t i, int32_t j) { return rule(a[i], a[j]) == 0; };
    for (;;) {
        if (last - first + 1 <= 7) {
            // Selection sort: of several equal greatest items the first is taken.
            for (int32_t end = last; end > first; --end) {
                int32_t greatest = first;
                for (int32_t i = first + 1; i <= end; ++i)
                    if (greater(i, greatest)) greatest = i;
                YListDetail::SwapBytes(a, greatest, end);
            }
            return;
        }
        int32_t mid = (first + last) / 2;
        if (greater(first, last)) YListDetail::SwapBytes(a, first, last);
        if (greater(first, mid)) YListDetail::SwapBytes(a, first, mid);
        if (greater(mid, last)) YListDetail::SwapBytes(a, mid, last);
        // The pivot is the item at mid, followed through its swaps.
        int32_t low = first;
        int32_t high = last;
        for (;;) {
            if (low < mid) {
                do {
                    ++low;
                } while (low < mid && !greater(low, mid));
            }
            if (low >= mid) {
                do {
                    ++low;
                } while (low <= last && !greater(low, mid));
            }
            do {
                --high;
            } while (high > mid && greater(high, mid));
            if (high < low) break;
            YListDetail::SwapBytes(a, low, high);
            if (mid == high) mid = low;
        }
        // Leave the items equal to the pivot out of the left part.
        ++high;
        if (mid < high) {
            do {
                --high;
            } while (high > mid && equal(high, mid));
        }
        if (mid >= high) {
            do {
                --high;
            } while (high > first && equal(high, mid));
        }
        QuickSort(a, first, high, rule);
        first = low;
    }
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
                YListDetail::SwapBytes(a, i - 1, i);
                swapped = true;
            }
        }
        if (!swapped) return;
        swapped = false;
        for (int32_t i = count - 1; i >= 1; --i) {
            if (rule(a[i - 1], a[i]) > 0) {
                YListDetail::SwapBytes(a, i - 1, i);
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
