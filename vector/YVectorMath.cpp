/*
 * Computes log10, square root and power of float vectors in double arithmetic. Special values of
 * an element are settled first; the rest is split into exponent and mantissa, brought near a table
 * point, and finished by a short polynomial or iteration before the rounding to float. The vector
 * entry points check their arguments, build the shared tables, hold the x87 unit at 53 bits for
 * the loop and keep the last error code. Those codes come from px_vmlsError, which also raises the
 * matching exception; later elements are still computed.
 */
#include "vector/YVectorMath.h"

#include <fpu_control.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/YProcessor.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/YVectorBits.h"

namespace {

using YVecBits::Bits;
using YVecBits::DoubleFromBits;

// Biased exponent without the sign: 1.0 gives 1023, zero and subnormals give 0, infinities and
// NaNs 0x7FF.
inline int ExponentField(double v) { return int((Bits(v) >> 52) & 0x7FF); }

// 2^e for a normal exponent, built from its bits.
inline double Pow2(int e) { return DoubleFromBits(uint64_t(e + 1023) << 52); }

// The mantissa of a normal double as a value in [1, 2).
inline double Mantissa(double v) { return DoubleFromBits((Bits(v) & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull); }

// Tests the bits, so the sign drops out and zero is excluded; 0x00800000 is the smallest normal
// float.
inline bool IsSubnormal(float x) {
  const uint32_t b = Bits(x) & 0x7FFFFFFFu;
  return b != 0 && b < 0x00800000u;
}

// Exact products and sums for the double-double steps.
constexpr double kSplitter = 134217729.0;  // 2^27 + 1

// Cuts a into halves with hi + lo == a, each short enough that products of halves are exact. It
// needs a * 2^27 to stay finite and each step rounded to 53 bits.
inline void Split(double a, double* hi, double* lo) {
  const double t = a * kSplitter;
  *hi = t - (t - a);
  *lo = a - *hi;
}

// p is the rounded product and e its rounding error, so p + e is a * b exactly unless something
// overflows or underflows.
inline void TwoProduct(double a, double b, double* p, double* e) {
  *p = a * b;
  double ah, al, bh, bl;
  Split(a, &ah, &al);
  Split(b, &bh, &bl);
  *e = ((ah * bh - *p) + ah * bl + al * bh) + al * bl;
}

// s + e equals a + b exactly, whichever is larger. The inputs are passed by value, so s may point
// at the variable given as a, as Log2 does.
inline void TwoSum(double a, double b, double* s, double* e) {
  *s = a + b;
  const double bb = *s - a;
  *e = (a - (*s - bb)) + (b - bb);
}

// An unevaluated sum: lo holds what the rounding of hi lost.
struct HiLo {
  double hi, lo;
};

// A value given in long double split into a double and the double nearest
// its remainder.
HiLo SplitLong(long double v) {
  const double hi = double(v);
  return {hi, double(v - (long double)hi)};
}

struct Tables {
  // Decimal logarithm: R_i = round(128 / (1 + i/64)) / 128.
  double logScaled[65];     // 0.43359375 * R_i
  double logHigh[65];       // -log10(R_i), multiple of 2^-39
  double logLow[65];
  // Square root: 2048ths nearest to 1 / sqrt((1 + j/256) * 2^p), index 256p + j.
  double rsqrt[512];
  // Power: three reductions of the mantissa towards 1 and -log2 of each factor.
  double pow1[33];
  HiLo powLog1[33];
  double pow2[33];
  HiLo powLog2[33];
  double pow3[129];
  HiLo powLog3[129];
  HiLo exp2[128];  // 2^(j/128)
};

// call_once makes concurrent first callers wait until the tables are complete; afterwards they are
// only read, so threads share them without a lock.
const Tables& GetTables() {
  static Tables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    // The long double steps below need the x87 unit's full 64-bit precision,
    // whatever the calling thread has set.
    fpu_control_t saved;
    _FPU_GETCW(saved);
    fpu_control_t extended = fpu_control_t((saved & ~_FPU_EXTENDED) | _FPU_EXTENDED);
    _FPU_SETCW(extended);
    Tables& t = tables;
    for (int i = 0; i <= 64; ++i) {
      // For i = 32 this is round(85.33) / 128 = 0.6640625, and a mantissa of 1.5 times that is
      // 0.99609375, close to 1.
      const double r = std::nearbyint(8192.0 / (64 + i)) / 128.0;
      t.logScaled[i] = 0.43359375 * r;
      const long double v = -log10l((long double)r);
      const long double grain = 549755813888.0L;  // 2^39
      t.logHigh[i] = double(nearbyintl(v * grain) / grain);
      t.logLow[i] = double(v - (long double)t.logHigh[i]);
    }
    for (int p = 0; p < 2; ++p) {
      for (int j = 0; j < 256; ++j) {
        t.rsqrt[256 * p + j] = std::nearbyint(2048.0 / std::sqrt((1.0 + j / 256.0) * (p ? 2.0 : 1.0))) / 2048.0;
      }
    }
    for (int i = 0; i <= 32; ++i) {
      t.pow1[i] = std::nearbyint(65536.0 / (1.0 + i / 32.0)) / 65536.0;
      // From entry 16 on the exponent is counted one higher.
      t.powLog1[i] = SplitLong(-log2l((long double)t.pow1[i]) - (i >= 16 ? 1 : 0));
    }
    // Entry 16 stands for 1: the table spans 1 - 1/64 to 1 + 1/64, the range the first reduction
    // can leave.
    for (int i = 0; i <= 32; ++i) {
      t.pow2[i] = std::nearbyint(4096.0 / (1.0 + (i - 16) / 1024.0)) / 4096.0;
      t.powLog2[i] = SplitLong(-log2l((long double)t.pow2[i]));
    }
    // Entry 64 stands for 1, with steps of 1/65536 to either side.
    for (int i = 0; i <= 128; ++i) {
      t.pow3[i] = std::nearbyint(16777216.0 / (1.0 + (i - 64) / 65536.0)) / 16777216.0;
      t.powLog3[i] = SplitLong(-log2l((long double)t.pow3[i]));
    }
    for (int j = 0; j < 128; ++j) t.exp2[j] = SplitLong(exp2l((long double)j / 128));
    _FPU_SETCW(saved);
  });
  return tables;
}

