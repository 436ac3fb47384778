/*
 * Declares loops that mix, convert, resample and filter samples and evaluate curves, in two forms
 * with matching arguments, so that a caller can switch between them by processor flag alone. The
 * pan functions at the end sit one level higher: they take a volume and a pan and choose the form
 * themselves. A stream cut into blocks is joined through the caller's memory: the filters update
 * the state array they are given, while resampling positions and curve starts are const and have
 * to be moved on by the caller between blocks.
 */
#pragma once
// The exported audio array routines. Each asm_ routine is the vector form;
// YVectorPlain holds the plain loop of the same formula, which callers run
// when the processor flags (YCpuHasSSE, YCpuHasSSE2) do not allow the
// vector form. Element-wise results, conversions, filter and curve loops
// agree bit for bit between the two; sums differ only in rounding (four
// partial sums), and float-to-integer conversions round to nearest in the
// vector form but truncate toward zero in the plain loop.
//
// Counts are element counts (complex pairs for the complex routines); a
// count of zero or below changes nothing. Biquad records: coefficients
// c0..c4 and state s0..s3 = (x[n-2], y[n-2], x[n-1], y[n-1]).

#include "core/YTypes.h"

extern "C" {

// As an empty array changes nothing, *out keeps its earlier value when n is 0 or less. A caller
// that may pass an empty array has to set *out first, or it goes on to read an uninitialised
// float.
void asm_GetMax(const float* x, int32 n, float* out);
void asm_GetMin(const float* x, int32 n, float* out);
// min comes before max, and both are plain float pointers, so swapped arguments compile without a
// warning.
void asm_GetRange(const float* x, int32 n, float* min, float* max);
void asm_GetMaxAbs(const float* x, int32 n, float* out);
// An empty array does not give 0 here; *out is left as it was. Four partial sums can also keep
// what a running sum loses: for {1e8, 1, 1, 1, -1e8, 1, 1, 1} a running float sum gives 3, as the
// first three ones vanish beside 1e8, while the partial sums 0, 2, 2, 2 give 6.
void asm_GetSum(const float* x, int32 n, float* out);
void asm_GetSumAbs(const float* x, int32 n, float* out);
void asm_GetSumOfMultiplies(const float* a, const float* b, int32 n, float* out);
void asm_GetSumSqr(const float* x, int32 n, float* out);

// Works in place: x is both the input and the result, so a caller that still needs the old samples
// copies them first.
void asm_Add(float* x, int32 n, float v);
// dst is an operand as well as the result, so it must hold valid samples before the call.
void asm_AddDst(float* dst, const float* src, int32 n);
void asm_Subtract(float* dst, const float* src, int32 n);
// Also in place, with the lower bound first; the two bounds have the same type, so the compiler
// does not notice an exchange.
void asm_Limit(float* x, int32 n, float low, float high);
void asm_MultiplySrc(float* x, int32 n, float v);
void asm_MultiplySrcDst(float* dst, const float* src, int32 n, float v);
void asm_MultiplySrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v);
// Adds to dst where asm_MultiplySrcDst overwrites it. With dst 0.25, src 0.5 and v 0.5 this leaves
// 0.5, the other 0.25. A fresh buffer therefore has to be cleared before the first call.
void asm_MultiplyAddSrcDst(float* dst, const float* src, int32 n, float v);
void asm_MultiplyAddSrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v);
void asm_MultiplyArraysSrc2Dst(float* dst, const float* a, const float* b, int32 n);
void asm_MultiplyArraysSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v);
void asm_MultiplyArraysSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                     float v);
// Each factor follows its own array and the count comes last, unlike in the neighbouring routines.
// With a 2, va 0.5, b 4 and vb 0.25 the element is 1 + 1 = 2.
void asm_MultiplyAndAddArrays(float* dst, const float* a, float va, const float* b, float vb, int32 n);
void asm_MultiplyArraysAddSrc2Dst(float* dst, const float* a, const float* b, int32 n);
void asm_MultiplyArraysAddSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v);
void asm_MultiplyArraysAddSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b,
                                        int32 n, float v);
