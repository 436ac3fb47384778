// Decimal logarithm of the SSE4.1 build, in single precision: a table of 129
// reductions of the significand towards K = 111/256 and a cubic for the rest.
#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "vector/YVectorMath.h"

extern "C" int32_t p8_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                                float* dst2, const char* context);

namespace {

// Passed to the error routine as the call site; never written.
const char kLog10Site[4] = {0, 0, 0, 0};

constexpr float kK = 0.43359375f;
constexpr float kLog2Hi = 0.3125f;
constexpr float kLog2Lo = -0.0114700040f;
constexpr float kC1 = 0.00161610241f;
constexpr float kC2 = -1.15501678f;
constexpr float kC3 = 1.77589786f;
constexpr float kC4 = -3.07183266f;
constexpr float kDenormalScale = 8388608.0f;
constexpr float kDenormalCorrection = 6.92368984f;  // 23 log10(2)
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

// v cut toward zero to `bits` significant bits.
long double Truncate(long double v, int bits) {
  if (v == 0) return 0;
  int e;
  const long double m = frexpl(v, &e);
  return ldexpl(truncl(ldexpl(m, bits)), e - bits);
}

struct Row {
  float r, hi, lo;
};

const Row* Rows() {
  static Row rows[129];
  static std::once_flag once;
  std::call_once(once, [] {
    const long double log2 = log10l(2.0L);
    for (int j = 0; j <= 128; ++j) {
      const long double r = Truncate(0.43359375L / (1.0L + j / 128.0L), 8);
      long double v = log10l(0.43359375L / r);
      if (j >= 64) v -= log2;
      const long double hi = Truncate(v, 9);
      rows[j] = {float(r), float(hi), float(v - hi)};
    }
  });
  return rows;
}

// Round to nearest with flush-to-zero off for the call. The caller's control
// bits come back afterwards; exception flags raised meanwhile are kept, so a
// warning's exception reaches the caller.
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

// log10 of a positive normal x, less the correction c; every step a single
// rounding in float, in this order.
float Formula(float x, float c, const Row* rows) {
  const uint32_t b = Bits(x);
  const uint32_t f = b & 0x7FFFFFu;
  const uint32_t j = (f + 0x8000u) >> 16;
  const float q = FromBits(f | 0x3F800000u);
  const float e = float(int32_t(b >> 23) - 127 + (j >= 64 ? 1 : 0));
  const float qHi = FromBits(Bits(q) & ~0x7FFFu);
  const float qLo = q - qHi;
  const Row& row = rows[j];
  const float sHi = qHi * row.r - kK;
  const float sLo = qLo * row.r;
  const float s = sLo + sHi;
  const float a = kLog2Hi * e + row.hi;
  float h = sHi + a;
  const float l = kLog2Lo * e + row.lo;
  float w = sLo;
  if (l == 0.0f) {
    h = h + sLo;
    w = 0.0f;
  }
  const float p = ((kC4 * s + kC3) * s + kC2) * s + kC1;
  return (((s * p + l) + w) - c) + h;
}

float Element(const float* src, float* dst, int32_t index, int32_t* status, const Row* rows) {
  const uint32_t b = Bits(src[index]);
  const float x = FromBits(b);
  if (b - 0x00800000u < 0x7F000000u) return Formula(x, 0.0f, rows);
  if ((b & 0x7FFFFFFFu) == 0) {
    *status = YVec::kMathDivideByZero;
    p8_vmlsError(YVec::kMathDivideByZero, index, src, src, dst, dst, kLog10Site);
    return -INFINITY;
  }
  if ((b & 0x7FFFFFFFu) > 0x7F800000u) {
    volatile float one = 1.0f;
    volatile float sink = x * one;  // raises invalid for a signalling NaN
    (void)sink;
    return x;  // bit for bit, even a signalling NaN
  }
  if (b == 0x7F800000u) return x;
  if ((b & 0x80000000u) != 0) {
    *status = YVec::kMathInvalid;
    p8_vmlsError(YVec::kMathInvalid, index, src, src, dst, dst, kLog10Site);
    return FromBits(kDefaultNaN);
  }
  return Formula(x * kDenormalScale, kDenormalCorrection, rows);
}

}  // namespace

// Blocks of eight positive normal elements go straight through the formula;
// a block with anything else goes element by element, as does the tail. The
// two paths give the same bits, and a block is read whole before it is
// written, so the destination may be the source.
extern "C" YVecStatus p8_ippsLog10_32f_A24(const float* src, float* dst, int32_t len) {
  if (len < 1) return YVec::kBadLength;
  if (!src || !dst) return YVec::kNullPointer;
  const Row* rows = Rows();
  NearestMode mode;
  int32_t status = YVec::kOk;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    float block[8];
    std::memcpy(block, src + i, sizeof block);
    bool ordinary = true;
    for (float v : block) ordinary = ordinary && (Bits(v) - 0x00800000u < 0x7F000000u);
    if (ordinary) {
      for (int k = 0; k < 8; ++k) dst[i + k] = Formula(block[k], 0.0f, rows);
    } else {
      for (int k = 0; k < 8; ++k) dst[i + k] = Element(src, dst, i + k, &status, rows);
    }
  }
  for (; i < len; ++i) dst[i] = Element(src, dst, i, &status, rows);
  return status;
}
