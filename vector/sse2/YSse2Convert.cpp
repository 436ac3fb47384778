// Kept apart from the SSSE3 conversions: four lanes at a time under one MXCSR
// scope that puts back the caller's whole register, where the SSSE3 build goes
// lane by lane and restores only when rounding or the invalid flag changed.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBits.h"
#include "vector/sse2/YSse2Kernels.h"

// Floating point to integer with a scale factor, a chosen rounding and
// saturation. Every element goes through the same four-lane code; the last
// 1 to 3 elements are staged through a zero-padded block.

namespace {

constexpr uint32_t kRoundingField = 0x6000;
constexpr uint32_t kInvalidFlag = 0x0001;

// 2^-sf formed in single precision by repeated halving or doubling.
float Multiplier(int32_t sf) {
  volatile float m = 1.0f;
  if (sf > 0)
    for (int32_t i = 0; i < sf; ++i) m = m * 0.5f;
  else
    for (int32_t i = 0; i < -sf; ++i) m = m * 2.0f;
  return m;
}

// Saves the caller's MXCSR, selects rounding to nearest when the rounding
// conversion is asked for, and on leaving puts the caller's value back
// (flags raised by the call included) and reports whether the call raised
// or met the invalid-operation flag.
class MxcsrScope {
 public:
  explicit MxcsrScope(int32_t roundMode) : saved_(_mm_getcsr()) {
    if (roundMode != 0 && (saved_ & kRoundingField) != 0) _mm_setcsr(saved_ & 0x9FBFu);
  }
  bool Finish() {
    const uint32_t now = _mm_getcsr();
    if (now != saved_) _mm_setcsr(saved_);
    return (now & kInvalidFlag) != 0;
  }

 private:
  uint32_t saved_;
};

inline __m128i Convert(__m128 y, int32_t roundMode) { return roundMode != 0 ? _mm_cvtps_epi32(y) : _mm_cvttps_epi32(y); }

// One block of four floats to four 32-bit lanes ready for packing.
template <typename Op>
void Run(const float* src, void* dst, int32_t len, int32_t elementBytes, int32_t roundMode, int32_t sf, Op op) {
  const bool scale = sf != 0;
  const __m128 mult = _mm_set1_ps(scale ? Multiplier(sf) : 1.0f);
  auto* out = static_cast<uint8_t*>(dst);
  int32_t i = 0;
  for (; i + 4 <= len; i += 4) {
    __m128 y = _mm_loadu_ps(src + i);
    if (scale) y = _mm_mul_ps(y, mult);
    op(y, roundMode, out + static_cast<size_t>(i) * elementBytes, 4);
  }
  if (i < len) {
    float block[4] = {0, 0, 0, 0};
    std::memcpy(block, src + i, static_cast<size_t>(len - i) * 4);
    __m128 y = _mm_loadu_ps(block);
    if (scale) y = _mm_mul_ps(y, mult);
    op(y, roundMode, out + static_cast<size_t>(i) * elementBytes, len - i);
  }
}

template <typename T>
void StoreLanes(const void* lanes, uint8_t* out, int32_t count) {
  std::memcpy(out, lanes, static_cast<size_t>(count) * sizeof(T));
}

inline bool IsNaN32(float x) { return (YVecBits::Bits(x) & 0x7FFFFFFFu) > 0x7F800000u; }

template <typename T>
void RepairNaNs(const float* src, T* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i)
    if (IsNaN32(src[i])) dst[i] = 0;
}

}  // namespace

extern "C" void w7_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  Run(src, dst, len, 1, roundMode, sf, [](__m128 y, int32_t mode, uint8_t* out, int32_t count) {
    const __m128i w = Convert(_mm_min_ps(y, _mm_set1_ps(127.0f)), mode);
    const __m128i p16 = _mm_packs_epi32(w, w);
    const __m128i p8 = _mm_packs_epi16(p16, p16);
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), p8);
    StoreLanes<int8_t>(lanes, out, count);
  });
  if (scope.Finish()) RepairNaNs(src, dst, len);
}

extern "C" void w7_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  Run(src, dst, len, 1, roundMode, sf, [](__m128 y, int32_t mode, uint8_t* out, int32_t count) {
    const __m128i w = Convert(_mm_min_ps(y, _mm_set1_ps(255.0f)), mode);
    const __m128i p16 = _mm_packs_epi32(w, w);
    const __m128i p8 = _mm_packus_epi16(p16, p16);
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), p8);
    StoreLanes<uint8_t>(lanes, out, count);
  });
  if (scope.Finish()) RepairNaNs(src, dst, len);
}

extern "C" void w7_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  Run(src, dst, len, 2, roundMode, sf, [](__m128 y, int32_t mode, uint8_t* out, int32_t count) {
    const __m128i w = Convert(_mm_min_ps(y, _mm_set1_ps(32767.0f)), mode);
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_packs_epi32(w, w));
    StoreLanes<int16_t>(lanes, out, count);
  });
  if (scope.Finish()) RepairNaNs(src, dst, len);
}

// max(y, 0) turns NaN into 0; the biased signed packing saturates to 0..65535,
// and values of 2^31 and more, which convert to the most negative integer,
// wrap to a large positive number and land on 65535.
extern "C" void w7_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  Run(src, dst, len, 2, roundMode, sf, [](__m128 y, int32_t mode, uint8_t* out, int32_t count) {
    const __m128i w = _mm_add_epi32(Convert(_mm_max_ps(y, _mm_setzero_ps()), mode), _mm_set1_epi32(-32768));
    const __m128i p = _mm_xor_si128(_mm_packs_epi32(w, w), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), p);
    StoreLanes<uint16_t>(lanes, out, count);
  });
  scope.Finish();
}

// Lanes whose value is 2^31 or more convert to the most negative integer;
// flipping every bit of them gives the largest one.
extern "C" void w7_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  Run(src, dst, len, 4, roundMode, sf, [](__m128 y, int32_t mode, uint8_t* out, int32_t count) {
    const __m128i w = Convert(y, mode);
    const __m128i over = _mm_cmpgt_epi32(_mm_castps_si128(y), _mm_set1_epi32(0x4EFFFFFF));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(w, over));
    StoreLanes<int32_t>(lanes, out, count);
  });
  if (scope.Finish()) RepairNaNs(src, dst, len);
}

extern "C" void w7_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf) {
  MxcsrScope scope(roundMode);
  const bool scale = sf != 0;
  const __m128d mult = _mm_set1_pd(static_cast<double>(scale ? Multiplier(sf) : 1.0f));
  const __m128d upper = _mm_set1_pd(2147483647.0);
  for (int32_t i = 0; i < len; i += 2) {
    const int32_t count = len - i >= 2 ? 2 : 1;
    __m128d y = count == 2 ? _mm_loadu_pd(src + i) : _mm_set_sd(src[i]);
    if (scale) y = _mm_mul_pd(y, mult);
    y = _mm_min_pd(y, upper);
    const __m128i w = roundMode != 0 ? _mm_cvtpd_epi32(y) : _mm_cvttpd_epi32(y);
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), w);
    std::memcpy(dst + i, lanes, static_cast<size_t>(count) * 4);
  }
  if (scope.Finish()) {
    for (int32_t i = 0; i < len; ++i)
      if ((YVecBits::Bits(src[i]) & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull) dst[i] = 0;
  }
}
