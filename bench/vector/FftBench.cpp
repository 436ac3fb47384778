// The forward real FFT of the build the dispatcher picks on this processor
// (ippStaticInit, as a program starts), sizes 2^10 to 2^16, against FFTW's
// single-precision real transform with a measured plan, both out of place on
// the same input in the same run. Each benchmark is named after the build it
// times and reports `vs_reference`: its time per call over FFTW's.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/vector/VectorBench.h"

namespace {

const bool kRegistered = [] {
  ippStaticInit();
  const YVecBench::Build& build = YVecBench::kBuilds[ippJumpIndexForMergedLibs];
  benchmark::RegisterBenchmark((std::string("RealFft/dispatched/") + build.name).c_str(),
                               [&build](benchmark::State& s) { YVecBench::RealFft(s, build); })
      ->DenseRange(10, 16);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
