// Kept apart from the SSSE3 math: the square root corrects a 17-bit estimate by
// one cubic (SSSE3: Newton steps), the logarithm table keeps the residues the
// SSSE3 table zeroes, and the power's fast path also takes zero exponents.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/YVectorMath.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/YVectorBits.h"
#include "vector/YVectorNearestRounding.h"
#include "vector/YVectorOrderedAdd.h"

// Decimal logarithm, square root and power to about 24 bits. Blocks of eight
// ordinary arguments take the table-driven fast formulas; a block with any
// exceptional argument, and the tail, go element by element through routines
// that also produce the special values and the warnings.

namespace {

using YVecBits::Bits;
using YVecRounding::NearestRounding;
using YVecBits::FloatFromBits;
using YVecBits::DoubleFromBits;

// A quiet NaN with the sign bit set, the same pattern SSE arithmetic gives for an invalid
// operation such as 0/0.
constexpr uint32_t kDefaultNaN = 0xFFC00000u;

// ---- tables, built once from their rules ----

struct LogEntry {
  float r, rAgain, tHi, tLo;
};

// Cuts v toward zero to its leading `bits` significant bits by shifting them above the binary
// point, truncating and shifting back. With v = 0.43359375 and 8 bits, m is 0.8671875 and e is -1,
// so scaled is 222 and the result is 222 / 512, v itself.
float TruncateToBits(long double v, int bits) {
  if (v == 0) return 0.0f;
  int e;
  const long double m = std::frexp(v, &e);  // v = m 2^e, |m| in [0.5, 1)
  const long double scaled = std::trunc(std::ldexp(m, bits));
  return static_cast<float>(std::ldexp(scaled, e - bits));
}

// The logarithm tables have one entry more than their number of steps, because the index is
// rounded to nearest and a mantissa just below 2 lands on the last entry.
struct MathTables {
  LogEntry log[129];
  double powLog[257][2];  // ln(1 + k/256), 1 / (1 + k/256)
  uint64_t expFraction[128];  // 2^(i/128) with sign and exponent cleared
  // expHigh is 2^(i/128) cut to a float and expLow the relative remainder, so the full value is
  // expHigh * (1 + expLow). PowFast relies on that form when it adds expLow directly to its
  // reduced exponent.
  float expHigh[128], expLow[128];

  MathTables() {
    // Log10Ordinary subtracts this same 0.43359375 after multiplying by the entry's r, so the two
    // must change together.
    const long double r0 = 0.43359375L;
    const long double log10Two = std::log10(2.0L);
    for (int k = 0; k <= 128; ++k) {
      const float r = TruncateToBits(r0 / (1.0L + k / 128.0L), 8);
      long double t = std::log10(r0 / static_cast<long double>(r));
      // Entries from 64 up serve mantissas for which Log10Ordinary has already raised the exponent
      // by one, so one log10(2) comes off here. Entry 128 then holds exactly zero, as entry 0
      // does, and arguments on either side of 1 keep their small logarithms free of cancellation.
      if (k >= 64) t -= log10Two;
      const float hi = TruncateToBits(t, 9);
      const float lo = static_cast<float>(t - static_cast<long double>(hi));
      log[k] = {r, r, hi, lo};
    }
    for (int k = 0; k <= 256; ++k) {
      powLog[k][0] = static_cast<double>(std::log1p(k / 256.0L));
      powLog[k][1] = static_cast<double>(1.0L / (1.0L + k / 256.0L));
    }
    for (int i = 0; i < 128; ++i) {
      const long double v = std::exp2(i / 128.0L);
      expFraction[i] = Bits(static_cast<double>(v)) & 0x000FFFFFFFFFFFFFull;
      const float high = TruncateToBits(v, 24);
      expHigh[i] = high;
      expLow[i] = static_cast<float>((v - high) / high);
    }
  }
};

// Built at load, under the default x87 precision, so that a caller's
// narrower precision control cannot shape the tables.
const MathTables kTables;

const MathTables& Tables() { return kTables; }

// ---- floating-point environment ----

class X87Guard {
 public:
  // Bits 8 to 11 of the x87 control word hold precision and rounding. Anything but 53-bit
  // precision with rounding to nearest is replaced for the guard's lifetime, while the exception
  // masks stay as the caller set them.
  X87Guard() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    changed_ = (saved_ & 0x0F00u) != 0x0200u;
    if (changed_) {
      uint16_t cw = static_cast<uint16_t>((saved_ & ~0x0F00u) | 0x0200u);
      __asm__ volatile("fldcw %0" : : "m"(cw));
    }
  }
  ~X87Guard() {
    // Reloads the word only if the constructor replaced it, since loading a control word is slow.
    if (changed_) __asm__ volatile("fldcw %0" : : "m"(saved_));
  }

