#pragma once
// The transform functions of every build, gathered per build so that one
// suite of tests per family runs over the builds that have the family: a
// YVecBuilds::MembersSuite over FftBuildOf, whose M() is the running test's
// build. A member a build lacks is null. Some builds take their work areas
// as bytes, others as floats; the members take either (FftWork).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vector/YVectorBuilds.h"
#include "vector/YFftSpec.h"
#include "vector/YFftTables.h"

// A work area, as whichever pointer the build's function takes.
class FftWork {
 public:
  FftWork(uint8_t* bytes) : bytes_(bytes) {}
  FftWork(float* floats) : bytes_(reinterpret_cast<uint8_t*>(floats)) {}
  operator uint8_t*() const { return bytes_; }
  operator float*() const { return reinterpret_cast<float*>(bytes_); }

 private:
  uint8_t* bytes_;
};

struct FftBuild {
  using Kernel = void (*)(const float* src, float* dst);
  using ScaledKernel = void (*)(const float* src, float* dst, float factor);
  // The fixed-size kernels of 1 to 32 points by log2 of their size.
  const Kernel *kRealForward, *kRealInverse, *kComplexForward, *kComplexInverse;
  const ScaledKernel *kRealForwardScaled, *kRealInverseScaled, *kComplexForwardScaled, *kComplexInverseScaled;

  // Tables.
  uint8_t* (*ipps_initTabTwdBase_32f)(int order, float* table);
  uint8_t* (*ipps_initTabBitRev)(int bits, int32_t* table);
  uint8_t* (*ipps_initTabBitRevNorm)(int length, int32_t* table);
  uint8_t* (*ipps_initTabTwd_L1_32f)(int length, const float* sine, int sineOrder, float* table);
  uint8_t* (*ipps_initTabTwdRealRec_32f)(int order, const float* sine, int sineOrder, float* table);
  uint8_t* (*ipps_initTabTwdCcsRec_32f)(int order, const float* sine, int sineOrder, float* table);

  // Bit-reversal permutations: complex, real, double and complex double
  // elements by the plain table; 4- and 8-byte elements by the swap list,
  // in place also on the tiles of the large transform (_Blk).
  uint8_t* (*ipps_initTabBitRevLarge)(int length, int tileBits, int32_t* table);
  void (*ipps_BitRev1_C)(float* data, int n, const int32_t* table);
  void (*ipps_BitRev2_C)(const float* src, float* dst, int n, const int32_t* table);
  void (*ipps_BitRev1_S)(float* data, int n, const int32_t* table);
  void (*ipps_BitRev2_S)(const float* src, float* dst, int n, const int32_t* table);
  void (*ipps_BitRev1_D)(double* data, int n, const int32_t* table);
  void (*ipps_BitRev2_D)(const double* src, double* dst, int n, const int32_t* table);
  void (*ipps_BitRev1_Z)(double* data, int n, const int32_t* table);
  void (*ipps_BitRev2_Z)(const double* src, double* dst, int n, const int32_t* table);
  void (*ipps_BitRev1_4)(float* data, int n, const int32_t* table);
  void (*ipps_BitRev2_4)(const float* src, float* dst, int n, const int32_t* table);
  void (*ipps_BitRev1_8)(float* data, int n, const int32_t* table);
  void (*ipps_BitRev2_8)(const float* src, float* dst, int n, const int32_t* table);
  void (*ipps_cBitRev1_Blk)(float* data, int n, const int32_t* table);
  void (*ipps_sBitRev1_Blk)(float* data, int n, const int32_t* table);
  void (*ipps_dBitRev1_Blk)(double* data, int n, const int32_t* table);
  void (*ipps_zBitRev1_Blk)(double* data, int n, const int32_t* table);

