#pragma once
// What the vector benchmarks share: the processor builds, buffers on a 64-byte
// boundary, one input signal, the forward real transform against FFTW's
// measured plan, and the way a ratio to a reference is measured.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/YAlignedBuffer.h"
#include "vector/YFftReal.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorProcessor.h"
#include "bench/Brief.h"
#include "bench/Escape.h"
#include "vector/simd/splitfft/YSimdSplitFftReal.h"

YSIMD_DECLARE_SPLIT_FFT_REAL(w7)
YSIMD_DECLARE_SPLIT_FFT_REAL(t7)

extern "C" {
// The out-of-place forward transforms of the SSSE3 and SSE4.1 builds.
YVecStatus v8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus p8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}

namespace YVecBench {

// In the order of the dispatch tables (YVec::Build).
struct Build {
  const char* name;
  int32_t cpuCode;
  YVecStatus (*forward)(const float*, float*, const FFTSpec_R_32f*, uint8_t*);
};
inline const Build kBuilds[] = {{"generic", 0x00, px_ippsFFTFwd_RToPerm_32f},
                                {"sse2", 0x06, w7_ippsFFTFwd_RToPerm_32f},
                                {"sse3", 0x08, t7_ippsFFTFwd_RToPerm_32f},
                                {"ssse3", 0x21, v8_ippsFFTFwd_RToPerm_32f},
                                {"sse41", 0x23, p8_ippsFFTFwd_RToPerm_32f}};

// Buffers start on a 64-byte boundary: memset and memcpy take up to twice as
// long on a buffer that does not, so a buffer wherever the allocator puts it
// made their ratios change from run to run (a 1 KiB zero read 1.4 or 3.5
// times memset by where the vector landed).
template <typename T>
using Buffer = ytest::AlignedBuffer<T>;

inline Buffer<float> Input(size_t n) {
  Buffer<float> v(n);
  uint32_t s = 1;
  for (float& f : v) {
    s = s * 1664525u + 1013904223u;
    f = float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
  }
  return v;
}

// Seconds per call of fn over a batch of `calls` calls.
inline double SecondsPerCall(const std::function<void()>& fn, int64_t calls) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int64_t i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(Clock::now() - start).count() / double(calls);
}

inline int64_t CallsPerBatch(const std::function<void()>& fn) {
  int64_t calls = 1;
  while (SecondsPerCall(fn, calls) * double(calls) < 5e-5 && calls < (int64_t(1) << 30)) calls *= 2;
  return calls;
}

// The time of `ours` over the reference's, from short batches of the two
// taken in turn, the fastest batch of each: on a busy machine both then meet
// the same load, and some batches of each run undisturbed.
inline double Ratio(const std::function<void()>& ours, const std::function<void()>& reference) {
  const int64_t oursCalls = CallsPerBatch(ours);
  const int64_t referenceCalls = CallsPerBatch(reference);
  double bestOurs = 1e30;
  double bestReference = 1e30;
  const int rounds = ybench::Brief() ? 2 : 200;
  for (int round = 0; round < rounds; ++round) {
    bestOurs = std::min(bestOurs, SecondsPerCall(ours, oursCalls));
    bestReference = std::min(bestReference, SecondsPerCall(reference, referenceCalls));
  }
  return bestOurs / bestReference;
}

// Runs `ours` as the benchmark's body and reports its Ratio to the reference.
inline void Measure(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& reference) {
  for (auto _ : state) {
    ours();
    benchmark::ClobberMemory();
  }
  state.counters["vs_reference"] = Ratio(ours, reference);
}

// The forward real transform of `build` (the generic one included) against
// FFTW's measured out-of-place plan on the same input.
inline void RealFft(benchmark::State& state, const Build& build) {
  const int order = int(state.range(0));
  const size_t n = size_t(1) << order;
  ippStaticInitCpu(build.cpuCode);
  FFTSpec_R_32f* spec = nullptr;
  if (ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftNoDivision, 1) != 0) {
    state.SkipWithError("no specification");
    return;
  }
  int32_t size = 0;
  ippsFFTGetBufSize_R_32f(spec, &size);
  std::vector<uint8_t> buffer(size_t(size) + 32);
  const Buffer<float> in = Input(n);
  Buffer<float> out(n);
  float* fin = fftwf_alloc_real(n);
  fftwf_complex* fout = fftwf_alloc_complex(n / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(int(n), fin, fout, FFTW_MEASURE);
  std::copy(in.begin(), in.end(), fin);  // planning overwrote the array
  Measure(
      state, [&] { build.forward(in.data(), out.data(), spec, buffer.data()); },
      [&] {
        fftwf_execute(plan);
        ybench::Escape(fout);
      });
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  fftwf_destroy_plan(plan);
  fftwf_free(fout);
  fftwf_free(fin);
  ippsFFTFree_R_32f(spec);
  ippStaticInitCpu(-1);
}

}  // namespace YVecBench
