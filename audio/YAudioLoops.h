/*
 * Thin wrappers that choose between two implementations of each float loop at run time. The flag
 * is tested once per call, not per sample, so a caller does best to pass whole blocks. Both
 * branches get the same arguments in the same order, and nothing is checked here: pointers and the
 * count n reach the routine as the caller gave them. A new loop needs both an asm_ and a
 * YVectorPlain form with matching parameters.
 */
#pragma once
// The float loops of the generators and mixing kernels: the vector routine
// when YCpuHasSSE is set, the plain loop of the same formula otherwise.

#include "app/YModule.h"
#include "routines/YVectorRoutines.h"

namespace YAudioLoops {

// The conditional operator selects which call is made; its result is not used. The other wrappers
// work the same way.
inline void Add(float* x, int32 n, float v) {
    YCpuHasSSE ? asm_Add(x, n, v) : YVectorPlain::Add(x, n, v);
}
inline void AddDst(float* dst, const float* src, int32 n) {
    YCpuHasSSE ? asm_AddDst(dst, src, n) : YVectorPlain::AddDst(dst, src, n);
}
inline void MultiplySrc(float* x, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplySrc(x, n, v) : YVectorPlain::MultiplySrc(x, n, v);
}
inline void MultiplySrcDst(float* dst, const float* src, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplySrcDst(dst, src, n, v) : YVectorPlain::MultiplySrcDst(dst, src, n, v);
}
// With two destinations, both come first, ahead of the source and the count.
inline void MultiplySrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplySrcDst2(dst1, dst2, src, n, v) : YVectorPlain::MultiplySrcDst2(dst1, dst2, src, n, v);
}
inline void MultiplyAddSrcDst(float* dst, const float* src, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplyAddSrcDst(dst, src, n, v) : YVectorPlain::MultiplyAddSrcDst(dst, src, n, v);
}
inline void MultiplyAddSrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplyAddSrcDst2(dst1, dst2, src, n, v)
               : YVectorPlain::MultiplyAddSrcDst2(dst1, dst2, src, n, v);
}
inline void MultiplyArraysSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    YCpuHasSSE ? asm_MultiplyArraysSrc2Dst(dst, a, b, n) : YVectorPlain::MultiplyArraysSrc2Dst(dst, a, b, n);
}
// The factor v comes after the count, as in the other wrappers that take a single factor.
inline void MultiplyArraysSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplyArraysSrc2DstValue(dst, a, b, n, v)
               : YVectorPlain::MultiplyArraysSrc2DstValue(dst, a, b, n, v);
}
inline void MultiplyArraysSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                        float v) {
    YCpuHasSSE ? asm_MultiplyArraysSrc2Dst2Value(dst1, dst2, a, b, n, v)
               : YVectorPlain::MultiplyArraysSrc2Dst2Value(dst1, dst2, a, b, n, v);
}
inline void MultiplyArraysAddSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    YCpuHasSSE ? asm_MultiplyArraysAddSrc2DstValue(dst, a, b, n, v)
               : YVectorPlain::MultiplyArraysAddSrc2DstValue(dst, a, b, n, v);
}
inline void MultiplyArraysAddSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                           float v) {
    YCpuHasSSE ? asm_MultiplyArraysAddSrc2Dst2Value(dst1, dst2, a, b, n, v)
               : YVectorPlain::MultiplyArraysAddSrc2Dst2Value(dst1, dst2, a, b, n, v);
}
// Here each source is followed directly by its own factor and the count comes last, unlike in the
// other wrappers.
inline void MultiplyAndAddArrays(float* dst, const float* a, float va, const float* b, float vb, int32 n) {
    YCpuHasSSE ? asm_MultiplyAndAddArrays(dst, a, va, b, vb, n)
               : YVectorPlain::MultiplyAndAddArrays(dst, a, va, b, vb, n);
}
inline float GetSumAbs(const float* x, int32 n) {
    // The routines hand their result back through a pointer. Starting at 0 keeps the return value
    // defined even if nothing is stored for an empty range.
    float out = 0.0f;
    YCpuHasSSE ? asm_GetSumAbs(x, n, &out) : YVectorPlain::GetSumAbs(x, n, &out);
    return out;
}
inline float GetMaxAbs(const float* x, int32 n) {
    // Preset for the same reason as in GetSumAbs.
    float out = 0.0f;
    YCpuHasSSE ? asm_GetMaxAbs(x, n, &out) : YVectorPlain::GetMaxAbs(x, n, &out);
    return out;
}

}  // namespace YAudioLoops
