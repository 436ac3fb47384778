#pragma once
#include <cstddef>
#include <cstdint>

#include "vector/YVectorTypes.h"

// The plain loops the primitives are measured against, compiled on their own
// with the compiler's full vectorisation (see bench/vector/CMakeLists.txt), so
// that they are the loops a program would get from the compiler, not scalar
// ones.
namespace YVecBench {
void SetLoop(float value, float* d, size_t n);
void MulCLoop(float value, float* d, size_t n);
void MultiplyLoop(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d, size_t n);
void ConvertLoop(const int16_t* s, float* d, size_t n);
// Dot products as a user writes them for speed, with several partial sums,
// each in the order of a build of ours so that the two give the same bits:
// eight sums, the generic build's order when b is 16-byte aligned; sixteen
// sums, the SSE builds' order when both sources are.
float DotEightSums(const float* a, const float* b, size_t n);
float DotSixteenSums(const float* a, const float* b, size_t n);
}  // namespace YVecBench
