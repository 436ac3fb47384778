// The SSE3 build's fixed-size transforms: the kernels it shares with the SSSE3
// build (vector/YFftFixedKernels.h), so the two give the same bits, and the
// table the real transform picks them from.
#include "vector/YFftFixedKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"

YFFT_FIXED_KERNELS_DEFINE(t7)

namespace YFftSse3 {
YFFT_DEFINE_KERNEL_TABLES(t7)
}  // namespace YFftSse3
