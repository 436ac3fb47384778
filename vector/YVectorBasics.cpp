/*
 * Implements the generic build of elementary float, complex and four-byte-pixel operations. The
 * public functions validate pointers and counts, turn element counts into 64-bit byte counts, and
 * then loop themselves or hand over to unchecked helpers that copy and fill raw bytes. Copies and
 * fills move bit patterns, so NaN payloads and signs survive, while the dot and complex products
 * use ordered arithmetic to fix which NaN comes out. The dispatch macro after a function adds its
 * table, bare-name entry and weak processor slots; a function without that line is reached by its
 * px_ name. The functions keep no state between calls.
 */
#include "vector/YVectorBasics.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "vector/YVectorOrderedAdd.h"

namespace {

// Widens before multiplying: 600,000,000 doubles are 4,800,000,000 bytes, which a 32-bit product
// could not hold.
constexpr int64_t Bytes(int32_t count, int64_t elementSize) { return static_cast<int64_t>(count) * elementSize; }

// The copy through memcpy avoids reading a float through an integer pointer, which the aliasing
// rules forbid.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

// ---- helpers ----

extern "C" void px_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t bytes) {
  if (bytes <= 0) return;
  const uintptr_t s = reinterpret_cast<uintptr_t>(src);
  const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
  // The gap must exceed the length, so ranges that merely touch (16 bytes, 16 apart) take the byte
  // loop too, with the same result. Equal addresses also fail both tests.
  const bool apart = (d > s && static_cast<uint64_t>(bytes) < d - s) || (s > d && static_cast<uint64_t>(bytes) < s - d);
  if (bytes > 6 && apart) {
    int64_t i = 0;
    // Single bytes bring dst to a 16-byte boundary: an address ending in hex 5 takes 11 of them.
    // The i < bytes test ends the loop early when the range is shorter than that.
    while (i < bytes && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0) {
      dst[i] = src[i];
      ++i;
    }
    // Only dst is aligned by now; src may sit at any address, which memcpy accepts.
    for (; i + 16 <= bytes; i += 16) std::memcpy(dst + i, src + i, 16);
    for (; i < bytes; ++i) dst[i] = src[i];
    return;
  }
  // Short or overlapping ranges: strictly forwards, one byte at a time, so a
  // destination above the source repeats the source's leading bytes.
  volatile uint8_t* out = dst;
  // The volatile accesses keep the compiler from widening this loop or replacing it with a library
  // copy, either of which could change what an overlapping copy produces.
  const volatile uint8_t* in = src;
  for (int64_t i = 0; i < bytes; ++i) out[i] = in[i];
}

// A remainder shorter than the pattern stays unwritten: 10 bytes get two patterns and the last 2
// keep their contents. Because memcpy does the storing, dst needs no alignment.
extern "C" void px_ownsSet_32s(uint32_t pattern, void* dst, int64_t bytes) {
  auto* out = static_cast<uint8_t*>(dst);
  for (int64_t i = 0; i + 4 <= bytes; i += 4) std::memcpy(out + i, &pattern, 4);
}

extern "C" void px_ownsSet_64s(uint32_t patternLow, uint32_t patternHigh, void* dst, int64_t bytes) {
  const uint64_t pattern = (static_cast<uint64_t>(patternHigh) << 32) | patternLow;
  auto* out = static_cast<uint8_t*>(dst);
  for (int64_t i = 0; i + 8 <= bytes; i += 8) std::memcpy(out + i, &pattern, 8);
}

// The test must come before the cast, since a negative count would become an enormous size_t.
extern "C" void px_ownsZero_8u(uint8_t* dst, int64_t bytes) {
  if (bytes > 0) std::memset(dst, 0, static_cast<size_t>(bytes));
}

