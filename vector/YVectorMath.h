#pragma once
#include <cstdint>

#include "vector/YVectorDispatch.h"

// Element-wise decimal logarithm, power and square root of float vectors,
// accurate to about one unit in the last place. Each element is evaluated in
// double and rounded once. Domain and pole elements get their C99 special
// value and raise their floating-point exception; the call still finishes and
// returns the warning of the last such element (18 pole, 19 domain). A count
// of 0 or less gives -6 before the pointers are looked at, a null pointer -8.
// The destination may be a source.

YVEC_PRIMITIVE(YVecStatus, ippsLog10_32f_A24, (const float* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsPow_32f_A24, (const float* src1, const float* src2, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsSqrt_32f_A24, (const float* src, float* dst, int32_t len))

namespace YVec {
// Codes of the error signal.
constexpr int32_t kMathOverflow = 12;
constexpr int32_t kMathUnderflow = 17;
constexpr int32_t kMathDivideByZero = 18;
constexpr int32_t kMathInvalid = 19;
}  // namespace YVec

extern "C" {
// Raises the floating-point exception of the code (12 overflow, 17 underflow,
// 18 division by zero, 19 invalid) and returns the code; other codes do
// nothing. The remaining arguments describe the element and are not used.
int32_t px_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* context);
int32_t px_vmldError(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* context);
}
