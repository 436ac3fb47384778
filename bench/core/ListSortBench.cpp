// The list's quicksort (YList::Sort, core/YListSort.h) against std::sort on
// copies of the same 32-bit integers, side by side (bench/SideBySide.h):
// random, already sorted, reversed, and few distinct values (16). Both sides
// order by the same three-way rule, inlined: the list through its sign,
// std::sort through "less than 0".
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

std::vector<std::vector<int32>> Inputs(int kind, int32 n, int32 arrays) {
    std::vector<std::vector<int32>> inputs(size_t(arrays), std::vector<int32>(size_t(n), 0));
    std::mt19937 random(20261213);
    for (std::vector<int32>& v : inputs) {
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
    return inputs;
}

struct IntOrder {
    int32 operator()(int32 a, int32 b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};

void BM_ListSortSideBySide(benchmark::State& state) {
    const int32 n = int32(state.range(1));
    const std::vector<std::vector<int32>> inputs = Inputs(int(state.range(0)), n, int32(state.range(2)));
    const size_t bytes = size_t(n) * sizeof(int32);
    YList<int32> list;
    for (int32 i = 0; i < n; ++i)
        list.Add(0);
    std::vector<int32> theirs(static_cast<size_t>(n));
    size_t ourNext = 0, theirNext = 0;
    auto ours = [&] {
        std::memcpy(list.items, inputs[ourNext].data(), bytes);
        ourNext = (ourNext + 1) % inputs.size();
        list.Sort(0, n - 1, IntOrder());
        benchmark::ClobberMemory();
    };
    auto reference = [&] {
        std::memcpy(theirs.data(), inputs[theirNext].data(), bytes);
        theirNext = (theirNext + 1) % inputs.size();
        std::sort(theirs.begin(), theirs.end(), [](int32 a, int32 b) { return IntOrder()(a, b) < 0; });
        benchmark::ClobberMemory();
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        ours();
        reference();
        if (!std::equal(theirs.begin(), theirs.end(), list.items)) {
            state.SkipWithError("orders differ");
            return;
        }
    }
    ybench::SideBySide(state, n >= 100000 ? 1 : 20, ours, reference);
}

void Inputs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "n", "arrays"});
    for (int kind : {kRandom, kSorted, kReversed, kFewDistinct}) {
        for (int n : {1000, 100000}) {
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

BENCHMARK(BM_ListSortSideBySide)->Apply(Inputs)->MinTime(ybench::Seconds(2.0));
BENCHMARK(BM_ListSortSideBySide)->Apply(Replayed)->Name("BM_ListSortSideBySide_replayed")->MinTime(ybench::Seconds(2.0));

BENCHMARK_MAIN();
