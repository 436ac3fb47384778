// Kept apart from the fixed kernels the SSE3 and SSSE3 builds share
// (vector/YFftFixedKernels.h): a recursive radix-2 decimation in time on a
// cos(j pi/16) table, real input through it, not their written-out butterflies.
#include <emmintrin.h>

#include "vector/YFftComplex.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"

namespace {

// Every operation as written (see vector/YFftComplex.h).
using YFft::Minus;
using YFft::Plus;
using YFft::Times;

// Fixed-size Fourier transforms of 1 to 32 points behind C entry points, in plain and scaled
// forms. From 4 points up, and for 2 complex points, the input is first copied into a local array,
// run through the recursive Dit template, which turns odd halves with Rotate, and written by
// Store. Real data takes the same complex path, with packing or unpacking of the half spectrum
// around it. Nothing is normalised unless the caller passes a scale, and there is no state between
// calls.
struct Cx {
  float re, im;
};

// cos(j pi/16), j = 0..8, as single-precision constants.
constexpr float kCos16[9] = {1.0f,       0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                             0.55557024f, 0.38268343f, 0.19509032f, 0.0f};

// e^(-/+ 2 pi i k/N) times a, with the exact quarter turns done by swapping.
template <int N, bool Inv>
inline Cx Rotate(Cx a, int k) {
  // Callers keep k below N/2, so j stays under 16. With N = 16 and k = 5, j is 10 (112.5 degrees):
  // c = -kCos16[6] = -0.38268343 and s = kCos16[2] = 0.9238795.
  const int j = k * (32 / N);  // angle in units of pi/16, 0..15
  // Angles 0 and 8 skip the multiplications, since an infinite part times a zero factor would give
  // NaN.
  if (j == 0) return a;
  if (j == 8) return Inv ? Cx{-a.im, a.re} : Cx{a.im, -a.re};
  const float c = j <= 8 ? kCos16[j] : -kCos16[16 - j];
  // The sine comes from the same table, as sin(j pi/16) = cos((8 - j) pi/16).
  const float s = j <= 8 ? kCos16[8 - j] : kCos16[j - 8];
  const float wi = Inv ? s : -s;
  return {Minus(Times(a.re, c), Times(a.im, wi)), Plus(Times(a.re, wi), Times(a.im, c))};
}

// Decimation in time on a stride of the input; every input is read before
// the caller stores anything.
template <int N, bool Inv>
struct Dit {
  static void Run(const Cx* in, int stride, Cx* out) {
    // Each level has its own halves on the stack, so out must not overlap in, but no bit-reversal
    // table is needed: doubling the stride makes N = 4 reach its elements in the order 0, 2, 1, 3.
    Cx even[N / 2], odd[N / 2];
    Dit<N / 2, Inv>::Run(in, 2 * stride, even);
    Dit<N / 2, Inv>::Run(in + stride, 2 * stride, odd);
    for (int k = 0; k < N / 2; ++k) {
      const Cx t = Rotate<N, Inv>(odd[k], k);
      out[k] = {Plus(even[k].re, t.re), Plus(even[k].im, t.im)};
      out[k + N / 2] = {Minus(even[k].re, t.re), Minus(even[k].im, t.im)};
    }
  }
};
template <bool Inv>
struct Dit<1, Inv> {
  static void Run(const Cx* in, int, Cx* out) { out[0] = in[0]; }
};

// N counts floats, not complex values. The unscaled form copies without multiplying, and the
// scaled one uses unaligned moves because dst has no alignment guarantee.
template <int N>
inline void Store(float* dst, const float* values, float scale, bool scaled) {
  if (!scaled) {
    for (int i = 0; i < N; ++i) dst[i] = values[i];
    return;
  }
  int i = 0;
  const __m128 f = _mm_set1_ps(scale);
  for (; i + 4 <= N; i += 4) _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(values + i), f));
  for (; i < N; ++i) dst[i] = Times(values[i], scale);
}

template <int N, bool Inv>
void Complex(const float* src, float* dst, float scale, bool scaled) {
  Cx in[N], out[N];
  // Copying all of src first is what lets dst be the same array.
  for (int i = 0; i < N; ++i) in[i] = {src[2 * i], src[2 * i + 1]};
  Dit<N, Inv>::Run(in, 1, out);
  // Store reads out as 2N consecutive floats, so Cx must remain exactly two adjacent floats.
  Store<2 * N>(dst, &out[0].re, scale, scaled);
}

