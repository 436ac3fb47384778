// Column stages and block moves of the blocked decomposition of long
// transforms, and its sizes.
// Kept apart from the SSE2 column passes (vector/simd/splitfft/YSimdSplitFftLarge.cpp):
// the forward twiddle's imaginary part is im wr + re wi here, re wi + im wr
// there, which decides which NaN comes out.
#include <tmmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

namespace {

// Four complex values in quad-split form: four real parts in memory, then the matching four
// imaginary parts, eight floats in all.
struct Quad {
  __m128 re, im;
};

// p counts complex values and must be a multiple of 4 to land on the start of a group; the aligned
// load also needs w on a 16-byte boundary.
inline Quad Load(const float* w, int64_t p) { return {_mm_load_ps(w + 2 * p), _mm_load_ps(w + 2 * p + 4)}; }
inline void Store(float* w, int64_t p, Quad q) {
  _mm_store_ps(w + 2 * p, q.re);
  _mm_store_ps(w + 2 * p + 4, q.im);
}

template <bool kInverse>
inline Quad Mul(Quad x, const float* w) {
  // Forward multiplies by wr + i wi, inverse by its conjugate, so one table serves both
  // directions.
  const __m128 wr = _mm_load_ps(w), wi = _mm_load_ps(w + 4);
  if (kInverse) {
    return {_mm_add_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
            _mm_sub_ps(_mm_mul_ps(x.im, wr), _mm_mul_ps(x.re, wi))};
  }
  return {_mm_sub_ps(_mm_mul_ps(x.re, wr), _mm_mul_ps(x.im, wi)),
          _mm_add_ps(_mm_mul_ps(x.im, wr), _mm_mul_ps(x.re, wi))};
}

// Radix-4 stage: each of count blocks joins four transforms of length L into one of 4L. A
// butterfly loads its four inputs before its first store, so src may equal dst. L must be a
// multiple of 4.
template <bool kInverse>
void Fact4(const float* src, float* dst, int64_t L, int count, const float* tw) {
  for (int b = 0; b < count; ++b) {
    const int64_t base = int64_t(b) * 4 * L;
    for (int64_t q = 0; q < L; q += 4) {
      // One record of 24 floats covers four positions: q = 4 starts at float 24, q = 8 at float
      // 48. Each block reads the same records again.
      const float* w = tw + 6 * q;
      const Quad u0 = Load(src, base + q);
      // Blocks arrive in bit-reversed order, so the quarter of residue 1 lies third, at 2L, and
      // that of residue 2 second, at L. The records lie in residue order, which is why the offsets
      // of the data and of w do not run in parallel.
      const Quad u1 = Mul<kInverse>(Load(src, base + 2 * L + q), w);
      const Quad u2 = Mul<kInverse>(Load(src, base + L + q), w + 8);
      const Quad u3 = Mul<kInverse>(Load(src, base + 3 * L + q), w + 16);
      const __m128 s02r = _mm_add_ps(u0.re, u2.re), s02i = _mm_add_ps(u0.im, u2.im);
      const __m128 s13r = _mm_add_ps(u1.re, u3.re), s13i = _mm_add_ps(u1.im, u3.im);
      const __m128 d02r = _mm_sub_ps(u0.re, u2.re), d02i = _mm_sub_ps(u0.im, u2.im);
      const __m128 d13r = _mm_sub_ps(u1.re, u3.re), d13i = _mm_sub_ps(u1.im, u3.im);
      const Quad minusI = {_mm_add_ps(d02r, d13i), _mm_sub_ps(d02i, d13r)};
      const Quad plusI = {_mm_sub_ps(d02r, d13i), _mm_add_ps(d02i, d13r)};
      Store(dst, base + q, Quad{_mm_add_ps(s02r, s13r), _mm_add_ps(s02i, s13i)});
      Store(dst, base + 2 * L + q, Quad{_mm_sub_ps(s02r, s13r), _mm_sub_ps(s02i, s13i)});
      // Output L + q is (u0 - u2) - i (u1 - u3) forward and takes + i in the inverse; output 3L +
      // q gets the other one.
      Store(dst, base + L + q, kInverse ? plusI : minusI);
      Store(dst, base + 3 * L + q, kInverse ? minusI : plusI);
    }
  }
}

// Radix-2 stage, needed once when the level's order is odd. Its records hold one twiddle, eight
// floats per four positions, hence tw + 2q.
template <bool kInverse>
void Fact2(const float* src, float* dst, int64_t L, int count, const float* tw) {
  for (int b = 0; b < count; ++b) {
    const int64_t base = int64_t(b) * 2 * L;
    for (int64_t q = 0; q < L; q += 4) {
      const Quad x0 = Load(src, base + q);
      const Quad t = Mul<kInverse>(Load(src, base + L + q), tw + 2 * q);
      Store(dst, base + q, Quad{_mm_add_ps(x0.re, t.re), _mm_add_ps(x0.im, t.im)});
      Store(dst, base + L + q, Quad{_mm_sub_ps(x0.re, t.re), _mm_sub_ps(x0.im, t.im)});
    }
  }
}

inline int64_t Align32(int64_t x) { return (x + 31) & ~int64_t(31); }

// Sums the table bytes of a level and the levels inside it, and finds the largest work buffer they
// need. c must be at least 18, the first order in the split tables. The result has to match what
// BuildLevels lays out.
void LevelSizes(int c, int64_t* spec, int64_t* work) {
  const int k = YSIMD(LargeSplit)[c - 18];
  const int64_t R = int64_t(1) << (c - k);
  if (c - k <= 17) {
    *spec = Align32(8 * R + 8);
    *work = Align32(8 * R);
  } else {
    LevelSizes(c - k, spec, work);
  }
  *spec += 8 * (int64_t(1) << c);
  // A column block holds 2^k rows of 2^(block order - k) values, so 2^(block order) complex values
  // of 8 bytes. Levels share one buffer, hence the maximum and not a sum.
  const int64_t block = 8 * (int64_t(1) << YSIMD(LargeBlockOrder)[c - 18]);
  if (*work < block) *work = block;
}

}  // namespace

