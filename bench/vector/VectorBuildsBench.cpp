// Every processor build of the vector primitives, forced in turn through
// ippStaticInitCpu, against references on the same input in the same run:
// the real FFT against FFTW's single-precision real transform (measured plan,
// out of place) for orders 10 to 16, and copy, set, zero, multiplication by
// a constant, complex multiplication, conversion and dot product against
// memcpy, memset and plain loops from 1 KiB to 4 MiB. Each benchmark reports
// `vs_reference`: its time per call over the reference's.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "vector/YFftReal.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorProcessor.h"
#include "vector/sse2/fft/YFftSse2Real.h"
#include "vector/sse3/fft/YFftSse3Real.h"

extern "C" {
// The out-of-place forward transforms of the SSSE3 and SSE4.1 builds.
YVecStatus v8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus p8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}

namespace {

struct Build {
  const char* name;
  int32_t cpuCode;
  YVecStatus (*forward)(const float*, float*, const FFTSpec_R_32f*, uint8_t*);
};
const Build kBuilds[] = {{"generic", 0x00, px_ippsFFTFwd_RToPerm_32f},
                         {"sse2", 0x06, w7_ippsFFTFwd_RToPerm_32f},
                         {"sse3", 0x08, t7_ippsFFTFwd_RToPerm_32f},
                         {"ssse3", 0x21, v8_ippsFFTFwd_RToPerm_32f},
                         {"sse41", 0x23, p8_ippsFFTFwd_RToPerm_32f}};

// Buffers start on a 64-byte boundary: memset and memcpy take up to twice as
// long on a buffer that does not, so a buffer wherever the allocator puts it
// made their ratios change from run to run (a 1 KiB zero read 1.4 or 3.5
// times memset by where the vector landed).
template <typename T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  template <typename U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  template <typename U>
  bool operator==(const Aligned64<U>&) const { return true; }
  template <typename U>
  bool operator!=(const Aligned64<U>&) const { return false; }
};
template <typename T>
using Buffer = std::vector<T, Aligned64<T>>;

Buffer<float> Input(size_t n) {
  Buffer<float> v(n);
  uint32_t s = 1;
  for (float& f : v) {
    s = s * 1664525u + 1013904223u;
    f = float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
  }
  return v;
}

// Seconds per call of fn over a batch of `calls` calls.
double SecondsPerCall(const std::function<void()>& fn, int64_t calls) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (int64_t i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(Clock::now() - start).count() / double(calls);
}

int64_t CallsPerBatch(const std::function<void()>& fn) {
  int64_t calls = 1;
  while (SecondsPerCall(fn, calls) * double(calls) < 5e-5 && calls < (int64_t(1) << 30)) calls *= 2;
  return calls;
}

// Runs `ours` as the benchmark's body and reports its time over the
// reference's. The ratio comes from short batches of the two taken in turn,
// the fastest batch of each: on a busy machine both then meet the same load,
// and some batches of each run undisturbed.
void Measure(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& reference) {
  for (auto _ : state) {
    ours();
    benchmark::ClobberMemory();
  }
  const int64_t oursCalls = CallsPerBatch(ours);
  const int64_t referenceCalls = CallsPerBatch(reference);
  double bestOurs = 1e30;
  double bestReference = 1e30;
  for (int round = 0; round < 200; ++round) {
    bestOurs = std::min(bestOurs, SecondsPerCall(ours, oursCalls));
    bestReference = std::min(bestReference, SecondsPerCall(reference, referenceCalls));
  }
  state.counters["vs_reference"] = bestOurs / bestReference;
}

void RealFft(benchmark::State& state, const Build& build) {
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
        benchmark::DoNotOptimize(fout);
      });
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  fftwf_destroy_plan(plan);
  fftwf_free(fout);
  fftwf_free(fin);
  ippsFFTFree_R_32f(spec);
  ippStaticInitCpu(-1);
}

// Plain loops as the compiler makes them at its optimisation level.
void Multiply(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = {a[i].re * b[i].re - a[i].im * b[i].im, a[i].re * b[i].im + a[i].im * b[i].re};
}
float Dot(const float* a, const float* b, size_t n) {
  float s = 0;
  for (size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

void Primitive(benchmark::State& state, const Build& build, const std::string& what) {
  const size_t bytes = size_t(state.range(0));
  const size_t n = bytes / sizeof(float);
  const int32_t len = int32_t(n);
  ippStaticInitCpu(build.cpuCode);
  Buffer<float> a = Input(n), b = Input(n), d(n);
  Buffer<int16_t> s16(n);
  for (size_t i = 0; i < n; ++i) s16[i] = int16_t(a[i] * 30000);
  auto* ca = reinterpret_cast<const YVecComplex32f*>(a.data());
  auto* cb = reinterpret_cast<const YVecComplex32f*>(b.data());
  auto* cd = reinterpret_cast<YVecComplex32f*>(d.data());
  float dp = 0;
  std::function<void()> ours, reference;
  if (what == "copy") {
    ours = [&] { ippsCopy_32f(a.data(), d.data(), len); };
    reference = [&] { std::memcpy(d.data(), a.data(), bytes); };
  } else if (what == "set") {
    ours = [&] { ippsSet_32f(1.5f, d.data(), len); };
    reference = [&] {
      for (size_t i = 0; i < n; ++i) d[i] = 1.5f;
    };
  } else if (what == "zero") {
    ours = [&] { ippsZero_32f(d.data(), len); };
    reference = [&] { std::memset(d.data(), 0, bytes); };
  } else if (what == "mulc") {
    ours = [&] { ippsMulC_32f_I(1.0001f, d.data(), len); };
    reference = [&] {
      for (size_t i = 0; i < n; ++i) d[i] *= 1.0001f;
    };
  } else if (what == "mul_complex") {
    ours = [&] { ippsMul_32fc(ca, cb, cd, len / 2); };
    reference = [&] { Multiply(ca, cb, cd, n / 2); };
  } else if (what == "convert_16s") {
    ours = [&] { ippsConvert_16s32f(s16.data(), d.data(), len); };
    reference = [&] {
      for (size_t i = 0; i < n; ++i) d[i] = float(s16[i]);
    };
  } else {
    ours = [&] {
      ippsDotProd_32f(a.data(), b.data(), len, &dp);
      benchmark::DoNotOptimize(dp);
    };
    reference = [&] {
      dp = Dot(a.data(), b.data(), n);
      benchmark::DoNotOptimize(dp);
    };
  }
  Measure(state, ours, reference);
  benchmark::DoNotOptimize(d.data());
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
  ippStaticInitCpu(-1);
}

// Every build, the generic one included, so that each SIMD build's times can
// be read against the generic build's as well as against the reference.
const bool kRegistered = [] {
  for (const Build& build : kBuilds) {
    benchmark::RegisterBenchmark((std::string("RealFft/") + build.name).c_str(),
                                 [&build](benchmark::State& s) { RealFft(s, build); })
        ->DenseRange(10, 16);
    for (const char* what : {"copy", "set", "zero", "mulc", "mul_complex", "convert_16s", "dot"}) {
      const std::string name = std::string(what) + "/" + build.name;
      benchmark::RegisterBenchmark(name.c_str(), [&build, what](benchmark::State& s) { Primitive(s, build, what); })
          ->RangeMultiplier(8)
          ->Range(1024, 4 << 20);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
