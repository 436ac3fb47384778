// The transform functions of the SSE4.1 build: the SSSE3 sources under the
// p8_ prefix, declared as such before their headers are read.
#define YSSSE3_AS_SSE41
#include "tests/vector/YFftBuilds.h"

#include "vector/YFftKernels.h"
#include "vector/YFftReal.h"
#include "vector/simd/fft/YSimdBitRev.h"
#include "vector/ssse3/fft/YSsse3Fft.h"

YSIMD_DECLARE_BIT_REVERSAL(p8)

namespace {
namespace Sse41Kernels {
YFFT_DECLARE_KERNEL_TABLES
YFFT_DEFINE_KERNEL_TABLES(p8)
}  // namespace Sse41Kernels
}  // namespace

const FftBuild& FftSse41Build() {
  static const FftBuild build = [] {
    FftBuild b{};
    YFFT_SET_KERNEL_TABLES(b, Sse41Kernels)
    YFFT_SET_COMMON(b, p8)
    YFFT_SET_SIMD(b, p8)
    YFFT_SET_COLUMNS(b, p8)
    YFFT_SET_SSSE3_SOURCES(b, p8)
    return b;
  }();
  return build;
}