// n counts pairs, so each array holds 2 * n floats; passing the number of floats would run past
// the end. The product of (1, 2) and (3, 4) is (3 - 8, 4 + 6) = (-5, 10).
void asm_MultiplyArraysComplexSrc2Dst(float* dst, const float* a, const float* b, int32 n);
// Accumulates into dst, which must hold valid pairs on entry.
void asm_MultiplyArraysComplexAddSrc2Dst(float* dst, const float* a, const float* b, int32 n);
// Needs SSE3.
void asm_MultiplyArraysComplexAddSrc2DstSSE3(float* dst, const float* a, const float* b, int32 n);

// The scale brings integers to the float range: with 1/32768 the sample 16384 becomes 0.5.
void asm_ConvertInt16toFloat(float* dst, const int16* src, int32 n, float scale);
void asm_ConvertInt32toFloat(float* dst, const int32* src, int32 n, float scale);
// At scale 1, 2.7 gives 3 here but 2 in the plain loop, so integer output can differ by one step
// between processors. Tests that compare the two forms have to allow for that.
void asm_ConvertFloattoInt16(int16* dst, const float* src, int32 n, float scale);
void asm_ConvertFloattoInt32(int32* dst, const float* src, int32 n, float scale);
// Takes bounds because the form without them does not saturate: a value too large for the integer
// wraps or turns into the invalid pattern instead of stopping at full scale.
void asm_ConvertFloattoInt16Limit(int16* dst, const float* src, int32 n, float scale, float low,
                                  float high);
void asm_ConvertFloattoInt32Limit(int32* dst, const float* src, int32 n, float scale, float low,
                                  float high);
void asm_MultiplyAndMaximize(float* dst, const float* src, int32 n, float mul, float add);
void asm_ComputeMagnitudes(float* dst, const float* src, int32 n);

// Cubic resampling reads; src must be readable one element before index 0
// and two past the last index (the buffer's guard samples).
void asm_AudioInterpolate(const double* position, const double* step, int32 n, const float* src,
                          float* dst, int32 lastIndex);
// With lastIndex 99 the readable range is src[-1] to src[101], 103 elements in all. The pointer
// passed is that of index 0, not of the guard sample before it.
void asm_AudioInterpolate16(const double* position, const double* step, int32 n, const int16* src,
                            float* dst, int32 lastIndex);
// Linear reading needs just the two samples around a position: between 10 and 20 a fraction of
// 0.25 lies at 12.5, before any scaling.
void asm_AudioInterpolate16Linear(const double* position, const double* step, int32 n,
                                  const int16* src, float* dst, int32 lastIndex);

// The four gains form a 2 by 2 matrix, passed in the order LL, LR, RL, RR by all the pan routines.
// Exchanging LR and RL compiles and sends the wrong channel across.
void asm_TransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                           float LL, float LR, float RL, float RR);
// env holds one factor for each of the n frames, so it needs as many elements as a source channel.
void asm_TransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                   const float* env, int32 n, float LL, float LR, float RL, float RR);
// Mixes into both destinations, so several sources can be summed by repeated calls; the buffers
// must be cleared or filled before the first one.
void asm_TransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                              float LL, float LR, float RL, float RR);
void asm_TransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                      const float* env, int32 n, float LL, float LR, float RL,
                                      float RR);

// Each output depends on the two before it, so blocks must be passed in stream order, and each
// channel needs a state of its own. If a block ends with inputs 0.5, 0.25 and outputs 0.4, 0.3,
// the state left for the next one is (0.5, 0.4, 0.25, 0.3).
void asm_AudioFilterProcessSamples(const float* coefficients, float* state, const float* src,
                                   float* dst, int32 n);
// Only the samples are float here; coefficients and state are double, so a state array of the
// float routine cannot be handed over.
void asm_AudioFilterProcessSamplesDouble(const double* coefficients, double* state, const float* src,
                                         float* dst, int32 n);
