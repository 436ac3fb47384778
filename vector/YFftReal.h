#pragma once
#include <cstdint>

#include "vector/YFftSpec.h"
#include "vector/YVectorDispatch.h"

// The real transform of N = 2^order floats (order 0 to 27) into the Perm
// packing and back. A specification is built once for an order and a scaling
// flag, then serves any number of transforms, from any number of threads as
// long as each call has its own work buffer (or none).
//
// Perm packing (N >= 2): [0] = X0, [1] = X(N/2), [2k] = Re Xk, [2k+1] = Im Xk
// for k = 1 .. N/2 - 1, with Xk = sum x_j e^(-2 pi i jk/N).

namespace YVec {
// Scaling flags: exactly one of these.
constexpr int32_t kFftDivForwardByN = 1;
constexpr int32_t kFftDivInverseByN = 2;
constexpr int32_t kFftDivBySqrtN = 4;
constexpr int32_t kFftNoDivision = 8;
}  // namespace YVec

YVEC_PRIMITIVE(YVecStatus, ippsFFTInitAlloc_R_32f, (FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint))
YVEC_PRIMITIVE(YVecStatus, ippsFFTFree_R_32f, (FFTSpec_R_32f* spec))
YVEC_PRIMITIVE(YVecStatus, ippsFFTGetBufSize_R_32f, (const FFTSpec_R_32f* spec, int32_t* size))
YVEC_PRIMITIVE(YVecStatus, ippsFFTFwd_RToPerm_32f_I, (float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer))
YVEC_PRIMITIVE(YVecStatus, ippsFFTInv_PermToR_32f_I, (float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer))

// The generic build's own steps, without a dispatcher.
extern "C" {
YVecStatus px_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                   int32_t* bufferSize);
// Builds a specification in caller memory of the queried size (any alignment);
// the initialisation scratch may be null when its size is 0.
YVecStatus px_ippsFFTInit_R_32f(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                                uint8_t* initMemory);
YVecStatus px_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus px_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}