  // Radix-4 engines of the processor builds.
  void (*ipps_cRadix4Fwd_32fc)(float* data, int n, const float* twiddles, FftWork work, int format);
  void (*ipps_cRadix4Inv_32fc)(float* data, int n, const float* twiddles, FftWork work, int format);
  void (*ipps_cRadix4FwdNorm_32fc)(const float* src, float* dst, int n, const float* twiddles,
                                   const int32_t* bitRev, FftWork work);
  void (*ipps_cRadix4InvNorm_32fc)(const float* src, float* dst, int n, const float* twiddles,
                                   const int32_t* bitRev, FftWork work);
  void (*ipps_crRadix4Fwd_32f)(float* re, float* im, int n, const float* twiddles, FftWork work);
  void (*ipps_crRadix4Inv_32f)(float* re, float* im, int n, const float* twiddles, FftWork work);
  void (*ipps_crRadix4FwdNorm_32f)(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                   const float* twiddles, const int32_t* bitRev, FftWork work);
  void (*ipps_crRadix4InvNorm_32f)(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                   const float* twiddles, const int32_t* bitRev, FftWork work);

  // Recombination of a half-length complex spectrum and the packed real one.
  void (*ipps_cRealRecombine_32f)(float* data, int n, int direction, const float* table);
  void (*ipps_cCcsRecombine_32f)(const float* src, float* dst, int n, int direction, const float* table);
  void (*RealRecombineQuadSplit)(float* data, int n, const float* table);

