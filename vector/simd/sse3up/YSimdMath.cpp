// Decimal logarithm and square root of the SSE3 and SSSE3 builds, the
// logarithm of the SSE4.1 build too: a fast path over groups of eight ordinary elements and an
// element routine for the rest.
// The SSE2 build keeps its own (vector/sse2/YSse2Math.cpp): a cubic-
// corrected square root, and a logarithm table that keeps its last residues.
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorMath.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/sse3up/YSimdMathSite.h"
#include "vector/simd/YSimdOps.h"
#include "vector/YVectorBits.h"
#include "vector/YVectorNearestRounding.h"

namespace {

using YVecBits::Bits;
using YVecRounding::NearestRounding;
using YVecBits::FloatFromBits;

// ---- square root ----
#if !YSIMD_SQRT_BY_INSTRUCTION

// The square root's call-site word.
alignas(4) const char kSqrtWord[4] = {0, 0, 0, 0};

// Tested on x times its estimate, so one exponent check finds the inputs SqrtSteps cannot take: a
// negative normal x has a NaN estimate, +infinity times its estimate 0 is NaN, and a subnormal's
// estimate is infinite.
inline bool SqrtOrdinary(float s) { return (Bits(s) & 0x7F800000u) != 0x7F800000u; }

// The six steps from the estimate; `s` is x times the estimate.
inline float SqrtSteps(float x, float y0) {
  const float s = x * y0;
  const float h = 0.5f * y0;
  const float e = 0.5f - h * s;
  const float h2 = h + h * e;
  const float s2 = FloatFromBits(Bits(s + s * e) | (Bits(x) & 0x80000000u));
  // Keeping 8 significant bits makes sHi * sHi exact in a float, so d is the residual s2 * s2 - x
  // without the rounding error of squaring s2 directly. The return line then takes one more step
  // with h2, about 1 / (2 * sqrt(x)).
  const float sHi = FloatFromBits(Bits(s2) & 0xFFFF0000u);
  const float sLo = s2 - sHi;
  const float d = ((sHi * sHi - x) + sHi * sLo) + sLo * s2;
  return s2 - h2 * d;
}

// Zero gets estimate 0 because the instruction would give infinity, and 0 * infinity is NaN.
inline float Estimate(float x) { return x == 0.0f ? 0.0f : _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))); }

// Takes any input. The order of the tests matters: -0 must return before the negative test, which
// would otherwise report it as invalid.
float SqrtElement(float x, const YSimdMath::Site& site) {
  const uint32_t b = Bits(x);
  const uint32_t magnitude = b & 0x7FFFFFFFu;
  if ((b >> 31) == 0 && magnitude >= 0x00800000u && magnitude < 0x7F800000u) return SqrtSteps(x, Estimate(x)) * 1.0f;
  if (magnitude == 0 || b == 0x7F800000u) return x;
  if (b == 0xFF800000u || (magnitude <= 0x7F800000u && (b >> 31) != 0)) {
    site.Warn(YVec::kMathInvalid);
    return FloatFromBits(0xFFC00000u);
  }
  if (magnitude > 0x7F800000u) {
    // The volatile factor keeps the multiplication from being folded away, so a signalling NaN
    // comes back quiet.
    volatile float one = 1.0f;
    return x * one;
  }
  // Scaling by 2^26 makes even the smallest subnormal normal (2^-149 becomes 2^-123), and the root
  // is scaled back by 2^-13: 2^-130 becomes 2^-104, its root 2^-52, the result 2^-65.
  const float scaled = x * 67108864.0f;  // positive subnormal
  return SqrtSteps(scaled, Estimate(scaled)) * 0.0001220703125f;
}
#endif

// ---- decimal logarithm ----

// The logarithm's call-site word.
alignas(4) const char kLog10Word[4] = {0, 0, 0, 0};

struct LogEntry {
  float r, r2, hi, lo;
};