 private:
  uint16_t saved_ = 0;
  bool changed_ = false;
};

// One unsigned range test for positive normal numbers: zeros and subnormals fall below it,
// infinity and NaN above it, and everything with the sign bit set is above it too.
inline bool Ordinary(uint32_t b) { return b >= 0x00800000u && b < 0x7F800000u; }

// The per-function name words handed to the error routine: zero, never written.
const char kLog10Name[4] = {0, 0, 0, 0};
const char kSqrtName[4] = {0, 0, 0, 0};
const char kPowName[4] = {0, 0, 0, 0};

using ErrorHook = int32_t (*)(int32_t, int32_t, const float*, const float*, float*, float*, const char*);

// Notes the warning and reports it through the function's hook.
void Warn(ErrorHook hook, const char* name, int32_t code, int32_t index, const float* src1, const float* src2,
          float* dst, int32_t* status) {
  *status = code;
  // The index is the position in the whole array, not in the block. The hook's return value is
  // dropped, and a later warning overwrites an earlier one in *status, so callers see the last
  // code.
  hook(code, index, src1, src2, dst, dst, name);
}

// ---- logarithm ----

float Log10Ordinary(uint32_t b, float corr) {
  // Rounds the mantissa to the nearest 1/128, giving an index from 0 to 128. For 1.5 the mantissa
  // bits are 0x400000, and the index is 64.
  const LogEntry& entry = Tables().log[(((b & 0x7F8000u) + 0x8000u) & 0xFF0000u) >> 16];
  // The bias sits exactly where the index reaches 64, so from there up the exponent counts one
  // higher, matching the table. For 1.5 this gives e = 1 and an entry of log10(1.5) - log10(2),
  // while a value just below 1 gives e = 0 and entry 128.
  const int32_t e = static_cast<int32_t>(b - 0x3F3F8000u) >> 23;
  // At 12582912 neighbouring floats are 1 apart, so adding e to the bits adds e to the value. The
  // subtraction leaves e as a float, negative values included.
  const float E = FloatFromBits(static_cast<uint32_t>(e) + 0x4B400000u) - 12582912.0f;
  const float mu = FloatFromBits((b & 0x007FFFFFu) | 0x3F800000u);
  // The head keeps 9 significant bits and r has at most 8, so muHi * r fits a float exactly and
  // the subtraction of 0.43359375 loses nothing. The rest of the mantissa enters through p.
  const float muHi = FloatFromBits(Bits(mu) & 0xFFFF8000u);
  const float muLo = mu - muHi;
  const float tHi = muHi * entry.r - 0.43359375f;
  const float p = muLo * entry.r;
  const float t = p + tHi;
  float hi = tHi + (E * 0.3125f + entry.tHi);
  const float lo = E * FloatFromBits(0xBC3BECAFu) + entry.tLo;
  float s;
  // lo is zero for arguments close to 1, where E and the table entry vanish. There p joins the
  // head directly; otherwise it is added among the small terms, before the large head goes on
  // last.
  if (lo == 0.0f) {
    hi = hi + p;
    s = 0.0f;
  } else {
    hi = hi + 0.0f;
    s = p;
  }
  const float P = ((FloatFromBits(0xC04498E8u) * t + FloatFromBits(0x3FE3509Fu)) * t + FloatFromBits(0xBF93D797u)) * t +
                  FloatFromBits(0x3AD3D366u);
  return (((t * P + lo) + s) - corr) + hi;
}

// ---- square root ----

