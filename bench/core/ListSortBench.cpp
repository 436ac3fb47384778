// The list's quicksort (YList::Sort, core/YListSort.h) against std::sort on
// copies of the same 32-bit integers, side by side (bench/SideBySide.h):
// random, already sorted, reversed, and few distinct values (16).
//
// Arguments: input kind (see Input) and count.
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

std::vector<int32> Input(int kind, int32 n) {
    std::vector<int32> v(size_t(n), 0);
    std::mt19937 random(20261213);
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
    return v;
}

struct IntOrder {
    int32 operator()(int32 a, int32 b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};

void BM_ListSortSideBySide(benchmark::State& state) {
    const std::vector<int32> input = Input(int(state.range(0)), int32(state.range(1)));
    const int32 n = int32(input.size());
    YList<int32> list;
    for (int32 v : input)
        list.Add(v);
    std::vector<int32> theirs(input.size());
    auto ours = [&] {
        std::memcpy(list.items, input.data(), input.size() * sizeof(int32));
        list.Sort(0, n - 1, IntOrder());
        benchmark::ClobberMemory();
    };
    auto reference = [&] {
        std::memcpy(theirs.data(), input.data(), input.size() * sizeof(int32));
        std::sort(theirs.begin(), theirs.end());
        benchmark::ClobberMemory();
    };
    ours();
    reference();
    if (!std::equal(theirs.begin(), theirs.end(), list.items))
        state.SkipWithError("orders differ");
    ybench::SideBySide(state, n >= 100000 ? 1 : 20, ours, reference);
}

void Inputs(benchmark::internal::Benchmark* b) {
    for (int kind : {kRandom, kSorted, kReversed, kFewDistinct})
        for (int n : {1000, 100000})
            b->Args({kind, n});
}

}  // namespace

BENCHMARK(BM_ListSortSideBySide)->Apply(Inputs)->MinTime(ybench::Seconds(2.0));

BENCHMARK_MAIN();
