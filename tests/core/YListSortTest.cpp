#include <algorithm>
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
    // A rule that answers at random must still only permute the items.
    std::mt19937 random(7);
    for (int32 round = 0; round < 50; ++round) {
        std::vector<int32> values(64);
        for (int32 i = 0; i < 64; ++i) values[i] = i;
        YList<int32> list = ListOf(values);
        list.Sort(0, list.count - 1, [&](int32, int32) { return static_cast<int32>(random() % 3) - 1; });
        std::vector<int32> sorted = Items(list);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, values);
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

// Items that know where they stand: the rule below records, for every call,
// the two places compared and (as a hash) the arrangement of the whole array
// at that moment, so two runs with equal records made the same comparisons
// in the same order with the same swaps between them.
struct Probe {
    int32 key;
    int32 id;
};

struct ProbeRecord {
    const Probe* base = nullptr;
    int32 count = 0;
    std::mt19937* random = nullptr;  // answers at random when set
    std::vector<uint64_t> calls;  // per call: the two places and a hash of the arrangement

    int32 Compare(const Probe& a, const Probe& b) {
        uint64_t arrangement = 14695981039346656037ull;
        for (int32 i = 0; i < count; ++i) arrangement = (arrangement ^ uint32_t(base[i].id)) * 1099511628211ull;
        calls.push_back(uint64_t(&a - base) << 32 | uint64_t(&b - base));
        calls.push_back(arrangement);
        if (random) return static_cast<int32>((*random)() % 3) - 1;
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
};

// The sort as its steps read, one by one: indexes, recursion on the left
// part, a loop on the right part. Kept apart from the list's own code so a
// change there that alters a comparison or a swap shows.
struct StepByStepSort {
    Probe* a;
    ProbeRecord& record;

    bool Greater(int32 i, int32 j) { return record.Compare(a[i], a[j]) > 0; }
    bool Equal(int32 i, int32 j) { return record.Compare(a[i], a[j]) == 0; }
    void Swap(int32 i, int32 j) { std::swap(a[i], a[j]); }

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

TEST(YListSort, SortMakesExactlyTheStepsComparisonsAndSwaps) {
    enum Kind { Distinct, FewValues, AllEqual, Ascending, Descending, OrganPipe, RandomRule };
    const int32 sizes[] = {0, 1, 2, 3, 7, 8, 9, 10, 15, 16, 17, 31, 64, 100, 257};
    std::mt19937 random(2026);
    for (int32 kind = Distinct; kind <= RandomRule; ++kind) {
        for (int32 size : sizes) {
            std::vector<Probe> values(size);
            for (int32 i = 0; i < size; ++i) {
                int32 key = 0;
                switch (kind) {
                    case Distinct:
                    case RandomRule: key = static_cast<int32>(random() % 1000000); break;
                    case FewValues: key = static_cast<int32>(random() % 3); break;
                    case AllEqual: key = 5; break;
                    case Ascending: key = i; break;
                    case Descending: key = size - i; break;
                    case OrganPipe: key = i < size / 2 ? i : size - i; break;
                }
                values[i] = Probe{key, i};
            }
            const uint32_t seed = random();
            std::mt19937 modelRandom(seed), listRandom(seed);

            std::vector<Probe> model = values;
            ProbeRecord modelRecord{model.data(), size, kind == RandomRule ? &modelRandom : nullptr, {}};
            StepByStepSort steps{model.data(), modelRecord};
            steps.Sort(0, size - 1);

            YList<Probe> list;
            for (const Probe& p : values) list.Add(p);
            ProbeRecord listRecord{list.items, size, kind == RandomRule ? &listRandom : nullptr, {}};
            list.Sort(0, size - 1, [&](const Probe& a, const Probe& b) { return listRecord.Compare(a, b); });

            SCOPED_TRACE(testing::Message() << "kind " << kind << " size " << size);
            EXPECT_EQ(listRecord.calls.size(), modelRecord.calls.size());
            EXPECT_TRUE(listRecord.calls == modelRecord.calls);
            for (int32 i = 0; i < size; ++i) EXPECT_EQ(list[i].id, model[i].id);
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