float SqrtOrdinary(float x, float scale) {
  // Cutting the estimate to 9 significant bits makes y * y exact, and xHi * y below exact as well.
  const float y = FloatFromBits(Bits(_mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)))) & 0xFFFF8000u);
  const float xHi = FloatFromBits(Bits(x) & 0xFFFF8000u);
  const float xLo = x - xHi;
  const float q = y * y;
  // eps is x * y * y - 1, the estimate's relative error squared up, and c is the series of 1 /
  // sqrt(1 + eps) - 1 up to the cube. If the cut estimate for x = 4 is 0.4990234375, eps is about
  // -0.0039 and c about 0.001957, and 1.99609375 * (1 + c) comes to 2.
  const float eps = (xHi * q - 1.0f) + xLo * q;
  const float c = ((-0.3125f * eps + 0.375f) * eps + -0.5f) * eps;
  // x * y * (1 + c), summed from the smallest term to the exact largest one so that little is lost
  // in rounding.
  return (((c * y) * x + xLo * y) + xHi * y) * scale;
}

// ---- power ----

const double kLn2 = DoubleFromBits(0x3FE62E42FEFA39EFull);
const double kP2 = DoubleFromBits(0xBFDFFFFFFFFFCAAEull);
const double kP3 = DoubleFromBits(0x3FD55555555512C8ull);
const double kTwo44 = DoubleFromBits(0x42B0000000000000ull);
const double kInvLn2x128 = DoubleFromBits(0x40671547652B82FEull);
const double kShifter = DoubleFromBits(0x4338000000000000ull);
const double kLn2Over128 = DoubleFromBits(0x3F762E42FEFA39EFull);
const double kQ2 = 0.5;
const double kQ3 = DoubleFromBits(0x3FC5555555555555ull);
const double kEUp23 = DoubleFromBits(0x420226AF33B1FDC1ull);
const double kOverflowValue = DoubleFromBits(0x7F8000007F800000ull);

// ln X for X a positive normal double, through the 257-entry table.
double PowLog(double X) {
  const uint64_t bits = Bits(X);
  const int n = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const double mu = DoubleFromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  // Rounds the top nine mantissa bits to eight, halves upward, giving 0 to 256. muK on the next
  // line must be 1 + k/256 for this same k, or t and the table entry would belong to different
  // points.
  const int k = static_cast<int>(((bits >> 43) & 0x1FF) + 1) >> 1;
  // Doubles near 2^44 are 1/256 apart, so the add and subtract round mu to that step, given
  // rounding to nearest. The bits set first push an exact half upward, as k does. For X = 1 +
  // 1/512, k is 1 and muK is 1 + 1/256; without them the tie would go to 1.0. Then t is -1/514.
  const double muK = (DoubleFromBits(Bits(mu) | 0x000003FF00000000ull) + kTwo44) - kTwo44;
  const double* entry = Tables().powLog[k];
  const double t = (mu - muK) * entry[1];
  return (((kP3 * t + kP2) * t) * t + t) + (n * kLn2 + entry[0]);
}

inline uint32_t Upper(double v) { return static_cast<uint32_t>(Bits(v) >> 32); }

// The fast formulas: double logarithm, float exponential. False when the
// element must go to the per-element routine.
bool PowFast(float x, float y, float* out) {
  if (!Ordinary(Bits(x)) || std::isnan(y)) return false;
  const double w = static_cast<double>(y) * PowLog(static_cast<double>(x));
  // The bound is about 87.33, which keeps e^w a normal float at both ends. An infinite or NaN
  // product, as from an infinite y, has a larger upper word and is turned away here too.
  if (Upper(std::fabs(w)) > 0x4055D55Cu) return false;
  // Adding kShifter leaves the nearest integer to w * 128 / ln 2 in the low bits of S, in two's
  // complement, and subtracting it again gives that integer as a double. This needs rounding to
  // nearest, which the caller's guards set up.
  const double S = w * kInvLn2x128 + kShifter;
  const int32_t j = static_cast<int32_t>(static_cast<uint32_t>(Bits(S)));
  const float rf = static_cast<float>(w - (S - kShifter) * kLn2Over128);
  const MathTables& tables = Tables();
  // The low seven bits of j pick the fraction 2^(i/128) and the rest become the exponent of the
  // final factor. For 2 to the power 3, j is 384: the fraction index is 0, H is 1, and the shifted
  // bits plus 0x3F800000 give 0x41000000, which is 8.
  const float H = tables.expHigh[j & 127];
  const float u = tables.expLow[j & 127] + rf;
  const float v = (rf * rf) * 0.5f;
  const float z = ((v + u) * H) + H;
  *out = z * FloatFromBits(((static_cast<uint32_t>(j) << 16) + 0x3F800000u) & 0x7F800000u);
  return true;
}