// Sums and products name their operands in the order that decides which of
// two NaNs comes out (the first's), see vector/YVectorOrderedAdd.h.
extern "C" void px_DotProd_32f(const float* a, const float* b, int32_t n, float* dp) {
  if (n <= 0) {
    *dp = 0.0f;
    return;
  }
  // Only b's address steers the split below, so equal data at another address may be summed in
  // another grouping and differ in the last bits.
  const uintptr_t address = reinterpret_cast<uintptr_t>(b);
  // Counts the elements before b reaches a 16-byte boundary: a remainder of 4 gives (16 - 4) / 4 =
  // 3. For an address that is no multiple of 4 the count means nothing, and the next test sends
  // that case to the scalar loop.
  const int32_t head = (address % 16 == 0) ? 0 : static_cast<int32_t>((16 - address % 16) / 4);
  float sum = 0.0f;
  if (address % 4 != 0 || n < head + 8) {
    for (int32_t i = 0; i < n; ++i) sum = YVecOrderedAdd(sum, YVecOrderedMul(a[i], b[i]));
    *dp = sum;
    return;
  }
  // Ends the vector part on a whole number of eights after the head. With n = 21 and head = 3, 18
  // % 8 = 2 gives end = 19: elements 3 to 18 go through the registers and 19 and 20 through the
  // tail loop.
  const int32_t end = n - (n - head) % 8;
  float s = 0.0f;
  // The head's sum becomes the starting value of lane 0 of p, so it enters the total with the
  // vector part.
  for (int32_t i = 0; i < head; ++i) s = YVecOrderedAdd(s, YVecOrderedMul(a[i], b[i]));
  // Lane k of p gathers the products of elements k of each 8, of q those of
  // elements 4 + k.
  __m128 p = _mm_setr_ps(s, 0.0f, 0.0f, 0.0f);
  __m128 q = _mm_setzero_ps();
  // b + i is 16-byte aligned: the multiplication reads it itself.
  for (int32_t i = head; i < end; i += 8) {
    // Elements of a need an unaligned load, because the head loop aligned b alone.
    p = YVecOrderedAdd(p, YVecOrderedMulAligned(_mm_loadu_ps(a + i), b + i));
    q = YVecOrderedAdd(q, YVecOrderedMulAligned(_mm_loadu_ps(a + i + 4), b + i + 4));
  }
  // (r2 + r3) + (r0 + r1) of the lanes r of p + q, in registers.
  const __m128 r = YVecOrderedAdd(p, q);
  sum = _mm_cvtss_f32(
      YVecOrderedAddSs(YVecOrderedAddSs(YVecLane<2>(r), YVecLane<3>(r)), YVecOrderedAddSs(r, YVecLane<1>(r))));
  // At most 7 elements remain, added one by one to the folded sum.
  for (int32_t i = end; i < n; ++i) sum = YVecOrderedAdd(sum, YVecOrderedMul(a[i], b[i]));
  *dp = sum;
}

// ---- copy, move, set, zero ----

extern "C" YVecStatus px_ippsCopy_32f(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Inherits the helper's forward copy, so an overlapping dst above src repeats leading elements;
  // px_ippsMove_32f is the one that preserves them.
  px_ownsCopy_8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), Bytes(len, 4));
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsCopy_32f, (const float* src, float* dst, int32_t len), (src, dst, len))

extern "C" YVecStatus px_ippsCopy_64f(const double* src, double* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  px_ownsCopy_8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), Bytes(len, 8));
  return YVec::kOk;
}