// Intermediate results are doubles: an x87 unit set to a shorter precision
// is set to 53 bits for the call and given back its control word afterwards.
class DoublePrecision {
 public:
  DoublePrecision() : saved_(YPlatform::CurrentProcessor().GetX87ControlWord()) {
    // Bits 8 and 9 select the precision and 0x200 means 53 bits; the rounding mode and exception
    // masks are kept. A unit already at 53 bits is not written at all.
    if ((saved_ & 0x300) != 0x200) {
      YPlatform::CurrentProcessor().SetX87ControlWord(uint16_t((saved_ & ~0x300) | 0x200));
      changed_ = true;
    }
  }
  ~DoublePrecision() {
    if (changed_) YPlatform::CurrentProcessor().SetX87ControlWord(saved_);
  }
  // A copy would restore the control word a second time.
  DoublePrecision(const DoublePrecision&) = delete;
  DoublePrecision& operator=(const DoublePrecision&) = delete;

 private:
  uint16_t saved_;
  bool changed_ = false;
};

// The volatile operand keeps the division at run time, so it really raises the invalid flag.
double QuietNaN() {
  volatile double zero = 0.0;
  return zero / zero;
}

// Infinity with the sign of the argument, raising the division-by-zero flag on the way.
double Pole(double sign) {
  volatile double zero = 0.0;
  return sign / zero;
}

// ---- Decimal logarithm ----

constexpr double kLog10Hi = 0.3010299956640665;
constexpr double kLog10Lo = -8.532344317057107e-14;
// Coefficients in v = 0.43359375 u of log10(1 + u) / v - 1; the first is log10(e) / 0.43359375 -
// 1.
constexpr double kLogC[8] = {0.0016161024074997103, -1.1550167667401798, 1.7758816353485936, -3.0717952611199135,
                             5.667600559012126,     -10.89268808217976,  21.537397485614264, -43.39945393331915};

inline double LogPoly(double v) {
  double p = kLogC[7];
  for (int i = 6; i >= 0; --i) p = p * v + kLogC[i];
  return p;
}

