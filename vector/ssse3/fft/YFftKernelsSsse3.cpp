// Fixed-size transforms of 1 to 32 points (vector/YFftFixedKernels.h) and the
// quarter-wave sine table.
#include <cmath>
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YFftFixedKernels.h"
#include "vector/YFftTables.h"
#include "vector/ssse3/fft/YFftSsse3.h"

// Tabulates sin(2*pi*i/T) for i from 0 to T/4, with T = 2^order, and returns the first 32-byte
// boundary at or after its end.
extern "C" uint8_t* YV8(ipps_initTabTwdBase_32f)(int order, float* table) {
  const int64_t T = int64_t(1) << order;
  if (order <= 10) {
    const int64_t step = int64_t(1) << (10 - order);
    for (int64_t i = 0; i < T / 4; ++i) table[i] = fft_fix_twiddle_table_32f[i * step];
  } else {
    const double x = 6.283185307179586 / double(T);
    for (int64_t i = 0; i <= T / 8; ++i) table[i] = float(std::sin(double(i) * x));
    // Past T/8 the cosine of the complementary angle equals the sine and keeps the argument below
    // pi/4.
    for (int64_t i = T / 8 + 1; i < T / 4; ++i) table[i] = float(std::cos(double(T / 4 - i) * x));
  }
  table[T / 4] = 1.0f;
  const uintptr_t end = reinterpret_cast<uintptr_t>(table + T / 4 + 1);
  return reinterpret_cast<uint8_t*>((end + 31) & ~uintptr_t(31));
}

YV8_APPLY(YFFT_FIXED_KERNELS_DEFINE, YV8_BUILD)
