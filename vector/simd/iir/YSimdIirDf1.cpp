/*
 * Runs cascades of second-order sections in direct form I, four samples at a time where possible.
 * Setting the taps normalises each section and expands it into a 32-float table, which the filter
 * calls then read, so it has to come first. Each section keeps its last two inputs and outputs in
 * four floats of the delay line, loaded into a Df1Run at the start of a call and written back at
 * the end. Sections run one after another over the whole signal, the later ones in place on the
 * output.
 */
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/simd/iir/YSimdIirBuild.h"

namespace {

// Running values of one section: the last two inputs and outputs, in the
// order of the delay line (x2, x1, y2, y1).
struct Df1Run {
  float x2, x1, y2, y1;
};

// y = (((B1 x1 + B2 x2) + P2 y2) + P1 y1) + B0 x, with the weights read from
// the block table (B2, B1, B0, P2, P1 are the first lane of groups 0, 1, 2, 6, 7).
inline float Step(Df1Run& r, const float* t, float x) {
  const float y = (((t[4] * r.x1 + t[0] * r.x2) + t[24] * r.y2) + t[28] * r.y1) + t[8] * x;
  // The older value of each pair is moved before the newer one is overwritten; the other order
  // would lose it.
  r.x2 = r.x1, r.x1 = x, r.y2 = r.y1, r.y1 = y;
  return y;
}

// Forms y[0..3] at once as a weighted sum of the four past values and the four new inputs. Each
// group of the table is one value's column of weights on the four outputs, so no output waits for
// the one before it. The additions are grouped differently from Step, so the last bits can differ.
inline __m128 Group(const float* t, const Df1Run& r, const float* x) {
  const __m128 past = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(t), _mm_set1_ps(r.x2)), _mm_mul_ps(_mm_loadu_ps(t + 4), _mm_set1_ps(r.x1))),
                 _mm_mul_ps(_mm_loadu_ps(t + 24), _mm_set1_ps(r.y2))),
      _mm_mul_ps(_mm_loadu_ps(t + 28), _mm_set1_ps(r.y1)));
  const __m128 now = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(t + 8), _mm_set1_ps(x[0])), _mm_mul_ps(_mm_loadu_ps(t + 12), _mm_set1_ps(x[1]))),
      _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(t + 16), _mm_set1_ps(x[2])), _mm_mul_ps(_mm_loadu_ps(t + 20), _mm_set1_ps(x[3]))));
  return _mm_add_ps(past, now);
}

// Substitutes the recursion into itself to get each column: an entry is p1 times the one above
// plus p2 times the one two above, plus any direct input tap. With b0 = 1, b1 = b2 = 0, s[3] =
// -0.5 and s[4] = 0, p1 is 0.5 and the x[0] column becomes 1, 0.5, 0.25, 0.125, the section's
// impulse response.
void BuildTable(const float* s, float* t) {
  const float b0 = s[0], b1 = s[1], b2 = s[2], p1 = -s[3], p2 = -s[4];
  const float h1 = b2 * p1, h2 = p1 * h1 + b2 * p2;
  const float g1 = b1 * p1 + b2, g2 = b1 * p2 + g1 * p1;
  const float f1 = b0 * p1 + b1, f2 = (b0 * p2 + b2) + f1 * p1;
  const float q1 = p2 * p1, q2 = p2 * p2 + p1 * q1;
  const float r1 = p1 * p1 + p2, r2 = (p2 + r1) * p1;
  const float table[32] = {b2, h1, h2, h1 * p2 + h2 * p1,
                           b1, g1, g2, g1 * p2 + g2 * p1,
                           b0, f1, f2, f1 * p2 + f2 * p1,
                           0,  b0, f1, (b2 + b0 * p2) + f1 * p1,
                           0,  0,  b0, b1 + b0 * p1,
                           0,  0,  0,  b0,
                           p2, q1, q2, q1 * p2 + q2 * p1,
                           p1, r1, r2, r1 * p2 + r2 * p1};
  std::memcpy(t, table, sizeof table);
}

}  // namespace