// Integer test on the float's bits: 0 not an integer, 1 odd, 2 even.
int IntegerKind(float y) {
  const uint32_t a = Bits(y) & 0x7FFFFFFFu;
  if (a < 0x3F800000u) return 0;
  // From 2^24 up, neighbouring floats are at least 2 apart, so every finite value is an even
  // integer.
  if (a >= 0x4B800000u) return 2;
  const int shift = 150 - static_cast<int>(a >> 23);  // fraction bits below the units bit
  const uint32_t mantissa = (a & 0x007FFFFFu) | 0x00800000u;
  if (shift > 0 && (mantissa & ((1u << shift) - 1u)) != 0) return 0;
  return ((mantissa >> shift) & 1u) ? 1 : 2;
}

}  // namespace

// Raises the floating-point exception that goes with a code by really performing an operation: 0/0
// for 19, 1/0 for 18, an overflowing square for 12 and an underflowing one for 17. The operands
// are volatile so that the arithmetic happens at run time. The code comes back unchanged, and the
// arrays are not touched.
extern "C" int32_t w7_vmlsError(int32_t code, int32_t, const float*, const float*, float*, float*, const char*) {
  volatile double a, b;
  switch (code) {
    case 19: a = 0.0; b = 0.0; break;
    case 18: a = 1.0; b = 0.0; break;
    case 12: a = 1.7976931348623157e308; b = a; break;
    case 17: a = 2.2250738585072014e-308; b = a; break;
    default: return code;
  }
  volatile double r = (code == 12 || code == 17) ? a * b : a / b;
  (void)r;
  return code;
}

extern "C" int32_t w7_vmldError(int32_t code, int32_t index, const double*, const double*, double*, double*,
                                const char* name) {
  // The array pointers can be null because w7_vmlsError does not use them.
  return w7_vmlsError(code, index, nullptr, nullptr, nullptr, nullptr, name);
}

// Error hooks of the logarithm and the square root: they hand everything on.
extern "C" int32_t w7_ownsLog10Error_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                                        float* dst2, const char* name) {
  return w7_vmlsError(code, index, src1, src2, dst1, dst2, name);
}

extern "C" int32_t w7_ownsSqrtError_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                                       float* dst2, const char* name) {
  return w7_vmlsError(code, index, src1, src2, dst1, dst2, name);
}

extern "C" float w7_ownsPowSpecial_32f(float x, float y, int32_t index, const float* src1, const float* src2,
                                       float* dst, int32_t* status) {
  const float inf = INFINITY;
  const bool yInf = std::isinf(y), yOdd = !std::isnan(y) && !yInf && IntegerKind(y) == 1;
  const float ax = std::fabs(x);
  // The order of these tests matters: a zero exponent or a base of 1 gives 1 even when the other
  // argument is NaN, and of two NaNs the base is returned.
  if (y == 0.0f) return 1.0f;
  if (x == 1.0f) return 1.0f;
  if (x == -1.0f && yInf) return 1.0f;
  if (std::isnan(x)) return x;
  if (std::isnan(y)) return y;
  if (x == 0.0f && y == -inf) {
    Warn(w7_vmlsError, kPowName, 19, index, src1, src2, dst, status);
    return inf;
  }
  if (ax > 1.0f && y == inf) return inf;
  if (ax > 1.0f && y == -inf) return 0.0f;
  if (ax < 1.0f && y == inf) return 0.0f;
  if (ax < 1.0f && y == -inf) return inf;
  if (x == inf) return y > 0 ? inf : 0.0f;
  if (x == 0.0f && !std::signbit(x)) {
    if (y > 0) return 0.0f;
    Warn(w7_vmlsError, kPowName, 19, index, src1, src2, dst, status);
    return inf;
  }
  if (x == -inf) return y > 0 ? (yOdd ? -inf : inf) : (yOdd ? -0.0f : 0.0f);
  // Positive zero has already returned, so this is negative zero, whose sign survives only for odd
  // exponents: -0 to the power 3 is -0, to the power 2 it is +0.
  if (x == 0.0f) {
    if (y > 0) return yOdd ? -0.0f : 0.0f;
    Warn(w7_vmlsError, kPowName, 19, index, src1, src2, dst, status);
    return yOdd ? -inf : inf;
  }
  // What remains from w7_ownsPowElem_32f is a negative finite base with a non-integer exponent,
  // which has no real result.
  Warn(w7_vmlsError, kPowName, 19, index, src1, src2, dst, status);
  return FloatFromBits(kDefaultNaN);
}

