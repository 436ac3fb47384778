// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorTypes.h"
#include "vector/ssse3/YSsse3Convert.h"
#include "vector/ssse3/YSsse3Memory.h"
#include "vector/ssse3/YSsse3SimdKernels.h"

// Internal functions of the SSSE3 build that its own families call, beside
// the kernels every build has (vector/simd/YSimdKernels.h). They check
// nothing and need a count of at least 1.
extern "C" {
// The byte count is 64-bit here, while the row copiers below take 32-bit counts.
void YV8_MOVE_8U(const uint8_t* src, uint8_t* dst, int64_t bytes);
void YV8(DotProd_32f)(const float* a, const float* b, int32_t count, float* result);
}

// The real-by-complex dot product only the SSE3 build has.
#ifdef YSSSE3_AS_SSE3
extern "C" {
// Callers need the same YSSSE3_AS_SSE3 guard, since the name is not declared otherwise.
void YV8(DotProd_32f32fc)(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result);
}
#endif

extern "C" {

void YV8(ownsMul_32fc_I)(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len);

// Steps and rowBytes are in bytes. When both steps equal rowBytes and the total fits 32 bits, the
// region is merged first: ten contiguous 16-byte rows become one 160-byte row and take the wide
// path, though 16 alone is below its 64-byte minimum. Wider rows than an int32_t holds must be
// split by the caller, as ippiCopy_8u_C4R does.
void YV8(owniCopy8uas)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t rowBytes,
                      int32_t rows);
// From 64 bytes up, a misaligned destination gets one unaligned 16-byte store and then advances to
// the boundary: an address ending in 5 moves on by 11. Nonzero streaming affects the 64-byte
// blocks only, which end with a fence; the tail uses ordinary stores.
void YV8(owniCopy_8u_C1_W7)(const uint8_t* src, uint8_t* dst, int32_t bytes, int streaming);
// The pattern must be 32 readable bytes: alignment may shift the read by up to 15, so a 16-byte
// load reaches byte 30. The count is in bytes and must be a multiple of 4, because the tail is
// filled with whole pixels backwards from the end.
void YV8(owniSet_8u_C4_W7)(const uint8_t* pattern32, uint8_t* dst, int32_t bytes, int streaming);
}

extern "C" {
// Real and imaginary parts come as two separate arrays, unlike the YVecComplex32f kernels above.
void YV8(Pase_32f_A6)(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
int32_t YV8(vmlsError)(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* context);
int32_t YV8(vmldError)(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* context);
}

extern "C" {
void YV8(ownippsMagn_32f)(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
void YV8(ownippsMax_16s)(const int16_t* s, int32_t len, int16_t* r);
void YV8(ownippsMin_16s)(const int16_t* s, int32_t len, int16_t* r);
// Value and position come back through two pointers and no status is returned, so the length has
// to be checked before the call.
void YV8(ownsMaxIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index);
void YV8(ownsMinIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index);
}

extern "C" {
// Pattern and destination are byte pointers throughout this set family, for 16s and 32f too, so
// the compiler cannot catch a mismatched pixel type.
void YV8(owniSet_8u_C1_W7)(const uint8_t* pattern16, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_8u_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C1_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_32f_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_32f_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniCopy8u_AC4_W7)(const uint8_t* s, uint8_t* d, int32_t bytes);
// Counts elements, while the 8u form above counts bytes and the two below count pixels; a count
// cannot be carried from one to another unchanged.
void YV8(owniCopy16s_AC4_W7)(const int16_t* s, int16_t* d, int32_t elements);
void YV8(owniCopy8u_C1C4_W7)(const uint8_t* s, uint8_t* d, int32_t pixels);
void YV8(owniCopy8u_C4C1_W7)(const uint8_t* s, uint8_t* d, int32_t pixels);
}

extern "C" {
void YV8(owniCopy_8u_C1M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_8u_C1M_W7)(const uint8_t* pattern16, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_8u_C3M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_8u_C3M_W7)(const uint8_t* pattern24, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_16s_C1M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_16s_C1M_W7)(const int16_t* pattern8, int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_16s_C3M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
// The array bound is not enforced: the parameter is a plain pointer, and the caller must supply
// three values.
void YV8(owniSet_16s_C3M_W7)(const int16_t value[3], int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_32f_C1M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_32f_C1M_W7)(const float* value, float* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_32f_C3M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_32f_C3M_W7)(const float* pattern24, float* d, int32_t count, const uint8_t* mask);
}
