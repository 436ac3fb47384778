// Power of the SSE4.1 build: the natural logarithm of the base in double,
// times the exponent, then a fast float exponential for products well inside
// the float range and a careful double one for everything else.
#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "vector/YVectorMath.h"

extern "C" int32_t p8_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                                float* dst2, const char* context);

namespace {

// Passed to the error routine as the call site; never written.
const char kPowSite[4] = {0, 0, 0, 0};

constexpr double kLn2 = 0.69314718055994529;
// Close to -1/2 and 1/3, the series coefficients of ln(1 + t), slightly adjusted.
constexpr double kC2 = -0.49999999999924227;
constexpr double kC3 = 0.33333333333238757;
// kR is 128 / ln 2 and kQ its inverse; they split a product into steps of 1/128 of a power of two.
constexpr double kR = 184.66496523378731;
constexpr double kQ = 0.0054152123481245725;
constexpr double kP3 = 0.16666666666666666;
constexpr double kE23 = 9744803446.2489033;
// Limits on the upper word of |z|. The first is about 87.33 and keeps the power of two in FastExp
// a normal float; the second is about 708.4 and does the same for the double in Careful.
constexpr uint32_t kFastLimitHigh = 0x4055D55Cu;
constexpr uint32_t kCarefulLimitHigh = 0x4086232Bu;
constexpr uint32_t kDefaultNaN = 0xFFC00000u;

inline uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}
inline float FromBits(uint32_t b) {
  float v;
  std::memcpy(&v, &b, 4);
  return v;
}
inline uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}
inline double FromBits64(uint64_t b) {
  double v;
  std::memcpy(&v, &b, 8);
  return v;
}

// For the logarithm, a[j] is ln(1 + j/256) and b[j] the reciprocal of 1 + j/256; entry 256 is
// needed because rounding can carry j that far. For the exponential, e, g and fraction describe
// 2^(i/128).
struct PowTables {
  double a[257], b[257];
  float e[128], g[128];
  uint64_t fraction[128];
};

const PowTables& Tables() {
  static PowTables t;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int j = 0; j <= 256; ++j) {
      t.a[j] = double(log1pl(j / 256.0L));
      t.b[j] = 1.0 / (1.0 + j / 256.0);
    }
    for (int i = 0; i < 128; ++i) {
      const long double v = exp2l(i / 128.0L);
      float e = float(v);
      // Steps back when rounding went up, so e never exceeds the true value and g, the relative
      // remainder, is not negative.
      if ((long double)e > v) e = std::nextafter(e, 0.0f);
      t.e[i] = e;
      t.g[i] = float((v - (long double)e) / (long double)e);
      // The values lie in [1, 2), so the fraction bits alone identify them; Careful puts its own
      // exponent on top.
      t.fraction[i] = Bits(double(v)) & 0x000FFFFFFFFFFFFFull;
    }
  });
  return t;
}

// Selects round to nearest without flush-to-zero for its lifetime, which the nearbyint calls and
// denormal results depend on. The register is written only if the caller's mode differs. The
// destructor restores the control bits but keeps the exception flags raised meanwhile.
class NearestMode {
 public:
  NearestMode() : saved_(_mm_getcsr()) {
    if ((saved_ & 0xE000u) != 0) _mm_setcsr(saved_ & ~0xE000u);
  }
  ~NearestMode() {
    if ((saved_ & 0xE000u) != 0) _mm_setcsr((saved_ & ~0x3Fu) | (_mm_getcsr() & 0x3Fu));
  }
  NearestMode(const NearestMode&) = delete;
  NearestMode& operator=(const NearestMode&) = delete;

 private:
  uint32_t saved_;
};

// j, e and t of the logarithm for a positive normal double.
struct Reduced {
  int j;
  double e, t;
};

inline Reduced Reduce(double v, const PowTables& tab) {
  const uint64_t bits = Bits(v);
  const uint64_t f = bits & 0x000FFFFFFFFFFFFFull;
  // Rounds the significand to the nearest 1/256, which keeps |t| within about 1/512. For v = 3 the
  // significand is 1.5, so j = 128, e = 1 and t = 0, and the logarithm becomes ln 2 + ln 1.5.
  const int j = int(((f >> 43) + 1) >> 1);
  const double u = FromBits64(f | 0x3FF0000000000000ull);
  const double e = double(int((bits >> 52) & 0x7FF) - 1023);
  const double t = (u - (1.0 + j / 256.0)) * tab.b[j];
  return {j, e, t};
}