// Built once from its defining rules: r_i = 0.43359375 / (1 + i/128) cut to
// 8 significant bits, hi_i the logarithm of 0.43359375 / r_i (halved from
// i = 64 on) cut to 9 significant bits, lo_i the rest.
struct LogTable {
  // Index 128 is reachable because LogSteps rounds the top mantissa bits up to the nearest 1/128.
  LogEntry e[129];
  LogTable() {
    for (int i = 0; i <= 128; ++i) {
      const double r = Truncate(0.43359375 / (1.0 + i / 128.0), 8);
      const double c = 0.43359375 / r;
      const double l = i < 64 ? std::log10(c) : std::log10(c / 2.0);
      double hi = Truncate(l, 9);
      float lo = static_cast<float>(l - hi);
      // These entries have r equal to 0.43359375 or half of it, so their logarithm is zero. For i
      // = 127, r * 1024 is 222.87, cut to 222, which is the r of i = 128.
      if (i == 0 || i == 127 || i == 128) {
        hi = 0.0;
        lo = 0.0f;
      }
      e[i] = {static_cast<float>(r), static_cast<float>(r), static_cast<float>(hi), lo};
    }
  }
  static double Truncate(double v, int bits) {
    if (v == 0.0) return 0.0;
    int exponent;
    std::frexp(v, &exponent);
    const double scale = std::ldexp(1.0, bits - exponent);
    return std::trunc(v * scale) / scale;
  }
};

const LogTable& Table() {
  static const LogTable table;
  return table;
}

// One signed comparison accepts just the positive normal finite values: 0x00800000 wraps to the
// most negative integer, 0x7F7FFFFF gives -16777217 and passes, +infinity gives -16777216 and
// fails, as do zeros, subnormals, negatives and NaNs.
inline bool LogOrdinary(uint32_t b) { return static_cast<int32_t>(b - 0x80800000u) < -16777216; }

// Computes e * log10(2) + log10(w / 2^k), k being 1 from entry 64 on, minus `correction`. Needs a
// positive normal finite x.
float LogSteps(float x, float correction) {
  const LogEntry* table = Table().e;
  const uint32_t b = Bits(x);
  const uint32_t i = ((b & 0x7F8000u) + 0x8000u) >> 16;
  const float w = FloatFromBits((b & 0x7FFFFFu) | 0x3F800000u);
  // The bias raises the exponent at mantissa 0x3F8000, exactly where i reaches 64 and the table's
  // logarithms are halved; the two must change together. For 1.5, i is 64 and e is 1, giving
  // log10(2) + log10(0.75).
  const int32_t ei = static_cast<int32_t>(b - 0x3F3F8000u) >> 23;
  // Integer to float without a conversion: 0x4B400000 is the pattern of 12582912.0f, whose last
  // bit is worth 1, so adding ei to the pattern adds ei to the value, negative ei included.
  const float e = FloatFromBits(static_cast<uint32_t>(ei + 0x4B400000)) - 12582912.0f;
  const float wHi = FloatFromBits(Bits(w) & 0xFFFF8000u);
  const float wLo = w - wHi;
  const LogEntry& t = table[i];
  // Exact: wHi has 9 significant bits and r has 8, so the product fits a float.
  const float a = wHi * t.r - 0.43359375f;
  float bb = wLo * t.r;
  const float tt = bb + a;
  // log10(2) is split into 0.3125, whose product with e is exact, and a small negative rest that
  // goes into lo.
  float h = a + (e * 0.3125f + t.hi);
  const float lo = e * -0.011470003984868526f + t.lo;
  // Occurs for x close to 1, where e and the entry's logarithm are zero. For x = 1 every term is
  // zero and the result is exactly 0.
  if (lo == 0.0f) {
    h = h + bb;
    bb = 0.0f;
  }
  // p holds only what the logarithm adds to tt: 0.43359375 is close to 1 / ln(10), so tt itself,
  // carried by a and bb, is already nearly the answer.
  const float p =
      ((FloatFromBits(0xC04498E8u) * tt + FloatFromBits(0x3FE3509Fu)) * tt + FloatFromBits(0xBF93D797u)) * tt +
      FloatFromBits(0x3AD3D366u);
  return ((((tt * p) + lo) + bb) - correction) + h;
}

float LogElement(float x, const YSimdMath::Site& site) {
  const uint32_t b = Bits(x);
  if (LogOrdinary(b)) return LogSteps(x, 0.0f);
  const uint32_t magnitude = b & 0x7FFFFFFFu;
  if (magnitude == 0) {
    site.Warn(YVec::kMathDivideByZero);
    return -INFINITY;
  }
  if (magnitude > 0x7F800000u) {
    volatile float one = 1.0f;
    volatile float dropped = x * one;  // raises invalid for a signalling NaN
    (void)dropped;
    return x;
  }
  if (b == 0x7F800000u) return x;
  if ((b >> 31) != 0) {
    site.Warn(YVec::kMathInvalid);
    return FloatFromBits(0xFFC00000u);
  }
  // Scaled by 2^23 to become normal; the correction takes 23 * log10(2), about 6.9237, off again.
  return LogSteps(x * 8388608.0f, FloatFromBits(0x40DD8EDEu));  // positive subnormal
}

}  // namespace

