// The SSSE3 and SSE4.1 builds' real transform: sizes, record building, the transforms
// by order (fixed kernels, radix-4 engines, the blocked long transform) with
// the real/complex recombination around the half-length complex transform.
// Kept apart from the SSE2 build's (vector/simd/splitfft/YSimdSplitFftReal.cpp): records,
// tables and the routing of orders differ; the shared steps are in
// vector/YFftRealSteps.h.
#include "vector/simd/YSimdBuild.h"
#include "vector/YFftReal.h"
#include "vector/YFftRealSteps.h"
#include "vector/YFftSpec.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

namespace {

using YFft::OffsetOf;
using YFft::TableAt;

using RealSteps::kHeaderBytes;

inline int64_t A(int64_t x) { return (x + 31) & ~int64_t(31); }

struct Sizes {
  int64_t spec, init, work;
};

// Byte counts for one order, in step with what the init function below lays out. For order 7, d =
// 64: the twiddles take 544 bytes, the bit reversal 96, the two recombination tables 512, and 128
// more make 1280; the work area is 512 + 32 = 544.
Sizes SizesFor(int order) {
  // These orders run fixed kernels alone, so they need no tables, init memory or work area.
  if (order <= 4) return {116, 0, 0};
  const int64_t N = int64_t(1) << order, d = N / 2;
  int64_t T = 0, B = 0, work = 0;
  // The reversal table holds d / 4 entries of 4 bytes and a closing zero. Orders 5 and 6 go
  // without it because their half-length transforms are fixed kernels.
  if (order >= 7) B = A((d / 4) * 4 + 4);
  if (order >= 7 && order <= 18) {
    T = A(8 * d + 8);
    work = A(8 * d) + 32;
  } else if (order >= 19) {
    int32_t spec, init, w;
    // The complex transform has half the real length, hence order - 1.
    YSIMD(ipps_getSizesTwd_Large_32f)(order - 1, &spec, &init, &w);
    T = spec;
    work = int64_t(w) + 32;
  }
  // From order 11 a sine table of N / 4 + 1 floats is built in the init memory; the 32 extra bytes
  // leave room to align its start.
  const int64_t init = order <= 10 ? 0 : A((N / 4) * 4 + 4) + 32;
  return {T + B + 2 * A(8 * (N / 4)) + 128, init, work};
}

void Scale(float* data, int64_t count, float f) {
  for (int64_t i = 0; i < count; ++i) data[i] *= f;
}

typedef void (*Kernel)(const float*, float*);
typedef void (*ScaledKernel)(const float*, float*, float);
// The tables are indexed by order, 0 to 4. Lengths 1 and 2 use the same kernels in both
// directions, because those transforms have no twiddle whose sign could differ.
const Kernel kFwd[5] = {YSIMD(ipps_rFFT_1_32f), YSIMD(ipps_rFFT_2_32f), YSIMD(ipps_rFFTfwd_4_32f), YSIMD(ipps_rFFTfwd_8_32f),
                        YSIMD(ipps_rFFTfwd_16_32f)};
const ScaledKernel kFwdScaled[5] = {YSIMD(ipps_rFFT_1_scale_32f), YSIMD(ipps_rFFT_2_scale_32f), YSIMD(ipps_rFFTfwd_4_scale_32f),
                                    YSIMD(ipps_rFFTfwd_8_scale_32f), YSIMD(ipps_rFFTfwd_16_scale_32f)};
const Kernel kInv[5] = {YSIMD(ipps_rFFT_1_32f), YSIMD(ipps_rFFT_2_32f), YSIMD(ipps_rFFTinv_4_32f), YSIMD(ipps_rFFTinv_8_32f),
                        YSIMD(ipps_rFFTinv_16_32f)};
const ScaledKernel kInvScaled[5] = {YSIMD(ipps_rFFT_1_scale_32f), YSIMD(ipps_rFFT_2_scale_32f), YSIMD(ipps_rFFTinv_4_scale_32f),
                                    YSIMD(ipps_rFFTinv_8_scale_32f), YSIMD(ipps_rFFTinv_16_scale_32f)};

}  // namespace

extern "C" int32_t YSIMD(ippsFFTGetSize_R_32f)(int32_t order, int32_t flag, int32_t, int32_t* specSize,
                                           int32_t* initSize, int32_t* bufferSize) {
  const int32_t status = RealSteps::CheckSizeQuery(order, flag, specSize, initSize, bufferSize);
  if (status != YVec::kOk) return status;
  const Sizes s = SizesFor(order);
  *specSize = int32_t(s.spec);
  *initSize = int32_t(s.init);
  *bufferSize = int32_t(s.work);
  return YVec::kOk;
}