extern "C" void YSIMD(ipps_getSizesTwd_Large_32f)(int c, int32_t* specBytes, int32_t* initBytes, int32_t* workBytes) {
  int64_t spec = 0, work = 0;
  LevelSizes(c, &spec, &work);
  // The same floor is applied to spec->workSize when the tables are built; change both together.
  if (c >= 19 && work < 65536) work = 65536;
  *specBytes = int32_t(spec);
  *initBytes = 0;
  *workBytes = int32_t(work);
}

extern "C" void YSIMD(ipps_cFftFwd_Fact4_32fc)(const float* src, float* dst, int L, int count, const float* tw) {
  Fact4<false>(src, dst, L, count, tw);
}
extern "C" void YSIMD(ipps_cFftInv_Fact4_32fc)(const float* src, float* dst, int L, int count, const float* tw) {
  Fact4<true>(src, dst, L, count, tw);
}
extern "C" void YSIMD(ipps_cFftFwd_Fact2_32fc)(const float* src, float* dst, int L, int count, const float* tw) {
  Fact2<false>(src, dst, L, count, tw);
}
extern "C" void YSIMD(ipps_cFftInv_Fact2_32fc)(const float* src, float* dst, int L, int count, const float* tw) {
  Fact2<true>(src, dst, L, count, tw);
}

// Packs a column block: rows that lie stride complex values apart become adjacent, so the stages
// can run on one small contiguous array.
extern "C" void YSIMD(ipps_cFft_BlkMerge_32fc)(const float* src, float* dst, int stride, int rows, int columns) {
  for (int r = 0; r < rows; ++r) {
    std::memcpy(dst + 2 * int64_t(r) * columns, src + 2 * int64_t(r) * stride, 8 * size_t(columns));
  }
}

// Writes a packed block back to its rows; only interleave == 1 changes the layout.
extern "C" void YSIMD(ipps_cFft_BlkSplit_32fc)(float* dst, const float* src, int stride, int rows, int columns,
                                           int interleave) {
  for (int r = 0; r < rows; ++r) {
    float* out = dst + 2 * int64_t(r) * stride;
    const float* in = src + 2 * int64_t(r) * columns;
    if (interleave != 1) {
      std::memcpy(out, in, 8 * size_t(columns));
      continue;
    }
    for (int g = 0; g < columns; g += 4) {
      const __m128 re = _mm_load_ps(in + 2 * g), im = _mm_load_ps(in + 2 * g + 4);
      // From r0..r3 and i0..i3 this makes r0 i0 r1 i1, and the next line r2 i2 r3 i3. The stores
      // accept an unaligned out, while in must be aligned.
      _mm_storeu_ps(out + 2 * g, _mm_unpacklo_ps(re, im));
      _mm_storeu_ps(out + 2 * g + 4, _mm_unpackhi_ps(re, im));
    }
  }
}

// Packs rows of separate real and imaginary planes into quad-split groups. The planes may be
// unaligned, dst may not, and columns should be a multiple of 4 because whole groups are copied.
extern "C" void YSIMD(ipps_crFft_BlkMerge_32f)(const float* re, const float* im, float* dst, int stride, int rows,
                                           int columns) {
  for (int r = 0; r < rows; ++r) {
    const float* pr = re + int64_t(r) * stride;
    const float* pi = im + int64_t(r) * stride;
    float* out = dst + 2 * int64_t(r) * columns;
    for (int g = 0; g < columns; g += 4) {
      _mm_store_ps(out + 2 * g, _mm_loadu_ps(pr + g));
      _mm_store_ps(out + 2 * g + 4, _mm_loadu_ps(pi + g));
    }
  }
}

extern "C" void YSIMD(ipps_crFft_BlkSplit_32f)(float* re, float* im, const float* src, int stride, int rows,
                                           int columns) {
  for (int r = 0; r < rows; ++r) {
    float* pr = re + int64_t(r) * stride;
    float* pi = im + int64_t(r) * stride;
    const float* in = src + 2 * int64_t(r) * columns;
    for (int g = 0; g < columns; g += 4) {
      _mm_storeu_ps(pr + g, _mm_load_ps(in + 2 * g));
      _mm_storeu_ps(pi + g, _mm_load_ps(in + 2 * g + 4));
    }
  }
}
