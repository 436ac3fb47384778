// Kept apart from the SSE3 and SSSE3 radix-4 files, which only wrap the shared
// engines: this build starts odd orders with its own 8-point pass.
#include <emmintrin.h>

#include <cstring>

#include "vector/simd/splitfft/YSimdSplitFftKernels.h"

// Even orders run the radix-4 engines of vector/YFftRadix4Engines.h, whose
// stages, butterflies and twiddle layout are this build's; odd orders start
// with 8-point transforms and run the radix-4 stages of length 32, 128, ...
#define YFFT_RADIX4_BLOCK 2048
#include "vector/YFftRadix4Engines.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YFftRadix4::Quad;

// W8^k, k = 0..3; the diagonal value is one unit in the last place above the
// nearest float to sqrt(1/2), as the first pass has always used.
inline float DiagonalConstant() {
  const uint32_t bits = 0x3F3504F4u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Twiddles of the first pass are constants the compiler would fold (times 1
// dropped, times -1 turned into a negation merged with a neighbouring sum),
// which changes the NaNs that come out per optimisation level; held in
// registers they are multiplied as written.
template <bool Inv>
inline Quad Twist(Quad a, float wr, float wi) {
  const __m128 r = YFftRadix4::Held(_mm_set1_ps(wr)), i = YFftRadix4::Held(_mm_set1_ps(wi));
  if (Inv) {
    return {YVecOrderedAdd(_mm_mul_ps(a.re, r), _mm_mul_ps(a.im, i)),
            _mm_sub_ps(_mm_mul_ps(a.im, r), _mm_mul_ps(a.re, i))};
  }
  return {_mm_sub_ps(_mm_mul_ps(a.re, r), _mm_mul_ps(a.im, i)),
          YVecOrderedAdd(_mm_mul_ps(a.re, i), _mm_mul_ps(a.im, r))};
}

// The 8-point transforms of four groups, lane l holding group l: q[m] is
// element m of each group's bit-reversed sequence. Two 4-point halves and a
// radix-2 step with W8^k; group l's eight results go to W at position at[l].
// The halves' results replace their inputs and the first half is stored
// before the second is turned, which keeps fewer vectors live.
template <bool Inv>
inline void EightPoint(const Quad q[8], float* W, const int64_t at[4]) {
  const float diag = DiagonalConstant();
  const float wr[4] = {1.0f, diag, 0.0f, -diag};
  const float wi[4] = {0.0f, -diag, -1.0f, -diag};
  Quad even[4], odd[4];
  YFftRadix4::Butterfly4<Inv>(q[0], q[1], q[2], q[3], even);
  YFftRadix4::Butterfly4<Inv>(q[4], q[5], q[6], q[7], odd);
  for (int t = 0; t < 4; ++t) {
    const Quad o = Twist<Inv>(odd[t], wr[t], wi[t]);
    odd[t] = YFftRadix4::Sub(even[t], o);
    even[t] = YFftRadix4::Add(even[t], o);
  }
  YFftRadix4::Transpose(even);
  for (int l = 0; l < 4; ++l) YFftRadix4::Store(W, at[l], even[l]);
  YFftRadix4::Transpose(odd);
  for (int l = 0; l < 4; ++l) YFftRadix4::Store(W, at[l] + 4, odd[l]);
}

// First pass of an odd order from natural order: group g takes the elements
// r + rev3(m) n/8 with r = rev(g) over the bits of n/8, so four groups whose
// r are consecutive read four consecutive values at each offset.
template <bool Inv>
void EightPointGathered(const float* x, float* W, int64_t n, const int32_t* bitRev) {
  const YFftRadix4::InterleavedSource src{x, 1};
  const int64_t eighth = n / 8;
  static const int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int64_t r = 0; r < eighth; r += 4) {
    int64_t at[4];
    for (int l = 0; l < 4; ++l) at[l] = 8 * int64_t(bitRev[2 * (r + l)] / 2);
    Quad q[8];
    for (int m = 0; m < 8; ++m) q[m] = src.Run(r + kRev3[m] * eighth);
    EightPoint<Inv>(q, W, at);
  }
}

// First pass of an odd order from bit-reversed order: group g is elements
// 8g .. 8g + 7; four groups are turned so the lanes are the groups.
template <bool Inv>
void EightPointConsecutive(const float* x, float* W, int64_t n) {
  for (int64_t g = 0; g < n / 8; g += 4) {
    Quad q[8];
    for (int half = 0; half < 2; ++half) {
      Quad* h = q + 4 * half;
      for (int l = 0; l < 4; ++l) h[l] = YFftRadix4::InterleavedSource{x + 16 * (g + l) + 8 * half, 1}.Run(0);
      YFftRadix4::Transpose(h);  // h[m] lane l = element 4 half + m of group l
    }
    const int64_t at[4] = {8 * g, 8 * g + 8, 8 * g + 16, 8 * g + 24};
    EightPoint<Inv>(q, W, at);
  }
}

// The radix-4 stages of length 32, 128, ..., n after the first pass of an
// odd order, those within a cache block block by block; the last writes
// through `out`.
template <bool Inv, typename Out>
void OddStages(float* W, int64_t n, const float* tw, Out out) {
  const YFftRadix4::ToWork inPlace{W};
  const int64_t block = n < YFftRadix4::kCacheBlock ? n : YFftRadix4::kCacheBlock;
  const float* section = tw;
  for (int64_t b = 0; b < n; b += block) {
    section = tw;
    for (int64_t L = 32; L <= block; L *= 4) {
      if (L == n) {
        YFftRadix4::Radix4Stage<Inv>(W, b, block, L, section, out);
      } else {
        YFftRadix4::Radix4Stage<Inv>(W, b, block, L, section, inPlace);
      }
      section += YFftRadix4::SectionFloats(L);
    }
  }
  int64_t L = 32;
  while (L <= block) L *= 4;
  for (; L <= n; L *= 4) {
    if (L == n) {
      YFftRadix4::Radix4Stage<Inv>(W, 0, n, L, section, out);
    } else {
      YFftRadix4::Radix4Stage<Inv>(W, 0, n, L, section, inPlace);
    }
    section += YFftRadix4::SectionFloats(L);
  }
}

int Log2(int n) {
  int l = 0;
  while ((int64_t(1) << l) < n) ++l;
  return l;
}

using YSimdOps::Aligned16;

template <bool Inv>
void Plain(float* data, int n, const float* tw, uint8_t* work, int final) {
  if (Log2(n) % 2 == 0) {
    YFftRadix4::BitReversedEngine<Inv>(data, n, tw, reinterpret_cast<float*>(work), final);
    return;
  }
  const bool aligned = Aligned16(data);
  float* buf = aligned ? data : reinterpret_cast<float*>(work);
  EightPointConsecutive<Inv>(data, buf, n);
  if (final) {
    OddStages<Inv>(buf, n, tw, YFftRadix4::ToInterleaved{data, aligned});
  } else {
    OddStages<Inv>(buf, n, tw, YFftRadix4::ToQuadSplit{data, aligned});
  }
}

// The result interleaved, or quad-split with kQuadSplit (n >= 16).
template <bool Inv, bool kQuadSplit = false>
void Norm(const float* src, float* dst, int n, const float* tw, const int32_t* bitRev, uint8_t* work) {
  if (Log2(n) % 2 == 0) {
    YFftRadix4::NaturalEngine<Inv, kQuadSplit>(src, dst, n, tw, bitRev, reinterpret_cast<float*>(work));
    return;
  }
  const bool aligned = Aligned16(dst);
  float* buf = (src != dst && aligned) ? dst : reinterpret_cast<float*>(work);
  EightPointGathered<Inv>(src, buf, n, bitRev);
  if (kQuadSplit) {
    OddStages<Inv>(buf, n, tw, YFftRadix4::ToQuadSplit{dst, aligned});
  } else {
    OddStages<Inv>(buf, n, tw, YFftRadix4::ToInterleaved{dst, aligned});
  }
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

void w7_ipps_cRadix4Fwd_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  Plain<false>(data, n, twiddles, work, final);
}
void w7_ipps_cRadix4Inv_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  Plain<true>(data, n, twiddles, work, final);
}
void w7_ipps_cRadix4FwdNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  Norm<false>(src, dst, n, twiddles, bitRev, work);
}
void w7_ipps_cRadix4InvNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  Norm<true>(src, dst, n, twiddles, bitRev, work);
}
void w7_ipps_crRadix4Fwd_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  SplitArrays<false>(re, im, re, im, n, twiddles, nullptr, work);
}
void w7_ipps_crRadix4Inv_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  SplitArrays<true>(re, im, re, im, n, twiddles, nullptr, work);
}
void w7_ipps_crRadix4FwdNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  SplitArrays<false>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, work);
}
void w7_ipps_crRadix4InvNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  SplitArrays<true>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, work);
}

}  // extern "C"

void w7_RealForwardQuadSplit(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                             uint8_t* work) {
  Norm<false, true>(src, dst, n, twiddles, bitRev, work);
}
