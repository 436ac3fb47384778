// Element-wise power of the SSE3, SSSE3 and SSE4.1 builds:
// the logarithm and y times it in double precision, the exponential from a
// 128-entry table in single precision; an element routine in double
// precision for everything else.
// The SSE2 build's power (vector/sse2/YSse2Math.cpp) also runs zero
// exponents through the fast formulas.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorMath.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/sse3up/YSimdMathSite.h"
#include "vector/YVectorBits.h"
#include "vector/YVectorNearestRounding.h"

namespace {

using YVecBits::Bits;
using YVecRounding::NearestRounding;
using YVecBits::FloatFromBits;
using YVecBits::DoubleFromBits;

// kC2 is close to -1/2 and kC3 to 1/3, the square and cube coefficients of ln(1 + u) in Log.
const double kC2 = DoubleFromBits(0xBFDFFFFFFFFFCAAEull);
const double kC3 = DoubleFromBits(0x3FD55555555512C8ull);
const double kLn2 = DoubleFromBits(0x3FE62E42FEFA39EFull);
const double kInvLn2By128 = DoubleFromBits(0x40671547652B82FEull);
const double kLn2By128 = DoubleFromBits(0x3F762E42FEFA39EFull);
// Adding this to a small double pushes the fraction out of the significand, so the sum is rounded
// to an integer whose two's complement value sits in the low 32 bits. Subtracting it again gives
// that integer as a double.
const double kShifter = 6755399441055744.0;  // 1.5 * 2^52

struct PowTables {
  // 257 entries, not 256, because Log rounds its index and can reach 256, where c is 2.
  double ln[257], inv[257];
  float ta[128], tb[128];
  uint64_t fraction[128];
  PowTables() {
    for (int i = 0; i <= 256; ++i) {
      const double c = 1.0 + i / 256.0;
      ln[i] = std::log(c);
      inv[i] = 1.0 / c;
    }
    for (int j = 0; j < 128; ++j) {
      const double d = std::exp2(j / 128.0);
      float a = static_cast<float>(d);
      // ta must not exceed the true power, so that the relative remainder kept in tb is never
      // negative.
      if (static_cast<double>(a) > d) a = std::nextafter(a, 0.0f);  // toward zero
      ta[j] = a;
      tb[j] = static_cast<float>((d - a) / a);
      // Only the fraction bits are kept; ElementPow puts its own exponent above them.
      fraction[j] = Bits(d) & 0x000FFFFFFFFFFFFFull;
    }
  }
};

// Built on the first call; C++ makes the initialisation of a local static safe between threads.
const PowTables& Tables() {
  static const PowTables tables;
  return tables;
}

// Natural logarithm of a positive normal double from its top fraction bits.
double Log(double x) {
  // Splits x into 2^e * w with w in [1, 2), takes the nearest c = 1 + i/256 and adds a short
  // series for ln(w/c). For x = 6, e is 2, w is 1.5, i is 128 and u is 0, leaving 2 ln 2 + ln 1.5.
  const PowTables& t = Tables();
  const uint64_t b = Bits(x);
  const double e = static_cast<double>(static_cast<int32_t>((b >> 52) & 0x7FF) - 1023);
  const double w = DoubleFromBits((b & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  // Nine fraction bits plus one, halved, round to the nearest of 256 steps, so w - c is at most
  // 1/512 in size.
  const uint32_t i = static_cast<uint32_t>(((b >> 43) & 0x1FF) + 1) >> 1;
  const double c = 1.0 + i / 256.0;
  const double u = (w - c) * t.inv[i];
  return (u + ((kC3 * u + kC2) * u) * u) + (e * kLn2 + t.ln[i]);
}

// The high word of a non-negative double orders as the value does, so one integer comparison tests
// a size; infinities and NaNs come out above every finite limit.
inline uint32_t HighAbs(double t) { return static_cast<uint32_t>(Bits(t) >> 32) & 0x7FFFFFFFu; }

// True only for positive normal floats. The subtraction wraps 0x00800000 to the lowest signed
// value and 0x7F800000 to exactly -16777216, so zeros, subnormals, negatives, infinity and NaN all
// fail.
inline bool BaseOrdinary(uint32_t b) { return static_cast<int32_t>(b - 0x80800000u) < -16777216; }
// Subtracting 1 wraps a zero to the largest value, so zeros fail along with NaNs. An infinity
// passes, but makes t infinite or NaN in FastPow, where the limit on t turns it away.
inline bool ExponentOrdinary(uint32_t b) { return (b & 0x7FFFFFFFu) - 1u <= 0x7F7FFFFFu; }

// The fast form; false when the element must take the element routine.
bool FastPow(float x, float y, float* result) {
  if (!BaseOrdinary(Bits(x)) || !ExponentOrdinary(Bits(y))) return false;
  const double t = static_cast<double>(y) * Log(static_cast<double>(x));
  // The limit is about 87.33, just under 126 ln 2, so n is at least -126 and the exponent field
  // built for scale stays that of a normal float.
  if (HighAbs(t) > 0x4055D55Cu) return false;
  const PowTables& tab = Tables();
  const double k = t * kInvLn2By128 + kShifter;
  const int32_t ki = static_cast<int32_t>(static_cast<uint32_t>(Bits(k)));
  // ki is 128 * n + j with j in 0..127, for negative values too: -1 gives j = 127 and n = -1. For
  // 2 to the power 3, ki is 384, so j is 0, n is 3 and scale is 8.
  const int32_t j = ki & 127;
  const int32_t n = ki >> 7;
  // The remainder is taken in double and only then narrowed; it is at most about ln 2 / 256 in
  // size, so a second-order series is enough.
  const float r = static_cast<float>(t - (k - kShifter) * kLn2By128);
  const float scale = FloatFromBits(static_cast<uint32_t>(n + 127) << 23);
  *result = ((((0.5f * r) * r) + (tab.tb[j] + r)) * tab.ta[j] + tab.ta[j]) * scale;
  return true;
}

// 0 not an integer, 1 odd, 2 even (y finite and non-zero).
int IntegerKind(float y) {
  const uint32_t b = Bits(y) & 0x7FFFFFFFu;
  if (b < 0x3F800000u) return 0;
  // From 2^24 upward, neighbouring floats are at least 2 apart, so every value is even.
  if (b >= 0x4B800000u) return 2;
  // shift counts the fraction bits below the units bit. 3.0 gives 22, with clear bits below and
  // bit 22 set, so it is odd; 2.5 has bit 21 set and is no integer. For 1.0 the shift is 23 and
  // the bit tested is the exponent's lowest, which is 1 there.
  const int shift = 23 - static_cast<int>((b >> 23) - 127);
  if ((b & ((1u << shift) - 1u)) != 0) return 0;
  return ((b >> shift) & 1u) ? 1 : 2;
}

// The power's call-site word.
alignas(4) const char kPowWord[4] = {0, 0, 0, 0};

// Records the warning in the call's status and hands back the value, so the loop carries on with
// the next element.
float Invalid(const YSimdMath::Site& site, float value) {
  site.Warn(YVec::kMathInvalid);
  return value;
}

// The order of the tests matters: each later one relies on the earlier cases being gone.
float SpecialPow(float x, float y, const YSimdMath::Site& site) {
  const uint32_t bx = Bits(x), by = Bits(y);
  const uint32_t ax = bx & 0x7FFFFFFFu, ay = by & 0x7FFFFFFFu;
  const bool xNeg = (bx >> 31) != 0, yNeg = (by >> 31) != 0;
  const float inf = FloatFromBits(0x7F800000u);
  // These come before the NaN tests, so a zero exponent or a base of 1 gives 1 even when the other
  // operand is a NaN.
  if (ay == 0) return 1.0f;
  if (bx == 0x3F800000u) return 1.0f;
  if (bx == 0xBF800000u && ay == 0x7F800000u) return 1.0f;
  // When both operands are NaNs, the base's is returned.
  if (ax > 0x7F800000u) return x;
  if (ay > 0x7F800000u) return y;
  if (ax == 0 && by == 0xFF800000u) return Invalid(site, inf);
  if (ay == 0x7F800000u) {
    const bool above = ax > 0x3F800000u;
    // The result is infinite when |x| > 1 meets +infinity or |x| < 1 meets -infinity. |x| = 1 was
    // answered above.
    return (above != yNeg) ? inf : 0.0f;
  }
  if (bx == 0x7F800000u) return yNeg ? 0.0f : inf;
  if (bx == 0) return yNeg ? Invalid(site, inf) : 0.0f;
  // y is finite and non-zero by now, as IntegerKind requires.
  const bool odd = IntegerKind(y) == 1;
  if (bx == 0xFF800000u) return yNeg ? (odd ? -0.0f : 0.0f) : (odd ? -inf : inf);
  if (bx == 0x80000000u) return yNeg ? Invalid(site, odd ? -inf : inf) : (odd ? -0.0f : 0.0f);
  // What remains: a negative finite base with a non-integer exponent.
  (void)xNeg;
  return Invalid(site, FloatFromBits(0xFFC00000u));
}

// Takes any pair of floats: special operands go to SpecialPow, the rest are computed on |x| with
// the sign applied at the end. For -2 to the power 3, kind is 1 and the result is 8 times -1.
float ElementPow(float x, float y, const YSimdMath::Site& site) {
  const uint32_t ax = Bits(x) & 0x7FFFFFFFu, ay = Bits(y) & 0x7FFFFFFFu;
  if (ax == 0 || ax >= 0x7F800000u || ay == 0 || ay >= 0x7F800000u) return SpecialPow(x, y, site);
  double sign = 1.0;
  if ((Bits(x) >> 31) != 0) {
    const int kind = IntegerKind(y);
    if (kind == 0) return SpecialPow(x, y, site);
    sign = kind == 1 ? -1.0 : 1.0;
  }
  double l;
  if (ax < 0x00800000u) {
    // The factor is e^23, so taking 23 off the logarithm undoes it.
    l = Log(static_cast<double>(FloatFromBits(ax)) * 9744803446.248903) - 23.0;
  } else {
    l = Log(static_cast<double>(FloatFromBits(ax)));
  }
  const double t = static_cast<double>(y) * l;
  double result;
  // About 708.39, just under 1022 ln 2, which keeps n + 1023 at 1 or more. Beyond it the result is
  // 0, or a double far above the float range that narrows to infinity; neither raises a warning.
  if (HighAbs(t) > 0x4086232Bu) {
    result = t < 0 ? 0.0 : DoubleFromBits(0x7F8000007F800000ull);
  } else {
    const PowTables& tab = Tables();
    const double k = t * kInvLn2By128 + kShifter;
    const int32_t ki = static_cast<int32_t>(static_cast<uint32_t>(Bits(k)));
    const int32_t j = ki & 127;
    const int32_t n = ki >> 7;
    const double r = t - (k - kShifter) * kLn2By128;
    const double big = DoubleFromBits(tab.fraction[j] | (static_cast<uint64_t>(n + 1023) << 52));
    // p approximates e^r - 1 up to the cubic term, so big + big * p adds a small correction to the
    // table power.
    const double p = ((r * DoubleFromBits(0x3FC5555555555555ull) + 0.5) * r) * r + r;
    result = big + big * p;
  }
  // Only this narrowing brings the result into float range, so overflow to infinity and subnormal
  // results arise here.
  return static_cast<float>(result * sign);
}

}  // namespace

// The length is checked before the pointers, so a bad length with null pointers reports the
// length. Warnings do not stop the loop, and the status returned is that of the last one.
extern "C" YVecStatus YSIMD(ippsPow_32f_A24)(const float* src1, const float* src2, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  // Lives until the return, covering both loops: the kShifter step yields the nearest integer only
  // while additions round to nearest.
  NearestRounding rounding;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    // Inputs are copied and results gathered in out, so dst may be the same array as a source, and
    // the element routine still sees the original operands.
    float x[8], y[8], out[8];
    std::memcpy(x, src1 + i, sizeof x);
    std::memcpy(y, src2 + i, sizeof y);
    bool ordinary = true;
    for (int k = 0; k < 8 && ordinary; ++k) ordinary = FastPow(x[k], y[k], &out[k]);
    // One element outside the fast form sends all eight through ElementPow, so the last bits of an
    // ordinary element can depend on its neighbours in the block. In the tail below, each element
    // is decided alone.
    if (!ordinary) {
      for (int k = 0; k < 8; ++k)
        out[k] = ElementPow(x[k], y[k], {&status, i + k, src1, src2, dst, kPowWord, YSIMD(vmlsError)});
    }
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < len; ++i) {
    const float x = src1[i], y = src2[i];
    float r;
    if (!FastPow(x, y, &r)) r = ElementPow(x, y, {&status, i, src1, src2, dst, kPowWord, YSIMD(vmlsError)});
    dst[i] = r;
  }
  return status;
}
