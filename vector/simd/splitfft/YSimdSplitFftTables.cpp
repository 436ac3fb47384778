/*
 * Computes the quarter-wave sine table of the split-layout transform and, from it, the radix-4
 * twiddles and the two recombination tables. The base builder has to run first, because the others
 * take its output as `sine`. For the recombination tables `sineOrder` must be at least `order`, or
 * the index step is no valid shift. The builders write into the caller's memory without a size
 * check.
 */
#include "vector/simd/splitfft/YSimdSplitFftTables.h"

#include <cmath>

#include "vector/YFftTables.h"

using YFft::AlignUp32;
using YFft::Twiddle;

extern "C" uint8_t* YSIMD(ipps_initTabTwdBase_32f)(int order, float* table) {
  const int64_t quarter = int64_t(1) << (order - 2);
  if (order <= 10) {
    // Order 8 takes every fourth entry of the fixed table: 64 values from indices 0, 4, ... 252,
    // then the 1.0 that closes the quarter.
    const int64_t step = int64_t(1) << (10 - order);
    for (int64_t i = 0; i < quarter; ++i) table[i] = fft_fix_twiddle_table_32f[i * step];
    table[quarter] = 1.0f;
  } else {
    const int64_t full = int64_t(1) << order;
    const double x = 2.0 * M_PI / double(full);
    // Each octant from the function whose argument stays small there.
    for (int64_t i = 0; i <= full / 8; ++i) table[i] = float(std::sin(double(i) * x));
    for (int64_t i = full / 8 + 1; i <= quarter; ++i) table[i] = float(std::cos(double(quarter - i) * x));
  }
  return AlignUp32(table + quarter + 1);
}

// The SSE3 build's radix-4 engines lay their twiddles out their own way
// (vector/simd/sse3up/fft/YSimdFftRadix4.cpp).
#if !YSIMD_SPLIT_FFT_ON_SSSE3_ENGINES
extern "C" uint8_t* YSIMD(ipps_initTabTwd_L1_32f)(int length, const float* sine, int sineOrder, float* table) {
  if (length <= 3) return reinterpret_cast<uint8_t*>(table);
  float* out = table;
  for (int d = (length % 2 == 0) ? 4 : 5; d <= length; d += 2) {
    const int64_t positions = (int64_t(1) << d) / 4;
    for (int64_t g = 0; g < positions; g += 4) {
      for (int m = 1; m <= 3; ++m) {
        for (int lane = 0; lane < 4; ++lane) {
          Twiddle(sine, sineOrder, d, m * (g + lane), &out[8 * (m - 1) + lane], &out[8 * (m - 1) + 4 + lane]);
        }
      }
      out += 24;
    }
  }
  // Each stage fills 1.5 * 2^d floats, so length 6 writes 24 + 96 = 120 of the 128 reserved here.
  return AlignUp32(table + 2 * (int64_t(1) << length));
}
#endif

namespace {

// Groups of four k = 4g+1..4g+4 in the lane order 4g+2, 4g+1, 4g+4, 4g+3.
constexpr int kLaneOffset[4] = {2, 1, 4, 3};

template <class Fill>
uint8_t* RecombinationTable(int order, const float* sine, int sineOrder, float* table, Fill fill) {
  const int64_t n = int64_t(1) << order;
  const int64_t quarter = n / 4;
  const int64_t step = int64_t(1) << (sineOrder - order);
  for (int64_t g = 0; 4 * g < quarter; ++g) {
    for (int lane = 0; lane < 4; ++lane) {
      // sine[quarter - k] is the cosine of k's angle. For order 4 the lanes take k = 2, 1, 4, 3,
      // and k = 4 reads cosine 0 and sine 1.
      const int64_t k = 4 * g + kLaneOffset[lane];
      fill(sine[(quarter - k) * step], sine[k * step], &table[8 * g + lane], &table[8 * g + 4 + lane]);
    }
  }
  return AlignUp32(table + 2 * quarter);
}

}  // namespace

extern "C" uint8_t* YSIMD(ipps_initTabTwdRealRec_32f)(int order, const float* sine, int sineOrder, float* table) {
  // Half the cosine and (1 - sine) / 2, the latter worked out in double so it is rounded to float
  // once.
  return RecombinationTable(order, sine, sineOrder, table, [](float c, float s, float* a, float* b) {
    *a = 0.5f * c;
    *b = float(0.5 - 0.5 * double(s));
  });
}

extern "C" uint8_t* YSIMD(ipps_initTabTwdCcsRec_32f)(int order, const float* sine, int sineOrder, float* table) {
  return RecombinationTable(order, sine, sineOrder, table, [](float c, float s, float* a, float* b) {
    *a = c;
    *b = -s;
  });
}
