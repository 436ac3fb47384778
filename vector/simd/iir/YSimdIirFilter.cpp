/*
 * Filters float signals through biquad cascades or arbitrary-order filters, with float or double
 * taps, choosing the path by the state's id. Long signals are cut into blocks, and the delay line
 * in the state carries the filter from one block to the next. A long enough block first gets its
 * feed-forward sums in a work buffer, then its opening outputs from the old delay line, then the
 * rest from a recursive pass. The delay line is finally rebuilt from the block's last inputs and
 * outputs. Short blocks go sample by sample instead.
 */
#include <algorithm>

#include "vector/simd/iir/YSimdIirBuild.h"

namespace {

// Transposed direct form II cascade with float taps, one block of at most 1024.
void BiquadBlock(const float* src, float* dst, int32_t len, YVecSimdIirState* s) {
  const int32_t sections = s->sections;
  // Past this test a block has at least five samples, so the two opening outputs and the len - 2
  // remaining ones all exist.
  if (len <= 4 * sections) {
    for (int32_t i = 0; i < len; ++i) YSIMD(ownsIIRBQOne_32f)(src[i], dst + i, s);
    return;
  }
  float* work = static_cast<float*>(s->work);
  for (int32_t j = 0; j < sections; ++j) {
    const float* in = j == 0 ? src : dst;
    const float* t = static_cast<const float*>(s->taps) + 5 * j;
    const float* one = static_cast<const float*>(s->oneSample) + 8 * j;
    float* d = static_cast<float*>(s->delay) + 2 * j;
    const float b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3];
    const float p1 = one[4], p2 = one[5];
    // Must run before dst is written: from the second section on, in is dst, and src may be dst as
    // well.
    YSIMD(ownsIIRxBQ_32f)(in, work, len - 2, static_cast<const float*>(s->feedForward) + 12 * j);
    const float x0 = in[0], x1 = in[1];
    const float y0 = Add(Mul(b0, x0), d[0]);
    const float y1 = Add(Add(d[1] - Mul(a1, y0), Mul(b0, x1)), Mul(b1, x0));
    // The input half of the new delay line is taken now, because the recursive pass may overwrite
    // these last two inputs.
    const float f0 = Add(Mul(b2, in[len - 2]), Mul(b1, in[len - 1]));
    const float f1 = Mul(b2, in[len - 1]);
    dst[0] = y0;
    dst[1] = y1;
    YSIMD(ownsIIRyBQ_32f)(work, dst, len - 2, static_cast<const float*>(s->blockTable) + 20 * j);
    // p1 and p2 are added where a1 was subtracted, so they serve as feedback taps with the sign
    // already turned. For len = 8, d[0] gathers samples 6 and 7 and d[1] only sample 7.
    d[0] = Add(Add(Mul(p2, dst[len - 2]), Mul(p1, dst[len - 1])), f0);
    d[1] = Add(Mul(p2, dst[len - 1]), f1);
  }
}

// Arbitrary order with float taps, one block of at most 1024.
void OrderBlock(const float* src, float* dst, int32_t len, YVecSimdIirState* s) {
  const int32_t n = s->delayLength;
  const float* b = static_cast<const float*>(s->taps);
  const float* a = b + n;  // A1..AN at a[1..N]
  float* d = static_cast<float*>(s->delay);
  // Order zero has no memory, so the filter is a plain gain.
  if (n <= 0) {
    YSIMD(ippsMulC_32f)(src, static_cast<const float*>(s->feedForward)[0], dst, len);
    return;
  }
  if (len <= 4 * n) {
    for (int32_t i = 0; i < len; ++i) YSIMD(ownsIIRAROne_32f)(src[i], dst + i, s);
    return;
  }
  float* work = static_cast<float*>(s->work);
  YSIMD(ownsIIRxAR_32f)(src, work, len - n, static_cast<const float*>(s->feedForward), n);
  // The first n outputs need the old delay line, so these steps come before d is refilled below.
  for (int32_t i = 0; i < n; ++i) YSIMD(ownsIIRAROne_32f)(src[i], dst + i, s);
  for (int32_t i = 0; i < n; ++i) {
    float acc = 0.0f;
    // Delay i collects the taps above i, highest first. With n = 3 and len = 16, d[0] takes b[3]
    // x[13], b[2] x[14] and b[1] x[15], while d[2] takes only b[3] x[15]. As len exceeds 4n, the n
    // outputs just written cannot have touched these inputs, even in place.
    for (int32_t k = n; k >= i + 1; --k) acc = Add(acc, Mul(b[k], src[len + i - k]));
    d[i] = acc;
  }
  YSIMD(ownsIIRyAR_32f)(work, dst, len - n, static_cast<const float*>(s->blockTable), n);
  // The output half can only follow the recursive pass, which produces the last n outputs it
  // reads.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = n; k >= i + 1; --k) d[i] = d[i] - Mul(a[k], dst[len + i - k]);
}

}  // namespace

