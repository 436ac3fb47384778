// Absolute values of every processor build: the bits of the value with the
// sign cleared, integers saturated (the most negative value gives the
// largest). The SSE3 build reads unaligned vectors with its own load; the
// builds without the absolute-value instructions (SSE2, SSE3) take the
// integer magnitudes through sign masks.
#include <emmintrin.h>
#if YSIMD_BUILD == YSIMD_SSE3
#include <pmmintrin.h>
#elif YSIMD_BUILD != YSIMD_SSE2
#include <tmmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorBits.h"
#include "vector/simd/YSimdBuild.h"

#if YSIMD_BUILD == YSIMD_SSE2
#include "vector/sse2/YVectorSse2.h"
#else
#include "vector/ssse3/YSsse3Kernels.h"
#endif

namespace {

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline __m128i LoadVector(const void* p, bool aligned) {
#if YSIMD_BUILD == YSIMD_SSE3
  return aligned ? _mm_load_si128(static_cast<const __m128i*>(p)) : _mm_lddqu_si128(static_cast<const __m128i*>(p));
#else
  return aligned ? _mm_load_si128(static_cast<const __m128i*>(p)) : _mm_loadu_si128(static_cast<const __m128i*>(p));
#endif
}

inline void StoreVector(void* p, __m128i v, bool aligned) {
  if (aligned) {
    _mm_store_si128(static_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  }
}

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
      StoreVector(d, op(LoadVector(s, srcAligned)), dstAligned);
      s += lanes;
      d += lanes;
    }
  }
  for (int32_t step = perLoop / 2; step >= 1; step /= 2) {
    if (count < step) continue;
    if (step >= lanes) {
      for (int32_t v = 0; v < step / lanes; ++v) {
        StoreVector(d, op(LoadVector(s, srcAligned)), dstAligned);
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
  const __m128i mask = _mm_set1_epi32(0x7FFFFFFF);
  Walk<float>(src, dst, count, 12, 16, [mask](__m128i v) { return _mm_and_si128(v, mask); },
              [](float x) { return AbsBits(x); });
}

extern "C" void YSIMD(ownippsAbs_64f)(const double* src, double* dst, int32_t count) {
  const __m128i mask = _mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll);
  Walk<double>(src, dst, count, 8, 8, [mask](__m128i v) { return _mm_and_si128(v, mask); },
               [](double x) { return AbsBits(x); });
}

#if YSIMD_BUILD == YSIMD_SSE3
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

#if YSIMD_BUILD == YSIMD_SSE2 || YSIMD_BUILD == YSIMD_SSE3
extern "C" void YSIMD(ownippsAbs_16s)(const int16_t* src, int16_t* dst, int32_t count) {
  Walk<int16_t>(
      src, dst, count, 14, 16,
      [](__m128i v) {
        const __m128i sign = _mm_srai_epi16(v, 15);
        return _mm_subs_epi16(_mm_xor_si128(v, sign), sign);
      },
      [](int16_t x) { return static_cast<int16_t>(x == INT16_MIN ? INT16_MAX : (x < 0 ? -x : x)); });
}

extern "C" void YSIMD(ownippsAbs_32s)(const int32_t* src, int32_t* dst, int32_t count) {
  const __m128i most = _mm_set1_epi32(INT32_MIN);
  Walk<int32_t>(
      src, dst, count, 12, 8,
      [most](__m128i v) {
        const __m128i sign = _mm_srai_epi32(v, 31);
        const __m128i r = _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
        return _mm_add_epi32(r, _mm_cmpeq_epi32(r, most));  // the most negative value saturates
      },
      [](int32_t x) { return x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x); });
}
#else
extern "C" void YSIMD(ownippsAbs_16s)(const int16_t* src, int16_t* dst, int32_t count) {
  const __m128i floor = _mm_set1_epi16(-32767);
  Walk<int16_t>(
      src, dst, count, 14, 16, [floor](__m128i v) { return _mm_abs_epi16(_mm_max_epi16(v, floor)); },
      [](int16_t x) { return static_cast<int16_t>(x == INT16_MIN ? INT16_MAX : (x < 0 ? -x : x)); });
}

extern "C" void YSIMD(ownippsAbs_32s)(const int32_t* src, int32_t* dst, int32_t count) {
  Walk<int32_t>(
      src, dst, count, 12, 8,
      [](__m128i v) {
        const __m128i r = _mm_abs_epi32(v);
        return _mm_xor_si128(r, _mm_srai_epi32(r, 31));  // only the most negative value stays negative
      },
      [](int32_t x) { return x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x); });
}
#endif
