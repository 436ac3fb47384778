/*
 * Filters float samples through a cascade of second-order sections, four outputs at a time.
 * Setting the taps normalises each section and expands it into 32 weights; the block loop then
 * forms four outputs at once from the last two inputs, the last two outputs and four new inputs.
 * Single steps read the first lanes of the same table and cover the samples before and after the
 * blocks. The taps must be set before filtering, and four running values per section carry the
 * signal from one call to the next.
 */
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/sse2/iir/YSse2Iir.h"

namespace {

// Running values of one section: the last two inputs and outputs, in the
// order of the delay line (x2, x1, y2, y1).
struct Df1Run {
  // Copied to and from plain float[4] arrays with memcpy, so the field order must match the arrays
  // written after each block.
  float x2, x1, y2, y1;
};

// Each group of four weights in t tells how much one known value adds to the four outputs, lane l
// belonging to output l. Zero weights keep an input out of earlier outputs: x[2] has zeros in
// lanes 0 and 1 and first counts in lane 2.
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

// Substitutes the recursion into itself until the weights depend on the taps alone. The feedback
// taps s[3] and s[4] are negated here so that later code only adds. With b0 = 1, s[3] = -0.5 and
// the rest 0, p1 is 0.5 and group 2 becomes 1, 0.5, 0.25, 0.125, the impulse response.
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

// y = (((B1 x1 + B2 x2) + P2 y2) + P1 y1) + B0 x, with the weights read from
// the block table (B2, B1, B0, P2, P1 are the first lane of groups 0, 1, 2, 6,
// 7); the running values then move on by one sample.
void w7_onwsIIRBQDF1Step_32f(float* running, const float* t, const float* src, float* dst) {
  Df1Run r;
  std::memcpy(&r, running, sizeof r);
  const float x = *src;
  const float y = (((t[4] * r.x1 + t[0] * r.x2) + t[24] * r.y2) + t[28] * r.y1) + t[8] * x;
  r = Df1Run{r.x1, x, r.y1, y};
  std::memcpy(running, &r, sizeof r);
  *dst = y;
}

void w7_onwsIIRBQDF1Step_ch2_32f(float* runningA, float* runningB, const float* tableA, const float* tableB,
                                 const float* srcA, const float* srcB, float* dstA, float* dstB) {
  w7_onwsIIRBQDF1Step_32f(runningA, tableA, srcA, dstA);
  w7_onwsIIRBQDF1Step_32f(runningB, tableB, srcB, dstB);
}

// Six taps per section come in, five are kept: in[3] is divided out and not stored. An error
// return leaves the sections before the failing one already rewritten.
YVecStatus w7_ownsIIRSetTaps_BiQuad_DF1_32f(const float* taps, YVecSse2IirState* state) {
  float* norm = static_cast<float*>(state->taps);
  float* tables = static_cast<float*>(state->work);
  for (int32_t k = 0; k < state->sections; ++k) {
    const float* in = taps + 6 * k;
    float* s = norm + 5 * k;
    if (in[0] == 0.0f) return YVec::kZeroLeadingTap;
    if (in[3] == 1.0f) {
      s[0] = in[0], s[1] = in[1], s[2] = in[2], s[3] = in[4], s[4] = in[5];
    } else {
      if (in[3] == 0.0f) return YVec::kZeroLeadingTap;
      // For example 2, 4, 2, 2, 1, 0 is stored as 1, 2, 1, 0.5, 0.
      const float inv = 1.0f / in[3];
      s[0] = in[0] * inv, s[1] = in[1] * inv, s[2] = in[2] * inv, s[3] = in[4] * inv, s[4] = in[5] * inv;
    }
    BuildTable(s, tables + 32 * k);
  }
  return YVec::kOk;
}

void w7_onwsIIRBQDF1_32f(const float* src, float* dst, int32_t len, const float* t, float* delay) {
  float run[4];
  std::memcpy(run, delay, sizeof run);
  int32_t i = 0;
  // Steps singly until dst + i lies less than 4 bytes past a 16-byte boundary. Testing for >= 4
  // instead of != 0 lets a dst that is not 4-byte aligned finish too: offsets 6, 10, 14 lead to 2,
  // so at most three steps run.
  for (; i < len && (reinterpret_cast<uintptr_t>(dst + i) & 15) >= 4; ++i) w7_onwsIIRBQDF1Step_32f(run, t, src + i, dst + i);
  for (; i + 4 <= len; i += 4) {
    float x[4];
    std::memcpy(x, src + i, sizeof x);  // read before the store: src may be dst
    Df1Run r;
    std::memcpy(&r, run, sizeof r);
    float y[4];
    _mm_storeu_ps(y, Group(t, r, x));
    std::memcpy(dst + i, y, sizeof y);
    // The next block needs only the newest two inputs and outputs, oldest first as in Df1Run.
    const float next[4] = {x[2], x[3], y[2], y[3]};
    std::memcpy(run, next, sizeof run);
  }
  for (; i < len; ++i) w7_onwsIIRBQDF1Step_32f(run, t, src + i, dst + i);
  std::memcpy(delay, run, sizeof run);
}

// Two independent sections side by side.
void w7_onwsIIRBQDF1_ch2_32f(const float* srcA, const float* srcB, float* dstA, float* dstB, int32_t len,
                             const float* tableA, const float* tableB, float* delayA, float* delayB) {
  float runA[4], runB[4];
  std::memcpy(runA, delayA, sizeof runA);
  std::memcpy(runB, delayB, sizeof runB);
  int32_t i = 0;
  // The alignment of dstA alone decides where the blocks start; channel B follows the same split.
  for (; i < len && (reinterpret_cast<uintptr_t>(dstA + i) & 15) >= 4; ++i) {
    w7_onwsIIRBQDF1Step_ch2_32f(runA, runB, tableA, tableB, srcA + i, srcB + i, dstA + i, dstB + i);
  }
  for (; i + 4 <= len; i += 4) {
    float xa[4], xb[4], ya[4], yb[4];
    std::memcpy(xa, srcA + i, sizeof xa);
    std::memcpy(xb, srcB + i, sizeof xb);
    Df1Run a, b;
    std::memcpy(&a, runA, sizeof a);
    std::memcpy(&b, runB, sizeof b);
    _mm_storeu_ps(ya, Group(tableA, a, xa));
    _mm_storeu_ps(yb, Group(tableB, b, xb));
    std::memcpy(dstA + i, ya, sizeof ya);
    std::memcpy(dstB + i, yb, sizeof yb);
    const float nextA[4] = {xa[2], xa[3], ya[2], ya[3]}, nextB[4] = {xb[2], xb[3], yb[2], yb[3]};
    std::memcpy(runA, nextA, sizeof runA);
    std::memcpy(runB, nextB, sizeof runB);
  }
  for (; i < len; ++i) {
    w7_onwsIIRBQDF1Step_ch2_32f(runA, runB, tableA, tableB, srcA + i, srcB + i, dstA + i, dstB + i);
  }
  std::memcpy(delayA, runA, sizeof runA);
  std::memcpy(delayB, runB, sizeof runB);
}

YVecStatus w7_ippsIIRBQDF1_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  auto* s = reinterpret_cast<YVecSse2IirState*>(state);
  const float* tables = static_cast<const float*>(s->work);
  float* delay = static_cast<float*>(s->delay);
  // The first section reads src and the later ones filter dst in place, each with its own 32
  // weights and 4 delay values.
  for (int32_t k = 0; k < s->sections; ++k)
    w7_onwsIIRBQDF1_32f(k == 0 ? src : dst, dst, len, tables + 32 * k, delay + 4 * k);
  return YVec::kOk;
}

}  // extern "C"
