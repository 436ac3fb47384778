// Fixed-size transforms of 1 to 32 points (vector/YFftFixedKernels.h), alone
// in their file and compiled with the SSE3 build's flags (see CMakeLists.txt):
// the compiler then makes the SSE3 build's choices, operand order included,
// and the twins give the same bits, NaNs included.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/YFftFixedKernels.h"
#include "vector/ssse3/fft/YSsse3Fft.h"

YV8_APPLY(YFFT_FIXED_KERNELS_DEFINE, YV8_BUILD)
