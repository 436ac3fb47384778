#include "vector/sse2/YSse2Name.h"
// Once per build (see vector/sse2/YSse2Name.h).
#if (YW7_SSE3 && !defined(YFFT_SSE2_REAL_T7)) || (!YW7_SSE3 && !defined(YFFT_SSE2_REAL_W7))
#if YW7_SSE3
#define YFFT_SSE2_REAL_T7
#else
#define YFFT_SSE2_REAL_W7
#endif
#include <cstdint>

#include "vector/YFftReal.h"

// The SSE2 build's own steps of the real transform, reached from its
// dispatched entry points (YW7(ippsFFTInitAlloc_R_32f) ... declared with the
// primitives in vector/YFftReal.h).
extern "C" {
YVecStatus YW7(ippsFFTGetSize_R_32f)(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                   int32_t* bufferSize);
YVecStatus YW7(ippsFFTInit_R_32f)(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                                uint8_t* initMemory);
YVecStatus YW7(ippsFFTFwd_RToPerm_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus YW7(ippsFFTInv_PermToR_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
}
#endif