  // The long complex transforms and their steps: column passes, block moves,
  // last stages and cores.
  void (*ipps_getSizesTwd_Large_32f)(int c, int32_t* specBytes, int32_t* initBytes, int32_t* workBytes);
  uint8_t* (*ipps_initTabTwd_Large_32f)(FFTSpec_R_32f* spec, int c, const float* sine, int sineOrder, uint8_t* first,
                                        uint8_t* scratch);
  void (*ipps_cFftFwd_Large_32fc)(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);
  void (*ipps_cFftInv_Large_32fc)(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);
  void (*ipps_cFftFwd_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
  void (*ipps_cFftInv_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
  void (*ipps_cFftFwd_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
  void (*ipps_cFftInv_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
  void (*ipps_cFft_BlkMerge_32fc)(const float* src, float* dst, int stride, int rows, int columns);
  void (*ipps_cFft_BlkSplit_32fc)(float* dst, const float* src, int stride, int rows, int columns, int interleave);
  void (*ipps_crFft_BlkMerge_32f)(const float* re, const float* im, float* dst, int stride, int rows, int columns);
  void (*ipps_crFft_BlkSplit_32f)(float* re, float* im, const float* src, int stride, int rows, int columns);
  void (*ipps_cFftFwd_Fact4_Last_32fc)(const float* src, float* dst, int q, int count, const float* twiddles);
  void (*ipps_cFftInv_Fact4_Last_32fc)(const float* src, float* dst, int q, int count, const float* twiddles);
  void (*ipps_crFftFwd_Fact4_Last_32f)(const float* src, float* dstRe, float* dstIm, int q, int count,
                                       const float* twiddles);
  void (*ipps_crFftInv_Fact4_Last_32f)(const float* src, float* dstRe, float* dstIm, int q, int count,
                                       const float* twiddles);
  void (*ipps_cFftFwd_CoreMT_32fc)(const float* src, float* dst, int q, const float* twiddles,
                                   const int32_t* bitRev, FftWork work);
  void (*ipps_cFftInv_CoreMT_32fc)(const float* src, float* dst, int q, const float* twiddles,
                                   const int32_t* bitRev, FftWork work);
  void (*ipps_crFftFwd_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* twiddles,
                                   const int32_t* bitRev);
  void (*ipps_crFftInv_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* twiddles,
                                   const int32_t* bitRev);

  // The real transform.
  int32_t (*ippsFFTGetSize_R_32f)(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                  int32_t* bufferSize);
  int32_t (*ippsFFTInit_R_32f)(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                               uint8_t* initMemory);
  int32_t (*ippsFFTInitAlloc_R_32f)(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint);
  int32_t (*ippsFFTFree_R_32f)(FFTSpec_R_32f* spec);
  int32_t (*ippsFFTGetBufSize_R_32f)(const FFTSpec_R_32f* spec, int32_t* size);
  int32_t (*ippsFFTFwd_RToPerm_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
  int32_t (*ippsFFTInv_PermToR_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
  int32_t (*ippsFFTFwd_RToPerm_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer);
  int32_t (*ippsFFTInv_PermToR_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer);
};

// Calls a build's function F through a member of type Member.
template <class Member>
struct FftThrough;
template <class R, class... A>
struct FftThrough<R (*)(A...)> {
  template <auto F>
  static R Call(A... a) {
    return F(a...);
  }
};

// Sets member `name` of `b` to the build's function P_name.
#define YFFT_SET(b, P, name) b.name = &FftThrough<decltype(b.name)>::Call<&P##_##name>;

// The fixed-size kernel tables YFFT_DEFINE_KERNEL_TABLES made in namespace NS.
#define YFFT_SET_KERNEL_TABLES(b, NS)                                                                       \
  b.kRealForward = NS::kRealForward, b.kRealInverse = NS::kRealInverse, b.kComplexForward = NS::kComplexForward, \
  b.kComplexInverse = NS::kComplexInverse, b.kRealForwardScaled = NS::kRealForwardScaled,                    \
  b.kRealInverseScaled = NS::kRealInverseScaled, b.kComplexForwardScaled = NS::kComplexForwardScaled,        \
  b.kComplexInverseScaled = NS::kComplexInverseScaled;

// What every build has: tables, recombination and the real transform.
#define YFFT_SET_COMMON(b, P)                                                                                  \
  YFFT_SET(b, P, ipps_initTabTwdBase_32f) YFFT_SET(b, P, ipps_initTabBitRev)                                   \
  YFFT_SET(b, P, ipps_initTabTwdRealRec_32f) YFFT_SET(b, P, ipps_initTabTwdCcsRec_32f)                         \
  YFFT_SET(b, P, ipps_cRealRecombine_32f) YFFT_SET(b, P, ipps_cCcsRecombine_32f)                               \
  YFFT_SET(b, P, ipps_BitRev1_8) YFFT_SET(b, P, ipps_BitRev2_8)                                                 \
  YFFT_SET(b, P, ipps_getSizesTwd_Large_32f) YFFT_SET(b, P, ippsFFTGetSize_R_32f) YFFT_SET(b, P, ippsFFTInit_R_32f) \
  YFFT_SET(b, P, ippsFFTInitAlloc_R_32f) YFFT_SET(b, P, ippsFFTFree_R_32f) YFFT_SET(b, P, ippsFFTGetBufSize_R_32f) \
  YFFT_SET(b, P, ippsFFTFwd_RToPerm_32f) YFFT_SET(b, P, ippsFFTInv_PermToR_32f)                                 \
  YFFT_SET(b, P, ippsFFTFwd_RToPerm_32f_I) YFFT_SET(b, P, ippsFFTInv_PermToR_32f_I)

// What the four processor builds have besides.
#define YFFT_SET_SIMD(b, P)                                                                                   \
  YFFT_SET(b, P, ipps_initTabBitRevNorm) YFFT_SET(b, P, ipps_initTabTwd_L1_32f)                               \
  YFFT_SET(b, P, ipps_initTabBitRevLarge) YFFT_SET(b, P, ipps_BitRev1_C) YFFT_SET(b, P, ipps_BitRev2_C)         \
  YFFT_SET(b, P, ipps_BitRev1_S) YFFT_SET(b, P, ipps_BitRev2_S) YFFT_SET(b, P, ipps_BitRev1_D)                  \
  YFFT_SET(b, P, ipps_BitRev2_D) YFFT_SET(b, P, ipps_BitRev1_Z) YFFT_SET(b, P, ipps_BitRev2_Z)                  \
  YFFT_SET(b, P, ipps_BitRev1_4) YFFT_SET(b, P, ipps_BitRev2_4) YFFT_SET(b, P, ipps_cBitRev1_Blk)               \
  YFFT_SET(b, P, ipps_sBitRev1_Blk) YFFT_SET(b, P, ipps_dBitRev1_Blk) YFFT_SET(b, P, ipps_zBitRev1_Blk)         \
  YFFT_SET(b, P, ipps_cRadix4Fwd_32fc) YFFT_SET(b, P, ipps_cRadix4Inv_32fc) YFFT_SET(b, P, ipps_cRadix4FwdNorm_32fc) \
  YFFT_SET(b, P, ipps_cRadix4InvNorm_32fc) YFFT_SET(b, P, ipps_crRadix4Fwd_32f) YFFT_SET(b, P, ipps_crRadix4Inv_32f) \
  YFFT_SET(b, P, ipps_crRadix4FwdNorm_32f) YFFT_SET(b, P, ipps_crRadix4InvNorm_32f) YFFT_SET(b, P, RealRecombineQuadSplit)

// The column passes and block moves of the long transforms, which the SSE2
// sources and the SSSE3 sources both have.
#define YFFT_SET_COLUMNS(b, P)                                                                                \
  YFFT_SET(b, P, ipps_cFftFwd_Fact4_32fc) YFFT_SET(b, P, ipps_cFftInv_Fact4_32fc)                              \
  YFFT_SET(b, P, ipps_cFftFwd_Fact2_32fc) YFFT_SET(b, P, ipps_cFftInv_Fact2_32fc)                              \
  YFFT_SET(b, P, ipps_cFft_BlkMerge_32fc) YFFT_SET(b, P, ipps_cFft_BlkSplit_32fc)

// The long complex transforms on the generic build's record, which the
// generic build and the SSSE3 sources have.
#define YFFT_SET_LARGE(b, P)                                                                                  \
  YFFT_SET(b, P, ipps_initTabTwd_Large_32f) YFFT_SET(b, P, ipps_cFftFwd_Large_32fc)                            \
  YFFT_SET(b, P, ipps_cFftInv_Large_32fc)

// What only the SSSE3 sources have.
#define YFFT_SET_SSSE3_SOURCES(b, P)                                                                          \
  YFFT_SET_LARGE(b, P)                                                                                        \
  YFFT_SET(b, P, ipps_crFft_BlkMerge_32f) YFFT_SET(b, P, ipps_crFft_BlkSplit_32f)                              \
  YFFT_SET(b, P, ipps_cFftFwd_Fact4_Last_32fc) YFFT_SET(b, P, ipps_cFftInv_Fact4_Last_32fc)                    \
  YFFT_SET(b, P, ipps_crFftFwd_Fact4_Last_32f) YFFT_SET(b, P, ipps_crFftInv_Fact4_Last_32f)                    \
  YFFT_SET(b, P, ipps_cFftFwd_CoreMT_32fc) YFFT_SET(b, P, ipps_cFftInv_CoreMT_32fc)                            \
  YFFT_SET(b, P, ipps_crFftFwd_CoreMT_32f) YFFT_SET(b, P, ipps_crFftInv_CoreMT_32f)

// The transform functions of `build` (YVec::Build).
const FftBuild& FftBuildOf(int build);

// The quarter-wave sine table the twiddles of 2^order points are read from,
// as the builds' transforms pick it: the fixed one up to order 10, one the
// build makes above.
struct FftSine {
  FftSine(const FftBuild& b, int order) : own((size_t(1) << order) / 4 + 64) {
    if (order <= 10) return;
    b.ipps_initTabTwdBase_32f(order, own.data());
    table = own.data();
    this->order = order;
  }
  std::vector<float> own;
  const float* table = fft_fix_twiddle_table_32f;
  int order = 10;
};

namespace YFftBuilds {
// The builds whose kernels a family has, that the processor runs.
inline std::vector<int> All() {
  return YVecBuilds::Runnable(
      {YVec::kBuildGeneric, YVec::kBuildSse2, YVec::kBuildSse3, YVec::kBuildSsse3, YVec::kBuildSse41});
}
inline std::vector<int> Simd() { return YVecBuilds::RunnableSimd(); }
inline std::vector<int> Ssse3Sources() { return YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41}); }
}  // namespace YFftBuilds