// Raises the floating-point exception flag that matches `code` by doing such an operation;
// volatile keeps it from being computed at compile time. The other arguments are ignored, so
// vmldError can pass nulls.
extern "C" int32_t YSIMD(vmlsError)(int32_t code, int32_t, const float*, const float*, float*, float*, const char*) {
  volatile double a = 0.0, b = 0.0;
  switch (code) {
    case YVec::kMathInvalid: a = 0.0; b = 0.0; a = a / b; break;
    case YVec::kMathDivideByZero: a = 1.0; b = 0.0; a = a / b; break;
    case YVec::kMathOverflow: a = 1.7976931348623157e308; a = a * a; break;
    case YVec::kMathUnderflow: a = 2.2250738585072014e-308; a = a * a; break;
    default: break;
  }
  return code;
}

extern "C" int32_t YSIMD(vmldError)(int32_t code, int32_t index, const double*, const double*, double*, double*,
                                const char* context) {
  return YSIMD(vmlsError)(code, index, nullptr, nullptr, nullptr, nullptr, context);
}

// The SSE4.1 build's square root is its own (vector/sse41/YSse41Sqrt.cpp).
#if !YSIMD_SQRT_BY_INSTRUCTION
extern "C" YVecStatus YSIMD(ippsSqrt_32f_A24)(const float* src, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  NearestRounding rounding;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    __m128 x[2], s[2], y[2];
    bool ordinary = true;
    for (int v = 0; v < 2; ++v) {
      x[v] = _mm_loadu_ps(src + i + 4 * v);
      // The vector form of Estimate: lanes holding zero get estimate 0.
      y[v] = _mm_andnot_ps(_mm_cmpeq_ps(x[v], _mm_setzero_ps()), _mm_rsqrt_ps(x[v]));
      s[v] = _mm_mul_ps(x[v], y[v]);
      const __m128i exponent = _mm_and_si128(_mm_castps_si128(s[v]), _mm_set1_epi32(0x7F800000));
      // One failing lane sends all eight elements through SqrtElement, which sorts them singly.
      ordinary = ordinary && _mm_movemask_epi8(_mm_cmpeq_epi32(exponent, _mm_set1_epi32(0x7F800000))) == 0;
    }
    alignas(16) float xs[8], ys[8];
    _mm_store_ps(xs, x[0]);
    _mm_store_ps(xs + 4, x[1]);
    _mm_store_ps(ys, y[0]);
    _mm_store_ps(ys + 4, y[1]);
    float out[8];
    for (int k = 0; k < 8; ++k)
      out[k] = ordinary ? SqrtSteps(xs[k], ys[k])
                        : SqrtElement(xs[k], {&status, i + k, src, src, dst, kSqrtWord, YSIMD(vmlsError)});
    std::memcpy(dst + i, out, sizeof out);  // after the loads: the destination may be the source
  }
  for (; i < len; ++i) {
    const float x = src[i];
    const float y0 = Estimate(x);
    dst[i] = SqrtOrdinary(x * y0) ? SqrtSteps(x, y0)
                                  : SqrtElement(x, {&status, i, src, src, dst, kSqrtWord, YSIMD(vmlsError)});
  }
  return status;
}
#endif

extern "C" YVecStatus YSIMD(ippsLog10_32f_A24)(const float* src, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  NearestRounding rounding;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    float x[8];
    // Copied before anything is stored, so dst may be src.
    std::memcpy(x, src + i, sizeof x);
    bool ordinary = true;
    for (float v : x) ordinary = ordinary && LogOrdinary(Bits(v));
    float out[8];
    for (int k = 0; k < 8; ++k)
      out[k] = ordinary ? LogSteps(x[k], 0.0f)
                        : LogElement(x[k], {&status, i + k, src, src, dst, kLog10Word, YSIMD(vmlsError)});
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < len; ++i) dst[i] = LogElement(src[i], {&status, i, src, src, dst, kLog10Word, YSIMD(vmlsError)});
  return status;
}
