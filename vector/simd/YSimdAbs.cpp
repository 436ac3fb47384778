// Absolute values of every processor build: the bits of the value with the
// sign cleared, integers saturated (the most negative value gives the
// largest), read and written with the build's loads and stores and its
// integer absolute values (vector/simd/YSimdOps.h).
#include <cstdint>
#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorBits.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;
using YSimdOps::Aligned16;

// The shared walk of the element-wise integer and mask kernels: single
// elements until the destination's element-aligned bits reach a 16-byte
// boundary, `perLoop` elements per iteration, then halving steps.
template <typename T, typename Op, typename Single>
void Walk(const T* s, T* d, int32_t count, uintptr_t leadMask, int32_t perLoop, Op op, Single single) {
  while (count > 0 && (Address(d) & leadMask) != 0) {
    *d++ = single(*s++);
    --count;
  }
  constexpr int32_t lanes = 16 / sizeof(T);
  const bool dstAligned = Aligned16(d);
  const bool srcAligned = dstAligned && Aligned16(s);
  for (; count >= perLoop; count -= perLoop) {
    for (int32_t v = 0; v < perLoop / lanes; ++v) {
      YSimdOps::Store(d, op(YSimdOps::Load(s, srcAligned)), dstAligned);
      s += lanes;
      d += lanes;
    }
  }
  for (int32_t step = perLoop / 2; step >= 1; step /= 2) {
    if (count < step) continue;
    if (step >= lanes) {
      for (int32_t v = 0; v < step / lanes; ++v) {
        YSimdOps::Store(d, op(YSimdOps::Load(s, srcAligned)), dstAligned);
        s += lanes;
        d += lanes;
      }
    } else {
      for (int32_t i = 0; i < step; ++i) *d++ = single(*s++);
    }
    count -= step;
  }
}

float AbsBits(float x) { return YVecBits::FloatFromBits(YVecBits::Bits(x) & 0x7FFFFFFFu); }
double AbsBits(double x) { return YVecBits::DoubleFromBits(YVecBits::Bits(x) & 0x7FFFFFFFFFFFFFFFull); }

}  // namespace

extern "C" void YSIMD(ownippsAbs_32f)(const float* src, float* dst, int32_t count) {
  const __m128i mask = YSimdOps::AbsMask32();
  Walk<float>(src, dst, count, 12, 16, [mask](__m128i v) { return _mm_and_si128(v, mask); },
              [](float x) { return AbsBits(x); });
}

extern "C" void YSIMD(ownippsAbs_64f)(const double* src, double* dst, int32_t count) {
  const __m128i mask = YSimdOps::AbsMask64();
  Walk<double>(src, dst, count, 8, 8, [mask](__m128i v) { return _mm_and_si128(v, mask); },
               [](double x) { return AbsBits(x); });
}

#if YSIMD_HAS_ABS_64F_IN_PLACE
// The in-place double form only the SSE3 build has.
extern "C" void YSIMD(ownippsAbs_64f_I)(double* v, int32_t count) {
  // Only the high word carries the sign; the low word is left untouched.
  auto* bytes = reinterpret_cast<uint8_t*>(v);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t high;
    std::memcpy(&high, bytes + 8 * static_cast<int64_t>(i) + 4, 4);
    high &= 0x7FFFFFFFu;
    std::memcpy(bytes + 8 * static_cast<int64_t>(i) + 4, &high, 4);
  }
}
#endif

extern "C" void YSIMD(ownippsAbs_16s)(const int16_t* src, int16_t* dst, int32_t count) {
  Walk<int16_t>(
      src, dst, count, 14, 16, [](__m128i v) { return YSimdOps::AbsSaturated16(v); },
      [](int16_t x) { return static_cast<int16_t>(x == INT16_MIN ? INT16_MAX : (x < 0 ? -x : x)); });
}

extern "C" void YSIMD(ownippsAbs_32s)(const int32_t* src, int32_t* dst, int32_t count) {
  Walk<int32_t>(
      src, dst, count, 12, 8, [](__m128i v) { return YSimdOps::AbsSaturated32(v); },
      [](int32_t x) { return x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x); });
}
