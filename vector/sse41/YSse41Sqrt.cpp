// The SSE4.1 build's square root, its own: correctly rounded by the
// processor's square-root instruction, where the SSE3 and SSSE3 builds refine
// an estimate (vector/simd/sse3up/YSimdMath.cpp, which this build compiles
// for its logarithm).
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstring>

#include "vector/YVectorMath.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

namespace {

// Passed to the error routine as the call site; never written.
const char kSqrtSite[4] = {0, 0, 0, 0};

constexpr uint32_t kDefaultNaN = 0xFFC00000u;

// Round to nearest with flush-to-zero off for the call. The caller's control
// bits come back afterwards; exception flags raised meanwhile are kept, so a
// warning's invalid-operation flag reaches the caller.
class NearestMode {
 public:
  NearestMode() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ & ~(0x6000u | 0x8000u)); }
  ~NearestMode() { _mm_setcsr((saved_ & ~0x3Fu) | (_mm_getcsr() & 0x3Fu)); }
  NearestMode(const NearestMode&) = delete;
  NearestMode& operator=(const NearestMode&) = delete;

 private:
  uint32_t saved_;
};

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

float SqrtElement(const float* src, float* dst, int32_t index, int32_t* status) {
  uint32_t bits;
  std::memcpy(&bits, src + index, 4);
  const float x = FromBits(bits);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude > 0x7F800000u) {
    volatile float one = 1.0f;
    return x * one;  // a signalling NaN comes back quiet
  }
  if (magnitude == 0) return x;
  if ((bits & 0x80000000u) != 0) {
    *status = YVec::kMathInvalid;
    p8_vmlsError(YVec::kMathInvalid, index, src, src, dst, dst, kSqrtSite);
    return FromBits(kDefaultNaN);
  }
  return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));  // +inf stays +inf, denormals rooted directly
}

}  // namespace

// Correctly rounded roots by the processor's square-root instruction, four at
// a time; a block holding anything but positive normal floats goes element by
// element.
extern "C" YVecStatus p8_ippsSqrt_32f_A24(const float* src, float* dst, int32_t len) {
  if (len < 1) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  NearestMode mode;
  int32_t status = YVec::kOk;
  int32_t i = 0;
  const __m128i bias = _mm_set1_epi32(static_cast<int32_t>(0x80800000u));
  const __m128i limit = _mm_set1_epi32(-0x01000000);
  for (; len - i >= 4; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    const __m128 roots = _mm_sqrt_ps(x);
    // Patterns 0x00800000 to 0x7F7FFFFF land below -0x01000000 after the bias.
    const __m128i shifted = _mm_sub_epi32(_mm_castps_si128(x), bias);
    const int bad = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(shifted, _mm_sub_epi32(limit, _mm_set1_epi32(1)))));
    if (bad == 0) {
      _mm_storel_pi(reinterpret_cast<__m64*>(dst + i), roots);
      _mm_storeh_pi(reinterpret_cast<__m64*>(dst + i + 2), roots);
    } else {
      for (int32_t k = i; k < i + 4; ++k) dst[k] = SqrtElement(src, dst, k, &status);
    }
  }
  for (; i < len; ++i) dst[i] = SqrtElement(src, dst, i, &status);
  return status;
}
