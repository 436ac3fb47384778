// Integer-to-float conversions of every processor build. Integers convert
// exactly (the 32-bit source rounds in the caller's mode on every path), so
// the builds differ only in the instructions they have.
#include "vector/YVectorBasics.h"
#include "vector/YVectorLoops.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

using YVecLoops::Form;

// How a misaligned source is read: the SSE2 build has no LDDQU.
constexpr Form kMisalignedSource = YSIMD_HAS_LDDQU ? Form::kSourceLddqu : Form::kSourceUnaligned;

// The shared skeleton: scalar steps until the destination's bits 2 and 3 are
// clear, one loop chosen by alignment, halving tails. `Widen` turns one
// 16-byte source vector into `perLoop / 4` float vectors.
template <typename S, int perLoop, typename Widen, typename Scalar>
YVEC_ALIGNED_LOOPS void Convert(const S* src, float* dst, int32_t len, Widen widen, Scalar scalar) {
  while ((Address(dst) & 12) != 0) {
    *dst++ = scalar(*src++);
    if (--len <= 0) return;
  }
  YVecLoops::WidenBody<kMisalignedSource, perLoop>(src, dst, len, widen, scalar);
}

}  // namespace

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_16s32f)(const int16_t* src, float* dst, int32_t len) {
  Convert<int16_t, 8>(
      src, dst, len,
      [](const int16_t* s, auto form, __m128* out) {
        const __m128i v = YVecLoops::Load<decltype(form)::value>(s);
        __m128i lo, hi;
        YSimdOps::Widen16(v, lo, hi);
        out[0] = _mm_cvtepi32_ps(lo);
        out[1] = _mm_cvtepi32_ps(hi);
      },
      [](int16_t x) { return static_cast<float>(x); });
}

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_16u32f)(const uint16_t* src, float* dst, int32_t len) {
  Convert<uint16_t, 8>(
      src, dst, len,
      [](const uint16_t* s, auto form, __m128* out) {
        const __m128i v = YVecLoops::Load<decltype(form)::value>(s);
        const __m128i z = _mm_setzero_si128();
        out[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, z));
        out[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, z));
      },
      [](uint16_t x) { return static_cast<float>(x); });
}

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_8s32f)(const int8_t* src, float* dst, int32_t len) {
#if !YSIMD_HAS_SSSE3
  // Without the byte shuffle (SSSE3): each byte unpacked to the top of its lane, the
  // shift keeps its sign.
  Convert<int8_t, 16>(
      src, dst, len,
      [](const int8_t* s, auto form, __m128* out) {
        const __m128i v = YVecLoops::Load<decltype(form)::value>(s);
        const __m128i lo = _mm_unpacklo_epi8(v, v);
        const __m128i hi = _mm_unpackhi_epi8(v, v);
        out[0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(lo, lo), 24));
        out[1] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(lo, lo), 24));
        out[2] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(hi, hi), 24));
        out[3] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(hi, hi), 24));
      },
      [](int8_t x) { return static_cast<float>(x); });
#else
  // Byte i of the source fills all of lane i; the shift keeps its sign.
  __m128i first = _mm_cvtsi32_si128(0x03020100);
  first = _mm_unpacklo_epi8(first, first);
  first = _mm_unpacklo_epi8(first, first);
  const __m128i masks[4] = {first, _mm_add_epi8(first, _mm_set1_epi8(4)), _mm_add_epi8(first, _mm_set1_epi8(8)),
                            _mm_add_epi8(first, _mm_set1_epi8(12))};
  Convert<int8_t, 16>(
      src, dst, len,
      [&masks](const int8_t* s, auto form, __m128* out) {
        const __m128i v = YVecLoops::Load<decltype(form)::value>(s);
        for (int k = 0; k < 4; ++k) out[k] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_shuffle_epi8(v, masks[k]), 24));
      },
      [](int8_t x) { return static_cast<float>(x); });
#endif
}

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_8u32f)(const uint8_t* src, float* dst, int32_t len) {
  Convert<uint8_t, 16>(
      src, dst, len,
      [](const uint8_t* s, auto form, __m128* out) {
        const __m128i v = YVecLoops::Load<decltype(form)::value>(s);
        const __m128i z = _mm_setzero_si128();
        const __m128i lo = _mm_unpacklo_epi8(v, z);
        const __m128i hi = _mm_unpackhi_epi8(v, z);
        out[0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z));
        out[1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z));
        out[2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z));
        out[3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z));
      },
      [](uint8_t x) { return static_cast<float>(x); });
}

// Rounds in the SSE unit's current mode on every path (CVTSI2SS and CVTDQ2PS agree).
extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_32s32f)(const int32_t* src, float* dst, int32_t len) {
  Convert<int32_t, 8>(
      src, dst, len,
      [](const int32_t* s, auto form, __m128* out) {
        out[0] = _mm_cvtepi32_ps(YVecLoops::Load<decltype(form)::value>(s));
        out[1] = _mm_cvtepi32_ps(YVecLoops::Load<decltype(form)::value>(s + 4));
      },
      [](int32_t x) { return _mm_cvtss_f32(_mm_cvtsi32_ss(_mm_setzero_ps(), x)); });
}

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownippsCnvrt_32s64f)(const int32_t* src, double* dst, int32_t len) {
  if ((Address(dst) & 8) != 0) {
    *dst++ = static_cast<double>(*src++);
    if (--len <= 0) return;
  }
  const bool aligned = (Address(dst) & 15) == 0;
  for (; len >= 4; len -= 4, src += 4, dst += 4) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2));
    const __m128d a = _mm_cvtepi32_pd(lo);
    const __m128d b = _mm_cvtepi32_pd(hi);
    if (aligned) {
      _mm_store_pd(dst, a);
      _mm_store_pd(dst + 2, b);
    } else {
      _mm_storeu_pd(dst, a);
      _mm_storeu_pd(dst + 2, b);
    }
  }
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<double>(src[i]);
}

extern "C" YVecStatus YSIMD(ippsConvert_16s32f)(const int16_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsCnvrt_16s32f)(src, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsConvert_32s32f)(const int32_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownippsCnvrt_32s32f)(src, dst, len);
  return YVec::kOk;
}
