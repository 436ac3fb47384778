// The split-layout real transform's own steps, reached from its build's
// dispatched entry points (w7_ippsFFTInitAlloc_R_32f ... declared with the
// primitives in vector/YFftReal.h), declared once:
// YSIMD_DECLARE_SPLIT_FFT_REAL(w7) declares w7_....
#pragma once
#include <cstdint>

#include "vector/YFftReal.h"

// Gives one build the steps a real transform goes through: ask for the sizes, initialise a record
// in caller memory, then run forward or inverse transforms on it. All sizes are in bytes and
// depend on the order. The transforms take the record as const, so what changes during a call is
// dst and the work buffer. Init memory is needed from order 11 on.
#define YSIMD_DECLARE_SPLIT_FFT_REAL(prefix)                                                                        \
  extern "C" {                                                                                                      \
  YVecStatus prefix##_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,            \
                                           int32_t* initSize, int32_t* bufferSize);                                 \
  YVecStatus prefix##_ippsFFTInit_R_32f(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint,            \
                                        uint8_t* specMemory, uint8_t* initMemory);                                  \
  YVecStatus prefix##_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,               \
                                             uint8_t* buffer);                                                      \
  YVecStatus prefix##_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,               \
                                             uint8_t* buffer);                                                      \
  }

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
#if YSIMD_HAS_SPLIT_FFT
// Expands with this build's own prefix, so builds that have the split transform do not clash in
// their C names.
YSIMD_APPLY(YSIMD_DECLARE_SPLIT_FFT_REAL, YSIMD_PREFIX)
#endif
#endif
