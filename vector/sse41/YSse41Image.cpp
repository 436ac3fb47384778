/*
 * Fills rows with a repeated pixel and copies rows whole, under a mask or by channel. The unmasked
 * fills differ only in the pixel size they hand to FillPixels, and the plain copies go through
 * p8_ownsCopy_8u. No state is kept between calls. Lengths change unit from kernel to kernel:
 * unmasked fills count bytes, three-channel masked kernels count pixels, and the four-channel
 * 16-bit copy counts elements.
 */
#include "vector/sse41/YSse41Image.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "vector/sse41/YSse41Basics.h"

namespace {

// Fills bytes with the pattern's first `pixel` bytes repeated, storing a
// 48-byte run that holds whole pixels of every size used here.
void FillPixels(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int pixel) {
  // 48 bytes is a whole number of 1-, 2-, 3-, 4-, 6-, 8-, 12- and 16-byte pixels.
  uint8_t run[48];
  // Every 48-byte store starts on a pixel boundary because the run ends on one: with 6-byte pixels
  // run[47] is pattern[5], and the next store begins again at pattern[0].
  for (int i = 0; i < 48; ++i) run[i] = pattern[i % pixel];
  int64_t i = 0;
  // The 64-bit index keeps i + 48 from overflowing for any 32-bit length; a zero or negative
  // length writes nothing.
  for (; i + 48 <= bytes; i += 48) {
    for (int k = 0; k < 48; k += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + k)));
    }
  }
  // The position is a multiple of 48 here, so the tail restarts at run[0]. For 100 bytes the loop
  // above writes 96 and this one 4.
  for (int k = 0; i < bytes; ++i, ++k) dst[i] = run[k];
}

}  // namespace

extern "C" void p8_owniCopy8uas(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t rowBytes,
                                int32_t rows) {
  // Steps are in bytes and are widened before the multiplication, so a large image does not
  // overflow 32 bits; a negative step walks the rows backwards.
  for (int32_t r = 0; r < rows; ++r) {
    p8_ownsCopy_8u(src + static_cast<std::ptrdiff_t>(r) * srcStep, dst + static_cast<std::ptrdiff_t>(r) * dstStep,
                   rowBytes);
  }
}

// The fourth argument is ignored, so both values of the streaming flag take the same path.
extern "C" void p8_owniSet_8u_C1_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 1); }
extern "C" void p8_owniSet_8u_C3_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 3); }
extern "C" void p8_owniSet_8u_C4_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 4); }
extern "C" void p8_owniSet_16s_C1_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 2); }
// Pixel sizes are in bytes: three 16-bit channels make 6.
extern "C" void p8_owniSet_16s_C3_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 6); }
extern "C" void p8_owniSet_16s_C4_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 8); }
extern "C" void p8_owniSet_32f_C3_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 12); }
extern "C" void p8_owniSet_32f_C4_W7(const uint8_t* p, uint8_t* d, int32_t n, int32_t) { FillPixels(p, d, n, 16); }

extern "C" void p8_owniSet_8u_C1M_W7(const uint8_t* pattern, uint8_t* dst, int32_t length, const uint8_t* mask) {
  for (int32_t i = 0; i < length; ++i)
    if (mask[i] != 0) dst[i] = pattern[0];
}

extern "C" void p8_owniSet_8u_C3M_W7(const uint8_t* pattern, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  // One mask byte governs three destination bytes: mask[2] decides dst[6] to dst[8].
  for (int32_t i = 0; i < pixels; ++i)
    if (mask[i] != 0) std::memcpy(dst + 3 * static_cast<std::ptrdiff_t>(i), pattern, 3);
}

extern "C" void p8_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int32_t length, int32_t) {
  p8_ownsCopy_8u(src, dst, length);
}

extern "C" void p8_owniCopy_8u_C1M_W7(const uint8_t* src, uint8_t* dst, int32_t length, const uint8_t* mask) {
  for (int32_t i = 0; i < length; ++i)
    if (mask[i] != 0) dst[i] = src[i];
}

extern "C" void p8_owniCopy_8u_C3M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask) {
  for (int32_t i = 0; i < pixels; ++i) {
    if (mask[i] != 0) std::memcpy(dst + 3 * static_cast<std::ptrdiff_t>(i), src + 3 * static_cast<std::ptrdiff_t>(i), 3);
  }
}

extern "C" void p8_owniCopy8u_AC4_W7(const uint8_t* src, uint8_t* dst, int32_t bytes) {
  const __m128i keep = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int32_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Byte 3 is rewritten with the value just loaded, so a concurrent write to that channel could
    // be lost.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(keep, s)));
  }
  // Writes three bytes per pixel and ignores an incomplete one: of 23 bytes, 16 go through the
  // vector loop, one pixel follows and the last 3 are left.
  for (; i + 4 <= bytes; i += 4) std::memcpy(dst + i, src + i, 3);
}

extern "C" void p8_owniCopy16s_AC4_W7(const int16_t* src, int16_t* dst, int32_t count) {
  // Six bytes are three 16-bit elements; a count of 10 handles two pixels and leaves the last two
  // elements.
  for (int32_t i = 0; i + 4 <= count; i += 4) std::memcpy(dst + i, src + i, 6);
}

extern "C" void p8_owniCopy8u_C1C4_W7(const uint8_t* src, uint8_t* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[4 * static_cast<std::ptrdiff_t>(i)] = src[i];
}

extern "C" void p8_owniCopy8u_C4C1_W7(const uint8_t* src, uint8_t* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[4 * static_cast<std::ptrdiff_t>(i)];
}
