// Float to integer conversions with a scale factor, a rounding mode and
// saturation. Every element takes the same steps whatever its position, so the
// blocking (four lanes, then tails run through the same four-lane code on a
// copy) never changes a result.
#include <emmintrin.h>

#include <cstring>

#include "vector/sse41/YSse41Convert.h"


namespace {

constexpr uint32_t kRoundingField = 0x6000;
constexpr uint32_t kInvalidFlag = 0x1;
constexpr uint32_t kNearestNoDaz = 0x9FBF;
constexpr uint32_t kNoDaz = 0xFFBF;

// 2^-scaleFactor by repeated halving or doubling in single precision, in the
// caller's environment (before the kernel touches the rounding mode).
float ScaleMultiplier(int32_t scaleFactor) {
  volatile float m = 1.0f;
  if (scaleFactor > 0) {
    for (int32_t i = 0; i < scaleFactor; ++i) m = m * 0.5f;
  } else {
    for (int32_t i = 0; i < -scaleFactor; ++i) m = m * 2.0f;
  }
  return m;
}

// Rounding control for the call: truncating conversions leave the register
// alone; rounding ones need round-to-nearest and set it (denormals-are-zero
// off) only when the caller's field says otherwise. The caller's field comes
// back on exit, the whole register when the call changed the field or raised
// a new invalid-operation flag.
class ConversionMode {
 public:
  explicit ConversionMode(bool rounding) : saved_(_mm_getcsr()) {
    if (rounding && (saved_ & kRoundingField) != 0) _mm_setcsr(saved_ & kNearestNoDaz);
  }
  // Returns whether a NaN may have been met (the invalid flag was set).
  bool Finish() {
    const uint32_t now = _mm_getcsr();
    if (((now ^ saved_) & (kRoundingField | kInvalidFlag)) != 0) _mm_setcsr(saved_ & kNoDaz);
    return (now & kInvalidFlag) != 0;
  }

 private:
  uint32_t saved_;
};

bool IsNaN(float x) {
  uint32_t b;
  std::memcpy(&b, &x, 4);
  return (b & 0x7FFFFFFFu) > 0x7F800000u;
}

bool IsNaN(double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  const uint32_t hi = static_cast<uint32_t>(b >> 32) & 0x7FFFFFFFu;
  const uint32_t lo = static_cast<uint32_t>(b);
  return hi > 0x7FF00000u || (hi == 0x7FF00000u && lo != 0);
}

enum class Kind { k8s, k8u, k16s, k16u, k32s };

// Four singles to four 32-bit lanes holding the saturated results.
template <Kind K>
__m128i Convert4(__m128 v, bool scaled, __m128 multiplier, bool rounding) {
  if (scaled) v = _mm_mul_ps(v, multiplier);
  switch (K) {
    case Kind::k8s: v = _mm_min_ps(v, _mm_set1_ps(127.0f)); break;  // a NaN gives the bound
    case Kind::k8u: v = _mm_min_ps(v, _mm_set1_ps(255.0f)); break;
    case Kind::k16s: v = _mm_min_ps(v, _mm_set1_ps(32767.0f)); break;
    case Kind::k16u: v = _mm_max_ps(v, _mm_setzero_ps()); break;  // NaN and -0 give +0
    case Kind::k32s: break;
  }
  __m128i n = rounding ? _mm_cvtps_epi32(v) : _mm_cvttps_epi32(v);
  switch (K) {
    case Kind::k16u:
      n = _mm_sub_epi32(n, _mm_set1_epi32(32768));
      break;
    case Kind::k32s:
      // 2^31 and above, +inf and positive NaNs convert to the minimum; flipping
      // its bits gives the maximum.
      n = _mm_xor_si128(n, _mm_cmpgt_epi32(_mm_castps_si128(v), _mm_set1_epi32(0x4EFFFFFF)));
      break;
    default:
      break;
  }
  return n;
}

template <Kind K, typename Out>
void Store4(__m128i n, Out* out) {
  alignas(16) Out lanes[16 / sizeof(Out) > 4 ? 16 / sizeof(Out) : 4];
  switch (K) {
    case Kind::k8s:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_packs_epi16(_mm_packs_epi32(n, n), n));
      break;
    case Kind::k8u:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_packus_epi16(_mm_packs_epi32(n, n), n));
      break;
    case Kind::k16s:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_packs_epi32(n, n));
      break;
    case Kind::k16u:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes),
                       _mm_xor_si128(_mm_packs_epi32(n, n), _mm_set1_epi16(static_cast<int16_t>(0x8000))));
      break;
    case Kind::k32s:
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), n);
      break;
  }
  std::memcpy(out, lanes, 4 * sizeof(Out));
}

