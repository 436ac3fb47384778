// Declarations only, in the build that YSsse3Name.h selects: no include guard.
// Window kernels of the SSE3, SSSE3 and SSE4.1 builds
// (vector/simd/YSimdWindowKernels.cpp), declared with every build's kernels.
#include "vector/ssse3/YSsse3SimdKernels.h"