inline double Ln(double v, const PowTables& tab) {
  const Reduced r = Reduce(v, tab);
  return (((kC3 * r.t + kC2) * r.t) * r.t + r.t) + (r.e * kLn2 + tab.a[r.j]);
}

inline uint32_t HighOfAbs(double z) { return uint32_t((Bits(z) >> 32) & 0x7FFFFFFFu); }

// The product y ln x of a fast element, or NaN when the element is not fast.
inline bool Fast(float x, float y, const PowTables& tab, double* z) {
  const uint32_t bx = Bits(x);
  // The unsigned wrap lets one comparison reject zeros, denormals, negatives, infinities and NaNs;
  // only positive normal bases pass.
  if (bx - 0x00800000u >= 0x7F000000u) return false;
  if (std::isnan(y)) return false;
  *z = double(y) * Ln(double(x), tab);
  // An infinite y needs no test of its own: the product is then infinite or NaN, and its upper
  // word exceeds the limit.
  return HighOfAbs(*z) <= kFastLimitHigh;
}

float FastExp(double z, const PowTables& tab) {
  // Writes e^z as 2^n * 2^(i/128) * e^r with small r. For z = 1, k is 185, so n = 1, i = 57 and r
  // is about -0.0018.
  const double k = std::nearbyint(z * kR);
  const float r = float(z - k * kQ);
  const int64_t ki = int64_t(k);
  // The mask and the arithmetic shift agree for negative k: -1 gives i = 127 and n = -1, which is
  // 127/128 - 1 = -1/128.
  const int i = int(ki & 127);
  const int64_t n = ki >> 7;
  const float s = FromBits(uint32_t(n + 127) << 23);
  return ((((r * r) * 0.5f) + (tab.g[i] + r)) * tab.e[i] + tab.e[i]) * s;
}

enum class Kind { kNotInteger, kOdd, kEven };

// Zeros, infinities, NaNs and magnitudes below 1 count as not integer; from 2^24 upwards every
// float is even.
Kind Classify(float y) {
  const uint32_t a = Bits(y) & 0x7FFFFFFFu;
  if (a < 0x3F800000u || a >= 0x7F800000u) return Kind::kNotInteger;
  if (a >= 0x4B800000u) return Kind::kEven;
  // Moves the units bit to bit 23 and any fractional bits below it. For 3 the result is
  // 0x80800000, odd; for 2.5 it is 0x80400000, whose low bits show a fraction. For 1 the lowest
  // exponent bit stands in for the implicit leading one.
  const uint32_t shifted = a << ((a >> 23) - 127);
  if ((shifted & 0x7FFFFFu) != 0) return Kind::kNotInteger;
  return (shifted & 0x800000u) != 0 ? Kind::kOdd : Kind::kEven;
}

// Records the warning and hands back the given result, so the remaining elements are still
// computed; later elements never reset the status.
float Warn(const float* x, const float* y, float* dst, int32_t index, int32_t* status, float result) {
  *status = YVec::kMathInvalid;
  p8_vmlsError(YVec::kMathInvalid, index, x, y, dst, dst, kPowSite);
  return result;
}

