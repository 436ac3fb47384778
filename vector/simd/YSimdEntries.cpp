// Checked entry points of every processor build whose checks and kernel
// calls are the same in every build: each tests its arguments and hands the
// work to its own build's kernel.
#include <cstdint>

#include "vector/YVectorBasics.h"
#include "vector/YVectorStatistics.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

// Each function checks its arguments, then passes the work to its own build's kernel, which checks
// nothing and needs at least one element. Pointers are tested before the length, so a null pointer
// with len 0 reports kNullPointer, and a failed check returns before anything is written. The
// scaling functions also settle factors of one and zero themselves, without the multiplying
// kernel.
extern "C" YVecStatus YSIMD(ippsAbs_32f)(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsAbs_32f)(src, dst, len);
  return YVec::kOk;
}

// Source and destination may be the same array because the kernel loads each element or group
// before storing at the same index.
extern "C" YVecStatus YSIMD(ippsAbs_32f_I)(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsAbs_32f)(srcDst, srcDst, len);
  return YVec::kOk;
}

// The kernel seeds its search from src[0], so an empty array must not reach it. Comparing with a
// NaN keeps the second operand, so among NaNs the result depends on their position.
extern "C" YVecStatus YSIMD(ippsMax_32f)(const float* src, int32_t len, float* max) {
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsMax_32f)(src, len, max);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsMin_32f)(const float* src, int32_t len, float* min) {
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsMin_32f)(src, len, min);
  return YVec::kOk;
}

// The kernel stores max and then min, so the two need separate destinations.
extern "C" YVecStatus YSIMD(ippsMinMax_32f)(const float* src, int32_t len, float* min, float* max) {
  if (!src || !min || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(MiniMax_32f_W7)(src, len, min, max);
  return YVec::kOk;
}

// A factor of one copies and a factor of zero clears, whatever the source
// holds (NaNs and infinities included).
extern "C" YVecStatus YSIMD(ippsMulC_32f)(const float* src, float value, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  if (value == 1.0f) return YSIMD(ippsCopy_32f)(src, dst, len);
  // A factor of -0.0f compares equal and clears too; a NaN factor matches neither test and reaches
  // the kernel.
  if (value == 0.0f) return YSIMD(ippsZero_32f)(dst, len);
  YSIMD(ownsMulC_32f)(src, value, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsMulC_32f_I)(float value, float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // The elements already are the result, so the buffer is left untouched.
  if (value == 1.0f) return YVec::kOk;
  if (value == 0.0f) return YSIMD(ippsZero_32f)(srcDst, len);
  YSIMD(ownsMulC_32f_I)(value, srcDst, len);
  return YVec::kOk;
}

// len counts complex elements and is passed on unscaled.
extern "C" YVecStatus YSIMD(ippsMul_32fc)(const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst,
                                          int32_t len) {
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsMul_32fc)(src1, src2, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsMagnitude_32fc)(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsMagn_32fc32f)(src, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsPhase_32fc)(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(Pase_32fc_A6)(src, dst, len);
  return YVec::kOk;
}
