// Window kernels of every processor build (the window functions that call
// them are YSimdWindows.cpp). Bartlett and Blackman: the half-cosines come
// from a three-term recurrence kept in extended precision (the x87 unit);
// short windows apply float weights four pairs at a time, long ones apply the
// extended-precision weights pair by pair; the SSE3 build's Hann kernels take
// the same weights. The other builds' Hann kernels run a recurrence in double.
#include <cmath>
#include <cstring>

#include "vector/YVectorWindows.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

typedef long double Extended;

// Weights of one window, pair after pair, in the two forms the kernels use.
class Weights {
 public:
  enum Kind { kBartlett, kBartlettComplex, kHann, kBlackman, kBlackmanComplex };

  Weights(Kind kind, float s, float alpha, double halfC, double twoC, int32_t n)
      : kind_(kind), s_(s), alpha_(alpha), twoC_(twoC), vPrev_(halfC), v_(0.5L) {
    const int32_t limit = (kind == kBartlett || kind == kBartlettComplex) ? 640 : 512;
    simd_ = n <= limit;
    if (kind == kBartlett) {
      for (int i = 0; i < 4; ++i) bart_[i] = static_cast<float>(i) * s;
    } else if (kind == kBartlettComplex) {
      bart_[0] = bart_[1] = 0.0f;
      bart_[2] = bart_[3] = s;
    }
#if YSIMD_WINDOWS_SSE2_ROUNDING
    // The SSE2 build's complex kernels weight every pair in single precision:
    // the Bartlett one runs its float ramp (from 0 times the step) to the
    // last pair, whatever the length; the Blackman one rounds the
    // extended-precision weights of the rest to float.
    floatTail_ = kind == kBartlettComplex || kind == kBlackmanComplex;
    if (kind == kBartlettComplex) {
      simd_ = true;
      bart_[0] = bart_[1] = 0.0f * s;
    }
#endif
    bartX_ = 0.0L;
  }

  bool Simd() const { return simd_; }
  bool FloatTail() const { return floatTail_; }

  // Float weights of the next four pairs.
  void Block(float w[4]) {
    switch (kind_) {
      case kBartlett:
        std::memcpy(w, bart_, sizeof bart_);
        for (float& b : bart_) b = b + 4.0f * s_;
        break;
      case kBartlettComplex:
        for (int half = 0; half < 2; ++half) {
          w[2 * half] = bart_[0];
          w[2 * half + 1] = bart_[2];
          for (float& b : bart_) b = b + 2.0f * s_;
        }
        break;
      default: {
        const float a5 = alpha_ + 0.5f;
        const float m4a = -4.0f * alpha_;
        for (int i = 0; i < 4; ++i) {
          const float v = static_cast<float>(NextHalfCosine());
          w[i] = kind_ == kHann ? 0.5f - v : (a5 - v) + (v * v) * m4a;
        }
      }
    }
  }

  // Extended-precision weight of the next pair. After float blocks it
  // continues from the float state as the window's rule says.
  Extended Scalar() {
    switch (kind_) {
      case kBartlett:
      case kBartlettComplex: {
        if (simd_ && !scalarStarted_) bartX_ = bart_[0];
        scalarStarted_ = true;
        const Extended w = bartX_;
        bartX_ = bartX_ + static_cast<Extended>(s_);
        return w;
      }
      default: {
        Extended v = NextHalfCosine();
        if (simd_) v = static_cast<float>(v);  // the rest uses the stored float half-cosines
        if (kind_ == kHann) return 0.5L - v;
        const Extended a = static_cast<Extended>(alpha_);
        return ((a + 0.5L) - v) - (4.0L * a) * (v * v);
      }
    }
  }

  // The next pair's weight for a float tail (FloatTail()): the Bartlett ramp
  // goes on in float blocks, the others' extended weights are rounded.
  float FloatScalar() {
    if (kind_ != kBartlettComplex) return static_cast<float>(Scalar());
    if (pending_ == 4) {
      Block(pendingW_);
      pending_ = 0;
    }
    return pendingW_[pending_++];
  }

 private:
  Extended NextHalfCosine() {
    const Extended v = v_;
    const Extended next = static_cast<Extended>(twoC_) * v_ - vPrev_;
    vPrev_ = v_;
    v_ = next;
    return v;
  }

  Kind kind_;
  float s_;
  float alpha_;
  double twoC_;
  Extended vPrev_, v_;
  bool simd_ = true;
  bool scalarStarted_ = false;
  bool floatTail_ = false;
  float bart_[4] = {};
  float pendingW_[4] = {};
  int pending_ = 4;
  Extended bartX_;
};

