#pragma once
// The SSE3 build's declarations of what the SSSE3 sources give it (see
// vector/ssse3/YSsse3Name.h) and of its own kernels, whichever build
// includes this.
#include <cstdint>

#include "vector/YVectorTypes.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/ssse3/YSsse3Kernels.h"

YSIMD_DECLARE_KERNELS(t7)
YSIMD_DECLARE_SSE3_KERNELS(t7)
YSSSE3_DECLARE_KERNELS(t7, t7_ownsMove_8u_W7)

extern "C" {
// The real-by-complex dot product only the SSE3 build has.
void t7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result);
}
