// The Hann kernels of the SSSE3 build (the SSE3 build's Hann window takes
// the weights kernels instead): after the window function's cosines, every
// weight comes from the recurrence. The window functions are in
// vector/simd/YSimdWindows.cpp.
// The SSE2 build's Hann (vector/sse2/YVectorSse2Windows.cpp) rounds each start
// value to double before the next, so it keeps its own.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3Windows.h"

#include "vector/YVectorHannRecurrence.h"

extern "C" void YV8(Hann32f_W7)(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                              double a, double b, double k) {
  YVecHann::Real(srcFirst, srcLast, dstFirst, dstLast, len, a, b, k);
}

extern "C" void YV8(Hann32fc_W7)(const YVecComplex32f* srcFirst, const YVecComplex32f* srcLast, YVecComplex32f* dstFirst,
                               YVecComplex32f* dstLast, int32_t len, double a, double b) {
  YVecHann::Complex(&srcFirst->re, &srcLast->re, &dstFirst->re, &dstLast->re, len, a, b);
}