void asm_AudioFilterProcessSamplesDoubleDoubleData(const double* coefficients, double* state,
                                                   const double* src, double* dst, int32 n);

// Curves, coefficients highest power first; x starts at *x0 and grows by
// *dx after each output.
void asm_InterpolationCubic(const double* c, double* dst, const double* x0, const double* dx, int32 n);
// The curve is still given in double; only the stored results are float.
void asm_InterpolationCubicFloat(const double* c, float* dst, const double* x0, const double* dx,
                                 int32 n);
// Three coefficients: {1, 2, 3} at x = 2 gives 4 + 4 + 3 = 11, and with *dx 1 the next output is 9
// + 6 + 3 = 18.
void asm_InterpolationQuadratic(const double* c, double* dst, const double* x0, const double* dx,
                                int32 n);
void asm_InterpolationQuadraticFloat(const double* c, float* dst, const double* x0, const double* dx,
                                     int32 n);
// c and p are separate coefficient arrays of the same type, so their order has to be watched at
// the call.
void asm_InterpolationBezierQuadratic(const double* c, const double* p, double* dst, const double* x0,
                                      const double* dx, int32 n);
void asm_InterpolationBezierQuadraticFloat(const double* c, const double* p, float* dst,
                                           const double* x0, const double* dx, int32 n);
// Takes five coefficients, the constant term last, where the cubic takes four.
void asm_InterpolationFourthOrder(const double* c, double* dst, const double* x0, const double* dx,
                                  int32 n);
void asm_InterpolationFourthOrderFloat(const double* c, float* dst, const double* x0, const double* dx,
                                       int32 n);

}  // extern "C"

// The plain loops, same arguments as their asm_ twins.
namespace YVectorPlain {

// The same rule for empty input holds here, so switching forms does not change what a caller finds
// in *out.
void GetMax(const float* x, int32 n, float* out);
void GetMin(const float* x, int32 n, float* out);
void GetRange(const float* x, int32 n, float* min, float* max);
void GetMaxAbs(const float* x, int32 n, float* out);
void GetSum(const float* x, int32 n, float* out);
void GetSumAbs(const float* x, int32 n, float* out);
void GetSumOfMultiplies(const float* a, const float* b, int32 n, float* out);
void GetSumSqr(const float* x, int32 n, float* out);

// Bit-for-bit agreement rests on the same operations in the same order, as float arithmetic is not
// associative. A change to the formula on one side needs the same change on the other.
void Add(float* x, int32 n, float v);
void AddDst(float* dst, const float* src, int32 n);
void Subtract(float* dst, const float* src, int32 n);
void Limit(float* x, int32 n, float low, float high);
void MultiplySrc(float* x, int32 n, float v);
void MultiplySrcDst(float* dst, const float* src, int32 n, float v);
void MultiplySrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v);
void MultiplyAddSrcDst(float* dst, const float* src, int32 n, float v);
void MultiplyAddSrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v);
void MultiplyArraysSrc2Dst(float* dst, const float* a, const float* b, int32 n);
void MultiplyArraysSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v);
void MultiplyArraysSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                 float v);
void MultiplyAndAddArrays(float* dst, const float* a, float va, const float* b, float vb, int32 n);
void MultiplyArraysAddSrc2Dst(float* dst, const float* a, const float* b, int32 n);
void MultiplyArraysAddSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v);
void MultiplyArraysAddSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                    float v);
void MultiplyArraysComplexSrc2Dst(float* dst, const float* a, const float* b, int32 n);
// Also the fallback for the SSE3 routine, which has no plain twin under its own name.
void MultiplyArraysComplexAddSrc2Dst(float* dst, const float* a, const float* b, int32 n);

