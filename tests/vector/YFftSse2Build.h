#pragma once
// The transform kernels and tables that the SSE2 sources give the SSE2 build
// (w7_) and, compiled again, the SSE3 build (t7_), gathered per build so
// that one suite of tests runs over both: FftSse2Builds.
#include <gtest/gtest.h>

#include "vector/YVectorDispatch.h"
#include "vector/sse2/fft/YFftSse2Kernels.h"
#include "vector/sse2/fft/YFftSse2Tables.h"
#include "vector/sse3/fft/YFftSse3Kernels.h"
#include "vector/sse3/fft/YFftSse3Tables.h"

#define YFFT_SSE2_FUNCTIONS(X)                                                                                      \
  X(ipps_rFFT_2_32f) X(ipps_rFFT_2_scale_32f) X(ipps_rFFTinv_4_32f) X(ipps_initTabTwdBase_32f)                      \
  X(ipps_initTabTwd_L1_32f) X(ipps_initTabBitRevNorm) X(ipps_initTabBitRev) X(ipps_initTabBitRevLarge)             \
  X(ipps_initTabTwdRealRec_32f) X(ipps_initTabTwdCcsRec_32f) X(ipps_cRadix4Fwd_32fc) X(ipps_cRadix4Inv_32fc)        \
  X(ipps_cRadix4FwdNorm_32fc) X(ipps_cRadix4InvNorm_32fc) X(ipps_crRadix4Fwd_32f) X(ipps_crRadix4Inv_32f)          \
  X(ipps_crRadix4FwdNorm_32f) X(ipps_crRadix4InvNorm_32f) X(ipps_cRealRecombine_32f) X(ipps_cCcsRecombine_32f)      \
  X(ipps_BitRev2_C)

struct FftSse2Build {
#define YFFT_SSE2_MEMBER(name) decltype(&w7_##name) name;
  YFFT_SSE2_FUNCTIONS(YFFT_SSE2_MEMBER)
#undef YFFT_SSE2_MEMBER
  // The fixed-size kernels by log2 of their size (YFftSse2Kernels.h).
  const YFftSse2::Kernel *kRealForward, *kRealInverse, *kComplexForward, *kComplexInverse;
  const YFftSse2::ScaledKernel *kRealForwardScaled, *kRealInverseScaled, *kComplexForwardScaled, *kComplexInverseScaled;
};

#define YFFT_SSE2_ENTRY_W7(name) w7_##name,
#define YFFT_SSE2_ENTRY_T7(name) t7_##name,
#define YFFT_SSE2_KERNEL_TABLES(NS)                                                                      \
  NS::kRealForward, NS::kRealInverse, NS::kComplexForward, NS::kComplexInverse, NS::kRealForwardScaled, \
      NS::kRealInverseScaled, NS::kComplexForwardScaled, NS::kComplexInverseScaled

inline const FftSse2Build& FftSse2BuildOf(int build) {
  static const FftSse2Build sse2{YFFT_SSE2_FUNCTIONS(YFFT_SSE2_ENTRY_W7) YFFT_SSE2_KERNEL_TABLES(YFftSse2)};
  static const FftSse2Build sse3{YFFT_SSE2_FUNCTIONS(YFFT_SSE2_ENTRY_T7) YFFT_SSE2_KERNEL_TABLES(YFftSse3)};
  return build == YVec::kBuildSse3 ? sse3 : sse2;
}

// The suite over both builds (its instances are made in
// YVectorFftSse2KernelBuildsTest.cpp); Current() is the running test's build.
class FftSse2Builds : public ::testing::TestWithParam<int> {
 public:
  static const FftSse2Build& Current() { return *Slot(); }

 protected:
  void SetUp() override { Slot() = &FftSse2BuildOf(GetParam()); }

 private:
  static const FftSse2Build*& Slot() {
    static const FftSse2Build* build = nullptr;
    return build;
  }
};
