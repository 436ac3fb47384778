#pragma once
// The kernels every processor build has under its prefix, which the sources
// under vector/simd define or call (each checks nothing and needs a count of
// at least 1), declared once: YSIMD_DECLARE_KERNELS(v8) declares v8_....
// The build folders' headers and the tests expand it under the prefixes
// they name; a source under vector/simd gets its own build's declarations
// below, with the byte mover and cache size query of vector/simd/YSimdOps.h.
#include <cstdint>

#include "vector/YVectorTypes.h"

#define YSIMD_DECLARE_KERNELS(prefix) \
  extern "C" { \
  /* memory blocks and the checked copies and fills */ \
  uint8_t* prefix##_ippsMalloc_8u(int32_t length); \
  void prefix##_ippsFree(void* block); \
  YVecStatus prefix##_ippsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t len); \
  YVecStatus prefix##_ippsCopy_64f(const double* src, double* dst, int32_t len); \
  YVecStatus prefix##_ippsZero_8u(uint8_t* dst, int32_t len); \
  YVecStatus prefix##_ippsZero_64f(double* dst, int32_t len); \
  /* byte kernels: copy, zero and fill (16-byte elements store `first` in their lower 8 bytes) */ \
  void* prefix##_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t bytes); \
  void* prefix##_ownsZero_8u(uint8_t* dst, int64_t bytes); \
  void* prefix##_ownsSet_16u(uint16_t value, void* dst, int64_t count); \
  void* prefix##_ownsSet_32s(uint32_t value, void* dst, int64_t count); \
  void* prefix##_ownsSet_64s(uint64_t value, void* dst, int64_t count); \
  void* prefix##_ownsSet_64sc(uint64_t first, uint64_t second, void* dst, int64_t count); \
  /* in-place reversals */ \
  void prefix##_ownsFlip_8u_I_W7(uint8_t* v, int32_t count); \
  void prefix##_ownsFlip_16u_I_W7(uint16_t* v, int32_t count); \
  void prefix##_ownsFlip_32f_I_W7(float* v, int32_t count); \
  /* absolute values */ \
  void prefix##_ownippsAbs_32f(const float* src, float* dst, int32_t count); \
  void prefix##_ownippsAbs_64f(const double* src, double* dst, int32_t count); \
  void prefix##_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t count); \
  void prefix##_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t count); \
  /* integer-to-float conversions */ \
  void prefix##_ownippsCnvrt_8s32f(const int8_t* src, float* dst, int32_t len); \
  void prefix##_ownippsCnvrt_8u32f(const uint8_t* src, float* dst, int32_t len); \
  void prefix##_ownippsCnvrt_16s32f(const int16_t* src, float* dst, int32_t len); \
  void prefix##_ownippsCnvrt_16u32f(const uint16_t* src, float* dst, int32_t len); \
  void prefix##_ownippsCnvrt_32s32f(const int32_t* src, float* dst, int32_t len); \
  void prefix##_ownippsCnvrt_32s64f(const int32_t* src, double* dst, int32_t len); \
  /* products */ \
  YVecStatus prefix##_ippsMulC_32f(const float* src, float value, float* dst, int32_t len); \
  void prefix##_ownsMulC_32f(const float* src, float value, float* dst, int32_t len); \
  void prefix##_ownsMulC_32f_I(float value, float* srcDst, int32_t len); \
  void prefix##_ownsMul_32fc(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* dst, int32_t len); \
  /* magnitudes and phases */ \
  void prefix##_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len); \
  void prefix##_ownippsMagn_16sc32f(const int16_t* src, float* dst, int32_t len); \
  void prefix##_ownippsMagn_64fc64f(const double* src, double* dst, int32_t len); \
  void prefix##_ownippsMagn_64f(const double* re, const double* im, double* dst, int32_t len); \
  void prefix##_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t scale); \
  void prefix##_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t scale); \
  void prefix##_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t scale); \
  void prefix##_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len); \
  /* extremes and value searches (the 16-bit extremes' result differs per build: see the build's header) */ \
  void prefix##_ownippsMax_32f(const float* src, int32_t len, float* result); \
  void prefix##_ownippsMin_32f(const float* src, int32_t len, float* result); \
  void prefix##_ownippsMax_64f(const double* s, int32_t len, double* r); \
  void prefix##_ownippsMin_64f(const double* s, int32_t len, double* r); \
  void prefix##_MiniMax_32f_W7(const float* src, int32_t len, float* min, float* max); \
  void prefix##_MiniMax_64f_W7(const double* s, int32_t len, double* min, double* max); \
  void prefix##_MiniMax_16s_W7(const int16_t* s, int32_t len, int16_t* min, int16_t* max); \
  void prefix##_MiniMax_8u_W7(const uint8_t* s, int32_t len, uint8_t* min, uint8_t* max); \
  void prefix##_MiniMax_16u_W7(const uint16_t* s, int32_t len, uint16_t* min, uint16_t* max); \
  void prefix##_MiniMax_32s_W7(const int32_t* s, int32_t len, int32_t* min, int32_t* max); \
  void prefix##_ownsMaxFind_32f_W7(const float* block, int32_t count, float* r); \
  void prefix##_ownsMinFind_32f_W7(const float* block, int32_t count, float* r); \
  int32_t prefix##_ownsIndx_32f_W7(const float* block, const float* value); \
  int32_t prefix##_ownsMaxFind_16s_W7(const int16_t* block, int32_t count); \
  int32_t prefix##_ownsMinFind_16s_W7(const int16_t* block, int32_t count); \
  int32_t prefix##_ownsIndx_16s_W7(const int16_t* block, int32_t value); \
  /* window kernels: they take what the window functions pass them */ \
  void prefix##_Bartlett32f_A6(float* front, float* back, int32_t n, float s); \
  void prefix##_Bartlett32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count, float s); \
  void prefix##_Bartlett32fc_A6(YVecComplex32f* front, YVecComplex32f* back, int32_t n, float s); \
  void prefix##_Bartlett32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront, YVecComplex32f* dstBack, int32_t count, float s); \
  void prefix##_Blacman32f_A6(float* front, float* back, float alpha, int32_t n, double halfC, double twoC); \
  void prefix##_Blacman32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, float alpha, int32_t count, double halfC, double twoC); \
  void prefix##_Blacman32fc_A6(YVecComplex32f* front, YVecComplex32f* back, float alpha, int32_t n, double halfC, double twoC); \
  void prefix##_Blacman32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront, YVecComplex32f* dstBack, float alpha, int32_t count, double halfC, double twoC); \
  void prefix##_Hann32f_W7(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len, double a, double b, double k); \
  void prefix##_Hann32fc_W7(const YVecComplex32f* srcFirst, const YVecComplex32f* srcLast, YVecComplex32f* dstFirst, YVecComplex32f* dstLast, int32_t len, double a, double b); \
  YVecStatus prefix##_ippsWinBlackman_32f_I(float* v, int32_t len, float alpha); \
  }