extern "C" float w7_ownsPowElem_32f(float x, float y, int32_t index, const float* src1, const float* src2, float* dst,
                                    int32_t* status) {
  const uint32_t bx = Bits(x), by = Bits(y);
  const bool ySpecial = (by & 0x7FFFFFFFu) == 0 || (by & 0x7F800000u) == 0x7F800000u;
  const bool xSpecial = (bx & 0x7FFFFFFFu) == 0 || (bx & 0x7F800000u) == 0x7F800000u;
  const bool negative = (bx & 0x80000000u) != 0;
  if (ySpecial || xSpecial || (negative && IntegerKind(y) == 0))
    return w7_ownsPowSpecial_32f(x, y, index, src1, src2, dst, status);
  // The logarithm is taken of |x|, and an odd integer exponent puts the sign back at the end.
  const double sigma = negative && IntegerKind(y) == 1 ? -1.0 : 1.0;
  double X = std::fabs(static_cast<double>(x));
  double Dcorr = 0.0;
  if ((bx & 0x7F800000u) == 0) {
    // Multiplying by e^23 adds 23 to the natural logarithm, which Dcorr takes off again.
    X = X * kEUp23;
    Dcorr = 23.0;
  }
  const double A = PowLog(X) - Dcorr;
  const double w = static_cast<double>(y) * A;
  double R;
  // The bound, about 708.4, keeps the exponent built below within the normal doubles. Beyond it R
  // is 0 or a double too large for a float, so the final conversion gives a zero or an infinity
  // with sigma's sign. Neither sets the status.
  if (Upper(std::fabs(w)) > 0x4086232Bu) {
    R = w < 0 ? 0.0 : kOverflowValue;
  } else {
    const double S = w * kInvLn2x128 + kShifter;
    const int32_t j = static_cast<int32_t>(static_cast<uint32_t>(Bits(S)));
    const double r = w - (S - kShifter) * kLn2Over128;
    // The shift rounds down, so negative j works with the masked index: j = -1 gives entry 127 and
    // exponent -1, which is 2^(-1/128).
    const double E = DoubleFromBits(Tables().expFraction[j & 127] | (static_cast<uint64_t>((j >> 7) + 1023) << 52));
    const double g = ((r * kQ3 + kQ2) * r) * r + r;
    R = E + E * g;
  }
  return static_cast<float>(R * sigma);
}

extern "C" float w7_ownsLog10Elem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status) {
  const uint32_t b = Bits(x);
  if (Ordinary(b)) return Log10Ordinary(b, 0.0f);
  if ((b & 0x7FFFFFFFu) == 0) {
    Warn(w7_ownsLog10Error_32f, kLog10Name, 18, index, src, src, dst, status);
    return -INFINITY;
  }
  if ((b & 0x7FFFFFFFu) > 0x7F800000u) return x;
  if (b == 0x7F800000u) return x;
  if (b & 0x80000000u) {
    Warn(w7_ownsLog10Error_32f, kLog10Name, 19, index, src, src, dst, status);
    return FloatFromBits(kDefaultNaN);
  }
  // 2^23 lifts even the smallest subnormal, 2^-149, to 2^-126, the smallest normal float; the
  // second argument subtracts the logarithm of that factor.
  return Log10Ordinary(Bits(x * 8388608.0f), FloatFromBits(0x40DD8EDEu));  // positive subnormal
}

