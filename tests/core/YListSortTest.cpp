#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/YListSort.h"
#include "tests/core/YStringTestUtil.h"

namespace {

int32 CompareInts(int32 a, int32 b) { return a < b ? -1 : (a > b ? 1 : 0); }

YList<int32> ListOf(const std::vector<int32>& values) {
    YList<int32> list;
    for (int32 v : values) list.Add(v);
    return list;
}

std::vector<int32> Items(const YList<int32>& list) { return std::vector<int32>(list.begin(), list.end()); }

TEST(YListSort, SortMatchesAReferenceOrder) {
    std::mt19937 random(12345);
    const int32 sizes[] = {0, 1, 2, 3, 6, 7, 8, 9, 15, 16, 17, 33, 100, 257, 1000};
    const int32 spreads[] = {1, 3, 50, 1000000};
    for (int32 size : sizes) {
        for (int32 spread : spreads) {
            std::vector<int32> values(size);
            for (int32& v : values) v = static_cast<int32>(random() % spread);
            YList<int32> list = ListOf(values);
            list.Sort(0, list.count - 1, CompareInts);
            std::sort(values.begin(), values.end());
            EXPECT_EQ(Items(list), values) << "size " << size << " spread " << spread;
        }
    }
}

TEST(YListSort, SortHandlesOrderedAndReversedInput) {
    std::vector<int32> ascending(300), descending(300), organ(300);
    for (int32 i = 0; i < 300; ++i) {
        ascending[i] = i;
        descending[i] = 300 - i;
        organ[i] = i < 150 ? i : 300 - i;
    }
    for (const auto& values : {ascending, descending, organ}) {
        YList<int32> list = ListOf(values);
        list.Sort(0, list.count - 1, CompareInts);
        std::vector<int32> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Items(list), expected);
    }
}

