/*
 * Gives the SSE2 routines their C-linkage prototypes, so that callers reach them by plain name.
 * Such a name carries no parameter types: a prototype changed apart from its definition can still
 * link and then misread its arguments, so the two must change together. Arrays travel as bare
 * pointers with a separate count, and results come back through pointers or as return values. The
 * dot products, the complex product and the angle kernels accept any array alignment and pick
 * their loads or grouping at run time. For the dot products that choice also sets the order of the
 * additions, and so the rounding.
 */
#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Functions of the SSE2 build that no dispatch table reaches: the memory
// functions, the direct-call entry points and the build's kernels. Kernels
// never test their arguments; counts are 1 or more.
extern "C" {

uint8_t* w7_ippsMalloc_8u(int32_t length);
void w7_ippsFree(void* block);

// Size in bytes of the largest cache named by CPUID leaf 2 on a GenuineIntel
// processor that needs one call of that leaf; 0 when it gives no size.
int64_t w7_ownGetCacheSize(void);

YVecStatus w7_ippsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t len);
YVecStatus w7_ippsCopy_64f(const double* src, double* dst, int32_t len);
YVecStatus w7_ippsZero_8u(uint8_t* dst, int32_t len);
YVecStatus w7_ippsZero_64f(double* dst, int32_t len);

// The source comes first, the reverse of memcpy, and both pointers are untyped, so two swapped
// writable buffers compile without a warning. The length is 64 bits wide and in bytes: ten doubles
// are 80.
void* w7_ownsCopy_8u(const void* src, void* dst, int64_t bytes);
void w7_ownsMove_8u_W7(const void* src, void* dst, int64_t bytes);
void* w7_ownsZero_8u(void* dst, int64_t bytes);
void* w7_ownsSet_16u(uint16_t value, void* dst, int64_t count);
void* w7_ownsSet_32s(uint32_t value, void* dst, int64_t count);
void* w7_ownsSet_64s(uint64_t value, void* dst, int64_t count);
void* w7_ownsSet_64sc(uint64_t re, uint64_t im, void* dst, int64_t count);

void w7_ownsFlip_8u_W7(const uint8_t* src, uint8_t* dst, int32_t len);
void w7_ownsFlip_16u_W7(const uint16_t* src, uint16_t* dst, int32_t len);
void w7_ownsFlip_32f_W7(const float* src, float* dst, int32_t len);
void w7_ownsFlip_8u_I_W7(uint8_t* srcDst, int32_t len);
void w7_ownsFlip_16u_I_W7(uint16_t* srcDst, int32_t len);
void w7_ownsFlip_32f_I_W7(float* srcDst, int32_t len);

void w7_ownippsAbs_32f(const float* src, float* dst, int32_t len);
void w7_ownippsAbs_64f(const double* src, double* dst, int32_t len);
void w7_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t len);
void w7_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t len);

void w7_ownippsCnvrt_8s32f(const int8_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_8u32f(const uint8_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_16s32f(const int16_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_16u32f(const uint16_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_32s32f(const int32_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_32s64f(const int32_t* src, double* dst, int32_t len);

}  // extern "C"

extern "C" {
void w7_ownippsMax_32f(const float* src, int32_t len, float* out);
void w7_ownippsMin_32f(const float* src, int32_t len, float* out);
void w7_MiniMax_32f_W7(const float* src, int32_t len, float* pMin, float* pMax);
}

extern "C" {
void* w7_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int64_t bytes, int32_t streaming);
void* w7_owniSet_8u_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
}

extern "C" {
// Length, rounding mode and scale are neighbouring int32_t parameters, so the compiler accepts
// them in any order; check their positions at each call.
void w7_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf);
}

// Half precision travels as its 16-bit pattern.
extern "C" {
// The source type is the same as for the conversion from unsigned 16-bit integers, so the compiler
// cannot tell the two apart. The pattern 0x3C00 is 1.0 in half precision but 15360 as an integer.
void w7_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t roundMode);
void w7_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t roundMode);
void w7_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
}

