// The list's quicksort (YList::Sort, core/YListSort.h) against std::sort on
// copies of the same items, side by side (bench/SideBySide.h): random,
// already sorted, reversed, and few distinct values (16). Three kinds of
// items, each with its own rule, the same on both sides (the list through
// its sign, std::sort through "less than 0"):
// - 32-bit integers with a three-way rule that inlines to a comparison;
// - doubles with the list's default rule (equal within 1e-50);
// - strings with theirs (case ignored, a call into the string code), texts
//   of seven letters in mixed case, no two the same but for case.
//
// Random and few-distinct inputs cycle through several different arrays, the
// same sequence on both sides: sorting one array of 1000 over and over lets
// the branch predictor learn its comparisons, which measures how well each
// sort's branches are memorised rather than how it sorts random data. The
// benchmark with the input kind's name ending in "replayed" keeps a single
// array to show that effect.
//
// Arguments: input kind (see Kind), count, number of different arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/YListSort.h"
#include "bench/Brief.h"
#include "bench/SideBySide.h"

namespace {

enum Kind { kRandom = 0, kSorted = 1, kReversed = 2, kFewDistinct = 3 };

std::vector<std::vector<int32>> Keys(int kind, int32 n, int32 arrays) {
    std::vector<std::vector<int32>> keys(size_t(arrays), std::vector<int32>(size_t(n), 0));
    std::mt19937 random(20261213);
    for (std::vector<int32>& v : keys) {
        for (int32 i = 0; i < n; ++i) {
            if (kind == kRandom)
                v[size_t(i)] = int32(random());
            else if (kind == kSorted)
                v[size_t(i)] = i;
            else if (kind == kReversed)
                v[size_t(i)] = n - i;
            else
                v[size_t(i)] = int32(random() % 16);
        }
    }
    return keys;
}

struct IntOrder {
    int32 operator()(int32 a, int32 b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};

// The items of each kind, one for each key, in the keys' order: distinct keys
// give items that the rule tells apart, so items the rule holds equal are the
// same item and both sorts must leave the same items in the same places.
struct Ints {
    typedef int32 Item;
    typedef IntOrder Rule;
    static int32 Of(int32 key) { return key; }
};

struct Doubles {
    typedef double Item;
    typedef YSortRule<double> Rule;
    static double Of(int32 key) { return double(key) / 1024; }
};

struct Strings {
    typedef YString Item;
    typedef YSortRule<YString> Rule;
    // The key's 32 bits as seven letters, most significant first; each
    // letter's case is a bit of a hash of the key.
    static YString Of(int32 key) {
        uint32_t v = uint32_t(key);
        const uint32_t cases = (v ^ v >> 15) * 0x2C1B3C6Du;
        char text[8] = {};
        for (int d = 6; d >= 0; --d, v /= 26)
            text[d] = char((cases >> (d + 9) & 1 ? 'A' : 'a') + v % 26);
        return YString::FromText(text);
    }
};

template <class T>
void Append(YList<T>& items, const T& item) { items.Add(item); }
template <class T>
void Append(std::vector<T>& items, const T& item) { items.push_back(item); }

// Items that each call overwrites with the bytes of one input, as the sorts
// themselves move them: references are neither taken nor dropped, so the
// first input's bytes are put back before the items are released.
template <class Items, class Item>
struct Workspace {
    const std::vector<Item>& home;
    Items items;
    explicit Workspace(const std::vector<Item>& first) : home(first) {
        for (const Item& item : first)
            Append(items, item);
    }
    ~Workspace() { Load(home); }
    void Load(const std::vector<Item>& input) {
        std::memcpy(static_cast<void*>(&*items.begin()), static_cast<const void*>(input.data()),
                    input.size() * sizeof(Item));
    }
};

template <class Sorted>
void BM_ListSortSideBySide(benchmark::State& state) {
    typedef typename Sorted::Item Item;
    typedef typename Sorted::Rule Rule;
    const int32 n = int32(state.range(1));
    std::vector<std::vector<Item>> inputs;
    for (const std::vector<int32>& keys : Keys(int(state.range(0)), n, int32(state.range(2)))) {
        inputs.emplace_back();
        for (int32 key : keys)
            inputs.back().push_back(Sorted::Of(key));
    }
    Workspace<YList<Item>, Item> list(inputs[0]);
    Workspace<std::vector<Item>, Item> theirs(inputs[0]);
    size_t ourNext = 0, theirNext = 0;
    auto ours = [&] {
        list.Load(inputs[ourNext]);
        ourNext = (ourNext + 1) % inputs.size();
        list.items.Sort(0, n - 1, Rule());
        benchmark::ClobberMemory();
    };
    auto reference = [&] {
        theirs.Load(inputs[theirNext]);
        theirNext = (theirNext + 1) % inputs.size();
        std::sort(theirs.items.begin(), theirs.items.end(),
                  [](const Item& a, const Item& b) { return Rule()(a, b) < 0; });
        benchmark::ClobberMemory();
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        ours();
        reference();
        if (!std::equal(theirs.items.begin(), theirs.items.end(), list.items.items,
                        [](const Item& a, const Item& b) { return Rule()(a, b) == 0; })) {
            state.SkipWithError("orders differ");
            return;
        }
    }
    ybench::SideBySide(state, std::max(1, 20000 / n), ours, reference);
}

void Inputs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "n", "arrays"});
    for (int kind : {kRandom, kSorted, kReversed, kFewDistinct}) {
        for (int n : {1000, 10000, 100000}) {
            const bool varied = kind == kRandom || kind == kFewDistinct;
            b->Args({kind, n, varied ? std::max(1, 32768 / n) : 1});
        }
    }
}

// One random array of 1000 sorted again and again.
void Replayed(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "n", "arrays"});
    b->Args({kRandom, 1000, 1});
}

}  // namespace

BENCHMARK_TEMPLATE(BM_ListSortSideBySide, Ints)->Name("BM_ListSortSideBySide")->Apply(Inputs)->MinTime(ybench::Seconds(2.0));
BENCHMARK_TEMPLATE(BM_ListSortSideBySide, Doubles)->Name("BM_ListSortSideBySide_double")->Apply(Inputs)->MinTime(ybench::Seconds(2.0));
BENCHMARK_TEMPLATE(BM_ListSortSideBySide, Strings)->Name("BM_ListSortSideBySide_string")->Apply(Inputs)->MinTime(ybench::Seconds(2.0));
BENCHMARK_TEMPLATE(BM_ListSortSideBySide, Ints)->Apply(Replayed)->Name("BM_ListSortSideBySide_replayed")->MinTime(ybench::Seconds(2.0));

BENCHMARK_MAIN();
