// Further row kernels of the image family of the SSE3, SSSE3 and SSE4.1 builds: pattern fills of other pixel
// sizes and the channel copies.
// The SSE2 build's fills (vector/sse2/YSse2ImageKernels.cpp) count bytes
// in 64 bits.
#include <emmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

// Fills `n` bytes (whole pixels of `pixel` bytes) from a pattern that repeats
// the pixel from its first byte and holds `block` + 15 valid bytes (`block`
// being 16 or 48, a whole number of pixels). The head store and the advanced
// pattern pointer keep the pixels in phase; the tail writes whole pixels from
// the end backwards.
void FillRow(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming, int pixel, int block, bool advance) {
  uint8_t* const end = d + n;
  const uint8_t* p = pattern;
  if (n >= (block == 48 ? 48 : 64) && (Address(d) & 15) != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const int32_t k = 16 - static_cast<int32_t>(Address(d) & 15);
    d += k;
    if (advance) p += k;
  }
  __m128i v[3];
  for (int r = 0; r < block / 16; ++r) v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * r));
  const int32_t pass = block == 48 ? 48 : 64;
  bool streamed = false;
  for (; end - d >= pass; d += pass) {
    for (int q = 0; q < pass / 16; ++q) {
      const __m128i value = v[block == 48 ? q : 0];
      if (streaming) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16 * q), value);
        streamed = true;
      } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16 * q), value);
      }
    }
  }
  if (streamed) _mm_sfence();
  for (int q = 0; end - d >= 16; d += 16, ++q) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v[block == 48 ? q : 0]);
  for (uint8_t* q = end - pixel; q + pixel > d; q -= pixel) std::memcpy(q, pattern, static_cast<size_t>(pixel));
}

}  // namespace

extern "C" void YSIMD(owniSet_8u_C1_W7)(const uint8_t* pattern16, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern16, d, n, streaming, 1, 16, false);
}
extern "C" void YSIMD(owniSet_8u_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 3, 48, true);
}
extern "C" void YSIMD(owniSet_16s_C1_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 2, 16, true);
}
extern "C" void YSIMD(owniSet_16s_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 6, 48, true);
}
extern "C" void YSIMD(owniSet_16s_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 8, 16, true);
}
extern "C" void YSIMD(owniSet_32f_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 12, 48, true);
}
extern "C" void YSIMD(owniSet_32f_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming) {
  FillRow(pattern, d, n, streaming, 16, 16, true);
}

extern "C" void YSIMD(owniCopy8u_AC4_W7)(const uint8_t* s, uint8_t* d, int32_t bytes) {
  for (int32_t i = 0; i + 4 <= bytes; i += 4) {
    d[i] = s[i];
    d[i + 1] = s[i + 1];
    d[i + 2] = s[i + 2];
  }
}

extern "C" void YSIMD(owniCopy16s_AC4_W7)(const int16_t* s, int16_t* d, int32_t elements) {
  for (int32_t i = 0; i + 4 <= elements; i += 4) {
    d[i] = s[i];
    d[i + 1] = s[i + 1];
    d[i + 2] = s[i + 2];
  }
}

extern "C" void YSIMD(owniCopy8u_C1C4_W7)(const uint8_t* s, uint8_t* d, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) d[4 * static_cast<int64_t>(i)] = s[i];
}

extern "C" void YSIMD(owniCopy8u_C4C1_W7)(const uint8_t* s, uint8_t* d, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) d[i] = s[4 * static_cast<int64_t>(i)];
}