// Applies the weights to n pairs: front element j and back element j (counted
// from the end) get weight j. `width` is 1 for floats, 2 for complex values.
void Apply(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t n, int width,
           Weights& weights) {
  int32_t k = 0;
  if (weights.Simd()) {
    for (; n - k >= 4; k += 4) {
      alignas(16) float w[4];
      weights.Block(w);
      if (width == 1) {
        const __m128 wv = _mm_load_ps(w);
        const __m128 wr = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(dstFront + k, _mm_mul_ps(_mm_loadu_ps(srcFront + k), wv));
        _mm_storeu_ps(dstBack - k - 3, _mm_mul_ps(_mm_loadu_ps(srcBack - k - 3), wr));
      } else {
        for (int i = 0; i < 4; ++i) {
          const __m128 wv = _mm_set1_ps(w[i]);
          const int32_t f = 2 * (k + i);
          const __m128 front = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(srcFront + f)));
          const __m128 back = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(srcBack - f)));
          _mm_store_sd(reinterpret_cast<double*>(dstFront + f), _mm_castps_pd(_mm_mul_ps(front, wv)));
          _mm_store_sd(reinterpret_cast<double*>(dstBack - f), _mm_castps_pd(_mm_mul_ps(back, wv)));
        }
      }
    }
  }
  for (; k < n && weights.FloatTail(); ++k) {
    const float w = weights.FloatScalar();
    for (int c = 0; c < width; ++c) {
      dstFront[width * k + c] = srcFront[width * k + c] * w;
      dstBack[-width * k + c] = srcBack[-width * k + c] * w;
    }
  }
  for (; k < n; ++k) {
    const Extended w = weights.Scalar();
    for (int c = 0; c < width; ++c) {
      const int32_t f = width * k + c;
      const int32_t b = -width * k + c;
      dstFront[f] = static_cast<float>(static_cast<Extended>(srcFront[f]) * w);
      dstBack[b] = static_cast<float>(static_cast<Extended>(srcBack[b]) * w);
    }
  }
}

// The middle element of an odd window, moved unchanged bit for bit.
void CopyMiddle(const float* src, float* dst, int32_t count, int width) {
  if (count % 2 == 1) std::memcpy(dst + width * (count / 2), src + width * (count / 2), 4u * width);
}

}  // namespace

// ---- kernels ----

extern "C" void YSIMD(Bartlett32f_A6)(float* front, float* back, int32_t n, float s) {
  Weights w(Weights::kBartlett, s, 0, 0, 0, n);
  Apply(front, back, front, back, n, 1, w);
}

extern "C" void YSIMD(Bartlett32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack,
                                    int32_t count, float s) {
  Weights w(Weights::kBartlett, s, 0, 0, 0, count / 2);
  Apply(srcFront, srcBack, dstFront, dstBack, count / 2, 1, w);
  CopyMiddle(srcFront, dstFront, count, 1);
}

extern "C" void YSIMD(Bartlett32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, int32_t n, float s) {
  Weights w(Weights::kBartlettComplex, s, 0, 0, 0, n);
  Apply(&front->re, &back->re, &front->re, &back->re, n, 2, w);
}

extern "C" void YSIMD(Bartlett32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack,
                                     YVecComplex32f* dstFront, YVecComplex32f* dstBack, int32_t count, float s) {
  Weights w(Weights::kBartlettComplex, s, 0, 0, 0, count / 2);
  Apply(&srcFront->re, &srcBack->re, &dstFront->re, &dstBack->re, count / 2, 2, w);
  CopyMiddle(reinterpret_cast<const float*>(srcFront), reinterpret_cast<float*>(dstFront), count, 2);
}

#if YSIMD_HANN_ON_BLACKMAN_WEIGHTS
// The SSE3 build's Hann kernels; the other builds' run the recurrence below.
extern "C" void YSIMD(Hann32f_A6)(float* front, float* back, int32_t n, double halfC, double twoC) {
  Weights w(Weights::kHann, 0, 0, halfC, twoC, n);
  Apply(front, back, front, back, n, 1, w);
}

extern "C" void YSIMD(Hann32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack,
                                int32_t count, double halfC, double twoC) {
  Weights w(Weights::kHann, 0, 0, halfC, twoC, count / 2);
  Apply(srcFront, srcBack, dstFront, dstBack, count / 2, 1, w);
  CopyMiddle(srcFront, dstFront, count, 1);
}

extern "C" void YSIMD(Hann32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, int32_t n, double halfC, double twoC) {
  Weights w(Weights::kHann, 0, 0, halfC, twoC, n);
  Apply(&front->re, &back->re, &front->re, &back->re, n, 2, w);
}

extern "C" void YSIMD(Hann32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack,
                                 YVecComplex32f* dstFront, YVecComplex32f* dstBack, int32_t count, double halfC,
                                 double twoC) {
  Weights w(Weights::kHann, 0, 0, halfC, twoC, count / 2);
  Apply(&srcFront->re, &srcBack->re, &dstFront->re, &dstBack->re, count / 2, 2, w);
  CopyMiddle(reinterpret_cast<const float*>(srcFront), reinterpret_cast<float*>(dstFront), count, 2);
}
#endif