void ConvertInt16toFloat(float* dst, const int16* src, int32 n, float scale);
void ConvertInt32toFloat(float* dst, const int32* src, int32 n, float scale);
// Truncate toward zero; out-of-range values and NaN give 0x80000000 (the
// 16-bit forms keep its low 16 bits, as the vector forms do).
void ConvertFloattoInt16(int16* dst, const float* src, int32 n, float scale);
// At scale 1, -2.7 gives -2. 3e9 does not fit and gives 0x80000000, the most negative integer,
// although the input is positive; the low 16 bits of that pattern are 0, so a 16-bit result is
// silence rather than full scale.
void ConvertFloattoInt32(int32* dst, const float* src, int32 n, float scale);
void ConvertFloattoInt16Limit(int16* dst, const float* src, int32 n, float scale, float low, float high);
void ConvertFloattoInt32Limit(int32* dst, const float* src, int32 n, float scale, float low, float high);
void MultiplyAndMaximize(float* dst, const float* src, int32 n, float mul, float add);
void ComputeMagnitudes(float* dst, const float* src, int32 n);

// position is const, so the place reached is not handed back: after n outputs the caller moves on
// by n times the step itself.
void AudioInterpolate(const double* position, const double* step, int32 n, const float* src, float* dst,
                      int32 lastIndex);
void AudioInterpolate16(const double* position, const double* step, int32 n, const int16* src,
                        float* dst, int32 lastIndex);
void AudioInterpolate16Linear(const double* position, const double* step, int32 n, const int16* src,
                              float* dst, int32 lastIndex);

// Takes finished gains; the conversion from volume and pan is left to YTransferBufferPan.
void TransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n, float LL,
                       float LR, float RL, float RR);
void TransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                               const float* env, int32 n, float LL, float LR, float RL, float RR);
void TransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                          float LL, float LR, float RL, float RR);
void TransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                  const float* env, int32 n, float LL, float LR, float RL, float RR);

// Uses the same state layout as the vector form, so a stream may change form between two blocks
// without losing its history.
void AudioFilterProcessSamples(const float* coefficients, float* state, const float* src, float* dst,
                               int32 n);
void AudioFilterProcessSamplesDouble(const double* coefficients, double* state, const float* src,
                                     float* dst, int32 n);
void AudioFilterProcessSamplesDoubleDoubleData(const double* coefficients, double* state,
                                               const double* src, double* dst, int32 n);

// How x is advanced is part of the result: adding 0.1 ten times to 0 gives 0.9999999999999999,
// while 10 * 0.1 gives 1. Replacing the repeated addition on one side alone would break the
// agreement of the twins.
void InterpolationCubic(const double* c, double* dst, const double* x0, const double* dx, int32 n);
void InterpolationCubicFloat(const double* c, float* dst, const double* x0, const double* dx, int32 n);
void InterpolationQuadratic(const double* c, double* dst, const double* x0, const double* dx, int32 n);
void InterpolationQuadraticFloat(const double* c, float* dst, const double* x0, const double* dx,
                                 int32 n);
void InterpolationBezierQuadratic(const double* c, const double* p, double* dst, const double* x0,
                                  const double* dx, int32 n);
void InterpolationBezierQuadraticFloat(const double* c, const double* p, float* dst, const double* x0,
                                       const double* dx, int32 n);
void InterpolationFourthOrder(const double* c, double* dst, const double* x0, const double* dx, int32 n);
void InterpolationFourthOrderFloat(const double* c, float* dst, const double* x0, const double* dx,
                                   int32 n);

}  // namespace YVectorPlain

// Volume and pan (-1..1) to the four gains of the pan routines; the vector
// form is taken when YCpuHasSSE is set.
void YTransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                        float volume, float pan);
// The envelope varies within the block, while volume and pan are single values for the whole of
// it; a gliding pan needs shorter blocks.
void YTransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                const float* env, int32 n, float volume, float pan);
// Adds to what the destinations hold, so this is the form for mixing a further source into a bus
// that is already filled.
void YTransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                           float volume, float pan);
void YTransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                   const float* env, int32 n, float volume, float pan);
