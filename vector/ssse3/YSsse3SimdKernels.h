// Declarations only, in the build that YSsse3Name.h selects: no include guard.
// The kernels every build has (vector/simd/YSimdKernels.h) under this
// build's prefix, with the SSE3 build's own when the sources are compiled
// as that build.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/simd/YSimdKernels.h"

YV8_APPLY(YSIMD_DECLARE_KERNELS, YV8_BUILD)
#if defined(YSSSE3_AS_SSE3) && !defined(YSSSE3_AS_SSE41)
YV8_APPLY(YSIMD_DECLARE_SSE3_KERNELS, YV8_BUILD)
#endif
