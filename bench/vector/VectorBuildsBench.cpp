// Every processor build of the vector primitives, forced in turn through
// ippStaticInitCpu, against references on the same input in the same run:
// the real FFT against FFTW's single-precision real transform (measured plan,
// out of place) for orders 10 to 16, and copy, set, zero, multiplication by
// a constant, complex multiplication, conversion and dot product against
// memcpy, memset and plain loops compiled with full vectorisation
// (ReferenceLoops.cpp) from 1 KiB to 4 MiB. Each benchmark reports
// `vs_reference`: its time per call over the reference's. The dot product's
// reference is the partial-sum loop of its own order, checked to give the
// same bits first; `vs_eight_sums` compares it with the eight-sum loop too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "bench/vector/ReferenceLoops.h"
#include "bench/vector/VectorBench.h"
#include "vector/YVectorBasics.h"
#include "bench/Escape.h"

namespace {

using YVecBench::Buffer;
using YVecBench::Build;
using YVecBench::Input;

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
    reference = [&] { YVecBench::SetLoop(1.5f, d.data(), n); };
  } else if (what == "zero") {
    ours = [&] { ippsZero_32f(d.data(), len); };
    reference = [&] { std::memset(d.data(), 0, bytes); };
  } else if (what == "mulc") {
    ours = [&] { ippsMulC_32f_I(1.0001f, d.data(), len); };
    reference = [&] { YVecBench::MulCLoop(1.0001f, d.data(), n); };
  } else if (what == "mul_complex") {
    ours = [&] { ippsMul_32fc(ca, cb, cd, len / 2); };
    reference = [&] { YVecBench::MultiplyLoop(ca, cb, cd, n / 2); };
  } else if (what == "convert_16s") {
    ours = [&] { ippsConvert_16s32f(s16.data(), d.data(), len); };
    reference = [&] { YVecBench::ConvertLoop(s16.data(), d.data(), n); };
  } else {
    ours = [&] {
      ippsDotProd_32f(a.data(), b.data(), len, &dp);
      ybench::Escape(dp);
    };
    // The loop of the build's own summation order, which must give the
    // same bits before its time means anything.
    auto loop = build.cpuCode == 0 ? YVecBench::DotEightSums : YVecBench::DotSixteenSums;
    reference = [&, loop] {
      dp = loop(a.data(), b.data(), n);
      ybench::Escape(dp);
    };
    float mine = 0;
    ippsDotProd_32f(a.data(), b.data(), len, &mine);
    const float theirs = loop(a.data(), b.data(), n);
    if (std::memcmp(&mine, &theirs, sizeof mine) != 0) {
      state.SkipWithError("dot products differ");
      ippStaticInitCpu(-1);
      return;
    }
    // The eight-sum loop too, the one most users would write: its order
    // differs from the SSE builds', so only its time is compared.
    state.counters["vs_eight_sums"] = YVecBench::Ratio(ours, [&] {
      dp = YVecBench::DotEightSums(a.data(), b.data(), n);
      ybench::Escape(dp);
    });
  }
  YVecBench::Measure(state, ours, reference);
  benchmark::DoNotOptimize(d.data());
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
  ippStaticInitCpu(-1);
}

// Every build, the generic one included, so that each SIMD build's times can
// be read against the generic build's as well as against the reference.
const bool kRegistered = [] {
  for (const Build& build : YVecBench::kBuilds) {
    benchmark::RegisterBenchmark((std::string("RealFft/") + build.name).c_str(),
                                 [&build](benchmark::State& s) { YVecBench::RealFft(s, build); })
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