extern "C" {

// Double taps, biquad cascade: the signal stays in double between sections.
YVecStatus YSIMD(ownsIIRBlockBQ64f_32f)(const float* src, float* dst, int32_t len, YVecSimdIirState* s) {
  const int32_t sections = s->sections;
  if (len <= 4 * sections) {
    for (int32_t i = 0; i < len; ++i) YSIMD(ownsIIRBQOne64f_32f)(src[i], dst + i, s);
    return YVec::kOk;
  }
  // work takes the feed-forward sums and ybuf the section's output, which is the next section's
  // input.
  double* work = static_cast<double*>(s->work);
  double* ybuf = static_cast<double*>(s->second);
  for (int32_t j = 0; j < sections; ++j) {
    const double* t = static_cast<const double*>(s->taps) + 5 * j;
    const double* one = static_cast<const double*>(s->oneSample) + 6 * j;
    const double* ff = static_cast<const double*>(s->feedForward) + 6 * j;
    const double* table = static_cast<const double*>(s->blockTable) + 20 * j;
    double* d = static_cast<double*>(s->delay) + 2 * j;
    const double b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3];
    const double p1 = one[4], p2 = one[5];
    double f0, f1;
    if (j == 0) {
      YSIMD(ownsIIRxAR64f_32f)(src, work, len - 2, ff, 2);
      const double x0 = src[0], x1 = src[1];
      const double y0 = Add(Mul(b0, x0), d[0]);
      ybuf[0] = y0;
      ybuf[1] = Add(Add(d[1] - Mul(a1, y0), Mul(b0, x1)), Mul(b1, x0));
      const double xl2 = src[len - 2], xl1 = src[len - 1];
      f0 = Add(Mul(b2, xl2), Mul(b1, xl1));
      f1 = Mul(b2, xl1);
    } else {
      YSIMD(ownsIIRxAR_64f)(ybuf, work, len - 2, ff, 2);
      const double u0 = ybuf[0], u1 = ybuf[1];
      // Both the first and the last two inputs are saved before ybuf is overwritten with this
      // section's output.
      f0 = Add(Mul(b2, ybuf[len - 2]), Mul(b1, ybuf[len - 1]));
      f1 = Mul(b2, ybuf[len - 1]);
      const double y0 = Add(Mul(b0, u0), d[0]);
      ybuf[0] = y0;
      ybuf[1] = Add(Add(d[1] - Mul(a1, y0), Mul(b1, u0)), Mul(b0, u1));
    }
    if (j + 1 < sections) {
      YSIMD(ownsIIRyAR_64f)(work, ybuf, len - 2, table, 2);
    } else {
      // Only the last section narrows to float. The recursive pass gets the two opening outputs
      // through ybuf, so their float copies are stored here.
      dst[0] = static_cast<float>(ybuf[0]);
      dst[1] = static_cast<float>(ybuf[1]);
      YSIMD(ownsIIRyAR64f_32f)(work, ybuf, len - 2, table, 2, dst);
    }
    // Taken from ybuf rather than dst, so the rounding to float never enters the recursion.
    d[0] = Add(Add(Mul(p2, ybuf[len - 2]), Mul(p1, ybuf[len - 1])), f0);
    d[1] = Add(Mul(p2, ybuf[len - 1]), f1);
  }
  return YVec::kOk;
}

