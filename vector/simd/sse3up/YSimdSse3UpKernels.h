// Internal functions of the sources that the SSE3, SSSE3 and SSE4.1 builds
// share (vector/simd/sse3up, vector/simd/ssse3up), beside the kernels every
// build has (vector/simd/YSimdKernels.h), declared once:
// YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u) declares v8_... and the
// byte mover by its name in that build. They check nothing and need a count
// of at least 1. A source compiled by one of those builds gets its own
// build's.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "vector/YVectorTypes.h"
#include "vector/simd/YSimdKernels.h"

// Expands to one extern "C" block, pasting the prefix before each name: v8 turns _DotProd_32f into
// v8_DotProd_32f. The mover comes as a whole name of its own because it does not follow that
// pattern. C linkage leaves parameter types out of the symbol, so a signature changed here must be
// changed at the definition and its callers too; the linker would not notice a difference. Notes
// inside the macro must stay in block form, since the continued lines are joined first and a line
// comment would swallow all the declarations after it.
#define YSIMD_DECLARE_SSE3UP_KERNELS(prefix, move)                                                                                   \
  extern "C" {                                                                                                                 \
  /* internal functions its own families call */                                                                               \
  void move(const uint8_t* src, uint8_t* dst, int64_t bytes);                                                                  \
  void prefix##_DotProd_32f(const float* a, const float* b, int32_t count, float* result);                                     \
  void prefix##_ownsMul_32fc_I(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len);                                \
  void prefix##_owniCopy8uas(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t rowBytes,             \
                      int32_t rows);                                                                                           \
  void prefix##_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int32_t bytes, int streaming);                             \
  void prefix##_owniSet_8u_C4_W7(const uint8_t* pattern32, uint8_t* dst, int32_t bytes, int streaming);                        \
  void prefix##_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len);                                        \
  int32_t prefix##_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,      \
                     const char* context);                                                                                     \
  int32_t prefix##_vmldError(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,  \
                     const char* context);                                                                                     \
  void prefix##_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len);                                    \
  void prefix##_ownippsMax_16s(const int16_t* s, int32_t len, int16_t* r);                                                     \
  void prefix##_ownippsMin_16s(const int16_t* s, int32_t len, int16_t* r);                                                     \
  void prefix##_ownsMaxIndx_64f_W7(const double* s, int32_t len, double* value, int32_t* index);                               \
  void prefix##_ownsMinIndx_64f_W7(const double* s, int32_t len, double* value, int32_t* index);                               \
  void prefix##_owniSet_8u_C1_W7(const uint8_t* pattern16, uint8_t* d, int32_t n, int streaming);                              \
  void prefix##_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                                \
  void prefix##_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                               \
  void prefix##_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                               \
  void prefix##_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                               \
  void prefix##_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                               \
  void prefix##_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);                               \
  void prefix##_owniCopy8u_AC4_W7(const uint8_t* s, uint8_t* d, int32_t bytes);                                                \
  void prefix##_owniCopy16s_AC4_W7(const int16_t* s, int16_t* d, int32_t elements);                                            \
  void prefix##_owniCopy8u_C1C4_W7(const uint8_t* s, uint8_t* d, int32_t pixels);                                              \
  void prefix##_owniCopy8u_C4C1_W7(const uint8_t* s, uint8_t* d, int32_t pixels);                                              \
  void prefix##_owniCopy_8u_C1M_W7(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);                          \
  void prefix##_owniSet_8u_C1M_W7(const uint8_t* pattern16, uint8_t* d, int32_t count, const uint8_t* mask);                   \
  void prefix##_owniCopy_8u_C3M_W7(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);                          \
  void prefix##_owniSet_8u_C3M_W7(const uint8_t* pattern24, uint8_t* d, int32_t count, const uint8_t* mask);                   \
  void prefix##_owniCopy_16s_C1M_W7(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);                         \
  void prefix##_owniSet_16s_C1M_W7(const int16_t* pattern8, int16_t* d, int32_t count, const uint8_t* mask);                   \
  void prefix##_owniCopy_16s_C3M_W7(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);                         \
  void prefix##_owniSet_16s_C3M_W7(const int16_t value[3], int16_t* d, int32_t count, const uint8_t* mask);                    \
  void prefix##_owniCopy_32f_C1M_W7(const float* s, float* d, int32_t count, const uint8_t* mask);                             \
  void prefix##_owniSet_32f_C1M_W7(const float* value, float* d, int32_t count, const uint8_t* mask);                          \
  void prefix##_owniCopy_32f_C3M_W7(const float* s, float* d, int32_t count, const uint8_t* mask);                             \
  void prefix##_owniSet_32f_C3M_W7(const float* pattern24, float* d, int32_t count, const uint8_t* mask);                      \
  /* conversion kernels beside the integer-to-float ones every build has */                                                    \
  __m128 prefix##_ownsScaleMul_32f(int32_t scale);                                                                             \
  void prefix##_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t round, int32_t scale);              \
  void prefix##_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t round, int32_t scale);             \
  void prefix##_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);            \
  void prefix##_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t round, int32_t scale);           \
  void prefix##_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);            \
  void prefix##_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);           \
  void prefix##_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t round);                            \
  void prefix##_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len);                                             \
  void prefix##_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t round);                          \
  void prefix##_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);         \
  /* the largest cache the processor names, in bytes (0: none) */                                                              \
  int64_t prefix##_ownsCacheSize();                                                                                            \
  }

#ifdef YSIMD_BUILD
// Declares the functions of the build being compiled. The prefix is an operand of ## in the macro
// above, and such operands are not expanded first, so a direct call would paste the word
// YSIMD_PREFIX itself into the names; the detour through YSIMD_APPLY is there for that. Without
// YSIMD_BUILD this header declares none of these functions by itself, and a source that needs a
// certain build's functions has to use the macro with that build's prefix and mover name written
// out.
YSIMD_APPLY(YSIMD_DECLARE_SSE3UP_KERNELS, YSIMD_PREFIX, YSIMD_MOVE_8U)
#endif
