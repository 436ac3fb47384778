// Forward real FFT of 1024, 4096 and 65536 points: the library's generic
// build against FFTW's single-precision real-to-complex transform, both out
// of place on the same input in the same run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
#include <vector>

#include "vector/YFftReal.h"

namespace {

std::vector<float> Input(int n) {
  std::vector<float> v(size_t(n), 0.0f);
  uint32_t s = 1;
  for (float& f : v) {
    s = s * 1664525u + 1013904223u;
    f = float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
  }
  return v;
}

void BM_RealFftForward(benchmark::State& state) {
  const int order = int(state.range(0));
  const int n = 1 << order;
  FFTSpec_R_32f* spec = nullptr;
  if (ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftNoDivision, 1) != 0) {
    state.SkipWithError("no specification");
    return;
  }
  int32_t bufferSize = 0;
  ippsFFTGetBufSize_R_32f(spec, &bufferSize);
  std::vector<uint8_t> buffer(size_t(bufferSize) + 1);
  const std::vector<float> in = Input(n);
  std::vector<float> out(static_cast<size_t>(n));
  for (auto _ : state) {
    px_ippsFFTFwd_RToPerm_32f(in.data(), out.data(), spec, buffer.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  ippsFFTFree_R_32f(spec);
}

void BM_FftwRealForward(benchmark::State& state) {
  const int n = 1 << int(state.range(0));
  float* in = fftwf_alloc_real(size_t(n));
  fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  const std::vector<float> input = Input(n);
  std::copy(input.begin(), input.end(), in);  // planning overwrote the array
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

}  // namespace

BENCHMARK(BM_RealFftForward)->Arg(10)->Arg(12)->Arg(16);
BENCHMARK(BM_FftwRealForward)->Arg(10)->Arg(12)->Arg(16);

BENCHMARK_MAIN();