extern "C" float w7_ownsSqrtElem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status) {
  const uint32_t b = Bits(x);
  if (Ordinary(b)) return SqrtOrdinary(x, 1.0f);
  if ((b & 0x7FFFFFFFu) == 0 || b == 0x7F800000u) return x;
  // A real multiplication, which the compiler would fold away: a signalling NaN comes out quiet.
  if ((b & 0x7FFFFFFFu) > 0x7F800000u) return YVecOrderedMul(x, 1.0f);
  if (b & 0x80000000u) {
    Warn(w7_ownsSqrtError_32f, kSqrtName, 19, index, src, src, dst, status);
    return FloatFromBits(kDefaultNaN);
  }
  // The factor is 2^26, an even power, so its root 2^13 is undone exactly by the scale 2^-13.
  return SqrtOrdinary(x * 67108864.0f, 0.0001220703125f);  // positive subnormal
}

extern "C" YVecStatus w7_ippsLog10_32f_A24(const float* src, float* dst, int32_t len) {
  // The length is tested before the pointers, so a call with both wrong reports the length.
  if (len <= 0) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  NearestRounding guard;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    bool ordinary = true;
    for (int k = 0; k < 8; ++k) ordinary = ordinary && Ordinary(Bits(src[i + k]));
    float out[8];
    for (int k = 0; k < 8; ++k)
      out[k] =
          ordinary ? Log10Ordinary(Bits(src[i + k]), 0.0f) : w7_ownsLog10Elem_32f(src[i + k], i + k, src, dst, &status);
    // The eight results are stored only after all eight arguments are read, so src and dst may be
    // the same array.
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < len; ++i) dst[i] = w7_ownsLog10Elem_32f(src[i], i, src, dst, &status);
  return status;
}

extern "C" YVecStatus w7_ippsSqrt_32f_A24(const float* src, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  NearestRounding guard;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    bool ordinary = true;  // positive normal numbers and zeros of either sign
    for (int k = 0; k < 8; ++k) {
      const uint32_t b = Bits(src[i + k]);
      // Zeros may stay in a fast block because the loop below copies them. SqrtOrdinary could not
      // take them: the estimate for zero is infinite, and the products would be NaN.
      ordinary = ordinary && (Ordinary(b) || (b & 0x7FFFFFFFu) == 0);
    }
    float out[8];
    for (int k = 0; k < 8; ++k) {
      const float x = src[i + k];
      if (!ordinary) {
        out[k] = w7_ownsSqrtElem_32f(x, i + k, src, dst, &status);
      } else if ((Bits(x) & 0x7FFFFFFFu) == 0) {
        out[k] = x;  // y forced to 0 gives a zero, with the argument's sign
      } else {
        out[k] = SqrtOrdinary(x, 1.0f);
      }
    }
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < len; ++i) dst[i] = w7_ownsSqrtElem_32f(src[i], i, src, dst, &status);
  return status;
}

extern "C" YVecStatus w7_ippsPow_32f_A24(const float* src1, const float* src2, float* dst, int32_t len) {
  if (len <= 0) return YVec::kBadLength;
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  NearestRounding guard;
  X87Guard x87;
  int32_t status = 0;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    float out[8];
    bool fast = true;
    // Stops at the first element the fast formulas refuse. The whole block is then redone by the
    // per-element routine, overwriting what was already in out, so one refused element also moves
    // its seven neighbours to the double-precision exponential, whose last bit can differ.
    for (int k = 0; k < 8 && fast; ++k) fast = PowFast(src1[i + k], src2[i + k], &out[k]);
    if (!fast)
      for (int k = 0; k < 8; ++k)
        out[k] = w7_ownsPowElem_32f(src1[i + k], src2[i + k], i + k, src1, src2, dst, &status);
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < len; ++i) {
    float out;
    // In the tail each element is judged alone, so a refused one does not change the route of the
    // others.
    if (!PowFast(src1[i], src2[i], &out)) out = w7_ownsPowElem_32f(src1[i], src2[i], i, src1, src2, dst, &status);
    dst[i] = out;
  }
  return status;
}
