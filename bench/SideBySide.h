#pragma once
// Ours and the reference in turn, each sample timed on the thread's own CPU
// clock: a machine busy with other work then weighs on both alike. The
// counters give the median time of one call on each side and the median of
// the paired ratios, ours over the reference. Run pinned to one core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace ybench {

inline double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double SecondsOf(F& f, int calls) {
    const double start = ThreadSeconds();
    for (int i = 0; i < calls; ++i)
        f();
    return ThreadSeconds() - start;
}

// Each iteration of the state is one sample of `calls` calls of each side,
// the side that goes first alternating.
template <class Ours, class Theirs>
void SideBySide(benchmark::State& state, int calls, Ours ours, Theirs theirs) {
    std::vector<double> a, b, ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double ta, tb;
        if (oursFirst) {
            ta = SecondsOf(ours, calls);
            tb = SecondsOf(theirs, calls);
        } else {
            tb = SecondsOf(theirs, calls);
            ta = SecondsOf(ours, calls);
        }
        oursFirst = !oursFirst;
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(tb > 0 ? ta / tb : 0);
    }
    state.counters["ours_us"] = Median(a) / calls * 1e6;
    state.counters["ref_us"] = Median(b) / calls * 1e6;
    state.counters["ratio"] = Median(ratios);
}

}  // namespace ybench