template <Kind K, typename Out>
void ConvertFloats(const float* src, Out* dst, int32_t len, int32_t rndMode, int32_t scaleFactor) {
  const bool scaled = scaleFactor != 0;
  const __m128 multiplier = _mm_set1_ps(scaled ? ScaleMultiplier(scaleFactor) : 1.0f);
  const bool rounding = rndMode != 0;
  ConversionMode mode(rounding);
  int32_t i = 0;
  for (; len - i >= 4; i += 4) Store4<K>(Convert4<K>(_mm_loadu_ps(src + i), scaled, multiplier, rounding), dst + i);
  if (i < len) {
    // The tail through the same steps on a copy; the padding lanes are zeros,
    // which raise no flag.
    float in[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Out out[4];
    const int32_t rest = len - i;
    std::memcpy(in, src + i, static_cast<size_t>(rest) * sizeof(float));
    Store4<K>(Convert4<K>(_mm_loadu_ps(in), scaled, multiplier, rounding), out);
    std::memcpy(dst + i, out, static_cast<size_t>(rest) * sizeof(Out));
  }
  const bool maybeNaN = mode.Finish();
  if (K != Kind::k16u && maybeNaN) {
    for (int32_t k = 0; k < len; ++k)
      if (IsNaN(src[k])) dst[k] = 0;
  }
}

}  // namespace

extern "C" void p8_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t rndMode,
                                          int32_t scaleFactor) {
  ConvertFloats<Kind::k8s>(src, dst, len, rndMode, scaleFactor);
}
extern "C" void p8_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t rndMode,
                                          int32_t scaleFactor) {
  ConvertFloats<Kind::k8u>(src, dst, len, rndMode, scaleFactor);
}
extern "C" void p8_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t rndMode,
                                           int32_t scaleFactor) {
  ConvertFloats<Kind::k16s>(src, dst, len, rndMode, scaleFactor);
}
extern "C" void p8_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t rndMode,
                                           int32_t scaleFactor) {
  ConvertFloats<Kind::k16u>(src, dst, len, rndMode, scaleFactor);
}
extern "C" void p8_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t rndMode,
                                           int32_t scaleFactor) {
  ConvertFloats<Kind::k32s>(src, dst, len, rndMode, scaleFactor);
}

extern "C" void p8_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t rndMode,
                                           int32_t scaleFactor) {
  const bool scaled = scaleFactor != 0;
  const __m128d multiplier = _mm_set1_pd(scaled ? static_cast<double>(ScaleMultiplier(scaleFactor)) : 1.0);
  const bool rounding = rndMode != 0;
  const __m128d top = _mm_set1_pd(2147483647.0);
  ConversionMode mode(rounding);
  auto convert2 = [&](__m128d v) {
    if (scaled) v = _mm_mul_pd(v, multiplier);
    v = _mm_min_pd(v, top);
    return rounding ? _mm_cvtpd_epi32(v) : _mm_cvttpd_epi32(v);
  };
  int32_t i = 0;
  for (; len - i >= 2; i += 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), convert2(_mm_loadu_pd(src + i)));
  if (i < len) dst[i] = _mm_cvtsi128_si32(convert2(_mm_set_sd(src[i])));
  if (mode.Finish()) {
    for (int32_t k = 0; k < len; ++k)
      if (IsNaN(src[k])) dst[k] = 0;
  }
}
