#include <emmintrin.h>

#include <cstring>

#include "vector/sse3/fft/YFftSse3Kernels.h"

namespace {

// W8^k, k = 0..3; the diagonal value is one unit in the last place above the
// nearest float to sqrt(1/2), as the first pass has always used.
inline float DiagonalConstant() {
  const uint32_t bits = 0x3F3504F4u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

struct Split {
  __m128 re, im;
};

inline Split LoadGroup(const float* p) { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
inline void StoreGroup(float* p, Split v) {
  _mm_storeu_ps(p, v.re);
  _mm_storeu_ps(p + 4, v.im);
}
// A split group stored back as four interleaved complex values in the same 32 bytes.
inline void StoreInterleaved(float* p, Split v) {
  _mm_storeu_ps(p, _mm_unpacklo_ps(v.re, v.im));
  _mm_storeu_ps(p + 4, _mm_unpackhi_ps(v.re, v.im));
}

inline Split Add(Split a, Split b) { return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)}; }
inline Split Sub(Split a, Split b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
template <bool Inv>
inline Split Twist(Split a, __m128 wr, __m128 wi) {
  if (Inv) {
    return {_mm_add_ps(_mm_mul_ps(a.re, wr), _mm_mul_ps(a.im, wi)),
            _mm_sub_ps(_mm_mul_ps(a.im, wr), _mm_mul_ps(a.re, wi))};
  }
  return {_mm_sub_ps(_mm_mul_ps(a.re, wr), _mm_mul_ps(a.im, wi)),
          _mm_add_ps(_mm_mul_ps(a.re, wi), _mm_mul_ps(a.im, wr))};
}
// Multiplication by -i (forward) or +i (inverse): lanes swapped, one sign flipped.
template <bool Inv>
inline Split QuarterTurn(Split a) {
  const __m128 sign = _mm_set1_ps(-0.0f);
  if (Inv) return {_mm_xor_ps(a.im, sign), a.re};
  return {a.im, _mm_xor_ps(a.re, sign)};
}

struct Cx {
  float re, im;
};

// Reads element j of the bit-reversed sequence: either from an array already
// in that order (table == nullptr) or from natural order through the table.
struct Source {
  const float* data;
  const int32_t* table;  // entry i = 2 rev_(L-2)(i): float offset of a complex element
  int64_t n;
};

// First pass: 4-point (L even) or 8-point (L odd) transforms of consecutive
// bit-reversed elements, written in the split layout. Group i of the radix-4
// pass takes elements r, r + n/2, r + n/4, r + 3n/4 with r = rev_(L-2)(i).
template <bool Inv>
void FirstPass(const Source& s, float* out, int length) {
  const int64_t n = s.n;
  const float diag = DiagonalConstant();
  if (length % 2 == 0) {
    for (int64_t g = 0; g < n / 4; ++g) {
      Cx p[4];
      if (s.table) {
        const int64_t r = s.table[g] / 2;
        const int64_t at[4] = {r, r + n / 2, r + n / 4, r + 3 * n / 4};
        for (int m = 0; m < 4; ++m) p[m] = {s.data[2 * at[m]], s.data[2 * at[m] + 1]};
      } else {
        for (int m = 0; m < 4; ++m) p[m] = {s.data[8 * g + 2 * m], s.data[8 * g + 2 * m + 1]};
      }
      // (p0, p1, p2, p3) hold subsequence terms (a0, a2, a1, a3).
      const Cx s01 = {p[0].re + p[1].re, p[0].im + p[1].im};
      const Cx d01 = {p[0].re - p[1].re, p[0].im - p[1].im};
      const Cx s23 = {p[2].re + p[3].re, p[2].im + p[3].im};
      Cx d23 = {p[2].re - p[3].re, p[2].im - p[3].im};
      // d23 turned by -i (forward) or +i (inverse).
      d23 = Inv ? Cx{-d23.im, d23.re} : Cx{d23.im, -d23.re};
      const __m128 yre = _mm_setr_ps(s01.re + s23.re, d01.re + d23.re, s01.re - s23.re, d01.re - d23.re);
      const __m128 yim = _mm_setr_ps(s01.im + s23.im, d01.im + d23.im, s01.im - s23.im, d01.im - d23.im);
      StoreGroup(out + 8 * g, {yre, yim});
    }
    return;
  }
  // 8-point transforms: two 4-point halves (even and odd subsequence) and one
  // radix-2 step with W8^k.
  const __m128 wr = _mm_setr_ps(1.0f, diag, 0.0f, -diag);
  const __m128 wi = _mm_setr_ps(0.0f, -diag, -1.0f, -diag);
  for (int64_t g = 0; g < n / 8; ++g) {
    Cx p[8];
    if (s.table) {
      const int64_t r = s.table[2 * g] / 2;  // rev_(L-3)(g)
      for (int m = 0; m < 8; ++m) {
        const int rev3 = ((m & 1) << 2) | (m & 2) | ((m >> 2) & 1);
        const int64_t at = r + int64_t(rev3) * (n / 8);
        p[m] = {s.data[2 * at], s.data[2 * at + 1]};
      }
    } else {
      for (int m = 0; m < 8; ++m) p[m] = {s.data[16 * g + 2 * m], s.data[16 * g + 2 * m + 1]};
    }
    Split half[2];
    for (int hlf = 0; hlf < 2; ++hlf) {
      const Cx* q = p + 4 * hlf;
      const Cx s01 = {q[0].re + q[1].re, q[0].im + q[1].im};
      const Cx d01 = {q[0].re - q[1].re, q[0].im - q[1].im};
      const Cx s23 = {q[2].re + q[3].re, q[2].im + q[3].im};
      Cx d23 = {q[2].re - q[3].re, q[2].im - q[3].im};
      d23 = Inv ? Cx{-d23.im, d23.re} : Cx{d23.im, -d23.re};
      half[hlf] = {_mm_setr_ps(s01.re + s23.re, d01.re + d23.re, s01.re - s23.re, d01.re - d23.re),
                   _mm_setr_ps(s01.im + s23.im, d01.im + d23.im, s01.im - s23.im, d01.im - d23.im)};
    }
    const Split odd = Twist<Inv>(half[1], wr, wi);
    StoreGroup(out + 16 * g, Add(half[0], odd));
    StoreGroup(out + 16 * g + 8, Sub(half[0], odd));
  }
}

// One radix-4 stage of span e over the split array, from `in` to `out` (may
// be the same). Returns the twiddle pointer behind the stage's groups.
template <bool Inv>
const float* Radix4Stage(const float* in, float* out, int64_t n, int64_t e, const float* tw, bool interleave) {
  const int64_t groups = e / 16;  // groups of four positions per quarter
  for (int64_t block = 0; block < n; block += e) {
    const float* t = tw;
    for (int64_t g = 0; g < groups; ++g, t += 24) {
      const int64_t base = 2 * block + 8 * g;
      const int64_t q = 2 * (e / 4);
      const Split q0 = LoadGroup(in + base);
      const Split q1 = LoadGroup(in + base + q);
      const Split q2 = LoadGroup(in + base + 2 * q);
      const Split q3 = LoadGroup(in + base + 3 * q);
      const Split b1 = Twist<Inv>(q2, _mm_load_ps(t), _mm_load_ps(t + 4));
      const Split b2 = Twist<Inv>(q1, _mm_load_ps(t + 8), _mm_load_ps(t + 12));
      const Split b3 = Twist<Inv>(q3, _mm_load_ps(t + 16), _mm_load_ps(t + 20));
      const Split s02 = Add(q0, b2), d02 = Sub(q0, b2);
      const Split s13 = Add(b1, b3), d13 = QuarterTurn<Inv>(Sub(b1, b3));
      const Split y[4] = {Add(s02, s13), Add(d02, d13), Sub(s02, s13), Sub(d02, d13)};
      for (int m = 0; m < 4; ++m) {
        if (interleave) {
          StoreInterleaved(out + base + m * q, y[m]);
        } else {
          StoreGroup(out + base + m * q, y[m]);
        }
      }
    }
  }
  return tw + 24 * groups;
}

// The passes after the first, the last one writing `out` in the final layout.
template <bool Inv>
void Stages(float* buf, float* out, int length, const float* tw, bool interleave) {
  const int64_t n = int64_t(1) << length;
  int d = (length % 2 == 0) ? 4 : 5;
  for (; d <= length; d += 2) {
    const bool last = d + 2 > length;
    tw = Radix4Stage<Inv>(buf, last ? out : buf, n, int64_t(1) << d, tw, last && interleave);
  }
}

int Log2(int n) {
  int l = 0;
  while ((int64_t(1) << l) < n) ++l;
  return l;
}

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

template <bool Inv>
void Plain(float* data, int n, const float* tw, uint8_t* work, int final) {
  const int length = Log2(n);
  float* buf = Aligned16(data) ? data : reinterpret_cast<float*>(work);
  FirstPass<Inv>(Source{data, nullptr, n}, buf, length);
  Stages<Inv>(buf, data, length, tw, final != 0);
}

template <bool Inv>
void Norm(const float* src, float* dst, int n, const float* tw, const int32_t* bitRev, uint8_t* work) {
  const int length = Log2(n);
  float* buf = (src != dst && Aligned16(dst)) ? dst : reinterpret_cast<float*>(work);
  FirstPass<Inv>(Source{src, bitRev, n}, buf, length);
  Stages<Inv>(buf, dst, length, tw, true);
}

// Split-array forms: the arrays are interleaved into the work buffer (in
// bit-reversed order for the Norm forms), transformed there and split back.
template <bool Inv>
void SplitArrays(const float* re, const float* im, float* outRe, float* outIm, int n, const float* tw,
                 const int32_t* bitRev, uint8_t* work) {
  float* buf = reinterpret_cast<float*>(work);
  const int64_t quarter = n / 4;
  for (int64_t j = 0; j < n; ++j) {
    int64_t from = j;
    if (bitRev) {
      const int64_t m = j & 3;
      from = ((m & 1) << 1 | (m >> 1)) * quarter + bitRev[j >> 2] / 2;
    }
    buf[2 * j] = re[from];
    buf[2 * j + 1] = im[from];
  }
  Plain<Inv>(buf, n, tw, nullptr, 1);
  for (int64_t j = 0; j < n; ++j) {
    outRe[j] = buf[2 * j];
    outIm[j] = buf[2 * j + 1];
  }
}

}  // namespace

extern "C" {

void t7_ipps_cRadix4Fwd_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  Plain<false>(data, n, twiddles, work, final);
}
void t7_ipps_cRadix4Inv_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  Plain<true>(data, n, twiddles, work, final);
}
void t7_ipps_cRadix4FwdNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  Norm<false>(src, dst, n, twiddles, bitRev, work);
}
void t7_ipps_cRadix4InvNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  Norm<true>(src, dst, n, twiddles, bitRev, work);
}
void t7_ipps_crRadix4Fwd_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  SplitArrays<false>(re, im, re, im, n, twiddles, nullptr, work);
}
void t7_ipps_crRadix4Inv_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  SplitArrays<true>(re, im, re, im, n, twiddles, nullptr, work);
}
void t7_ipps_crRadix4FwdNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  SplitArrays<false>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, work);
}
void t7_ipps_crRadix4InvNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  SplitArrays<true>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, work);
}

}  // extern "C"
