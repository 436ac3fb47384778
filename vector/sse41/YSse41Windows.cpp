/*
 * Applies Bartlett, Hann and Blackman windows to float vectors, weighting element i from the front
 * and element i from the back alike, so half the weights suffice. The p8_ippsWin functions check
 * their arguments, turn the length into a step or cosines and call unchecked kernels with pointers
 * to the first and last elements. Bartlett weights grow by addition and Blackman weights follow a
 * cosine recurrence, in single-precision blocks of four for short vectors and in extended
 * precision for long ones and left-over pairs. Hann work is forwarded to YVecHann. The in-place
 * real kernels use SSE directly; the other Bartlett and Blackman variants share the Pairs
 * templates.
 */
#include "vector/sse41/YSse41Windows.h"

#include <xmmintrin.h>

#include <cmath>

#include "vector/YVectorHannRecurrence.h"
#include "vector/YVectorWindows.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Multiplies the four elements at front[0..3] and, mirrored, back[0], back[-1],
// back[-2], back[-3] by the four weights.
void ApplyBlock(float* front, float* back, __m128 w) {
  // The front four are stored before the back four are loaded, so the two groups must not overlap.
  // Callers run a block only while four whole pairs remain, which keeps front[3] below back[-3].
  _mm_storeu_ps(front, _mm_mul_ps(_mm_loadu_ps(front), w));
  // back[0] sits in the highest lane of the mirrored load, so weights (w0, w1, w2, w3) must become
  // (w3, w2, w1, w0).
  const __m128 reversed = _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 1, 2, 3));
  _mm_storeu_ps(back - 3, _mm_mul_ps(_mm_loadu_ps(back - 3), reversed));
}

// The product is formed in long double and rounded to float at the store, so a pair weighted here
// can differ in its last bit from one weighted by ApplyBlock.
void ApplyPairExtended(float* first, float* last, int32_t i, long double w) {
  first[i] = static_cast<float>(static_cast<long double>(first[i]) * w);
  last[-i] = static_cast<float>(static_cast<long double>(last[-i]) * w);
}

}  // namespace

// n counts pairs, not elements. For 10 elements n is 5 and step is 2/9: one block covers pairs 0
// to 3, then lane 0 holds 4 * step and pair 4 finishes in extended precision. The ends are left as
// products with 0, so p8_ippsWinBartlett_32f_I clears them afterwards.
extern "C" void p8_Bartlett32f_A6(float* first, float* last, int32_t n, float step) {
  int32_t i = 0;
  long double w = 0.0L;
  if (n <= 640) {
    __m128 weights = _mm_mul_ps(_mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), _mm_set1_ps(step));
    const __m128 growth = _mm_set1_ps(4.0f * step);
    for (; n - i >= 4; i += 4) {
      ApplyBlock(first + i, last - i, weights);
      weights = _mm_add_ps(weights, growth);
    }
    w = _mm_cvtss_f32(weights);  // the weight the next lane would have used
  }
  // With fewer than four pairs, or more than 640, no block has run: i and w are still 0 and the
  // sum starts at the first pair.
  for (; i < n; ++i) {
    ApplyPairExtended(first, last, i, w);
    w = w + static_cast<long double>(step);
  }
}

extern "C" void p8_Blacman32f_A6(float* first, float* last, float alpha, int32_t n, double a, double b) {
  const long double al = alpha;
  const long double bl = b;
  const long double offset = al + 0.5L;
  const long double fourAlpha = 4.0L * al;
  auto weightOf = [&](long double h) { return (offset - h) - fourAlpha * (h * h); };
  long double prev = 0.5L;                                   // h(i)
  // With a = 0.5c and b = 2c this is c - 0.5c = 0.5c, so the recurrence starts without another
  // cosine call.
  long double next = bl * 0.5L - static_cast<long double>(a);  // h(i + 1)
  // Returns the current h and moves prev and next one step on. Calls must follow pair order, with
  // none skipped.
  auto advance = [&]() {
    const long double h = prev;
    const long double after = bl * next - prev;
    prev = next;
    next = after;
    return h;
  };
  int32_t i = 0;
  if (n > 512) {
    for (; i < n; ++i) ApplyPairExtended(first, last, i, weightOf(advance()));
  } else {
    const __m128 offsetS = _mm_set1_ps(static_cast<float>(offset));
    const __m128 minusFourAlpha = _mm_set1_ps(static_cast<float>(-fourAlpha));
    float hs[4];
    while (true) {
      const int32_t left = n - i;
      // Only the copies in hs are narrowed to float; prev and next stay extended, so that rounding
      // never feeds back into the recurrence. A last partial block drops its surplus values.
      for (int k = 0; k < 4; ++k) hs[k] = static_cast<float>(advance());  // four values ahead
      if (left < 4) {
        for (int32_t k = 0; k < left; ++k) ApplyPairExtended(first, last, i + k, weightOf(hs[k]));
        break;
      }
      const __m128 h = _mm_loadu_ps(hs);
      const __m128 w = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(h, h), minusFourAlpha), _mm_sub_ps(offsetS, h));
      ApplyBlock(first + i, last - i, w);
      i += 4;
      if (i == n) break;
    }
  }
  // At h = 0.5 the weight is alpha + 0.5 - 0.5 - alpha, which rounding may leave slightly off 0,
  // and a NaN or infinite end would not become 0 by multiplication. Storing +0 settles both.
  first[0] = 0.0f;
  last[0] = 0.0f;
}

