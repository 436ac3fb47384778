#pragma once
// The SSE3 build's declarations of what the sources it shares with the
// SSSE3 and SSE4.1 builds give it (vector/simd/sse3up) and of its own
// kernels, whichever build includes this.
#include <cstdint>

#include "vector/YVectorTypes.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

YSIMD_DECLARE_KERNELS(t7)
YSIMD_DECLARE_SSE3_KERNELS(t7)
YSIMD_DECLARE_SSE3UP_KERNELS(t7, t7_ownsMove_8u_W7)

extern "C" {
// The real-by-complex dot product only the SSE3 build has.
void t7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result);
}
