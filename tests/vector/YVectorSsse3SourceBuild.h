#pragma once
// The statistics, math, magnitude and phase and image functions that the
// SSSE3 sources give the SSSE3 build (v8_) and, compiled again, the SSE3 build
// (t7_) and the SSE4.1 build (p8_), gathered per build so that one suite of tests per family runs over them: a
// fixture derived from Ssse3SourceBuilds.
#include <gtest/gtest.h>

#include "tests/vector/YVectorBuilds.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorMath.h"
#include "vector/YVectorStatistics.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

// The SSSE3 and SSE4.1 builds' kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

#define YVEC_SSSE3_SOURCE_FUNCTIONS(X) \
  X(MiniMax_16s_W7) X(MiniMax_16u_W7) X(MiniMax_32f_W7) X(MiniMax_32s_W7) X(MiniMax_64f_W7) X(MiniMax_8u_W7) \
  X(Pase_32f_A6) X(Pase_32fc_A6) X(ippiCopy_8u_C4R) X(ippiSet_8u_C4R) X(ippsLog10_32f_A24) X(ippsMagnitude_32fc) \
  X(ippsMaxIndx_32f) X(ippsMax_32f) X(ippsMinIndx_32f) X(ippsMinMax_32f) X(ippsMin_32f) X(ippsPhase_32fc) \
  X(ippsPow_32f_A24) X(ippsSqrt_32f_A24) X(owniCopy16s_AC4_W7) X(owniCopy8u_AC4_W7) X(owniCopy8u_C1C4_W7) \
  X(owniCopy8u_C4C1_W7) X(owniCopy_16s_C1M_W7) X(owniCopy_16s_C3M_W7) X(owniCopy_32f_C1M_W7) X(owniCopy_32f_C3M_W7) \
  X(owniCopy_8u_C1M_W7) X(owniCopy_8u_C1_W7) X(owniCopy_8u_C3M_W7) X(owniSet_16s_C1M_W7) X(owniSet_16s_C1_W7) \
  X(owniSet_16s_C3M_W7) X(owniSet_16s_C3_W7) X(owniSet_16s_C4_W7) X(owniSet_32f_C1M_W7) X(owniSet_32f_C3M_W7) \
  X(owniSet_32f_C3_W7) X(owniSet_32f_C4_W7) X(owniSet_8u_C1M_W7) X(owniSet_8u_C1_W7) X(owniSet_8u_C3M_W7) \
  X(owniSet_8u_C3_W7) X(owniSet_8u_C4_W7) X(ownippsMagn_16s_Sfs_ASM) X(ownippsMagn_16sc16s_Sfs_ASM) \
  X(ownippsMagn_16sc32f) X(ownippsMagn_32f) X(ownippsMagn_32fc32f) X(ownippsMagn_32sc32s_Sfs_ASM) X(ownippsMax_16s) \
  X(ownippsMax_64f) X(ownippsMin_16s) X(ownippsMin_64f) X(ownsIndx_16s_W7) X(ownsIndx_32f_W7) X(ownsMaxFind_16s_W7) \
  X(ownsMaxFind_32f_W7) X(ownsMaxIndx_64f_W7) X(ownsMinFind_16s_W7) X(ownsMinFind_32f_W7) X(ownsMinIndx_64f_W7)

struct Ssse3SourceBuild {
#define YVEC_SSSE3_SOURCE_MEMBER(name) decltype(&v8_##name) name;
  YVEC_SSSE3_SOURCE_FUNCTIONS(YVEC_SSSE3_SOURCE_MEMBER)
#undef YVEC_SSSE3_SOURCE_MEMBER
};

#define YVEC_SSSE3_SOURCE_T7(name) t7_##name,
#define YVEC_SSSE3_SOURCE_V8(name) v8_##name,
#define YVEC_SSSE3_SOURCE_P8(name) p8_##name,

inline const Ssse3SourceBuild& Ssse3SourceBuildOf(int build) {
  static const Ssse3SourceBuild sse3{YVEC_SSSE3_SOURCE_FUNCTIONS(YVEC_SSSE3_SOURCE_T7)};
  static const Ssse3SourceBuild ssse3{YVEC_SSSE3_SOURCE_FUNCTIONS(YVEC_SSSE3_SOURCE_V8)};
  static const Ssse3SourceBuild sse41{YVEC_SSSE3_SOURCE_FUNCTIONS(YVEC_SSSE3_SOURCE_P8)};
  return build == YVec::kBuildSse3 ? sse3 : build == YVec::kBuildSse41 ? sse41 : ssse3;
}

// The builds of the SSSE3 sources that the processor runs.
inline std::vector<int> RunnableSsse3SourceBuilds() {
  return YVecBuilds::Runnable({YVec::kBuildSse3, YVec::kBuildSsse3, YVec::kBuildSse41});
}

// Current() is the running test's build.
class Ssse3SourceBuilds : public ::testing::TestWithParam<int> {
 public:
  static const Ssse3SourceBuild& Current() { return *Slot(); }

 protected:
  void SetUp() override { Slot() = &Ssse3SourceBuildOf(GetParam()); }

 private:
  static const Ssse3SourceBuild*& Slot() {
    static const Ssse3SourceBuild* build = nullptr;
    return build;
  }
};

// The running test's build, for the families' tests.
inline const Ssse3SourceBuild& K() { return Ssse3SourceBuilds::Current(); }