extern "C" int32_t YSIMD(ippsFFTInit_R_32f)(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint,
                                        uint8_t* specMemory, uint8_t* initMemory) {
  FFTSpec_R_32f* spec = nullptr;
  const int32_t status = RealSteps::StartRecord(specOut, order, flag, hint, specMemory, &spec);
  if (status != YVec::kOk) return status;
  uint8_t* header = reinterpret_cast<uint8_t*>(spec);
  const int64_t N = int64_t(1) << order;
  if (order >= 11 && !initMemory) return YVec::kNullPointer;  // identifier stays 0
  if (order >= 5) {
    // Up to order 10 the built-in quarter-wave table serves, read with a stride of 2^(10 - order).
    // Longer transforms need finer steps, so they get their own table with a stride of 1.
    const float* base = fft_fix_twiddle_table_32f;
    int baseOrder = 10;
    uint8_t* scratch = nullptr;
    if (order >= 11) {
      float* own = reinterpret_cast<float*>(YFft::AlignUp32(initMemory));
      scratch = YSIMD(ipps_initTabTwdBase_32f)(order, own);
      base = own;
      baseOrder = order;
    }
    const int c = order - 1;
    // For orders 5 and 6 this stays the end of the header, and the recombination tables follow it
    // directly.
    uint8_t* end = YFft::AlignUp32(header + kHeaderBytes);
    if (order >= 7 && order <= 18) {
      int32_t* rev = reinterpret_cast<int32_t*>(header + kHeaderBytes);
      spec->bitReversal = uint32_t(kHeaderBytes);
      const int64_t quarter = (N / 2) / 4;
      for (int64_t j = 0; j < quarter; ++j) {
        uint32_t r = 0;
        // Reverses j over c - 2 bits. For order 7, c = 6 and j = 1 gives r = 8, stored doubled as
        // 16.
        for (int b = 0; b < c - 2; ++b) r |= uint32_t((j >> b) & 1) << (c - 3 - b);
        rev[j] = int32_t(2 * r);
      }
      rev[quarter] = 0;
      uint8_t* twiddles = YFft::AlignUp32(reinterpret_cast<uint8_t*>(rev + quarter + 1));
      spec->radix4 = OffsetOf(spec, twiddles);
      end = YSIMD(ipps_initTabTwd_L1_32f)(c, base, baseOrder, reinterpret_cast<float*>(twiddles));
      // Has to agree with the work size reported by SizesFor, less its 32 extra bytes.
      spec->workSize = int32_t(A(8 * (N / 2)));
    } else if (order >= 19) {
      // Set before the call below, which finds the reversal table through this offset and fills
      // it.
      spec->bitReversal = uint32_t(kHeaderBytes);
      const int64_t d = N / 2;
      // Skips the room for d / 4 + 1 reversal entries, rounded as in SizesFor.
      uint8_t* first = YFft::AlignUp32(header + kHeaderBytes + A((d / 4) * 4 + 4));
      end = YSIMD(ipps_initTabTwd_Large_32f)(spec, c, base, baseOrder, first, scratch);
    }
    // Each builder returns the rounded end of its table, which is where the next one starts; the
    // order of these calls fixes the layout.
    spec->forwardRecombination = OffsetOf(spec, end);
    end = YSIMD(ipps_initTabTwdRealRec_32f)(order, base, baseOrder, reinterpret_cast<float*>(end));
    spec->inverseRecombination = OffsetOf(spec, end);
    YSIMD(ipps_initTabTwdCcsRec_32f)(order, base, baseOrder, reinterpret_cast<float*>(end));
  }
  // Comes last, after all offsets and tables are in place.
  RealSteps::FinishRecord(spec, specOut);
  return YVec::kOk;
}

extern "C" int32_t YSIMD(ippsFFTInitAlloc_R_32f)(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint) {
  return RealSteps::InitAlloc(specOut, order, flag, hint, YSIMD(ippsFFTGetSize_R_32f), YSIMD(ippsFFTInit_R_32f));
}

extern "C" int32_t YSIMD(ippsFFTFree_R_32f)(FFTSpec_R_32f* spec) { return RealSteps::Free(spec); }

extern "C" int32_t YSIMD(ippsFFTGetBufSize_R_32f)(const FFTSpec_R_32f* spec, int32_t* size) {
  return RealSteps::GetBufSize(spec, size);
}

