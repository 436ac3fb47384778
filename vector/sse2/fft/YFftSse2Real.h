#pragma once
#include <cstdint>

#include "vector/YFftReal.h"

// The SSE2 build's own steps of the real transform, reached from its
// dispatched entry points (w7_ippsFFTInitAlloc_R_32f ... declared with the
// primitives in vector/YFftReal.h).
extern "C" {
YVecStatus w7_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                   int32_t* bufferSize);
YVecStatus w7_ippsFFTInit_R_32f(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                                uint8_t* initMemory);
YVecStatus w7_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus w7_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}