extern "C" {
// Up to 15 elements are summed in two scalars, even and odd positions, a last unpaired product
// joining the odd sum. Longer input uses up to four sets of four lanes. If either array is not
// 16-byte aligned, single products go to lane 0 until one array is: starting 4 bytes past a
// boundary takes three steps. The other array's offset then selects two, three or four sets. Equal
// data at different addresses can therefore round differently. A count of 0 stores 0; null
// pointers are not tested here but in w7_ippsDotProd_32f.
void w7_DotProd_32f(const float* a, const float* b, int32_t n, float* pDp);
// Only b's address selects the path; a is read element by element. With b on an 8-byte boundary,
// one element may go first to reach 16 bytes, then eight are taken per pass; otherwise four per
// pass. For n = 11 and b 8 bytes past a 16-byte boundary that is 1 + 8 + 2 single elements. The
// grouping affects rounding.
void w7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp);
// Neither operand is conjugated. The four kinds of partial product are summed apart and joined
// only at the end: (1+2i)(3+4i) gathers 3 and 8, 4 and 6, giving -5 + 10i. The operands are
// exchanged when only a lies on an 8-byte boundary, which alters the order of the additions but
// not the mathematical result.
void w7_DotProd_32fc(const YVecComplex32f* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp);
YVecStatus w7_ippsMulC_32f(const float* src, float val, float* dst, int32_t len);
void w7_ownsMulC_32f(const float* src, float val, float* dst, int32_t n);
void w7_ownsMulC_32f_I(float val, float* p, int32_t n);
// Fewer than five elements are multiplied one at a time. Otherwise one element may go first to
// bring dst to a 16-byte boundary, blocks of four follow, and single elements finish: n = 10 with
// dst 8 bytes past a boundary runs 1 + 8 + 1. Each block is read in full before it is stored, so
// dst may be a or b itself, but not a shifted overlap of them.
void w7_ownsMul_32fc(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* dst, int32_t n);
}

extern "C" {
void w7_Bartlett32f_A6(float* first, float* last, int32_t half, float step);
void w7_Blacman32f_A6(float* first, float* last, float alpha, int32_t half, double halfC, double twoC);
void w7_Hann32f_W7(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t N, double halfC1,
                   double twoC1, double twoC2);
YVecStatus w7_ippsWinBlackman_32f_I(float* p, int32_t len, float alpha);
}

extern "C" {
void w7_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len);
void w7_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len);
void w7_ownippsMagn_16sc32f(const int16_t* src, float* dst, int32_t len);
void w7_ownippsMagn_64fc64f(const double* src, double* dst, int32_t len);
void w7_ownippsMagn_64f(const double* re, const double* im, double* dst, int32_t len);
// Divides the smaller magnitude by the larger through a refined reciprocal estimate, approximates
// the arctangent, then undoes the folding: pi/2 minus the angle if the parts were swapped, pi
// minus it if the real part's sign bit is set, and last the imaginary part's sign. For -1 + 1i the
// ratio 1 gives pi/4, then 3 pi/4. A zero larger part is replaced by 2, so 0 + 0i gives 0 instead
// of NaN.
void w7_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len);
// Gives the same angles as the interleaved form. The last 1 to 3 elements are padded by repeating
// the final one, and only the real results are copied: for len = 6 the second block holds elements
// 4, 5, 5, 5 and writes two floats. Inputs are copied before each store, so dst may be re or im.
void w7_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
int32_t w7_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* name);
int32_t w7_vmldError(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* name);
// The logarithm's and the square root's error hooks: they pass their
// arguments on to w7_vmlsError and return its result.
int32_t w7_ownsLog10Error_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                              float* dst2, const char* name);
int32_t w7_ownsSqrtError_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                             float* dst2, const char* name);
// One element of the vector math functions, ordinary or exceptional: the
// result; a warning goes to *status and through the error hook, with the
// element's index and the arrays of the call.
float w7_ownsLog10Elem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status);
// Pass the start of the arrays, not a pointer advanced to the element, because index already
// counts from there: src + 5 with index 5 would name element 10.
float w7_ownsSqrtElem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status);
float w7_ownsPowElem_32f(float x, float y, int32_t index, const float* src1, const float* src2, float* dst,
                         int32_t* status);
// The power's special argument pairs (a zero, infinite or NaN operand, or a
// negative base with a non-integer exponent).
float w7_ownsPowSpecial_32f(float x, float y, int32_t index, const float* src1, const float* src2, float* dst,
                            int32_t* status);
}