// Treats the N real values as d = N / 2 complex ones, with even samples as real parts and odd ones
// as imaginary parts, transforms those, then separates the two interwoven spectra in the
// recombination. src may equal dst.
extern "C" int32_t YSIMD(ippsFFTFwd_RToPerm_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                             uint8_t* buffer) {
  const int32_t status = RealSteps::CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int order = spec->order;
  const bool scaled = spec->forwardScaled == 1;
  if (order <= 4) {
    RealSteps::RunKernel(scaled, kFwd[order], kFwdScaled[order], src, dst, spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(spec, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int64_t N = int64_t(1) << order;
  const int d = int(N / 2);
  bool quadSplit = false;
  if (order == 5) {
    // 32 real values make 16 complex ones; order 6 likewise uses the 32-point kernel.
    RealSteps::RunKernel(scaled, YSIMD(ipps_cFFTfwd_16_32fc), YSIMD(ipps_cFFTfwd_16_scale_32fc), src, dst, spec->scale);
  } else if (order == 6) {
    RealSteps::RunKernel(scaled, YSIMD(ipps_cFFTfwd_32_32fc), YSIMD(ipps_cFFTfwd_32_scale_32fc), src, dst, spec->scale);
  } else if (order <= 18) {
    // Quad-split between the two passes, which the recombination reads with
    // fewer shuffles than the interleaved form.
    YSIMD(RealForwardQuadSplit)(src, dst, d, TableAt<const float>(spec, spec->radix4),
                              TableAt<const int32_t>(spec, spec->bitReversal), work.Floats());
    // Scaling before the recombination gives the scaled result because that pass is linear. N
    // floats are d complex values.
    if (scaled) Scale(dst, N, spec->scale);
    quadSplit = true;
  } else {
    // No scaling follows here: the long transform reads the scale from spec and applies it to its
    // inner blocks.
    YSIMD(ipps_cFftFwd_Large_32fc)(spec, src, dst, order - 1, work.Get());
  }
  const float* table = TableAt<const float>(spec, spec->forwardRecombination);
  if (quadSplit) {
    YSIMD(RealRecombineQuadSplit)(dst, d, table);
  } else {
    YSIMD(ipps_cRealRecombine_32f)(dst, d, 1, table);
  }
  // Value 0 is no pair of the recombination's: it may come last.
  const float t0 = dst[0], t1 = dst[1];
  dst[0] = YVecOrderedAdd(t0, t1);
  dst[1] = t0 - t1;
  return YVec::kOk;
}

// Runs the forward steps backwards: rebuild the half-length spectrum in dst, then transform it in
// place.
extern "C" int32_t YSIMD(ippsFFTInv_PermToR_32f)(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                             uint8_t* buffer) {
  const int32_t status = RealSteps::CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int order = spec->order;
  const bool scaled = spec->inverseScaled == 1;
  if (order <= 4) {
    RealSteps::RunKernel(scaled, kInv[order], kInvScaled[order], src, dst, spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(spec, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int64_t N = int64_t(1) << order;
  const int d = int(N / 2);
  // Both are saved first, since src may be dst. The forward example 4, 2 becomes 6, 2, twice the
  // 3, 1 it came from; with the factor d of the complex inverse that makes N in all when unscaled.
  const float s0 = src[0], s1 = src[1];
  dst[0] = YVecOrderedAdd(s0, s1);
  dst[1] = s0 - s1;
  // Has to run before the transform, which reads its input from dst, not src.
  YSIMD(ipps_cCcsRecombine_32f)(src, dst, d, -1, TableAt<const float>(spec, spec->inverseRecombination));
  if (order == 5) {
    RealSteps::RunKernel(scaled, YSIMD(ipps_cFFTinv_16_32fc), YSIMD(ipps_cFFTinv_16_scale_32fc), dst, dst, spec->scale);
  } else if (order == 6) {
    RealSteps::RunKernel(scaled, YSIMD(ipps_cFFTinv_32_32fc), YSIMD(ipps_cFFTinv_32_scale_32fc), dst, dst, spec->scale);
  } else if (order <= 18) {
    YSIMD(ipps_cRadix4InvNorm_32fc)(dst, dst, d, TableAt<const float>(spec, spec->radix4),
                                TableAt<const int32_t>(spec, spec->bitReversal), work.Floats());
    // Needed here but not on the long path below, which scales inside.
    if (scaled) Scale(dst, N, spec->scale);
  } else {
    YSIMD(ipps_cFftInv_Large_32fc)(spec, dst, dst, order - 1, work.Get());
  }
  return YVec::kOk;
}