template <int N>
void RealForward(const float* src, float* dst, float scale, bool scaled) {
  Cx in[N], out[N];
  for (int i = 0; i < N; ++i) in[i] = {src[i], 0.0f};
  Dit<N, false>::Run(in, 1, out);
  float perm[N];
  perm[0] = out[0].re;
  // Bins 0 and N/2 of a real signal have no imaginary part, so they share the first two slots. For
  // N = 8 the order is X0, X4, then re and im of X1, X2 and X3; the upper bins are conjugates and
  // are dropped.
  perm[1] = out[N / 2].re;
  for (int k = 1; k < N / 2; ++k) {
    perm[2 * k] = out[k].re;
    perm[2 * k + 1] = out[k].im;
  }
  Store<N>(dst, perm, scale, scaled);
}

template <int N>
void RealInverse(const float* src, float* dst, float scale, bool scaled) {
  Cx in[N], out[N];
  in[0] = {src[0], 0.0f};
  in[N / 2] = {src[1], 0.0f};
  for (int k = 1; k < N / 2; ++k) {
    in[k] = {src[2 * k], src[2 * k + 1]};
    // The upper half is rebuilt as conjugates, which makes the result real. For N = 4, packed {10,
    // -2, -2, 2} becomes 10, -2+2i, -2, -2-2i, and out[0] is 4, four times the original first
    // sample 1.
    in[N - k] = {src[2 * k], -src[2 * k + 1]};
  }
  Dit<N, true>::Run(in, 1, out);
  float real[N];
  for (int i = 0; i < N; ++i) real[i] = out[i].re;
  Store<N>(dst, real, scale, scaled);
}

}  // namespace

extern "C" {

void w7_ipps_rFFT_1_32f(const float* src, float* dst) { dst[0] = src[0]; }
void w7_ipps_rFFT_1_scale_32f(const float* src, float* dst, float scale) { dst[0] = Times(src[0], scale); }
void w7_ipps_rFFT_2_32f(const float* src, float* dst) {
  // Both inputs are read before the first store, so src may equal dst.
  const float a = src[0], b = src[1];
  dst[0] = Plus(a, b);
  dst[1] = Minus(a, b);
}
void w7_ipps_rFFT_2_scale_32f(const float* src, float* dst, float scale) {
  const float a = src[0], b = src[1];
  dst[0] = Times(Plus(a, b), scale);
  dst[1] = Times(Minus(a, b), scale);
}
void w7_ipps_cFFT_1_32fc(const float* src, float* dst) {
  const float re = src[0], im = src[1];
  dst[0] = re;
  dst[1] = im;
}
void w7_ipps_cFFT_1_scale_32fc(const float* src, float* dst, float scale) {
  const float re = src[0], im = src[1];
  dst[0] = Times(re, scale);
  dst[1] = Times(im, scale);
}
// One entry serves both directions, because the only factor at two points is 1.
void w7_ipps_cFFT_2_32fc(const float* src, float* dst) { Complex<2, false>(src, dst, 1.0f, false); }
void w7_ipps_cFFT_2_scale_32fc(const float* src, float* dst, float scale) { Complex<2, false>(src, dst, scale, true); }

// N must divide 32, or the angle step 32 / N in Rotate would no longer be exact.
#define W7_FFT_SIZED(N)                                                                                          \
  void w7_ipps_rFFTfwd_##N##_32f(const float* src, float* dst) { RealForward<N>(src, dst, 1.0f, false); }       \
  void w7_ipps_rFFTfwd_##N##_scale_32f(const float* src, float* dst, float scale) {                             \
    RealForward<N>(src, dst, scale, true);                                                                       \
  }                                                                                                              \
  void w7_ipps_rFFTinv_##N##_32f(const float* src, float* dst) { RealInverse<N>(src, dst, 1.0f, false); }       \
  void w7_ipps_rFFTinv_##N##_scale_32f(const float* src, float* dst, float scale) {                             \
    RealInverse<N>(src, dst, scale, true);                                                                       \
  }                                                                                                              \
  void w7_ipps_cFFTfwd_##N##_32fc(const float* src, float* dst) { Complex<N, false>(src, dst, 1.0f, false); }   \
  void w7_ipps_cFFTfwd_##N##_scale_32fc(const float* src, float* dst, float scale) {                            \
    Complex<N, false>(src, dst, scale, true);                                                                    \
  }                                                                                                              \
  void w7_ipps_cFFTinv_##N##_32fc(const float* src, float* dst) { Complex<N, true>(src, dst, 1.0f, false); }    \
  void w7_ipps_cFFTinv_##N##_scale_32fc(const float* src, float* dst, float scale) {                            \
    Complex<N, true>(src, dst, scale, true);                                                                     \
  }
W7_FFT_SIZED(4)
W7_FFT_SIZED(8)
W7_FFT_SIZED(16)
W7_FFT_SIZED(32)
#undef W7_FFT_SIZED

}  // extern "C"

namespace YFftSse2 {
YFFT_DEFINE_KERNEL_TABLES(w7)
}  // namespace YFftSse2