// Double taps, arbitrary order, a whole call.
void YSIMD(ownsIIRRunAR64f_32f)(const float* src, float* dst, int32_t len, YVecSimdIirState* s) {
  const int32_t n = s->delayLength;
  const double* b = static_cast<const double*>(s->taps);
  const double* a = b + n;
  double* d = static_cast<double*>(s->delay);
  double* work = static_cast<double*>(s->work);
  double* ybuf = static_cast<double*>(s->second);
  for (int32_t done = 0; done < len;) {
    const int32_t L = std::min(len - done, YSimdIir::kBlock);
    const float* in = src + done;
    float* out = dst + done;
    // Advanced before the branches, so that each continue below still moves on to the next block.
    done += L;
    if (n <= 0) {
      YSIMD(ippsMulC_32f)(in, static_cast<float>(static_cast<const double*>(s->feedForward)[0]), out, L);
      continue;
    }
    // Applies to each block, not the whole call: if kBlock is 1024, 2050 samples at order 4 end
    // with a block of 2 that is stepped singly.
    if (L <= 4 * n) {
      for (int32_t i = 0; i < L; ++i) YSIMD(ownsIIRAROne64f_32f)(in[i], out + i, s);
      continue;
    }
    YSIMD(ownsIIRxAR64f_32f)(in, work, L - n, static_cast<const double*>(s->feedForward), n);
    // Keeps the opening outputs in double as well, since the recursive pass and the delay line
    // work from ybuf.
    for (int32_t i = 0; i < n; ++i) YSIMD(ownsIIRAROne64f_32f_64f)(in[i], out + i, s, ybuf + i);
    for (int32_t i = 0; i < n; ++i) {
      double acc = 0.0;
      for (int32_t k = n; k >= i + 1; --k) acc = Add(acc, Mul(b[k], static_cast<double>(in[L + i - k])));
      d[i] = acc;
    }
    YSIMD(ownsIIRyAR64f_32f)(work, ybuf, L - n, static_cast<const double*>(s->blockTable), n, out);
    // Uses the double outputs; reading out instead would feed float rounding back into the filter.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = n; k >= i + 1; --k) d[i] = d[i] - Mul(a[k], ybuf[L + i - k]);
  }
}

YVecStatus YSIMD(ippsIIR_32f)(const float* src, float* dst, int32_t len, YVecIirState* state) {
  // Pointers are checked before the length, and both before the state's id is read, so a null
  // pointer with a bad length reports the null pointer.
  if (!state || !src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YVecSimdIirState* s = Record(state);
  switch (static_cast<int32_t>(s->id)) {
    case YVec::kIirOrder32f:
      for (int32_t done = 0; done < len;) {
        const int32_t L = std::min(len - done, YSimdIir::kBlock);
        OrderBlock(src + done, dst + done, L, s);
        done += L;
      }
      return YVec::kOk;
    case YVec::kIirBiquad32f:
      for (int32_t done = 0; done < len;) {
        const int32_t L = std::min(len - done, YSimdIir::kBlock);
        BiquadBlock(src + done, dst + done, L, s);
        done += L;
      }
      return YVec::kOk;
    // Goes through in one call, as this form needs no block-sized scratch buffer.
    case YVec::kIirBiquadDf1_32f: return YSIMD(ippsIIRBQDF1_32f)(src, dst, len, state);
    default: return YVec::kWrongContext;
  }
}

YVecStatus YSIMD(ippsIIR64f_32f)(const float* src, float* dst, int32_t len, YVecIirState* state) {
  if (!state || !src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YVecSimdIirState* s = Record(state);
  switch (static_cast<int32_t>(s->id)) {
    // The arbitrary-order routine cuts the signal into blocks itself; the biquad one takes a
    // single block, so the loop is here.
    case YVec::kIirOrder64f: YSIMD(ownsIIRRunAR64f_32f)(src, dst, len, s); return YVec::kOk;
    case YVec::kIirBiquad64f:
      for (int32_t done = 0; done < len;) {
        const int32_t L = std::min(len - done, YSimdIir::kBlock);
        if (YSIMD(ownsIIRBlockBQ64f_32f)(src + done, dst + done, L, s) != YVec::kOk) break;
        done += L;
      }
      return YVec::kOk;
    default: return YVec::kWrongContext;
  }
}

}  // extern "C"