float Log10One(float x, int32_t* error) {
  if (std::isnan(x)) return x * x;
  if (std::isinf(x)) {
    if (x > 0) return x;
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  if (x == 0.0f) {
    *error = px_vmlsError(YVec::kMathDivideByZero, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(Pole(-1.0));
  }
  if (x < 0.0f) {
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  double xd = x;
  int k = 0;
  // The scaling is undone through k: 2^-149 becomes 2^-89, and k ends as -60 - 89 = -149.
  if (IsSubnormal(x)) {
    xd *= 1152921504606846976.0;  // 2^60
    k = -60;
  }
  const double u = xd - 1.0;
  // Within 3/512 of 1 the polynomial works on x directly. The table path would add an exponent
  // term and a table logarithm that nearly cancel just below 1, losing relative accuracy.
  if (std::fabs(u) <= 0.005859375) {
    const double v = u * 0.43359375;
    return float(v + v * LogPoly(v));
  }
  const Tables& t = GetTables();
  k += ExponentField(xd) - 1023;
  const double q = Mantissa(xd);
  const int i = int(Bits(q + 70368744177665.0) & 127);  // round(64 (q - 1)), from q + 2^46 + 1
  // Adding 2^23 rounds q to 29 fraction bits, so the product of qHi and the short logScaled entry
  // is exact.
  const double qHi = (q + 8388608.0) - 8388608.0;
  const double qLo = q - qHi;
  const double vHi = qHi * t.logScaled[i] - 0.43359375;
  const double vLo = qLo * t.logScaled[i];
  const double v = vHi + vLo;
  const double p = LogPoly(v);
  const double kd = k;
  // The large terms are summed apart from the small corrections, so the corrections are not
  // rounded away one by one.
  return float(((kd * kLog10Hi + t.logHigh[i]) + vHi) +
               (vHi * p + (vLo + ((kd * kLog10Lo + t.logLow[i]) + p * vLo))));
}

// ---- Square root ----

float SqrtOne(float x, int32_t* error) {
  if (std::isnan(x)) return x + x;
  if (std::isinf(x)) {
    if (x > 0) return x;
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  // Returns x itself to keep the sign of a negative zero.
  if (x == 0.0f) return x;
  if (x < 0.0f) {
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  double xd = x;
  int half = 0;
  if (IsSubnormal(x)) {
    xd *= Pow2(200);
    half = -100;
  }
  const int e = ExponentField(xd) - 1023;
  // An odd exponent moves one factor of 2 into Q so that the rest halves exactly. For x = 8, e = 3
  // and p = 1, giving Q = 2 and scale = 2; for x = 0.5, e = -1 also gives Q = 2, with scale = 1/2.
  const int p = e & 1;
  const double q = Mantissa(xd);
  const double Q = p ? q * 2.0 : q;
  const double scale = Pow2((e - p) / 2 + half);
  const int j = int((Bits(q) >> 44) & 0xFF);
  const double y0 = GetTables().rsqrt[256 * p + j];
  double g = y0 * Q;
  double h = 0.5 * y0;
  // g approaches sqrt(Q) and h approaches 1 / (2 sqrt(Q)). Each step roughly squares the relative
  // error, so the table's eight or so good bits suffice for three steps.
  for (int step = 0; step < 3; ++step) {
    const double r = 0.5 - g * h;
    g = g + g * r;
    h = h + h * r;
  }
  double gHi, gLo;
  Split(g, &gHi, &gLo);
  // The residual Q - g^2, taken through the split halves because a plain g * g would round away
  // the digits needed; d * h is then the last correction.
  const double d = ((Q - gHi * gHi) - 2.0 * gHi * gLo) - gLo * gLo;
  const double s = g + d * h;
  return float(s * scale);
}

// ---- Power ----

enum class Parity { kNotInteger, kOdd, kEven };

Parity Classify(double y) {
  if (std::fabs(y) >= 9007199254740992.0) return Parity::kEven;  // 2^53 and beyond, infinities too
  if (std::floor(y) != y) return Parity::kNotInteger;
  return std::fmod(y, 2.0) != 0.0 ? Parity::kOdd : Parity::kEven;
}

// log2|x| of a positive finite double as a double-double: the exponent and
// three table reductions of the mantissa, then a short series for the rest.
HiLo Log2(double ax) {
  const Tables& t = GetTables();
  int e = ExponentField(ax) - 1023;
  const double m = Mantissa(ax);
  const uint32_t top = uint32_t(Bits(m) >> 32) & 0xFFFFF;
  // Rounds the mantissa to the nearest 1/32, so i1 runs from 0 to 32.
  const int i1 = int((top + 0x4000) >> 15);
  // True exactly when i1 >= 16, matching the 1 taken off those powLog1 entries. Just below 1, e
  // goes from -1 to 0 and entry 32 is 0, so the logarithm stays small without cancellation. For
  // 1.5, e = 1 and entry 16 is about -0.415, giving 0.585.
  if (top >= 0x7C000) ++e;
  const double m1 = m * t.pow1[i1];  // exact: few bits on both sides
  const int i2 = int(std::nearbyint((m1 - 1.0) * 1024.0)) + 16;
  // With a float argument the fraction bits add up to 23 + 16 + 12 = 51, which fits a double. The
  // third factor brings 24 more, so that product needs TwoProduct.
  const double m2 = m1 * t.pow2[i2];  // exact as well
  const int i3 = int(std::nearbyint((m2 - 1.0) * 65536.0)) + 64;
  double p, pe;
  TwoProduct(m2, t.pow3[i3], &p, &pe);
  const double z = (p - 1.0) + pe;  // the remainder, |z| < 2^-16

  // log2(1 + z) = log2(e) (z - z^2/2 + z^3/3 - z^4/4).
  const double kLog2eHi = 1.4426950408889634;
  const double kLog2eLo = 2.0355273740931033e-17;
  double a, ae;
  TwoProduct(z, kLog2eHi, &a, &ae);
  ae += z * kLog2eLo;
  // Only the leading term z log2(e) needs double-double care; these terms are small enough for
  // plain doubles.
  const double series = (z * z) * (-0.5 + z * (1.0 / 3.0 - z * 0.25)) * kLog2eHi;

  // Adds from the coarsest part to the finest and gathers each rounding error in lo.
  double s = double(e), lo = 0.0, err;
  TwoSum(s, t.powLog1[i1].hi, &s, &err);
  lo += err;
  TwoSum(s, t.powLog2[i2].hi, &s, &err);
  lo += err;
  TwoSum(s, t.powLog3[i3].hi, &s, &err);
  lo += err;
  TwoSum(s, a, &s, &err);
  lo += err;
  lo += ((t.powLog1[i1].lo + t.powLog2[i2].lo) + (t.powLog3[i3].lo + ae)) + series;
  // Renormalises, so that hi is the rounded total and lo what it missed.
  const double hi = s + lo;
  return {hi, lo - (hi - s)};
}

// Volatile keeps the multiplication at run time, where 2^1023 squared overflows.
double Overflow() {
  volatile double big = Pow2(1023);
  return big * big;
}

double Underflow() {
  volatile double tiny = Pow2(-1022);
  return tiny * tiny;
}

// Coefficients of 2^r - 1 in powers of r, beginning with ln 2.
constexpr double kExpC[5] = {0.6931471805599453, 0.24022650695910072, 0.05550410866482158, 0.009618129107628477,
                             0.0013333558146428443};

float PowOne(float xf, float yf, int32_t* error) {
  const double x = xf, y = yf;
  // These two tests precede the NaN test: a NaN to the power 0 and 1 to the power NaN are both 1.
  if (y == 0.0) return 1.0f;
  if (x == 1.0) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return float(YVecOrderedAdd(y, x));  // of two NaNs, y's
  const Parity parity = Classify(y);
  const bool odd = parity == Parity::kOdd;
  // Only a negative zero with an odd y keeps its sign: -0 cubed is -0, -0 squared is +0.
  if (x == 0.0) {
    const bool negative = std::signbit(x) && odd;
    if (y > 0) return negative ? -0.0f : 0.0f;
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return negative ? -INFINITY : INFINITY;
  }
  if (x == -1.0) {
    if (std::isinf(y)) return 1.0f;
    if (parity != Parity::kNotInteger) return odd ? -1.0f : 1.0f;
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  // With x = 1 and x = -1 already gone, an infinite y depends only on whether |x| is below 1. The
  // sign flips only for a base of minus infinity with an odd y.
  if (std::isinf(x) || std::isinf(y)) {
    if (!std::isinf(x) && std::fabs(x) < 1.0) return y < 0 ? INFINITY : 0.0f;
    float r = y < 0 ? 0.0f : INFINITY;
    return (x < 0 && std::isinf(x) && odd) ? -r : r;
  }
  if (x < 0 && parity == Parity::kNotInteger) {
    *error = px_vmlsError(YVec::kMathInvalid, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    return float(QuietNaN());
  }
  const double sign = (x < 0 && odd) ? -1.0 : 1.0;
  double ax = std::fabs(x);
  int shift = 0;
  if (IsSubnormal(xf)) {
    ax *= Pow2(200);
    shift = -200;
  }
  // Log2 expects a normal positive number, so a subnormal goes in scaled by 2^200 and the 200 is
  // taken off the logarithm here.
  HiLo log = Log2(ax);
  if (shift != 0) {
    double s, err;
    TwoSum(double(shift), log.hi, &s, &err);
    const double lo = err + log.lo;
    log.hi = s + lo;
    log.lo = lo - (log.hi - s);
  }
  // The sum of two biased exponents, so 2046 stands for a product of about 1. From 2057 on, |y
  // log2 x| is at least 2^11, beyond the exponent range of a double. This sets no error code, so
  // the returned status does not show it.
  const int magnitude = ExponentField(y) + ExponentField(log.hi);
  if (magnitude >= 2057) {
    const bool positive = (y > 0) == (log.hi > 0);
    return float(sign * (positive ? Overflow() : Underflow()));
  }
  // The product is below 2^-60 here, so the result rounds to 1 or -1.
  if (magnitude <= 1984) return float(sign * (1.0 + Pow2(-1022)));

  // w = y log2|x| as a double-double.
  double w, we;
  TwoProduct(y, log.hi, &w, &we);
  we += y * log.lo;
  const double wHi = w + we;
  const double wLo = we - (wHi - w);

  const double shifter = 52776558133248.0;  // 3 * 2^44: rounds to 1/128
  const double n = (wHi + shifter) - shifter;
  const double r = (wHi - n) + wLo;
  // n is a multiple of 1/128, so steps is exact. For n = -0.25, steps = -32, k = -1 and j = 96:
  // 2^-1 * 2^0.75. The remainder r is at most about 1/256 in size.
  const int64_t steps = int64_t(n * 128.0);
  const int64_t k = steps >> 7;  // floor division by 128
  const int j = int(steps & 127);
  const double poly = r * (kExpC[0] + r * (kExpC[1] + r * (kExpC[2] + r * (kExpC[3] + r * kExpC[4]))));
  const HiLo& t = GetTables().exp2[j];
  const double mantissa = t.hi + (t.lo + t.hi * poly);
  // The exponent of mantissa is counted too, as it can fall just under 1 when j = 0 and r is
  // negative.
  if (k + ExponentField(mantissa) - 1023 >= 1024) return float(sign * Overflow());
  // Pow2 can only build normal exponents, so smaller ones must leave here.
  if (k < -1022) return float(sign * Underflow());
  return float(sign * (mantissa * Pow2(int(k))));
}

// The element function is called once for each index, in order, and its source is read before
// dst[i] is written, so dst may equal src.
template <class One>
YVecStatus Unary(const float* src, float* dst, int32_t len, One one) {
  if (len <= 0) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  GetTables();
  DoublePrecision precision;
  int32_t status = YVec::kOk;
  for (int32_t i = 0; i < len; ++i) {
    int32_t error = 0;
    dst[i] = one(src[i], &error);
    if (error != 0) status = error;
  }
  return status;
}

}  // namespace

// Each result goes into a volatile, which forces the operation to be carried out for its exception
// flag. Callers build their own return value, so the sign of the pole does not matter here.
extern "C" int32_t px_vmlsError(int32_t code, int32_t, const float*, const float*, float*, float*, const char*) {
  volatile double sink;
  switch (code) {
    case YVec::kMathInvalid:
      sink = QuietNaN();
      break;
    case YVec::kMathDivideByZero:
      sink = Pole(1.0);
      break;
    case YVec::kMathOverflow:
      sink = Overflow();
      break;
    case YVec::kMathUnderflow: {
      volatile double smallest = DoubleFromBits(0x0010000000000001ull);
      sink = smallest * smallest;
      break;
    }
    default:
      break;
  }
  (void)sink;
  return code;
}

// The element pointers are dropped because px_vmlsError ignores them and takes float ones.
extern "C" int32_t px_vmldError(int32_t code, int32_t index, const double*, const double*, double*, double*,
                                const char* context) {
  return px_vmlsError(code, index, nullptr, nullptr, nullptr, nullptr, context);
}

extern "C" YVecStatus px_ippsLog10_32f_A24(const float* src, float* dst, int32_t len) {
  return Unary(src, dst, len, Log10One);
}

extern "C" YVecStatus px_ippsSqrt_32f_A24(const float* src, float* dst, int32_t len) {
  return Unary(src, dst, len, SqrtOne);
}

// Same scheme as Unary with two sources; both operands are read before the write.
extern "C" YVecStatus px_ippsPow_32f_A24(const float* src1, const float* src2, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  GetTables();
  DoublePrecision precision;
  int32_t status = YVec::kOk;
  for (int32_t i = 0; i < len; ++i) {
    int32_t error = 0;
    dst[i] = PowOne(src1[i], src2[i], &error);
    if (error != 0) status = error;
  }
  return status;
}

YVEC_DISPATCH_GENERIC(YVecStatus, ippsLog10_32f_A24, (const float* src, float* dst, int32_t len), (src, dst, len))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsPow_32f_A24, (const float* src1, const float* src2, float* dst, int32_t len),
                      (src1, src2, dst, len))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsSqrt_32f_A24, (const float* src, float* dst, int32_t len), (src, dst, len))