namespace {

// The window family in one form: C floats per element (1 real, 2 complex),
// pair i is element i from the front and from the back, source and
// destination may coincide. Single-precision products equal the packed ones.
template <int C>
struct Pairs {
  // The last pointers address the first float of the last element: for C = 2, pair 1 touches
  // offsets -2 and -1 from them.
  const float* srcFirst;
  const float* srcLast;
  float* dstFirst;
  float* dstLast;

  // Each float is read and written at the same index, which lets source and destination coincide.
  // Arrays shifted against each other could feed already weighted values back in.
  void Single(int32_t i, float w) const {
    for (int c = 0; c < C; ++c) {
      dstFirst[i * C + c] = srcFirst[i * C + c] * w;
      dstLast[-i * C + c] = srcLast[-i * C + c] * w;
    }
  }
  void Extended(int32_t i, long double w) const {
    for (int c = 0; c < C; ++c) {
      dstFirst[i * C + c] = static_cast<float>(static_cast<long double>(srcFirst[i * C + c]) * w);
      dstLast[-i * C + c] = static_cast<float>(static_cast<long double>(srcLast[-i * C + c]) * w);
    }
  }
  // The pairs cover len >> 1 elements from each side, so for len 5 index 2 is left over. The
  // centre weight is 1, hence a plain copy.
  void CopyMiddle(int32_t len) const {
    if ((len & 1) != 0) {
      for (int c = 0; c < C; ++c) dstFirst[(len >> 1) * C + c] = srcFirst[(len >> 1) * C + c];
    }
  }
  void ZeroEnds() const {
    for (int c = 0; c < C; ++c) {
      dstFirst[c] = 0.0f;
      dstLast[c] = 0.0f;
    }
  }
};

// Bartlett weights: real elements take four lanes (0..3)·step grown by 4·step
// per block; complex ones two lanes (0, 1)·step grown by 2·step per vector,
// two vectors per block. Left-over pairs, and every pair above 640, run in
// extended precision from the weight the next lane would have used.
template <int C>
void Bartlett(const Pairs<C>& p, int32_t n, float step) {
  int32_t i = 0;
  long double w = 0.0L;
  if (n <= 640) {
    constexpr int kLanes = 4 / C;
    float lanes[kLanes];
    for (int k = 0; k < kLanes; ++k) lanes[k] = static_cast<float>(k) * step;
    const float growth = static_cast<float>(kLanes) * step;
    for (; n - i >= 4; i += 4) {
      for (int v = 0; v < 4; v += kLanes) {
        for (int k = 0; k < kLanes; ++k) p.Single(i + v + k, lanes[k]);
        // Lanes grow after each vector, so complex input adds 2 * step twice per block where real
        // input adds 4 * step once. Merging the two additions could change how later weights
        // round.
        for (int k = 0; k < kLanes; ++k) lanes[k] = lanes[k] + growth;
      }
    }
    w = lanes[0];
  }
  for (; i < n; ++i) {
    p.Extended(i, w);
    w = w + static_cast<long double>(step);
  }
}

template <int C>
void Blackman(const Pairs<C>& p, float alpha, int32_t n, double a, double b) {
  const long double al = alpha;
  const long double bl = b;
  const long double offset = al + 0.5L;
  const long double fourAlpha = 4.0L * al;
  auto weightOf = [&](long double h) { return (offset - h) - fourAlpha * (h * h); };
  long double prev = 0.5L;
  long double next = bl * 0.5L - static_cast<long double>(a);
  auto advance = [&]() {
    const long double h = prev;
    const long double after = bl * next - prev;
    prev = next;
    next = after;
    return h;
  };
  int32_t i = 0;
  if (n > 512) {
    for (; i < n; ++i) p.Extended(i, weightOf(advance()));
  } else {
    const float offsetS = static_cast<float>(offset);
    const float minusFourAlpha = static_cast<float>(-fourAlpha);
    float hs[4];
    while (i < n) {
      const int32_t left = n - i;
      for (int k = 0; k < 4; ++k) hs[k] = static_cast<float>(advance());
      if (left < 4) {
        for (int32_t k = 0; k < left; ++k) p.Extended(i + k, weightOf(hs[k]));
        break;
      }
      // Same grouping as the packed formula in p8_Blacman32f_A6; regrouping the terms could change
      // the float result.
      for (int k = 0; k < 4; ++k) p.Single(i + k, ((hs[k] * hs[k]) * minusFourAlpha) + (offsetS - hs[k]));
      i += 4;
    }
  }
  // Must follow the loops, which write products to the end elements as pair 0.
  p.ZeroEnds();
}

}  // namespace

