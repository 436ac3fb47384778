// Masked row kernels of the image family of the SSE3, SSSE3 and SSE4.1 builds: a pixel changes only where its
// mask byte is nonzero; blocks whose mask bytes are all zero are not touched.
// The SSE2 build's masked fills (vector/sse2/YSse2ImageKernels.cpp) take
// the value itself rather than a replicated pattern.
#include <emmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

namespace {

// Blocks of 16 mask bytes are tested at once: all clear skips the block, all
// set copies it whole, a mixed block changes only the selected pixels.
void MaskedRow(const uint8_t* src, size_t srcStride, uint8_t* dst, int32_t count, const uint8_t* mask, size_t pixel) {
  int32_t i = 0;
  for (; count - i >= 16; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const int bits = _mm_movemask_epi8(_mm_adds_epu8(m, _mm_set1_epi8(0x7F)));
    if (bits == 0) continue;
    if (bits == 0xFFFF && srcStride == pixel) {
      std::memcpy(dst + i * pixel, src + i * pixel, 16 * pixel);
      continue;
    }
    for (int k = 0; k < 16; ++k)
      if (bits & (1 << k)) std::memcpy(dst + (i + k) * pixel, src + (i + k) * srcStride, pixel);
  }
  for (; i < count; ++i)
    if (mask[i]) std::memcpy(dst + i * pixel, src + i * srcStride, pixel);
}

}  // namespace

extern "C" void YSIMD(owniCopy_8u_C1M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(s, 1, d, count, mask, 1);
}
extern "C" void YSIMD(owniSet_8u_C1M_W7)(const uint8_t* pattern16, uint8_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(pattern16, 0, d, count, mask, 1);
}
extern "C" void YSIMD(owniCopy_8u_C3M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(s, 3, d, count, mask, 3);
}
extern "C" void YSIMD(owniSet_8u_C3M_W7)(const uint8_t* pattern24, uint8_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(pattern24, 0, d, count, mask, 3);
}
extern "C" void YSIMD(owniCopy_16s_C1M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(s), 2, reinterpret_cast<uint8_t*>(d), count, mask, 2);
}
extern "C" void YSIMD(owniSet_16s_C1M_W7)(const int16_t* pattern8, int16_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(pattern8), 0, reinterpret_cast<uint8_t*>(d), count, mask, 2);
}
extern "C" void YSIMD(owniCopy_16s_C3M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(s), 6, reinterpret_cast<uint8_t*>(d), count, mask, 6);
}
extern "C" void YSIMD(owniSet_16s_C3M_W7)(const int16_t value[3], int16_t* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(value), 0, reinterpret_cast<uint8_t*>(d), count, mask, 6);
}
extern "C" void YSIMD(owniCopy_32f_C1M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(s), 4, reinterpret_cast<uint8_t*>(d), count, mask, 4);
}
extern "C" void YSIMD(owniSet_32f_C1M_W7)(const float* value, float* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(value), 0, reinterpret_cast<uint8_t*>(d), count, mask, 4);
}
extern "C" void YSIMD(owniCopy_32f_C3M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(s), 12, reinterpret_cast<uint8_t*>(d), count, mask, 12);
}
extern "C" void YSIMD(owniSet_32f_C3M_W7)(const float* pattern24, float* d, int32_t count, const uint8_t* mask) {
  MaskedRow(reinterpret_cast<const uint8_t*>(pattern24), 0, reinterpret_cast<uint8_t*>(d), count, mask, 12);
}
