#pragma once
#include <cstdint>

#include "vector/YFftReal.h"

// The SSE3 build's own steps of the real transform, reached from its
// dispatched entry points (t7_ippsFFTInitAlloc_R_32f ... declared with the
// primitives in vector/YFftReal.h).
extern "C" {
YVecStatus t7_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                   int32_t* bufferSize);
YVecStatus t7_ippsFFTInit_R_32f(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                                uint8_t* initMemory);
YVecStatus t7_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus t7_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}
