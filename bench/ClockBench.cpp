// The platform clocks against the C library's clock_gettime on the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include "platform/YClock.h"
#include "bench/Escape.h"

static void BM_AbsoluteTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(YPlatform::AbsoluteTime());
}
BENCHMARK(BM_AbsoluteTime);

static void BM_ClockGettimeRealtime(benchmark::State& state) {
  timespec ts;
  for (auto _ : state) {
    clock_gettime(CLOCK_REALTIME, &ts);
    ybench::Escape(ts);
  }
}
BENCHMARK(BM_ClockGettimeRealtime);

BENCHMARK_MAIN();
