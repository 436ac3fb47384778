// Last radix-4 stage: joins four quarter transforms of length q, held in
// quad-split layout in natural residue order, into the transform of 4q.
#include "vector/simd/YSimdBuild.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

#include <tmmintrin.h>

namespace {

// Four complex values, real and imaginary parts in separate registers.
struct Quad {
  __m128 re, im;
};

// The inverse multiplies by the conjugate of wr + i wi, so both directions read the same table.
inline Quad Mul(Quad b, __m128 wr, __m128 wi, bool inverse) {
  if (inverse) {
    return {_mm_add_ps(_mm_mul_ps(b.re, wr), _mm_mul_ps(b.im, wi)),
            _mm_sub_ps(_mm_mul_ps(b.im, wr), _mm_mul_ps(b.re, wi))};
  }
  return {_mm_sub_ps(_mm_mul_ps(b.re, wr), _mm_mul_ps(b.im, wi)),
          _mm_add_ps(_mm_mul_ps(b.im, wr), _mm_mul_ps(b.re, wi))};
}

// Four outputs (k, q+k, 2q+k, 3q+k) of one group of four k.
template <bool kInverse, typename Store>
void Run(const float* src, int q, int count, const float* tw, Store store) {
  for (int k = 0; k < count; k += 4, tw += 24) {
    const float* p = src + 2 * k;
    const Quad A = {_mm_load_ps(p), _mm_load_ps(p + 4)};
    // q counts complex values, so the quarters begin 2q floats apart. q must be a multiple of 4,
    // or the quarters would not start on a group. Residues are in natural order here, so B takes
    // the first twiddle of the record and C the second.
    const Quad B = {_mm_load_ps(p + 2 * q), _mm_load_ps(p + 2 * q + 4)};
    const Quad C = {_mm_load_ps(p + 4 * q), _mm_load_ps(p + 4 * q + 4)};
    const Quad D = {_mm_load_ps(p + 6 * q), _mm_load_ps(p + 6 * q + 4)};
    const Quad yB = Mul(B, _mm_load_ps(tw), _mm_load_ps(tw + 4), kInverse);
    const Quad yC = Mul(C, _mm_load_ps(tw + 8), _mm_load_ps(tw + 12), kInverse);
    const Quad yD = Mul(D, _mm_load_ps(tw + 16), _mm_load_ps(tw + 20), kInverse);
    const Quad u = {_mm_add_ps(A.re, yC.re), _mm_add_ps(A.im, yC.im)};
    const Quad v = {_mm_sub_ps(A.re, yC.re), _mm_sub_ps(A.im, yC.im)};
    const Quad s = {_mm_add_ps(yB.re, yD.re), _mm_add_ps(yB.im, yD.im)};
    const Quad t = {_mm_sub_ps(yB.re, yD.re), _mm_sub_ps(yB.im, yD.im)};
    // v - i t = (v.re + t.im, v.im - t.re); v + i t = (v.re - t.im, v.im + t.re).
    const Quad minusI = {_mm_add_ps(v.re, t.im), _mm_sub_ps(v.im, t.re)};
    const Quad plusI = {_mm_sub_ps(v.re, t.im), _mm_add_ps(v.im, t.re)};
    store(k, Quad{_mm_add_ps(u.re, s.re), _mm_add_ps(u.im, s.im)});
    // A quarter turn is -i forward and +i in the inverse, so outputs q + k and 3q + k trade places
    // between directions.
    store(q + k, kInverse ? plusI : minusI);
    store(2 * q + k, Quad{_mm_sub_ps(u.re, s.re), _mm_sub_ps(u.im, s.im)});
    store(3 * q + k, kInverse ? minusI : plusI);
  }
}

// Turns each result group into re, im pairs on the way out.
template <bool kInverse>
void Interleaved(const float* src, float* dst, int q, int count, const float* tw) {
  // One test is enough for the whole run: indices passed to store are multiples of 4, which moves
  // the address by multiples of 32 bytes and keeps its alignment.
  const bool aligned = (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  Run<kInverse>(src, q, count, tw, [&](int k, Quad r) {
    float* o = dst + 2 * k;
    const __m128 lo = _mm_unpacklo_ps(r.re, r.im);
    const __m128 hi = _mm_unpackhi_ps(r.re, r.im);
    if (aligned) {
      _mm_store_ps(o, lo);
      _mm_store_ps(o + 4, hi);
    } else {
      __m64* m = reinterpret_cast<__m64*>(o);
      // An unaligned destination is written in four halves of 8 bytes, one complex value each.
      _mm_storel_pi(m, lo);
      _mm_storeh_pi(m + 1, lo);
      _mm_storel_pi(m + 2, hi);
      _mm_storeh_pi(m + 3, hi);
    }
  });
}

// Writes real and imaginary parts to two separate arrays.
template <bool kInverse>
void Planes(const float* src, float* dstRe, float* dstIm, int q, int count, const float* tw) {
  // The low bits of the OR are zero only if both addresses are aligned; a single odd plane sends
  // both to the unaligned stores.
  const bool aligned = ((reinterpret_cast<uintptr_t>(dstRe) | reinterpret_cast<uintptr_t>(dstIm)) & 15) == 0;
  Run<kInverse>(src, q, count, tw, [&](int k, Quad r) {
    if (aligned) {
      _mm_store_ps(dstRe + k, r.re);
      _mm_store_ps(dstIm + k, r.im);
    } else {
      _mm_storeu_ps(dstRe + k, r.re);
      _mm_storeu_ps(dstIm + k, r.im);
    }
  });
}

}  // namespace

extern "C" void YSIMD(ipps_cFftFwd_Fact4_Last_32fc)(const float* src, float* dst, int q, int count, const float* tw) {
  Interleaved<false>(src, dst, q, count, tw);
}

extern "C" void YSIMD(ipps_cFftInv_Fact4_Last_32fc)(const float* src, float* dst, int q, int count, const float* tw) {
  Interleaved<true>(src, dst, q, count, tw);
}

extern "C" void YSIMD(ipps_crFftFwd_Fact4_Last_32f)(const float* src, float* dstRe, float* dstIm, int q, int count,
                                                const float* tw) {
  Planes<false>(src, dstRe, dstIm, q, count, tw);
}

extern "C" void YSIMD(ipps_crFftInv_Fact4_Last_32f)(const float* src, float* dstRe, float* dstIm, int q, int count,
                                                const float* tw) {
  Planes<true>(src, dstRe, dstIm, q, count, tw);
}
