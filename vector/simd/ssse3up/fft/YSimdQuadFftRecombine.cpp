// Recombination passes of the quad-split real transform (vector/YFftRecombineKernels.h),
// their tables and the quarter-wave sine table.
#include <cmath>

#include "vector/simd/YSimdBuild.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

#include "vector/YFftRecombineKernels.h"
#include "vector/YFftTables.h"

namespace {

uint8_t* EndRounded(float* dst, int64_t bytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(dst) + uintptr_t(bytes);
  return reinterpret_cast<uint8_t*>((a + 31) & ~uintptr_t(31));
}

// base is a quarter wave of sines with 2^baseOrder steps to the circle, so base[c k] is sin(2 pi k
// / N) and base[c (quarter - k)] the cosine. baseOrder must not be below order, or the shift count
// turns negative.
template <bool kReal>
uint8_t* BuildTable(int order, const float* base, int baseOrder, float* dst) {
  const int64_t N = int64_t(1) << order;
  const int64_t quarter = N / 4;
  const int64_t c = int64_t(1) << (baseOrder - order);
  auto first = [&](int64_t k) { return kReal ? base[c * (quarter - k)] * 0.5f : base[c * (quarter - k)]; };
  auto second = [&](int64_t k) {
    // Subtracting from 0.0f yields +0 at k = 0, where a negation would yield -0.
    return kReal ? float(0.5 - double(base[c * k]) * 0.5) : 0.0f - base[c * k];
  };
  if (N <= 8) {
    for (int64_t k = 0; k < quarter; ++k) {
      dst[2 * k] = first(k);
      dst[2 * k + 1] = second(k);
    }
    return EndRounded(dst, 16);
  }
  // Each group holds k = 4g + 2, 4g + 1, 4g + 4, 4g + 3, so k runs from 1 to quarter and never 0.
  // For N = 32 that is 1 to 8 in two groups.
  static const int kLane[4] = {2, 1, 4, 3};
  for (int64_t g = 0; g < N / 16; ++g) {
    for (int j = 0; j < 4; ++j) {
      const int64_t k = 4 * g + kLane[j];
      dst[8 * g + j] = first(k);
      dst[8 * g + 4 + j] = second(k);
    }
  }
  return EndRounded(dst, 8 * quarter);
}

}  // namespace

extern "C" uint8_t* YSIMD(ipps_initTabTwdBase_32f)(int order, float* table) {
  const int64_t T = int64_t(1) << order;
  if (order <= 10) {
    const int64_t step = int64_t(1) << (10 - order);
    for (int64_t i = 0; i < T / 4; ++i) table[i] = fft_fix_twiddle_table_32f[i * step];
  } else {
    const double x = 6.283185307179586 / double(T);
    for (int64_t i = 0; i <= T / 8; ++i) table[i] = float(std::sin(double(i) * x));
    // Past an eighth of the circle the cosine of the complement is used, keeping angles within pi
    // / 4: with T = 2048, entry 300 is cos(212 x).
    for (int64_t i = T / 8 + 1; i < T / 4; ++i) table[i] = float(std::cos(double(T / 4 - i) * x));
  }
  // The table has T / 4 + 1 entries; BuildTable reads this last one.
  table[T / 4] = 1.0f;
  const uintptr_t end = reinterpret_cast<uintptr_t>(table + T / 4 + 1);
  return reinterpret_cast<uint8_t*>((end + 31) & ~uintptr_t(31));
}

extern "C" uint8_t* YSIMD(ipps_initTabTwdRealRec_32f)(int order, const float* base, int baseOrder, float* dst) {
  return BuildTable<true>(order, base, baseOrder, dst);
}

extern "C" uint8_t* YSIMD(ipps_initTabTwdCcsRec_32f)(int order, const float* base, int baseOrder, float* dst) {
  return BuildTable<false>(order, base, baseOrder, dst);
}

// The unnamed argument is ignored, here and in the function below.
extern "C" void YSIMD(ipps_cRealRecombine_32f)(float* data, int n, int, const float* table) {
  YFftRecombine::Real(data, n, table);
}

extern "C" void YSIMD(ipps_cCcsRecombine_32f)(const float* src, float* dst, int n, int, const float* table) {
  YFftRecombine::Ccs(src, dst, n, table);
}

void YSIMD(RealRecombineQuadSplit)(float* data, int n, const float* table) {
  YFftRecombine::RealFromQuadSplit(data, n, table);
}