extern "C" {
void w7_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t sf);
void w7_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t sf);
void w7_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t sf);
}

extern "C" {
void w7_ownippsMax_64f(const double* src, int32_t len, double* pOut);
void w7_ownippsMin_64f(const double* src, int32_t len, double* pOut);
int32_t w7_ownippsMax_16s(const int16_t* src, int32_t len, int16_t* pOut);
int32_t w7_ownippsMin_16s(const int16_t* src, int32_t len, int16_t* pOut);
void w7_MiniMax_64f_W7(const double* src, int32_t len, double* pMin, double* pMax);
void w7_MiniMax_16s_W7(const int16_t* src, int32_t len, int16_t* pMin, int16_t* pMax);
void w7_MiniMax_8u_W7(const uint8_t* src, int32_t len, uint8_t* pMin, uint8_t* pMax);
void w7_MiniMax_16u_W7(const uint16_t* src, int32_t len, uint16_t* pMin, uint16_t* pMax);
void w7_MiniMax_32s_W7(const int32_t* src, int32_t len, int32_t* pMin, int32_t* pMax);
void w7_ownsMaxFind_32f_W7(const float* src, int32_t n, float* pOut);
void w7_ownsMinFind_32f_W7(const float* src, int32_t n, float* pOut);
// No element count is passed, so the callee cannot know where src ends; the caller must make sure
// that the value occurs in it.
int32_t w7_ownsIndx_32f_W7(const float* src, const float* pValue);
int32_t w7_ownsMaxFind_16s_W7(const int16_t* src, int32_t n);
int32_t w7_ownsMinFind_16s_W7(const int16_t* src, int32_t n);
int32_t w7_ownsIndx_16s_W7(const int16_t* src, int32_t value);
void w7_ownsMaxIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex);
void w7_ownsMinIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex);
}

extern "C" {
void w7_Bartlett32f_A6_2(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t N, float step);
void w7_Bartlett32fc_A6(YVecComplex32f* first, YVecComplex32f* last, int32_t half, float step);
void w7_Bartlett32fc_A6_2(const YVecComplex32f* src, const YVecComplex32f* srcLast, YVecComplex32f* dst,
                          YVecComplex32f* dstLast, int32_t N, float step);
void w7_Blacman32f_A6_2(const float* src, const float* srcLast, float* dst, float* dstLast, float alpha, int32_t N,
                        double halfC, double twoC);
void w7_Blacman32fc_A6(YVecComplex32f* first, YVecComplex32f* last, float alpha, int32_t half, double halfC,
                       double twoC);
void w7_Blacman32fc_A6_2(const YVecComplex32f* src, const YVecComplex32f* srcLast, YVecComplex32f* dst,
                         YVecComplex32f* dstLast, float alpha, int32_t N, double halfC, double twoC);
void w7_Hann32fc_W7(const YVecComplex32f* src, const YVecComplex32f* srcLast, YVecComplex32f* dst,
                    YVecComplex32f* dstLast, int32_t N, double halfC1, double twoC1);
}

// Image kernels of other layouts; a fill pattern is the pixel repeated.
extern "C" {
void w7_owniSet_8u_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
// The pattern is a byte pointer whatever the pixel type, and the length is in bytes: ten pixels of
// three floats are 120.
void w7_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniCopy8u_AC4_W7(const uint8_t* src, uint8_t* dst, int32_t values);
void w7_owniCopy16s_AC4_W7(const int16_t* src, int16_t* dst, int32_t values);
void w7_owniCopy8u_C1C4_W7(const uint8_t* src, uint8_t* dst, int32_t pixels);
void w7_owniCopy8u_C4C1_W7(const uint8_t* src, uint8_t* dst, int32_t pixels);
void w7_owniCopy_8u_C1M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_8u_C1M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_8u_C3M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_8u_C3M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_16s_C1M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask);
// This kernel and the float C1M fill take the value itself, while the other masked fills take a
// pointer. A wider integer is narrowed silently: 40000 arrives as -25536.
void w7_owniSet_16s_C1M_W7(int16_t value, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_16s_C3M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_16s_C3M_W7(const int16_t* value, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_32f_C1M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_32f_C1M_W7(float value, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_32f_C3M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_32f_C3M_W7(const float* value, float* dst, int32_t pixels, const uint8_t* mask);
}