extern "C" void YSIMD(Blacman32f_A6)(float* front, float* back, float alpha, int32_t n, double halfC, double twoC) {
  Weights w(Weights::kBlackman, 0, alpha, halfC, twoC, n);
  Apply(front, back, front, back, n, 1, w);
  *front = 0.0f;
  *back = 0.0f;
}

extern "C" void YSIMD(Blacman32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack,
                                   float alpha, int32_t count, double halfC, double twoC) {
  Weights w(Weights::kBlackman, 0, alpha, halfC, twoC, count / 2);
  Apply(srcFront, srcBack, dstFront, dstBack, count / 2, 1, w);
  CopyMiddle(srcFront, dstFront, count, 1);
  *dstFront = 0.0f;
  *dstBack = 0.0f;
}

extern "C" void YSIMD(Blacman32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, float alpha, int32_t n, double halfC,
                                  double twoC) {
  Weights w(Weights::kBlackmanComplex, 0, alpha, halfC, twoC, n);
  Apply(&front->re, &back->re, &front->re, &back->re, n, 2, w);
  *front = {0.0f, 0.0f};
  *back = {0.0f, 0.0f};
}

extern "C" void YSIMD(Blacman32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack,
                                    YVecComplex32f* dstFront, YVecComplex32f* dstBack, float alpha, int32_t count,
                                    double halfC, double twoC) {
  Weights w(Weights::kBlackmanComplex, 0, alpha, halfC, twoC, count / 2);
  Apply(&srcFront->re, &srcBack->re, &dstFront->re, &dstBack->re, count / 2, 2, w);
  CopyMiddle(reinterpret_cast<const float*>(srcFront), reinterpret_cast<float*>(dstFront), count, 2);
  *dstFront = {0.0f, 0.0f};
  *dstBack = {0.0f, 0.0f};
}

#if !YSIMD_HANN_ON_BLACKMAN_WEIGHTS
// Hann weights 0.5 - 0.5 cos(n theta) from the Chebyshev recurrence for
// 0.5 cos(n theta) in double (a = 0.5 cos theta, b = 2 cos theta,
// k = 2 cos 2 theta). Real elements: two front positions per step with the
// two-step recurrence; src and dst may be the same; an odd len copies the
// middle element.
extern "C" void YSIMD(Hann32f_W7)(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                                  int32_t len, double a, double b, double k) {
  // Start values in extended precision.
  const Extended e = static_cast<Extended>(b) * 0.5L - a;
  const Extended f = e * b - 0.5L;
#if YSIMD_WINDOWS_SSE2_ROUNDING
  // The SSE2 build rounds f to double before g is taken from it.
  const Extended g = b * static_cast<Extended>(static_cast<double>(f)) - e;
#else
  const Extended g = b * f - e;
#endif
  double p0 = 0.5, p1 = static_cast<double>(e);
  double q0 = static_cast<double>(f), q1 = static_cast<double>(g);
  const int32_t half = len >> 1;
  int32_t n = 0;
  for (; half - n >= 2; n += 2) {
    const float w0 = static_cast<float>(0.5 - p0);
    const float w1 = static_cast<float>(0.5 - p1);
    dstFirst[n] = srcFirst[n] * w0;
    dstFirst[n + 1] = srcFirst[n + 1] * w1;
    dstLast[-n] = srcLast[-n] * w0;
    dstLast[-n - 1] = srcLast[-n - 1] * w1;
    const double r0 = (k * q0) - p0;
    const double r1 = (k * q1) - p1;
    p0 = q0;
    p1 = q1;
    q0 = r0;
    q1 = r1;
  }
  if (n < half) {
    const float w0 = static_cast<float>(0.5 - p0);
    dstFirst[n] = srcFirst[n] * w0;
    dstLast[-n] = srcLast[-n] * w0;
  }
  if ((len & 1) != 0 && srcFirst != dstFirst) dstFirst[half] = srcFirst[half];
}

// Complex elements: one weight for both parts, the one-step recurrence;
// len >= 2.
extern "C" void YSIMD(Hann32fc_W7)(const YVecComplex32f* srcFirst, const YVecComplex32f* srcLast,
                                   YVecComplex32f* dstFirst, YVecComplex32f* dstLast, int32_t len, double a, double b) {
  const float* src = &srcFirst->re;
  const float* srcBack = &srcLast->re;
  float* dst = &dstFirst->re;
  float* dstBack = &dstLast->re;
  double p = 0.5;
  double q = b * 0.5 - a;
  const int32_t half = len >> 1;
  for (int32_t n = 0; n < half; ++n) {
    const float w = static_cast<float>(0.5 - p);
    for (int c = 0; c < 2; ++c) {
      dst[2 * n + c] = src[2 * n + c] * w;
      dstBack[-2 * n + c] = srcBack[-2 * n + c] * w;
    }
    const double r = (b * q) - p;
    p = q;
    q = r;
  }
  if ((len & 1) != 0) {
    for (int c = 0; c < 2; ++c) dst[2 * half + c] = src[2 * half + c];
  }
}
#endif
