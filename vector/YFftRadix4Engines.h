#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vector/YFftTables.h"
#include "vector/YVectorOrderedAdd.h"

// The radix-4 FFT engines, one source for the SSE3 build and the SSSE3 build
// (and through it the SSE4.1 build), whose engines must give the same bits:
// the same stages, butterflies and twiddles, the radix-2 stage last for odd
// orders. The SSE2 build runs them for even orders, where its stages are the
// same. The builds differ only in the cache block the early stages run on
// (YFFT_RADIX4_BLOCK positions, defined before this header is included),
// which changes no result. Internal linkage: each build compiles its own copy.
#ifndef YFFT_RADIX4_BLOCK
#error "YFFT_RADIX4_BLOCK must give the build's cache block in positions"
#endif

namespace YFftRadix4 {
namespace {

constexpr int64_t kCacheBlock = YFFT_RADIX4_BLOCK;

struct Quad {
  __m128 re, im;
};

inline Quad Add(Quad a, Quad b) { return {YVecOrderedAdd(a.re, b.re), YVecOrderedAdd(a.im, b.im)}; }
inline Quad Sub(Quad a, Quad b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
// a - i b and a + i b.
inline Quad SubI(Quad a, Quad b) { return {YVecOrderedAdd(a.re, b.im), _mm_sub_ps(a.im, b.re)}; }
inline Quad AddI(Quad a, Quad b) { return {_mm_sub_ps(a.re, b.im), YVecOrderedAdd(a.im, b.re)}; }

// The value, kept in a register: left alone the compiler folds a twiddle's
// load into both multiplies that use it, and the loads cost the stages more
// than the register does.
inline __m128 Held(__m128 v) {
  __asm__("" : "+x"(v));
  return v;
}

// b times the twiddle at w; kHold keeps the twiddle in registers (see Held).
template <bool kInverse, bool kHold = true>
inline Quad Mul(Quad b, const float* w) {
  const __m128 wr = kHold ? Held(_mm_load_ps(w)) : _mm_load_ps(w);
  const __m128 wi = kHold ? Held(_mm_load_ps(w + 4)) : _mm_load_ps(w + 4);
  if (kInverse) {
    return {YVecOrderedAdd(_mm_mul_ps(b.re, wr), _mm_mul_ps(b.im, wi)),
            _mm_sub_ps(_mm_mul_ps(b.im, wr), _mm_mul_ps(b.re, wi))};
  }
  return {_mm_sub_ps(_mm_mul_ps(b.re, wr), _mm_mul_ps(b.im, wi)),
          YVecOrderedAdd(_mm_mul_ps(b.im, wr), _mm_mul_ps(b.re, wi))};
}

// Group holding position p (a multiple of 4).
inline Quad Load(const float* w, int64_t p) { return {_mm_load_ps(w + 2 * p), _mm_load_ps(w + 2 * p + 4)}; }
inline void Store(float* w, int64_t p, Quad q) {
  _mm_store_ps(w + 2 * p, q.re);
  _mm_store_ps(w + 2 * p + 4, q.im);
}

// Four-point butterfly (a, b, c, d) -> y0..y3.
template <bool kInverse>
inline void Butterfly4(Quad a, Quad b, Quad c, Quad d, Quad y[4]) {
  const Quad s0 = Add(a, b), d0 = Sub(a, b), s1 = Add(c, d), d1 = Sub(c, d);
  y[0] = Add(s0, s1);
  y[2] = Sub(s0, s1);
  y[1] = kInverse ? AddI(d0, d1) : SubI(d0, d1);
  y[3] = kInverse ? SubI(d0, d1) : AddI(d0, d1);
}

// Radix-4 step on the four legs A, B, C, D with lane twiddles w (24 floats).
template <bool kInverse, bool kHold = true>
inline void Radix4(Quad& A, Quad& B, Quad& C, Quad& D, const float* w) {
  const Quad yB = Mul<kInverse, kHold>(B, w + 8);  // the leg at offset e takes w2
  const Quad yC = Mul<kInverse, kHold>(C, w);
  const Quad yD = Mul<kInverse, kHold>(D, w + 16);
  const Quad u = Add(A, yB), v = Sub(A, yB), s = Add(yC, yD), t = Sub(yC, yD);
  A = Add(u, s);
  C = Sub(u, s);
  B = kInverse ? AddI(v, t) : SubI(v, t);
  D = kInverse ? SubI(v, t) : AddI(v, t);
}

// Radix-4 stage of length L (>= 16) over positions [start, start + count).
template <bool kInverse, typename Out>
void Radix4Stage(float* W, int64_t start, int64_t count, int64_t L, const float* section, Out out) {
  const int64_t e = L / 4;
  for (int64_t g = start; g < start + count; g += L) {
    for (int64_t k = 0; k < e; k += 4) {
      Quad A = Load(W, g + k), B = Load(W, g + e + k), C = Load(W, g + 2 * e + k), D = Load(W, g + 3 * e + k);
      Radix4<kInverse>(A, B, C, D, section + 6 * k);
      out(g + k, A);
      out(g + e + k, B);
      out(g + 2 * e + k, C);
      out(g + 3 * e + k, D);
    }
  }
}

template <bool kInverse, typename Out>
void Radix2Stage(float* W, int64_t n, const float* section, Out out) {
  const int64_t e = n / 2;
  for (int64_t k = 0; k < e; k += 4) {
    const Quad A = Load(W, k);
    const Quad yB = Mul<kInverse>(Load(W, e + k), section + 2 * k);
    out(k, Add(A, yB));
    out(e + k, Sub(A, yB));
  }
}

// Transposes four groups so lane m of result j is lane j of group m.
inline void Transpose(Quad q[4]) {
  _MM_TRANSPOSE4_PS(q[0].re, q[1].re, q[2].re, q[3].re);
  _MM_TRANSPOSE4_PS(q[0].im, q[1].im, q[2].im, q[3].im);
}

// Reads four complex values at the given float offsets of an interleaved array.
inline Quad Gather(const float* x, int64_t i0, int64_t i1, int64_t i2, int64_t i3) {
  return {_mm_setr_ps(x[2 * i0], x[2 * i1], x[2 * i2], x[2 * i3]),
          _mm_setr_ps(x[2 * i0 + 1], x[2 * i1 + 1], x[2 * i2 + 1], x[2 * i3 + 1])};
}

inline int64_t SectionFloats(int64_t L) { return 6 * (L / 4); }

// Output writers of the final stage.
struct ToWork {
  float* w;
  void operator()(int64_t p, Quad q) const { Store(w, p, q); }
};
struct ToInterleaved {
  float* d;
  bool aligned;
  void operator()(int64_t p, Quad q) const {
    const __m128 lo = _mm_unpacklo_ps(q.re, q.im), hi = _mm_unpackhi_ps(q.re, q.im);
    if (aligned) {
      _mm_store_ps(d + 2 * p, lo);
      _mm_store_ps(d + 2 * p + 4, hi);
    } else {
      _mm_storeu_ps(d + 2 * p, lo);
      _mm_storeu_ps(d + 2 * p + 4, hi);
    }
  }
};
struct ToQuadSplit {
  float* d;
  bool aligned;
  void operator()(int64_t p, Quad q) const {
    if (aligned) {
      Store(d, p, q);
    } else {
      _mm_storeu_ps(d + 2 * p, q.re);
      _mm_storeu_ps(d + 2 * p + 4, q.im);
    }
  }
};

// The last radix-4 stage (length n/2, on both halves) and the radix-2 stage
// in one pass: each group's two radix-4 results meet at once. Its sixteen
// live vectors leave no registers to hold twiddles in.
template <bool kInverse, typename Out>
void Radix4Radix2Final(float* W, int64_t n, const float* section4, const float* section2, Out out) {
  const int64_t half = n / 2, e = half / 4;
  for (int64_t k = 0; k < e; k += 4) {
    Quad lo[4] = {Load(W, k), Load(W, e + k), Load(W, 2 * e + k), Load(W, 3 * e + k)};
    Radix4<kInverse, false>(lo[0], lo[1], lo[2], lo[3], section4 + 6 * k);
    Quad hi[4] = {Load(W, half + k), Load(W, half + e + k), Load(W, half + 2 * e + k), Load(W, half + 3 * e + k)};
    Radix4<kInverse, false>(hi[0], hi[1], hi[2], hi[3], section4 + 6 * k);
    for (int m = 0; m < 4; ++m) {
      const int64_t p = m * e + k;
      const Quad yB = Mul<kInverse, false>(hi[m], section2 + 2 * p);
      out(p, Add(lo[m], yB));
      out(half + p, Sub(lo[m], yB));
    }
  }
}

// Stages from length 64 (or from 16 when pass 1 stopped at length 4) to the
// end, the final one writing through `out`. Stages up to length 1024 run on
// cache blocks of kCacheBlock positions when n is larger. For odd orders the
// last radix-4 stage runs with the radix-2 stage when it is not pass 1's.
template <bool kInverse, typename Pass1, typename Out>
void Stages(float* W, int64_t n, const float* tw, bool pass1DoesLength16, Pass1 pass1, bool pass1PerBlock,
            Out out) {
  int bits = 0;
  while ((int64_t(1) << bits) < n) ++bits;
  const bool odd = bits % 2 == 1;
  const int64_t lastRadix4 = odd ? n / 2 : n;  // largest radix-4 length
  const bool fuse = odd && lastRadix4 >= 64;
  const int64_t top = fuse ? lastRadix4 / 4 : lastRadix4;  // largest length run on its own
  auto sectionOf = [&](int64_t length) {
    const float* section = tw;
    for (int64_t L = 16; L < length; L *= 4) section += SectionFloats(L);
    return section;
  };
  const ToWork inPlace{W};
  const int64_t block = n > kCacheBlock ? kCacheBlock : n;
  if (!pass1PerBlock) pass1(int64_t(0), n);
  // Stages inside one block (lengths up to min(1024, top) when blocked).
  const int64_t blockLimit = std::min<int64_t>(n > kCacheBlock ? 1024 : top, top);
  for (int64_t b = 0; b < n; b += block) {
    if (pass1PerBlock) pass1(b, block);
    const float* section = tw;
    for (int64_t L = 16; L <= blockLimit; L *= 4) {
      const bool skip = (L == 16 && pass1DoesLength16);
      const bool final = (L == n);
      if (!skip) {
        if (final) {
          Radix4Stage<kInverse>(W, b, block, L, section, out);
        } else {
          Radix4Stage<kInverse>(W, b, block, L, section, inPlace);
        }
      }
      section += SectionFloats(L);
    }
  }
  for (int64_t L = blockLimit * 4; L <= top; L *= 4) {
    if (L == n) {
      Radix4Stage<kInverse>(W, 0, n, L, sectionOf(L), out);
    } else {
      Radix4Stage<kInverse>(W, 0, n, L, sectionOf(L), inPlace);
    }
  }
  if (fuse) {
    Radix4Radix2Final<kInverse>(W, n, sectionOf(lastRadix4), sectionOf(n), out);
  } else if (odd) {
    Radix2Stage<kInverse>(W, n, sectionOf(n), out);
  }
}

// Bit-reversed input: butterflies of length 4 and the stage of length 16 on
// each run of 16 positions, read from `data` into the work area. At 16
// points the stage of length 16 is the last and writes the output itself.
template <bool kInverse>
void BitReversedEngine(float* data, int n, const float* tw, float* work, int format) {
  const bool dataAligned = (reinterpret_cast<uintptr_t>(data) & 15) == 0;
  float* W = dataAligned ? data : work;
  const bool fuse = n > 16;
  auto pass1 = [&](int64_t start, int64_t count) {
    // Locals, as in NaturalStages: the stores would otherwise reload them.
    const float* const in = data;
    float* const w = W;
    const float* const twiddles = tw;
    const bool fused = fuse;
    for (int64_t p = start; p < start + count; p += 16) {
      Quad q[4];
      for (int m = 0; m < 4; ++m) {
        const float* s = in + 2 * (p + 4 * m);
        const __m128 lo = _mm_loadu_ps(s), hi = _mm_loadu_ps(s + 4);
        q[m] = {_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
      }
      Transpose(q);  // q[j] lane m = position 4m + j
      Quad y[4];
      Butterfly4<kInverse>(q[0], q[1], q[2], q[3], y);
      Transpose(y);  // y[m] = quadruple m after the butterflies
      if (fused) Radix4<kInverse>(y[0], y[1], y[2], y[3], twiddles);
      for (int m = 0; m < 4; ++m) Store(w, p + 4 * m, y[m]);
    }
  };
  const bool outAligned = dataAligned;
  if (format == 1) {
    Stages<kInverse>(W, n, tw, fuse, pass1, true, ToInterleaved{data, outAligned});
  } else {
    Stages<kInverse>(W, n, tw, fuse, pass1, true, ToQuadSplit{data, outAligned});
  }
}

// Fixed e^(-2 pi i k / 8), k = 0..3, of the 8-point path.
const float kR = 0.70710683f;

template <bool kInverse>
void Direct8(const float* x, float* out) {
  // E from (x0, x4, x2, x6), O from (x1, x5, x3, x7), four lanes each.
  float re[8], im[8];
  for (int i = 0; i < 8; ++i) {
    re[i] = x[2 * i];
    im[i] = x[2 * i + 1];
  }
  Quad E[4], O[4];
  auto one = [](float r, float i) { return Quad{_mm_set_ss(r), _mm_set_ss(i)}; };
  Butterfly4<kInverse>(one(re[0], im[0]), one(re[4], im[4]), one(re[2], im[2]), one(re[6], im[6]), E);
  Butterfly4<kInverse>(one(re[1], im[1]), one(re[5], im[5]), one(re[3], im[3]), one(re[7], im[7]), O);
  alignas(16) const float wr[4] = {1.0f, kR, 0.0f, -kR};
  alignas(16) const float wi[4] = {0.0f, -kR, -1.0f, -kR};
  float res[16];
  for (int k = 0; k < 4; ++k) {
    const float br = _mm_cvtss_f32(O[k].re), bi = _mm_cvtss_f32(O[k].im);
    const float ar = _mm_cvtss_f32(E[k].re), ai = _mm_cvtss_f32(E[k].im);
    float pr, pi;
    if (kInverse) {
      pr = br * wr[k] + bi * wi[k];
      pi = bi * wr[k] - br * wi[k];
    } else {
      pr = br * wr[k] - bi * wi[k];
      pi = bi * wr[k] + br * wi[k];
    }
    res[2 * k] = ar + pr;
    res[2 * k + 1] = ai + pi;
    res[2 * k + 8] = ar - pr;
    res[2 * k + 9] = ai - pi;
  }
  for (int i = 0; i < 16; ++i) out[i] = res[i];
}

// Sources of the natural-order pass 1: value i of an interleaved array (every
// `step`-th value) or of two planes. Run(i) gives values i..i+3 in the lanes.
struct InterleavedSource {
  const float* x;
  int64_t step;
  Quad Run(int64_t i) const {
    if (step == 1) {
      const __m128 lo = _mm_loadu_ps(x + 2 * i), hi = _mm_loadu_ps(x + 2 * i + 4);
      return {_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
    }
    const float* p = x + 2 * step * i;
    const int64_t s = 2 * step;
    return {_mm_setr_ps(p[0], p[s], p[2 * s], p[3 * s]), _mm_setr_ps(p[1], p[s + 1], p[2 * s + 1], p[3 * s + 1])};
  }
  Quad Gather(const int64_t* j, int64_t add) const {
    return {_mm_setr_ps(x[2 * step * (j[0] + add)], x[2 * step * (j[1] + add)], x[2 * step * (j[2] + add)],
                        x[2 * step * (j[3] + add)]),
            _mm_setr_ps(x[2 * step * (j[0] + add) + 1], x[2 * step * (j[1] + add) + 1],
                        x[2 * step * (j[2] + add) + 1], x[2 * step * (j[3] + add) + 1])};
  }
};
struct PlaneSource {
  const float* re;
  const float* im;
  int64_t step;
  Quad Run(int64_t i) const {
    if (step == 1) return {_mm_loadu_ps(re + i), _mm_loadu_ps(im + i)};
    const int64_t s = step;
    const float* r = re + s * i;
    const float* m = im + s * i;
    return {_mm_setr_ps(r[0], r[s], r[2 * s], r[3 * s]), _mm_setr_ps(m[0], m[s], m[2 * s], m[3 * s])};
  }
  Quad Gather(const int64_t* j, int64_t add) const {
    return {_mm_setr_ps(re[step * (j[0] + add)], re[step * (j[1] + add)], re[step * (j[2] + add)],
                        re[step * (j[3] + add)]),
            _mm_setr_ps(im[step * (j[0] + add)], im[step * (j[1] + add)], im[step * (j[2] + add)],
                        im[step * (j[3] + add)])};
  }
};
struct ToPlanes {
  float* re;
  float* im;
  void operator()(int64_t p, Quad q) const {
    _mm_storeu_ps(re + p, q.re);
    _mm_storeu_ps(im + p, q.im);
  }
};

// Group at position P = 4k gets the butterfly of x[j], x[j + n/2],
// x[j + n/4], x[j + 3n/4] with j = rev(P) = bitRev[k] / 2; then the stages.
template <bool kInverse, typename Source, typename Out>
void NaturalStages(const Source& src, float* W, int n, const float* tw, const int32_t* bitRev, Out out) {
  const int64_t half = n / 2, quarter = n / 4;
  if (n < 64) {
    auto pass1 = [&](int64_t, int64_t) {
      for (int64_t P = 0; P < n; P += 16) {
        int64_t j[4];
        for (int m = 0; m < 4; ++m) j[m] = bitRev[P / 4 + m] / 2;
        Quad y[4];
        Butterfly4<kInverse>(src.Gather(j, 0), src.Gather(j, half), src.Gather(j, quarter),
                             src.Gather(j, half + quarter), y);
        Transpose(y);
        for (int m = 0; m < 4; ++m) Store(W, P + 4 * m, y[m]);
      }
    };
    Stages<kInverse>(W, n, tw, false, pass1, false, out);
    return;
  }
  // The run of 16 positions at P = 16a reads j = r + rev2(m) n/16 with
  // r = rev(a) over the bits of n/16: four runs whose r are consecutive read
  // four consecutive values at each offset, so the loads are contiguous and
  // the lanes are the runs. The stage of length 16 follows in registers.
  const int64_t sixteenth = n / 16;
  const int64_t offsets[4] = {0, 2 * sixteenth, sixteenth, 3 * sixteenth};
  auto pass1 = [&](int64_t, int64_t) {
    // Local copies: the vector stores may alias anything the lambda refers
    // to, which would make it reload them after every store.
    const Source source = src;
    float* const w = W;
    const float* const twiddles = tw;
    const int32_t* const rev = bitRev;
    const int64_t h = half, q = quarter, count = sixteenth;
    const int64_t o[4] = {offsets[0], offsets[1], offsets[2], offsets[3]};
    for (int64_t r = 0; r < count; r += 4) {
      Quad T[4][4];  // T[m][l]: quadruple m of run l
      for (int m = 0; m < 4; ++m) {
        const int64_t j = r + o[m];
        Butterfly4<kInverse>(source.Run(j), source.Run(j + h), source.Run(j + q), source.Run(j + h + q), T[m]);
        Transpose(T[m]);
      }
      for (int l = 0; l < 4; ++l) {
        const int64_t P = 8 * int64_t(rev[4 * (r + l)]);  // 16 rev(r + l)
        Quad A = T[0][l], B = T[1][l], C = T[2][l], D = T[3][l];
        Radix4<kInverse>(A, B, C, D, twiddles);
        Store(w, P, A);
        Store(w, P + 4, B);
        Store(w, P + 8, C);
        Store(w, P + 12, D);
      }
    }
  };
  Stages<kInverse>(W, n, tw, true, pass1, false, out);
}

// The result is interleaved, or quad-split with kQuadSplit (n >= 16 only):
// the real transform's recombination reads that form with fewer shuffles.
template <bool kInverse, bool kQuadSplit = false>
void NaturalEngine(const float* src, float* dst, int n, const float* tw, const int32_t* bitRev, float* work) {
  if (n == 8) {
    Direct8<kInverse>(src, dst);
    return;
  }
  const bool dstAligned = (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  float* W = (src != dst && dstAligned) ? dst : work;
  if (kQuadSplit) {
    NaturalStages<kInverse>(InterleavedSource{src, 1}, W, n, tw, bitRev, ToQuadSplit{dst, dstAligned});
  } else {
    NaturalStages<kInverse>(InterleavedSource{src, 1}, W, n, tw, bitRev, ToInterleaved{dst, dstAligned});
  }
}

template <bool kInverse>
void NaturalPlanes(const float* sre, const float* sim, float* dre, float* dim, int n, const float* tw,
                   const int32_t* bitRev, float* work) {
  if (n == 8) {
    float in[16], out[16];
    for (int i = 0; i < 8; ++i) {
      in[2 * i] = sre[i];
      in[2 * i + 1] = sim[i];
    }
    Direct8<kInverse>(in, out);
    for (int i = 0; i < 8; ++i) {
      dre[i] = out[2 * i];
      dim[i] = out[2 * i + 1];
    }
    return;
  }
  NaturalStages<kInverse>(PlaneSource{sre, sim, 1}, work, n, tw, bitRev, ToPlanes{dre, dim});
}

template <bool kInverse>
void BitReversedPlanes(float* re, float* im, int n, const float* tw, float* work) {
  float* W = work;
  const bool fuse = n > 16;  // as in BitReversedEngine
  auto pass1 = [&](int64_t start, int64_t count) {
    const float* const r = re;
    const float* const i = im;
    float* const w = W;
    const float* const twiddles = tw;
    const bool fused = fuse;
    for (int64_t p = start; p < start + count; p += 16) {
      Quad q[4];
      for (int m = 0; m < 4; ++m) q[m] = {_mm_loadu_ps(r + p + 4 * m), _mm_loadu_ps(i + p + 4 * m)};
      Transpose(q);
      Quad y[4];
      Butterfly4<kInverse>(q[0], q[1], q[2], q[3], y);
      Transpose(y);
      if (fused) Radix4<kInverse>(y[0], y[1], y[2], y[3], twiddles);
      for (int m = 0; m < 4; ++m) Store(w, p + 4 * m, y[m]);
    }
  };
  Stages<kInverse>(W, n, tw, fuse, pass1, true, ToPlanes{re, im});
}

// Transforms of length q of x[4r] and x[4r + 1], quad-split, one after the
// other: straight into `area` (2q positions, 16-byte aligned), then copied to
// `dst` when that is another array.
template <bool kInverse, typename MakeSource>
void Core(MakeSource make, float* area, float* dst, int q, const float* tw, const int32_t* bitRev) {
  for (int h = 0; h < 2; ++h) {
    float* half = area + 2 * int64_t(h) * q;
    NaturalStages<kInverse>(make(h), half, q, tw, bitRev, ToWork{half});
  }
  if (dst != area) std::memcpy(dst, area, 16 * size_t(q));
}


// The radix-4 twiddle table of 2^order points: a section per radix-4 stage of
// length 16, 64, ... and, for odd orders, the radix-2 section; returns the
// table's end rounded up to 32 bytes (nothing is written, and the destination
// comes back, for orders up to 3).
inline uint8_t* Radix4Twiddles(int order, const float* base, int baseOrder, float* dst) {
  if (order <= 3) return reinterpret_cast<uint8_t*>(dst);
  const int64_t D = int64_t(1) << order;
  float* p = dst;
  {
    const int stages = (order - 2) / 2;
    int lengthOrder = 4;
    for (int s = 0; s < stages; ++s, lengthOrder += 2) {
      const int64_t L = int64_t(1) << lengthOrder;
      for (int64_t k0 = 0; k0 < L / 4; k0 += 4, p += 24) {
        for (int j = 0; j < 4; ++j) {
          for (int m = 1; m <= 3; ++m) {
            YFft::Twiddle(base, baseOrder, lengthOrder, m * (k0 + j), &p[8 * (m - 1) + j], &p[8 * (m - 1) + 4 + j]);
          }
        }
      }
    }
    if (order % 2 == 1) {
      for (int64_t k0 = 0; k0 < D / 2; k0 += 4, p += 8) {
        for (int j = 0; j < 4; ++j) YFft::Twiddle(base, baseOrder, order, k0 + j, &p[j], &p[4 + j]);
      }
    }
  }
  const uintptr_t end = reinterpret_cast<uintptr_t>(dst) + uintptr_t(8 * D);
  return reinterpret_cast<uint8_t*>((end + 31) & ~uintptr_t(31));
}

}  // namespace
}  // namespace YFftRadix4