float Careful(const float* xs, const float* ys, float* dst, int32_t index, int32_t* status, const PowTables& tab) {
  const float x = xs[index], y = ys[index];
  const uint32_t bx = Bits(x), by = Bits(y);
  const uint32_t ax = bx & 0x7FFFFFFFu, ay = by & 0x7FFFFFFFu;
  const bool special = ay >= 0x7F800000u || ay == 0 || ax >= 0x7F800000u || ax == 0;
  const Kind kind = Classify(y);
  const bool odd = kind == Kind::kOdd;
  if (special || (bx >> 31 && kind == Kind::kNotInteger)) {
    // The order of these tests decides the result: an exponent of 0 and a base of 1 give 1 even
    // when the other operand is NaN, so they must precede the NaN returns.
    if (ay == 0) return 1.0f;
    if (bx == 0x3F800000u) return 1.0f;
    if (bx == 0xBF800000u && ay == 0x7F800000u) return 1.0f;
    if (ax > 0x7F800000u) return x;
    if (ay > 0x7F800000u) return y;
    if (ax == 0 && by == 0xFF800000u) return Warn(xs, ys, dst, index, status, INFINITY);
    if (ay == 0x7F800000u) {
      const bool up = by == 0x7F800000u;
      // Bases of 1 and -1 have already returned, so what remains is strictly above or below 1 in
      // magnitude.
      if (ax > 0x3F800000u) return up ? INFINITY : 0.0f;
      return up ? 0.0f : INFINITY;
    }
    const bool positive = (by >> 31) == 0;
    if (bx == 0x7F800000u) return positive ? INFINITY : 0.0f;
    if (bx == 0) return positive ? 0.0f : Warn(xs, ys, dst, index, status, INFINITY);
    if (bx == 0xFF800000u) return positive ? (odd ? -INFINITY : INFINITY) : (odd ? -0.0f : 0.0f);
    if (bx == 0x80000000u) {
      if (positive) return odd ? -0.0f : 0.0f;
      return Warn(xs, ys, dst, index, status, odd ? -INFINITY : INFINITY);
    }
    // Only a negative finite base with a non-integer exponent gets this far.
    return Warn(xs, ys, dst, index, status, FromBits(kDefaultNaN));
  }
  // A negative base has an integer exponent by now, so the power of |x| is computed and the sign
  // applied last: -2 to the power 3 is -(2^3).
  const double sign = (bx >> 31) && odd ? -1.0 : 1.0;
  const float a = FromBits(ax);
  double v = a;
  double adj = 0.0;
  if (ax < 0x00800000u) {
    // A denormal base is multiplied by e^23 and 23 is taken off its logarithm, which leaves ln x
    // unchanged.
    v = double(a) * kE23;
    adj = 23.0;
  }
  const Reduced r = Reduce(v, tab);
  const double l = ((r.t + ((kC3 * r.t + kC2) * r.t) * r.t) + (r.e * kLn2 + tab.a[r.j])) - adj;
  const double z = double(y) * l;
  double result;
  if (HighOfAbs(z) > kCarefulLimitHigh) {
    // The large pattern is a finite double far above the float range, so it turns into infinity
    // when narrowed at the return.
    result = z < 0 ? 0.0 : FromBits64(0x7F8000007F800000ull);
  } else {
    const double k = std::nearbyint(z * kR);
    const double rr = z - k * kQ;
    const double p = ((rr * kP3 + 0.5) * rr) * rr + rr;
    const int64_t ki = int64_t(k);
    // Joins the exponent and the stored fraction into 2^(k/128); the limit tested above keeps the
    // exponent field at 1 or more.
    const double t = FromBits64((uint64_t((ki >> 7) + 1023) << 52) | tab.fraction[ki & 127]);
    result = t + p * t;
  }
  return float(result * sign);
}

}  // namespace

// Blocks of eight go through the fast exponential only when all eight are
// fast; otherwise the whole block takes the careful route, so a result may
// depend on its neighbours by the last bit. Each block is read whole before
// it is written.
extern "C" YVecStatus p8_ippsPow_32f_A24(const float* src1, const float* src2, float* dst, int32_t len) {
  if (len < 1) return YVec::kBadLength;
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  const PowTables& tab = Tables();
  NearestMode mode;
  int32_t status = YVec::kOk;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    double z[8];
    bool fast = true;
    // Stops at the first element that is not fast; the rest of z then stays unset and is not read.
    for (int k = 0; k < 8 && fast; ++k) fast = Fast(src1[i + k], src2[i + k], tab, &z[k]);
    if (fast) {
      float out[8];
      for (int k = 0; k < 8; ++k) out[k] = FastExp(z[k], tab);
      std::memcpy(dst + i, out, sizeof out);
    } else {
      for (int k = 0; k < 8; ++k) dst[i + k] = Careful(src1, src2, dst, i + k, &status, tab);
    }
  }
  for (; i < len; ++i) {
    double z;
    // The tail chooses a route for each element alone, without regard to its neighbours.
    dst[i] = Fast(src1[i], src2[i], tab, &z) ? FastExp(z, tab) : Careful(src1, src2, dst, i, &status, tab);
  }
  return status;
}
