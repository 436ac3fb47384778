// Fixed-size transforms of 1 to 32 points (vector/YFftFixedKernels.h), alone
// in their file and compiled with the SSE3 build's flags (vector/CMakeLists.txt):
// the compiler then makes the SSE3 build's choices, operand order included,
// and the twins give the same bits, NaNs included.
#include "vector/simd/YSimdBuild.h"
#include "vector/YFftFixedKernels.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

YSIMD_APPLY(YFFT_FIXED_KERNELS_DEFINE, YSIMD_PREFIX)