extern "C" {

// Only the SSE2 build has the one-sample steps as functions of their own;
// the other builds keep them inside their kernels.
#if YSIMD_EXPORTS_DF1_STEP
void YSIMD(onwsIIRBQDF1Step_32f)(float* running, const float* t, const float* src, float* dst) {
  Df1Run r{running[0], running[1], running[2], running[3]};
  *dst = Step(r, t, *src);
  running[0] = r.x2, running[1] = r.x1, running[2] = r.y2, running[3] = r.y1;
}

void YSIMD(onwsIIRBQDF1Step_ch2_32f)(float* runningA, float* runningB, const float* tableA, const float* tableB,
                                 const float* srcA, const float* srcB, float* dstA, float* dstB) {
  YSIMD(onwsIIRBQDF1Step_32f)(runningA, tableA, srcA, dstA);
  YSIMD(onwsIIRBQDF1Step_32f)(runningB, tableB, srcB, dstB);
}
#endif

YVecStatus YSIMD(ownsIIRSetTaps_BiQuad_DF1_32f)(const float* taps, YVecSimdIirState* state) {
  float* norm = static_cast<float*>(state->taps);
  float* tables = static_cast<float*>(state->work);
  for (int32_t k = 0; k < state->sections; ++k) {
    const float* in = taps + 6 * k;
    float* s = norm + 5 * k;
    // An error here leaves the sections before k already rewritten in the state.
    if (in[0] == 0.0f) return YVec::kZeroLeadingTap;
    // A divisor of exactly 1 copies the taps unchanged. Otherwise all five are multiplied by one
    // rounded reciprocal, which can differ in the last bit from dividing each.
    if (in[3] == 1.0f) {
      s[0] = in[0], s[1] = in[1], s[2] = in[2], s[3] = in[4], s[4] = in[5];
    } else {
      if (in[3] == 0.0f) return YVec::kZeroLeadingTap;
      const float inv = 1.0f / in[3];
      s[0] = in[0] * inv, s[1] = in[1] * inv, s[2] = in[2] * inv, s[3] = in[4] * inv, s[4] = in[5] * inv;
    }
    BuildTable(s, tables + 32 * k);
  }
  return YVec::kOk;
}

void YSIMD(onwsIIRBQDF1_32f)(const float* src, float* dst, int32_t len, const float* t, float* delay) {
  Df1Run r{delay[0], delay[1], delay[2], delay[3]};
  int32_t i = 0;
  // Single steps until dst + i is within 3 bytes past a 16-byte boundary: an address ending in 8
  // takes two. The stores below accept any address, but this choice decides which samples go
  // through Step and which through Group, and so their rounding.
  while (i < len && (reinterpret_cast<uintptr_t>(dst + i) & 15) >= 4) {
    dst[i] = Step(r, t, src[i]);
    ++i;
  }
  for (; i + 4 <= len; i += 4) {
    float x[4];
    std::memcpy(x, src + i, sizeof x);  // read before the store: src may be dst
    float y[4];
    _mm_storeu_ps(y, Group(t, r, x));
    std::memcpy(dst + i, y, sizeof y);
    // The group's last two samples become the history, older first, as the delay line orders them.
    r = Df1Run{x[2], x[3], y[2], y[3]};
  }
  for (; i < len; ++i) dst[i] = Step(r, t, src[i]);
  delay[0] = r.x2, delay[1] = r.x1, delay[2] = r.y2, delay[3] = r.y1;
}

// Two independent sections side by side.
void YSIMD(onwsIIRBQDF1_ch2_32f)(const float* srcA, const float* srcB, float* dstA, float* dstB, int32_t len,
                                 const float* tableA, const float* tableB, float* delayA, float* delayB) {
  Df1Run a{delayA[0], delayA[1], delayA[2], delayA[3]};
  Df1Run b{delayB[0], delayB[1], delayB[2], delayB[3]};
  int32_t i = 0;
  // Only dstA sets the split between single steps and groups; channel B follows it whatever its
  // own alignment.
  while (i < len && (reinterpret_cast<uintptr_t>(dstA + i) & 15) >= 4) {
    dstA[i] = Step(a, tableA, srcA[i]);
    dstB[i] = Step(b, tableB, srcB[i]);
    ++i;
  }
  for (; i + 4 <= len; i += 4) {
    float xa[4], xb[4], ya[4], yb[4];
    std::memcpy(xa, srcA + i, sizeof xa);
    std::memcpy(xb, srcB + i, sizeof xb);
    _mm_storeu_ps(ya, Group(tableA, a, xa));
    _mm_storeu_ps(yb, Group(tableB, b, xb));
    std::memcpy(dstA + i, ya, sizeof ya);
    std::memcpy(dstB + i, yb, sizeof yb);
    a = Df1Run{xa[2], xa[3], ya[2], ya[3]};
    b = Df1Run{xb[2], xb[3], yb[2], yb[3]};
  }
  for (; i < len; ++i) {
    dstA[i] = Step(a, tableA, srcA[i]);
    dstB[i] = Step(b, tableB, srcB[i]);
  }
  delayA[0] = a.x2, delayA[1] = a.x1, delayA[2] = a.y2, delayA[3] = a.y1;
  delayB[0] = b.x2, delayB[1] = b.x1, delayB[2] = b.y2, delayB[3] = b.y1;
}

YVecStatus YSIMD(ippsIIRBQDF1_32f)(const float* src, float* dst, int32_t len, YVecIirState* state) {
  YVecSimdIirState* s = Record(state);
  const float* tables = static_cast<const float*>(s->work);
  float* delay = static_cast<float*>(s->delay);
  // The work area holds the tables here, not scratch samples, so len needs no block limit.
  for (int32_t k = 0; k < s->sections; ++k)
    YSIMD(onwsIIRBQDF1_32f)(k == 0 ? src : dst, dst, len, tables + 32 * k, delay + 4 * k);
  return YVec::kOk;
}

}  // extern "C"
