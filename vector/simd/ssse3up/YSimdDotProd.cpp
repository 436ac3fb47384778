// Dot product of the SSSE3 and SSE4.1 builds: a source on a 4-byte boundary against an
// aligned one is read as aligned lines joined by its byte offset.
// Kept apart from the SSE3 build's, which steps singly to alignment and reads
// the other source with LDDQU, and from the SSE2 build's other lane sums.
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstring>

#include "vector/YVectorBits.h"
#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Aligned16;
using YSimdOps::Address;

inline float Ld(const float* p) { return YVecBits::Load(p); }

// A misaligned source on a 4-byte boundary read as aligned lines joined by
// its byte offset: 12 elements an iteration into accumulators a, b and c.
template <int kOffset>
int32_t JoinedDot(const float* m, const float* p, int32_t count, __m128* sums) {
  // The sums stay in registers for the loop (see the main loop below).
  __m128 acc[3] = {sums[0], sums[1], sums[2]};
  const float* mEnd = m;
  int32_t done = 0;
  for (; count - done >= 16; done += 12) {
    const auto* line = reinterpret_cast<const __m128i*>(reinterpret_cast<const uint8_t*>(mEnd) - kOffset);
    const __m128i l0 = _mm_load_si128(line);
    const __m128i l1 = _mm_load_si128(line + 1);
    const __m128i l2 = _mm_load_si128(line + 2);
    const __m128i l3 = _mm_load_si128(line + 3);
    const __m128 x0 = _mm_castsi128_ps(_mm_alignr_epi8(l1, l0, kOffset));
    const __m128 x1 = _mm_castsi128_ps(_mm_alignr_epi8(l2, l1, kOffset));
    const __m128 x2 = _mm_castsi128_ps(_mm_alignr_epi8(l3, l2, kOffset));
    acc[0] = YVecOrderedAdd(acc[0], YVecOrderedMul(x0, _mm_load_ps(p + done)));
    acc[1] = YVecOrderedAdd(acc[1], YVecOrderedMul(x1, _mm_load_ps(p + done + 4)));
    acc[2] = YVecOrderedAdd(acc[2], YVecOrderedMul(x2, _mm_load_ps(p + done + 8)));
    mEnd += 12;
  }
  for (int k = 0; k < 3; ++k) sums[k] = acc[k];
  return done;
}

}  // namespace

// Operand order decides which of two NaNs a result keeps
// (vector/YVectorOrderedAdd.h): as in the SSE3 build, the aligned blocks'
// products take the second source first and the pair steps add the product
// to the sum; the last sum takes lanes 1 and 3 first (YVecDotProductEnd).
extern "C" void YSIMD(DotProd_32f)(const float* a, const float* b, int32_t count, float* result) {
  if (count <= 15) {
    *result = YVecShortDotProduct(a, b, count);
    return;
  }
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  bool vectorLoop = true;
  if (!(Aligned16(a) && Aligned16(b))) {
    if ((Address(a) & 3) != 0 || (Address(b) & 3) != 0) {
      vectorLoop = false;  // every product goes to the pair lanes below
    } else {
      float lane0 = 0.0f;
      if (!Aligned16(b) && !Aligned16(a)) {
        for (; count > 0 && !Aligned16(b); ++a, ++b, --count) lane0 = YVecOrderedAdd(lane0, YVecOrderedMul(Ld(a), Ld(b)));
      }
      acc[0] = _mm_set_ps(0.0f, 0.0f, 0.0f, lane0);
      if (!(Aligned16(a) && Aligned16(b)) && count >= 4) {
        // One side is aligned: the other is read as joined aligned lines.
        const bool firstAligned = Aligned16(b) ? false : true;
        const float* m = firstAligned ? b : a;
        const float* p = firstAligned ? a : b;
        acc[0] = YVecOrderedAdd(acc[0], YVecOrderedMul(_mm_loadu_ps(m), _mm_load_ps(p)));
        m += 4;
        p += 4;
        count -= 4;
        int32_t done = 0;
        switch (Address(m) & 15) {
          case 4:
            done = JoinedDot<4>(m, p, count, acc);
            break;
          case 8:
            done = JoinedDot<8>(m, p, count, acc);
            break;
          default:
            done = JoinedDot<12>(m, p, count, acc);
            break;
        }
        a += 4 + done;
        b += 4 + done;
        count -= done;
        vectorLoop = false;
      }
    }
  }
  if (vectorLoop) {
    // Local sums, not the array whose address JoinedDot takes: vectors may
    // alias the sources, so sums kept there would be stored on every step.
    __m128 s0 = acc[0], s1 = acc[1], s2 = acc[2], s3 = acc[3];
    for (; count >= 16; count -= 16, a += 16, b += 16) {
      s0 = YVecOrderedAdd(s0, YVecOrderedMulAligned(_mm_load_ps(b), a));
      s1 = YVecOrderedAdd(s1, YVecOrderedMulAligned(_mm_load_ps(b + 4), a + 4));
      s2 = YVecOrderedAdd(s2, YVecOrderedMulAligned(_mm_load_ps(b + 8), a + 8));
      s3 = YVecOrderedAdd(s3, YVecOrderedMulAligned(_mm_load_ps(b + 12), a + 12));
    }
    *result = YVecDotProductEnd(s0, s1, s2, s3, a, b, count);
    return;
  }
  *result = YVecDotProductEnd(acc[0], acc[1], acc[2], acc[3], a, b, count);
}

extern "C" YVecStatus YSIMD(ippsDotProd_32f)(const float* src1, const float* src2, int32_t len, float* dp) {
  if (!src1 || !src2 || !dp) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(DotProd_32f)(src1, src2, len, dp);
  return YVec::kOk;
}
