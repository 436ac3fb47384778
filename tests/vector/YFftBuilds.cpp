// The transform functions of every build (tests/vector/YFftBuilds.h).
#include "tests/vector/YFftBuilds.h"

#include "vector/YFftKernels.h"
#include "vector/YFftLarge.h"
#include "vector/YFftReal.h"
#include "vector/YFftTables.h"
#include "vector/simd/fft/YSimdBitRev.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftLarge.h"
#include "vector/simd/splitfft/YSimdSplitFftReal.h"
#include "vector/simd/splitfft/YSimdSplitFftTables.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

YSIMD_DECLARE_BIT_REVERSAL(v8)
YSIMD_DECLARE_BIT_REVERSAL(p8)
// The quad-split transform of the SSSE3 and SSE4.1 builds.
YSIMD_DECLARE_QUAD_FFT(v8)
YSIMD_DECLARE_QUAD_FFT(p8)
// The split-layout transform of the SSE2 and SSE3 builds.
YSIMD_DECLARE_SPLIT_FFT_KERNELS(w7, YFftSse2)
YSIMD_DECLARE_SPLIT_FFT_LARGE(w7)
YSIMD_DECLARE_SPLIT_FFT_REAL(w7)
YSIMD_DECLARE_SPLIT_FFT_TABLES(w7)
YSIMD_DECLARE_SPLIT_FFT_KERNELS(t7, YFftSse3)
YSIMD_DECLARE_SPLIT_FFT_LARGE(t7)
YSIMD_DECLARE_SPLIT_FFT_REAL(t7)
YSIMD_DECLARE_SPLIT_FFT_TABLES(t7)

namespace {

// The SSSE3 and SSE4.1 builds have their kernels but no tables of them.
namespace Ssse3Kernels {
YFFT_DECLARE_KERNEL_TABLES
YFFT_DEFINE_KERNEL_TABLES(v8)
}  // namespace Ssse3Kernels
namespace Sse41Kernels {
YFFT_DECLARE_KERNEL_TABLES
YFFT_DEFINE_KERNEL_TABLES(p8)
}  // namespace Sse41Kernels

FftBuild Generic() {
  FftBuild b{};
  YFFT_SET_KERNEL_TABLES(b, YFft)
  YFFT_SET_COMMON(b, px)
  YFFT_SET_LARGE(b, px)
  YFFT_SET(b, px, ipps_initTabTwd_L1_32f)  // its own table layout, for its own engine
  return b;
}

FftBuild Sse2() {
  FftBuild b{};
  YFFT_SET_KERNEL_TABLES(b, YFftSse2)
  YFFT_SET_COMMON(b, w7)
  YFFT_SET_SIMD(b, w7)
  YFFT_SET_COLUMNS(b, w7)
  return b;
}

FftBuild Sse3() {
  FftBuild b{};
  YFFT_SET_KERNEL_TABLES(b, YFftSse3)
  YFFT_SET_COMMON(b, t7)
  YFFT_SET_SIMD(b, t7)
  YFFT_SET_COLUMNS(b, t7)
  return b;
}

FftBuild Ssse3() {
  FftBuild b{};
  YFFT_SET_KERNEL_TABLES(b, Ssse3Kernels)
  YFFT_SET_COMMON(b, v8)
  YFFT_SET_SIMD(b, v8)
  YFFT_SET_COLUMNS(b, v8)
  YFFT_SET_SSSE3_SOURCES(b, v8)
  return b;
}

FftBuild Sse41() {
  FftBuild b{};
  YFFT_SET_KERNEL_TABLES(b, Sse41Kernels)
  YFFT_SET_COMMON(b, p8)
  YFFT_SET_SIMD(b, p8)
  YFFT_SET_COLUMNS(b, p8)
  YFFT_SET_SSSE3_SOURCES(b, p8)
  return b;
}

}  // namespace

const FftBuild& FftBuildOf(int build) {
  static const FftBuild generic = Generic(), sse2 = Sse2(), sse3 = Sse3(), ssse3 = Ssse3(), sse41 = Sse41();
  if (build == YVec::kBuildGeneric) return generic;
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
