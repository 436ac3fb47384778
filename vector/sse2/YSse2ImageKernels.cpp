// Kept apart from the SSSE3 image kernels: the fills count bytes in 64 bits and
// the masked fills take the value itself, where the SSSE3 kernels take 32-bit
// counts and a replicated pattern.
#include <emmintrin.h>

#include <cstring>

#include "vector/sse2/YSse2Kernels.h"

// The further image kernels: fills of other pixel layouts, alpha-keeping and
// channel copies, and masked copies and fills (a pixel is written where its
// mask byte is not 0).

namespace {

// Byte i of the run is byte i mod `pixel` of the pattern, so the channel
// order follows the destination's start whatever its alignment.
void FillRun(const uint8_t* pattern, int pixel, uint8_t* dst, int64_t bytes, int32_t streaming) {
  const int period = (pixel == 3 || pixel == 6 || pixel == 12) ? 48 : 16;  // whole pixels per block group
  int64_t i = 0;
  // Head: single bytes until the destination is 16-byte aligned.
  for (; i < bytes && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = pattern[i % pixel];
  if (bytes - i >= period) {
    __m128i v[3];
    // Each 16-byte store starts at offset i + 16k, whose phase is (i + 16k) mod pixel.
    for (int k = 0; k < period / 16; ++k) {
      uint8_t phased[16];
      for (int b = 0; b < 16; ++b) phased[b] = pattern[(i + 16 * k + b) % pixel];
      v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(phased));
    }
    for (; bytes - i >= period; i += period) {
      for (int k = 0; k < period / 16; ++k) {
        auto* out = reinterpret_cast<__m128i*>(dst + i + 16 * k);
        if (streaming)
          _mm_stream_si128(out, v[k]);
        else
          _mm_store_si128(out, v[k]);
      }
    }
    if (streaming) _mm_sfence();
  }
  for (; i < bytes; ++i) dst[i] = pattern[i % pixel];
}

template <int kPixel>
void MaskedCopy(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  for (int32_t p = 0; p < pixels; ++p)
    if (mask[p] != 0) std::memcpy(dst + static_cast<size_t>(p) * kPixel, src + static_cast<size_t>(p) * kPixel, kPixel);
}

template <int kPixel>
void MaskedSet(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  for (int32_t p = 0; p < pixels; ++p)
    if (mask[p] != 0) std::memcpy(dst + static_cast<size_t>(p) * kPixel, value, kPixel);
}

}  // namespace

extern "C" void w7_owniSet_8u_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 1, dst, bytes, streaming);
}
extern "C" void w7_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 3, dst, bytes, streaming);
}
extern "C" void w7_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 2, dst, bytes, streaming);
}
extern "C" void w7_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 6, dst, bytes, streaming);
}
extern "C" void w7_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 8, dst, bytes, streaming);
}
extern "C" void w7_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 12, dst, bytes, streaming);
}
extern "C" void w7_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming) {
  FillRun(pattern, 16, dst, bytes, streaming);
}

// Channels 0 to 2 of every pixel; channel 3 of the destination stays.
extern "C" void w7_owniCopy8u_AC4_W7(const uint8_t* src, uint8_t* dst, int32_t values) {
  for (int32_t i = 0; i < values; ++i)
    if (i % 4 != 3) dst[i] = src[i];
}
extern "C" void w7_owniCopy16s_AC4_W7(const int16_t* src, int16_t* dst, int32_t values) {
  for (int32_t i = 0; i < values; ++i)
    if (i % 4 != 3) dst[i] = src[i];
}

extern "C" void w7_owniCopy8u_C1C4_W7(const uint8_t* src, uint8_t* dst, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) dst[4 * static_cast<size_t>(i)] = src[i];
}
extern "C" void w7_owniCopy8u_C4C1_W7(const uint8_t* src, uint8_t* dst, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) dst[i] = src[4 * static_cast<size_t>(i)];
}

extern "C" void w7_owniCopy_8u_C1M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<1>(src, dst, pixels, mask);
}
extern "C" void w7_owniSet_8u_C1M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<1>(value, dst, pixels, mask);
}
extern "C" void w7_owniCopy_8u_C3M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<3>(src, dst, pixels, mask);
}
extern "C" void w7_owniSet_8u_C3M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<3>(value, dst, pixels, mask);
}
extern "C" void w7_owniCopy_16s_C1M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<2>(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniSet_16s_C1M_W7(int16_t value, int16_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<2>(reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniCopy_16s_C3M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<6>(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniSet_16s_C3M_W7(const int16_t* value, int16_t* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<6>(reinterpret_cast<const uint8_t*>(value), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniCopy_32f_C1M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<4>(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniSet_32f_C1M_W7(float value, float* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<4>(reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniCopy_32f_C3M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask) {
  MaskedCopy<12>(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
extern "C" void w7_owniSet_32f_C3M_W7(const float* value, float* dst, int32_t pixels, const uint8_t* mask) {
  MaskedSet<12>(reinterpret_cast<const uint8_t*>(value), reinterpret_cast<uint8_t*>(dst), pixels, mask);
}