// Kernels only the SSE3 build has.
#define YSIMD_DECLARE_SSE3_KERNELS(prefix) \
  extern "C" { \
  /* the SSE3 build's own: its Hann kernels on the Blackman kernels' weights and the in-place double absolute value */ \
  void prefix##_Hann32f_A6(float* front, float* back, int32_t n, double halfC, double twoC); \
  void prefix##_Hann32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count, double halfC, double twoC); \
  void prefix##_Hann32fc_A6(YVecComplex32f* front, YVecComplex32f* back, int32_t n, double halfC, double twoC); \
  void prefix##_Hann32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront, YVecComplex32f* dstBack, int32_t count, double halfC, double twoC); \
  void prefix##_ownippsAbs_64f_I(double* srcDst, int32_t count); \
  }

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
YSIMD_APPLY(YSIMD_DECLARE_KERNELS, YSIMD_PREFIX)
#if YSIMD_HANN_ON_BLACKMAN_WEIGHTS
YSIMD_APPLY(YSIMD_DECLARE_SSE3_KERNELS, YSIMD_PREFIX)
#endif
extern "C" {
void YSIMD_MOVE_8U(const uint8_t* src, uint8_t* dst, int64_t bytes);
// Largest cache the processor's descriptor bytes name, in bytes; 0 when the
// vendor or the descriptors give none. Asked again at every call.
int64_t YSIMD_CACHE_SIZE();
}
#endif
