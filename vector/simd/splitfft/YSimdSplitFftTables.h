// Tables of the split-layout real transform, built into its specification
// block, declared once: YSIMD_DECLARE_SPLIT_FFT_TABLES(w7) declares w7_....
// Every value is read from one quarter-wave sine table Q of order T
// (2^(T-2) + 1 floats, Q[i] = sin(2*pi*i/2^T)); twiddles are stored as
// four-lane groups (four real parts, then four imaginary parts) so the
// kernels load each with one 16-byte move. Builders return the address where
// the next table goes. The bit-reversal tables are declared with the
// permutations (vector/simd/splitfft/YSimdSplitFftKernels.h).
#pragma once
#include <cstdint>

#define YSIMD_DECLARE_SPLIT_FFT_TABLES(prefix)                                                             \
  extern "C" {                                                                                             \
  uint8_t* prefix##_ipps_initTabTwdBase_32f(int order, float* table);                                      \
  uint8_t* prefix##_ipps_initTabTwd_L1_32f(int length, const float* sine, int sineOrder, float* table);    \
  uint8_t* prefix##_ipps_initTabTwdRealRec_32f(int order, const float* sine, int sineOrder, float* table); \
  uint8_t* prefix##_ipps_initTabTwdCcsRec_32f(int order, const float* sine, int sineOrder, float* table);  \
  }

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
#if YSIMD_HAS_SPLIT_FFT
YSIMD_APPLY(YSIMD_DECLARE_SPLIT_FFT_TABLES, YSIMD_PREFIX)
#endif
#endif