TEST(YListSort, SortTouchesOnlyTheRange) {
    YList<int32> list = ListOf({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    list.Sort(2, 7, CompareInts);
    EXPECT_EQ(Items(list), (std::vector<int32>{9, 8, 2, 3, 4, 5, 6, 7, 1, 0}));
    list.Sort(0, -1, CompareInts);  // an empty range
    list.Sort(3, 3, CompareInts);
    EXPECT_EQ(Items(list), (std::vector<int32>{9, 8, 2, 3, 4, 5, 6, 7, 1, 0}));
}

TEST(YListSort, InconsistentRulesStayInsideTheRange) {
    // A rule that answers at random, a new answer on every call, must still
    // only permute the items, never look outside the range sorted and never
    // compare an item with itself.
    std::mt19937 random(7);
    for (int32 size : {8, 33, 64, 65, 300, 5000}) {
        for (int32 round = 0; round < 10; ++round) {
            std::vector<int32> values(size_t(size) + 2);
            for (int32 i = 0; i < size + 2; ++i) values[size_t(i)] = i;
            YList<int32> list = ListOf(values);
            bool strayed = false;
            list.Sort(1, size, [&](const int32& a, const int32& b) {
                if (&a < list.items + 1 || &a > list.items + size || &b < list.items + 1 || &b > list.items + size ||
                    &a == &b)
                    strayed = true;
                return static_cast<int32>(random() % 3) - 1;
            });
            EXPECT_FALSE(strayed) << "size " << size;
            EXPECT_EQ(list[0], 0);
            EXPECT_EQ(list[size + 1], size + 1);
            std::vector<int32> sorted = Items(list);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, values);
        }
    }
}

TEST(YListSort, DefaultRules) {
    YList<double> doubles;
    for (double d : {1.0, 1.0 + 1e-60, 0.5}) doubles.Add(d);
    doubles.Sort(0, doubles.count - 1);
    EXPECT_EQ(doubles[0], 0.5);
    EXPECT_EQ(YSortRule<double>()(1.0, 1.0 + 1e-60), 0);
    EXPECT_EQ(YSortRule<double>()(NAN, 3.0), 0);

    YList<YString> strings;
    for (const char* s : {"b", "A", "a", "B"}) strings.Add(YString(s));
    strings.Sort(0, strings.count - 1);
    for (int32 i = 0; i < 2; ++i) EXPECT_EQ(YString::ToLower(strings[i]).CharAt(0), u'a');
    for (int32 i = 2; i < 4; ++i) EXPECT_EQ(YString::ToLower(strings[i]).CharAt(0), u'b');
}

TEST(YListSort, SortingStringsMovesThemWithoutCopies) {
    YList<YString> strings;
    std::vector<YString> originals;
    for (int32 i = 0; i < 40; ++i) {
        YString s = YString::FromText(i % 2 ? "odd" : "even");
        s.Append(YString::FromInt64(40 - i, 10, 3, u'0'));
        originals.push_back(s);
        strings.Add(s);
    }
    strings.Sort(0, strings.count - 1);
    for (int32 i = 1; i < strings.count; ++i) EXPECT_LE(YSortRule<YString>()(strings[i - 1], strings[i]), 0);
    for (const YString& s : originals) EXPECT_EQ(s.ReferenceCount(), 2);  // the list's copy and ours
}

// The sort as its steps read, one by one: indexes, recursion on the left
// part, a loop on the right part, one comparison at a time. Kept apart from
// the list's own code, which asks the rule in blocks, so that a change there
// that alters an answer used or a swap shows.
template <class T, class Compare, class OnSwap>
struct StepByStepSort {
    T* a;
    Compare& compare;
    OnSwap& onSwap;

    bool Greater(int32 i, int32 j) { return compare(a[i], a[j]) > 0; }
    bool Equal(int32 i, int32 j) { return compare(a[i], a[j]) == 0; }
    void Swap(int32 i, int32 j) {
        std::swap(a[i], a[j]);
        onSwap();
    }

    void Sort(int32 first, int32 last) {
        for (;;) {
            if (last - first + 1 <= 7) {
                for (int32 end = last; end >= first + 1; --end) {
                    int32 greatest = first;
                    for (int32 i = first + 1; i <= end; ++i)
                        if (Greater(i, greatest)) greatest = i;
                    Swap(greatest, end);
                }
                return;
            }
            int32 mid = (first + last) / 2;
            if (Greater(first, last)) Swap(first, last);
            if (Greater(first, mid)) Swap(first, mid);
            if (Greater(mid, last)) Swap(mid, last);
            int32 low = first, high = last;
            for (;;) {
                if (low < mid) {
                    ++low;
                    while (low < mid && !Greater(low, mid)) ++low;
                }
                if (low >= mid) {
                    ++low;
                    while (low <= last && !Greater(low, mid)) ++low;
                }
                --high;
                while (high > mid && Greater(high, mid)) --high;
                if (high < low) break;
                Swap(low, high);
                if (mid == high) mid = low;
            }
            high = high + 1;
            if (mid < high) {
                --high;
                while (high > mid && Equal(high, mid)) --high;
            }
            if (mid >= high) {
                --high;
                while (high > first && Equal(high, mid)) --high;
            }
            Sort(first, high);
            first = low;
        }
    }
};

// Items that know who they are. Equal keys are told apart by the id, so the
// order the sort leaves equal items in shows.
struct Probe {
    int32 key;
    int32 id;
};

uint64_t Arrangement(const Probe* items, int32 count) {
    uint64_t hash = 14695981039346656037ull;
    for (int32 i = 0; i < count; ++i) hash = (hash ^ uint32_t(items[i].id)) * 1099511628211ull;
    return hash;
}

// The rules: keys in order; the difference of the keys, which overflows and
// so orders no consistent way across the whole int32 range; and answers at
// random that are fixed for each ordered pair of items (a rule that is a
// function of its two items, but no order at all).
enum class Answers { Keys, KeyDifference, RandomByPair };

struct ProbeRule {
    Answers answers;
    uint32_t seed;
    int32 operator()(const Probe& a, const Probe& b) const {
        switch (answers) {
            case Answers::Keys: return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
            case Answers::KeyDifference: return int32(uint32_t(a.key) - uint32_t(b.key));
            case Answers::RandomByPair: break;
        }
        uint64_t h = (uint64_t(seed) << 32 | uint32_t(a.id)) * 0x9E3779B97F4A7C15ull ^ uint32_t(b.id);
        h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull;
        return int32((h >> 40) % 3) - 1;
    }
};

// What a rule was asked: the pair of items of every call and, for small
// arrays, the arrangement of the whole array at each call (repeats in a row
// dropped); and whether a call ever looked outside the range being sorted or
// compared an item with itself.
struct ProbeRecord {
    const Probe* items;
    int32 count;
    int32 first, last;  // the range being sorted
    bool arrangements;
    ProbeRule rule;
    std::vector<uint64_t> pairs;
    std::vector<uint64_t> seen;
    bool strayed = false;

    int32 operator()(const Probe& a, const Probe& b) {
        const Probe* lo = items + first;
        const Probe* hi = items + last;
        if (&a < lo || &a > hi || &b < lo || &b > hi || &a == &b) strayed = true;
        pairs.push_back(uint64_t(uint32_t(a.id)) << 32 | uint32_t(b.id));
        if (arrangements) {
            const uint64_t now = Arrangement(items, count);
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return rule(a, b);
    }
};

// A record behind a rule of a type the list takes for a costly one, as the
// strings' default rule, so that the list remembers its answers.
struct RememberedRecord {
    ProbeRecord* record;
    int32 operator()(const Probe& a, const Probe& b) const { return (*record)(a, b); }
};

}  // namespace

namespace YListDetail {
template <>
struct RemembersAnswers<RememberedRecord> : std::true_type {};
}  // namespace YListDetail

namespace {

std::vector<uint64_t> Distinct(std::vector<uint64_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Whether every element of part appears in whole, in the same order.
bool IsSubsequence(const std::vector<uint64_t>& part, const std::vector<uint64_t>& whole) {
    size_t at = 0;
    for (uint64_t x : part) {
        while (at < whole.size() && whole[at] != x) ++at;
        if (at == whole.size()) return false;
        ++at;
    }
    return true;
}

enum class Keys { Distinct, FewValues, AllEqual, Ascending, Descending, OrganPipe, FullRange };

std::vector<Probe> ProbesOf(Keys keys, int32 size, std::mt19937& random) {
    std::vector<Probe> probes(size_t(size) + 10);
    for (int32 i = 0; i < int32(probes.size()); ++i) {
        const int32 k = i - 5;  // five guards on either side of the range
        int32 key = 0;
        switch (keys) {
            case Keys::Distinct: key = int32(random() % 1000000); break;
            case Keys::FewValues: key = int32(random() % 3); break;
            case Keys::AllEqual: key = 5; break;
            case Keys::Ascending: key = k; break;
            case Keys::Descending: key = size - k; break;
            case Keys::OrganPipe: key = k < size / 2 ? k : size - k; break;
            case Keys::FullRange: key = int32(random()); break;
        }
        probes[size_t(i)] = Probe{key, i};
    }
    return probes;
}

// Sorts the middle of the probes, between five guards on either side, both
// with the step-by-step model and with the list, and holds the list to it:
// the same final order, equal items included; the same pairs asked (the
// list asks each of them once, in blocks); every arrangement the list's rule
// saw is one the model's swaps passed through, in the same order; no call
// outside the range, none of an item with itself.
void ExpectStepByStepOrder(Keys keys, Answers answers, int32 size, bool arrangements, bool remembered,
                           std::mt19937& random) {
    const std::vector<Probe> values = ProbesOf(keys, size, random);
    const int32 count = int32(values.size());
    const int32 first = 5, last = 5 + size - 1;
    const ProbeRule rule{answers, uint32_t(random())};

    std::vector<Probe> model = values;
    ProbeRecord modelRecord{model.data(), count, first, last, false, rule, {}, {}};
    std::vector<uint64_t> modelSwaps{Arrangement(model.data(), count)};
    auto onSwap = [&] {
        if (arrangements) {
            const uint64_t now = Arrangement(model.data(), count);
            if (modelSwaps.back() != now) modelSwaps.push_back(now);
        }
    };
    StepByStepSort<Probe, ProbeRecord, decltype(onSwap)> steps{model.data(), modelRecord, onSwap};
    steps.Sort(first, last);

    YList<Probe> list;
    for (const Probe& p : values) list.Add(p);
    ProbeRecord listRecord{list.items, count, first, last, arrangements, rule, {}, {}};
    if (remembered) {
        list.Sort(first, last, RememberedRecord{&listRecord});
    } else {
        list.Sort(first, last, [&](const Probe& a, const Probe& b) { return listRecord(a, b); });
    }

    SCOPED_TRACE(testing::Message() << "keys " << int(keys) << " answers " << int(answers) << " size " << size
                                    << " remembered " << remembered);
    bool sameOrder = true;
    for (int32 i = 0; i < count; ++i) sameOrder = sameOrder && list[i].id == model[size_t(i)].id;
    EXPECT_TRUE(sameOrder);
    EXPECT_FALSE(listRecord.strayed);
    EXPECT_FALSE(modelRecord.strayed);
    EXPECT_TRUE(Distinct(listRecord.pairs) == Distinct(modelRecord.pairs));
    if (arrangements) {
        EXPECT_TRUE(IsSubsequence(listRecord.seen, modelSwaps));
    }
}

struct OrderCase {
    Keys keys;
    Answers answers;
};

const OrderCase kOrderCases[] = {
    {Keys::Distinct, Answers::Keys},       {Keys::FewValues, Answers::Keys},
    {Keys::AllEqual, Answers::Keys},       {Keys::Ascending, Answers::Keys},
    {Keys::Descending, Answers::Keys},     {Keys::OrganPipe, Answers::Keys},
    {Keys::FullRange, Answers::KeyDifference}, {Keys::FewValues, Answers::RandomByPair},
};

// Each case both with a rule the list asks again and with one whose answers
// it remembers.
TEST(YListSort, SortLeavesTheStepByStepOrderAtEverySize) {
    std::mt19937 random(2026);
    for (bool remembered : {false, true}) {
        for (const OrderCase& c : kOrderCases) {
            for (int32 size = 0; size <= 300; ++size) {
                const bool arrangements = size <= 70 || size % 23 == 0 || size == 128 || size == 129;
                ExpectStepByStepOrder(c.keys, c.answers, size, arrangements, remembered, random);
                if (HasFailure()) return;
            }
        }
    }
}

TEST(YListSort, SortLeavesTheStepByStepOrderOnLargeRanges) {
    std::mt19937 random(74);
    for (bool remembered : {false, true}) {
        for (const OrderCase& c : kOrderCases) {
            for (int32 size : {4097, 16411}) ExpectStepByStepOrder(c.keys, c.answers, size, false, remembered, random);
        }
    }
}

// Strings with their default rule, many of them the same but for case, which
// the rule holds equal: the list must leave each text where the model does.
TEST(YListSort, SortLeavesTheStepByStepOrderOfStrings) {
    std::mt19937 random(11);
    const char* const words[] = {"a", "A", "ab", "Ab", "aB", "b", "B", "ba", "", "z"};
    for (int32 size : {2, 7, 8, 9, 20, 33, 64, 65, 100, 300}) {
        for (int32 round = 0; round < 5; ++round) {
            std::vector<YString> model;
            YList<YString> list;
            for (int32 i = 0; i < size; ++i) {
                const YString s = YString::FromText(words[random() % (sizeof(words) / sizeof(words[0]))]);
                model.push_back(s);
                list.Add(s);
            }
            YSortRule<YString> rule;
            auto nothing = [] {};
            StepByStepSort<YString, YSortRule<YString>, decltype(nothing)> steps{model.data(), rule, nothing};
            steps.Sort(0, size - 1);
            list.Sort(0, list.count - 1);
            bool same = true;
            for (int32 i = 0; i < size; ++i) same = same && U16(list[i]) == U16(model[size_t(i)]);
            EXPECT_TRUE(same) << "size " << size;
        }
    }
}

// Doubles the default rule orders no consistent way: NaNs, which it holds
// equal to everything, and values within its tolerance of each other
// (zeros of either sign, values below 1e-50, the smallest subnormals, next to
// infinities, whose difference is a NaN). The list must still leave every
// double where the model does, whether the rule is given to it wrapped in a
// call it cannot see into or left as the list's own default.
double NaNEvery(uint32_t every, int32 i, std::mt19937& random) {
    return random() % every == 0 ? NAN : double(random() % 50) + i * 1e-9;
}

double NearTheTolerance(uint32_t, int32, std::mt19937& random) {
    const double values[] = {0.0,    -0.0,   1e-60,     -1e-60,    5e-324,    -5e-324, 1e-50, -1e-50, 2e-50,
                             -2e-50, 3e-50,  INFINITY,  -INFINITY, NAN,       1.0,     -1.0,  1.0 + 1e-15};
    return values[random() % (sizeof(values) / sizeof(values[0]))];
}

struct DoublesCase {
    double (*draw)(uint32_t every, int32 i, std::mt19937& random);
    uint32_t every;
};

TEST(YListSort, SortLeavesTheStepByStepOrderWithNaNs) {
    const DoublesCase cases[] = {{NaNEvery, 2}, {NaNEvery, 5}, {NaNEvery, 17}, {NearTheTolerance, 0}};
    std::mt19937 random(3);
    for (const DoublesCase& c : cases) {
        for (int32 size : {8, 9, 16, 40, 65, 100, 129, 300, 2000}) {
            std::vector<double> values(size_t(size) + 2, -1.0);  // a guard at either end
            for (int32 i = 1; i <= size; ++i) values[size_t(i)] = c.draw(c.every, i, random);
            std::vector<double> model = values;
            YSortRule<double> rule;
            auto nothing = [] {};
            StepByStepSort<double, YSortRule<double>, decltype(nothing)> steps{model.data(), rule, nothing};
            steps.Sort(1, size);

            YList<double> wrapped, plain;
            for (double d : values) {
                wrapped.Add(d);
                plain.Add(d);
            }
            bool strayed = false;
            wrapped.Sort(1, size, [&](const double& a, const double& b) {
                if (&a <= wrapped.items || &a > wrapped.items + size || &b <= wrapped.items ||
                    &b > wrapped.items + size || &a == &b)
                    strayed = true;
                return rule(a, b);
            });
            plain.Sort(1, size);
            SCOPED_TRACE(testing::Message() << "size " << size << " case " << (&c - cases));
            EXPECT_EQ(std::memcmp(wrapped.items, model.data(), model.size() * sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(plain.items, model.data(), model.size() * sizeof(double)), 0);
            EXPECT_FALSE(strayed);
        }
    }
}

struct Keyed {
    int32 key;
    int32 sequence;
};

int32 CompareKeys(const Keyed& a, const Keyed& b) { return a.key - b.key; }

TEST(YListSort, ShakerSortIsStable) {
    std::mt19937 random(99);
    YList<Keyed> list;
    for (int32 i = 0; i < 200; ++i) list.Add(Keyed{static_cast<int32>(random() % 7), i});
    list.ShakerSort(CompareKeys);
    for (int32 i = 1; i < list.count; ++i) {
        ASSERT_LE(list[i - 1].key, list[i].key);
        if (list[i - 1].key == list[i].key) {
            EXPECT_LT(list[i - 1].sequence, list[i].sequence);
        }
    }
}

TEST(YListSort, ShakerSortOnASortedListMakesOnePass) {
    YList<int32> list = ListOf({1, 2, 2, 3, 5, 8});
    int32 comparisons = 0;
    list.ShakerSort([&](int32 a, int32 b) {
        ++comparisons;
        return CompareInts(a, b);
    });
    EXPECT_EQ(comparisons, 5);
    YList<int32> reversed = ListOf({5, 4, 3, 2, 1});
    reversed.ShakerSort(CompareInts);
    EXPECT_EQ(Items(reversed), (std::vector<int32>{1, 2, 3, 4, 5}));
}

TEST(YListSort, AddSortedGoesBeforeEqualItems) {
    YList<YString> list;
    EXPECT_EQ(list.AddSorted(YString("Banana")), 0);
    EXPECT_EQ(list.AddSorted(YString("Apple")), 0);
    EXPECT_EQ(list.AddSorted(YString("apple")), 0);
    EXPECT_EQ(U16(list[0]), u"apple");
    EXPECT_EQ(U16(list[1]), u"Apple");
    EXPECT_EQ(list.AddSorted(YString("cherry")), 3);
    EXPECT_EQ(list.AddSorted(YString("B")), 2);

    YList<Keyed> records;
    for (int32 i = 0; i < 4; ++i) records.AddSorted(Keyed{1, i}, CompareKeys);
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(records[i].sequence, 3 - i);  // reverse order of insertion
}

TEST(YListSort, AddSortedIntoOwningList) {
    struct Named {
        YString name;
    };
    YList<Named, YItemType::Owned> list;
    auto rule = [](const Named* a, const Named* b) { return YSortRule<YString>()(a->name, b->name); };
    for (const char* name : {"delta", "Alpha", "charlie", "bravo"}) list.AddSorted(new Named{YString(name)}, rule);
    const char16* expected[] = {u"Alpha", u"bravo", u"charlie", u"delta"};
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(U16(list[i]->name), expected[i]);
}

struct NamedValue {
    YString name;
    int32 value;
};

}  // namespace

template <>
struct YIsRelocatable<NamedValue> : std::true_type {};

namespace {

TEST(YListSort, BucketedListsHashAndFind) {
    typedef NamedValue Entry;
    YBucketedList<Entry, 32> table;
    auto rule = [](const Entry& a, const Entry& b) { return YSortRule<YString>()(a.name, b.name); };
    const char* names[] = {"Value", "other", "latin2", "cp1251", "utf-8", "koi8-r"};
    for (int32 i = 0; i < 6; ++i) {
        YString name(names[i]);
        table.Add(YString::HashNoCase(name), Entry{name, i}, rule);
    }
    EXPECT_EQ(table.total, 6);
    EXPECT_EQ(table.BucketOf(YString::HashNoCase("Value")), table.BucketOf(YString::HashNoCase("value")));
    auto find = [&](const char* name) {
        const YString key(name);
        return table.Find(YString::HashNoCase(key), key,
                          [](const Entry& e, const YString& k) { return YSortRule<YString>()(e.name, k); });
    };
    ASSERT_NE(find("VALUE"), nullptr);
    EXPECT_EQ(find("VALUE")->value, 0);
    ASSERT_NE(find("Latin2"), nullptr);
    EXPECT_EQ(find("Latin2")->value, 2);
    EXPECT_EQ(find("latin1"), nullptr);
    table.Clear();
    EXPECT_EQ(table.total, 0);
    EXPECT_EQ(find("VALUE"), nullptr);
}

}  // namespace