// Takes the element count and halves it here, whereas the in-place p8_Bartlett32fc_A6 expects the
// pair count.
extern "C" void p8_Bartlett32f_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                                    int32_t len, float step) {
  const Pairs<1> p{srcFirst, srcLast, dstFirst, dstLast};
  Bartlett(p, len >> 1, step);
  p.CopyMiddle(len);
}

extern "C" void p8_Bartlett32fc_A6(float* first, float* last, int32_t n, float step) {
  Bartlett(Pairs<2>{first, last, first, last}, n, step);
}

extern "C" void p8_Bartlett32fc_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                                     int32_t len, float step) {
  const Pairs<2> p{srcFirst, srcLast, dstFirst, dstLast};
  Bartlett(p, len >> 1, step);
  p.CopyMiddle(len);
}

extern "C" void p8_Blacman32f_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                                   float alpha, int32_t len, double a, double b) {
  const Pairs<1> p{srcFirst, srcLast, dstFirst, dstLast};
  Blackman(p, alpha, len >> 1, a, b);
  p.CopyMiddle(len);
}

// Source and destination are the same pointers, so the middle element of an odd vector needs no
// copy.
extern "C" void p8_Blacman32fc_A6(float* first, float* last, float alpha, int32_t n, double a, double b) {
  Blackman(Pairs<2>{first, last, first, last}, alpha, n, a, b);
}

extern "C" void p8_Blacman32fc_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                                    float alpha, int32_t len, double a, double b) {
  const Pairs<2> p{srcFirst, srcLast, dstFirst, dstLast};
  Blackman(p, alpha, len >> 1, a, b);
  p.CopyMiddle(len);
}

extern "C" void p8_Hann32f_W7(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                              int32_t len, double a, double b, double k) {
  YVecHann::Real(srcFirst, srcLast, dstFirst, dstLast, len, a, b, k);
}

extern "C" void p8_Hann32fc_W7(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast,
                               int32_t len, double a, double b) {
  YVecHann::Complex(srcFirst, srcLast, dstFirst, dstLast, len, a, b);
}

extern "C" YVecStatus p8_ippsWinBartlett_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  // For len 5 the step is 2 / 4 = 0.5 and the weights are 0, 0.5, 1, 0.5, 0. At len 3 the single
  // pair is the two ends, so clearing them below is enough.
  if (len > 3) {
    const float step = static_cast<float>(2.0 / static_cast<double>(len - 1));
    p8_Bartlett32f_A6(srcDst, srcDst + len - 1, len >> 1, step);
  }
  // The end weights are 0: the ends become +0 whatever they held, infinities
  // and NaNs included (a product would leave NaN there).
  srcDst[0] = 0.0f;
  srcDst[len - 1] = 0.0f;
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsWinHann_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  // The angle step is pi here, giving weights 0, 1, 0.
  if (len == 3) {
    srcDst[0] = 0.0f;
    srcDst[2] = 0.0f;
    return YVec::kOk;
  }
  const double c1 = std::cos(kTwoPi / static_cast<double>(len - 1));
  const double c2 = std::cos(kFourPi / static_cast<double>(len - 1));
  p8_Hann32f_W7(srcDst, srcDst + len - 1, srcDst, srcDst + len - 1, len, 0.5 * c1, c1 + c1, c2 + c2);
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsWinBlackman_32f_I(float* srcDst, int32_t len, float alpha) {
  if (!srcDst) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  // The centre has h = -0.5 and weight alpha + 0.5 + 0.5 - alpha = 1 whatever alpha is, so only
  // the ends change.
  if (len == 3) {
    srcDst[0] = 0.0f;
    srcDst[2] = 0.0f;
    return YVec::kOk;
  }
  const double c = std::cos(kTwoPi / static_cast<double>(len - 1));
  p8_Blacman32f_A6(srcDst, srcDst + len - 1, alpha, len >> 1, 0.5 * c, c + c);
  return YVec::kOk;
}

// With alpha = -0.16 the weight expands to the classic 0.42 - 0.5 cos x + 0.08 cos 2x. Argument
// checks are left to the called function.
extern "C" YVecStatus p8_ippsWinBlackmanStd_32f_I(float* srcDst, int32_t len) {
  return p8_ippsWinBlackman_32f_I(srcDst, len, -0.16f);
}