// Picks the direction from the addresses, so overlapping ranges keep their contents. Moving 1, 2,
// 3 up by one element leaves 1, 1, 2, 3, where px_ippsCopy_32f would leave 1, 1, 1, 1. Equal
// pointers fall through both branches and return success with nothing written.
extern "C" YVecStatus px_ippsMove_32f(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const auto* in = reinterpret_cast<const uint8_t*>(src);
  auto* out = reinterpret_cast<uint8_t*>(dst);
  const int64_t bytes = Bytes(len, 4);
  if (in > out) {
    px_ownsCopy_8u(in, out, bytes);  // forwards is safe when the source lies above
  } else if (in < out) {
    std::memmove(out, in, static_cast<size_t>(bytes));
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMove_32f, (const float* src, float* dst, int32_t len), (src, dst, len))

extern "C" YVecStatus px_ippsZero_32f(float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  px_ownsZero_8u(reinterpret_cast<uint8_t*>(dst), Bytes(len, 4));
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsZero_32f, (float* dst, int32_t len), (dst, len))

extern "C" YVecStatus px_ippsZero_64f(double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  px_ownsZero_8u(reinterpret_cast<uint8_t*>(dst), Bytes(len, 8));
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsZero_8u(uint8_t* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  px_ownsZero_8u(dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsSet_32f(float value, float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Passing the bits rather than the number stores -0.0f as 0x80000000.
  px_ownsSet_32s(FloatBits(value), dst, Bytes(len, 4));
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsSet_32f, (float value, float* dst, int32_t len), (value, dst, len))

extern "C" YVecStatus px_ippsSet_64f(double value, double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // The helper joins the halves again: 1.0 travels as low 0 and high 0x3FF00000.
  px_ownsSet_64s(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), dst, Bytes(len, 8));
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsSet_64f, (double value, double* dst, int32_t len), (value, dst, len))

// ---- conversion ----

extern "C" YVecStatus px_ippsConvert_16s32f(const int16_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Each 16-bit value is exact in a float. The output element is twice as wide, so the buffers
  // must not start at the same address: dst[0] would cover src[0] and src[1].
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsConvert_16s32f, (const int16_t* src, float* dst, int32_t len), (src, dst, len))

// The conversion rounds in the SSE unit's current rounding mode.
extern "C" YVecStatus px_ippsConvert_32s32f(const int32_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Magnitudes above 2^24 may not be exact: 16777217 becomes 16777216 when rounding to nearest.
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<float>(src[i]);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsConvert_32s32f, (const int32_t* src, float* dst, int32_t len), (src, dst, len))

// ---- absolute value, reversal, scaling ----

extern "C" YVecStatus px_ippsAbs_32f(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Clearing the top bit turns -2.5f (0xC0200000) into 2.5f (0x40200000) and -0 into +0; a NaN
  // loses its sign but keeps its payload.
  for (int32_t i = 0; i < len; ++i) dst[i] = BitsFloat(FloatBits(src[i]) & 0x7FFFFFFFu);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsAbs_32f, (const float* src, float* dst, int32_t len), (src, dst, len))

extern "C" YVecStatus px_ippsAbs_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  for (int32_t i = 0; i < len; ++i) srcDst[i] = BitsFloat(FloatBits(srcDst[i]) & 0x7FFFFFFFu);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsAbs_32f_I, (float* srcDst, int32_t len), (srcDst, len))

extern "C" YVecStatus px_ippsFlip_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Stops at half the length, as going further would swap the pairs back. Of 5 elements, 0 and 4
  // then 1 and 3 trade places and element 2 stays.
  for (int32_t i = 0; i < len / 2; ++i) {
    const float t = srcDst[i];
    srcDst[i] = srcDst[len - 1 - i];
    srcDst[len - 1 - i] = t;
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsFlip_32f_I, (float* srcDst, int32_t len), (srcDst, len))

extern "C" YVecStatus px_ippsMulC_32f_I(float value, float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Multiplying by one is skipped, leaving the stored bits untouched.
  if (value == 1.0f) return YVec::kOk;
  // The comparison also holds for -0.0f, and negative elements end as +0 rather than -0. A NaN
  // factor fails both comparisons and reaches the loop.
  if (value == 0.0f) return px_ippsZero_32f(srcDst, len);  // infinities and NaNs become +0 too
  for (int32_t i = 0; i < len; ++i) srcDst[i] = srcDst[i] * value;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMulC_32f_I, (float value, float* srcDst, int32_t len), (value, srcDst, len))

// ---- complex ----

extern "C" YVecStatus px_ippsMul_32fc(const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst,
                                      int32_t len) {
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  for (int32_t i = 0; i < len; ++i) {
    const YVecComplex32f a = src1[i];  // both read first: dst may be either source
    const YVecComplex32f b = src2[i];
    // Of two NaNs a product gives b's part, the sum its first product's.
    const float re = YVecOrderedMul(b.re, a.re) - YVecOrderedMul(b.im, a.im);
    // With a = 1 + 2i and b = 3 + 4i, re is 3 - 8 = -5 and im is 4 + 6 = 10.
    const float im = YVecOrderedAdd(YVecOrderedMul(b.im, a.re), YVecOrderedMul(b.re, a.im));
    dst[i].re = re;
    dst[i].im = im;
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMul_32fc,
                      (const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst, int32_t len),
                      (src1, src2, dst, len))

extern "C" YVecStatus px_ippsMagnitude_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  for (int32_t i = 0; i < len; ++i) {
    // Squaring in double keeps large parts finite: 3e20 squared is 9e40, beyond the float range
    // but far inside that of double.
    const double re = src[i].re;
    const double im = src[i].im;
    dst[i] = static_cast<float>(std::sqrt(re * re + im * im));
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMagnitude_32fc, (const YVecComplex32f* src, float* dst, int32_t len),
                      (src, dst, len))

extern "C" YVecStatus px_ippsPhase_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  for (int32_t i = 0; i < len; ++i) {
    // The imaginary part goes first, giving an angle from -pi to pi: -1 + 0i yields pi, and 0 + 0i
    // yields 0 rather than an error.
    dst[i] = static_cast<float>(std::atan2(static_cast<double>(src[i].im), static_cast<double>(src[i].re)));
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsPhase_32fc, (const YVecComplex32f* src, float* dst, int32_t len),
                      (src, dst, len))

// ---- dot product ----

extern "C" YVecStatus px_ippsDotProd_32f(const float* src1, const float* src2, int32_t len, float* dp) {
  if (!src1 || !src2 || !dp) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  px_DotProd_32f(src1, src2, len, dp);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsDotProd_32f, (const float* src1, const float* src2, int32_t len, float* dp),
                      (src1, src2, len, dp))

// ---- image regions of four bytes per pixel ----

extern "C" YVecStatus px_ippiCopy_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         YVecSize roiSize) {
  if (!src || !dst) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t rowBytes = Bytes(roiSize.width, 4);
  for (int32_t r = 0; r < roiSize.height; ++r) {
    // Steps are byte distances between row starts: at width 3 and step 16, 12 bytes are copied and
    // 4 left alone. Widening r first keeps 40,000 rows of 65,536 bytes from overflowing 32 bits,
    // and a negative step walks towards lower addresses.
    px_ownsCopy_8u(src + static_cast<std::ptrdiff_t>(r) * srcStep, dst + static_cast<std::ptrdiff_t>(r) * dstStep, rowBytes);
  }
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippiCopy_8u_C4R,
                      (const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, YVecSize roiSize),
                      (src, srcStep, dst, dstStep, roiSize))

extern "C" YVecStatus px_ippiSet_8u_C4R(const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize) {
  if (!dst || !value) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  uint32_t pattern;
  // Copying the four bytes as they lie in memory keeps value[0] first in each pixel, whatever the
  // byte order.
  std::memcpy(&pattern, value, 4);
  const int64_t rowBytes = Bytes(roiSize.width, 4);
  for (int32_t r = 0; r < roiSize.height; ++r) px_ownsSet_32s(pattern, dst + static_cast<std::ptrdiff_t>(r) * dstStep, rowBytes);
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippiSet_8u_C4R,
                      (const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize),
                      (value, dst, dstStep, roiSize))
