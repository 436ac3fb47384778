// The split-layout real transform of the SSE2 and SSE3 builds. Kept apart
// from the SSSE3 build's: the two lay out their records and tables
// otherwise and route orders to other engines; the steps they share are in
// vector/YFftRealSteps.h.
#include "vector/simd/splitfft/YSimdSplitFftReal.h"

#include <emmintrin.h>

#include "vector/YFftRealSteps.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftLarge.h"
#include "vector/simd/splitfft/YSimdSplitFftSpec.h"
#include "vector/simd/splitfft/YSimdSplitFftTables.h"

using YFft::AlignUp32;
using YFft::OffsetOf;
using YFft::TableAt;

namespace {

using RealSteps::kHeaderBytes;

// Callers add the slack first: RoundDown32(x + 31) rounds x up to a multiple of 32, so 64 stays 64
// and 65 becomes 96.
int32_t RoundDown32(int64_t x) { return int32_t(x & ~int64_t(31)); }

YSplitFftSpec* Record(FFTSpec_R_32f* spec) { return reinterpret_cast<YSplitFftSpec*>(spec); }
const YSplitFftSpec* Record(const FFTSpec_R_32f* spec) { return reinterpret_cast<const YSplitFftSpec*>(spec); }

// count is in floats, not complex values. Loads and stores are unaligned because data is the
// caller's destination; the second loop takes what is left over from groups of four.
void Scale(float* data, int64_t count, float factor) {
  const __m128 f = _mm_set1_ps(factor);
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) _mm_storeu_ps(data + i, _mm_mul_ps(_mm_loadu_ps(data + i), f));
  for (; i < count; ++i) data[i] *= factor;
}

}  // namespace

// The three sizes follow the same split by order as the init function and have to change along
// with it, since that function places its tables in specSize bytes without a check of its own.
// Orders up to 4 need no tables and no work buffer.
extern "C" YVecStatus YSIMD(ippsFFTGetSize_R_32f)(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                              int32_t* initSize, int32_t* bufferSize) {
  const YVecStatus status = RealSteps::CheckSizeQuery(order, flag, specSize, initSize, bufferSize);
  if (status != YVec::kOk) return status;
  const int64_t n = int64_t(1) << order, h = n / 2, q = n / 4;
  int64_t spec = 116, work = 0;
  if (order >= 5 && order <= 6) {
    spec = 2 * RoundDown32(8 * q + 31) + 128;
  } else if (order >= 7 && order <= YSIMD_SPLIT_FFT::kLargeFrom) {
    // For order 7, h = 64 and q = 32: 544 bytes for the radix-4 twiddles, 96 for the bit reversal,
    // 2 * 256 for the two recombination tables and 128 more make 1280. The work buffer is 512 + 32
    // = 544.
    spec = RoundDown32(8 * h + 39) + RoundDown32(h + 35) + 2 * RoundDown32(8 * q + 31) + 128;
    work = RoundDown32(8 * h + 31) + 32;
  } else if (order > YSIMD_SPLIT_FFT::kLargeFrom) {
    int tables = 0, unused = 0, large = 0;
    // The complex transform has half as many points as there are real samples, hence order - 1.
    YSIMD(ipps_getSizesTwd_Large_32f)(order - 1, &tables, &unused, &large);
    spec = tables + RoundDown32(h + 35) + 2 * RoundDown32(8 * q + 31) + 128;
    work = large + 32;
  }
  *specSize = int32_t(spec);
  *initSize = order >= 11 ? RoundDown32(n + 35) + 32 : 0;
  *bufferSize = int32_t(work);
  return YVec::kOk;
}

// Lays the tables out one after another behind the header: bit reversal, complex twiddles, then
// the forward and the inverse recombination. Each step returns the end of its table, which is
// where the next one starts, and the record keeps offsets from its own start. Orders below 5 fill
// in no tables.
extern "C" YVecStatus YSIMD(ippsFFTInit_R_32f)(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint,
                                           uint8_t* specMemory, uint8_t* initMemory) {
  FFTSpec_R_32f* header = nullptr;
  const YVecStatus status = RealSteps::StartRecord(specOut, order, flag, hint, specMemory, &header);
  if (status != YVec::kOk) return status;
  uint8_t* base = reinterpret_cast<uint8_t*>(header);
  YSplitFftSpec* spec = Record(header);
  const int64_t n = int64_t(1) << order;
  if (order >= 5) {
    // Orders up to 10 read every twiddle from the fixed 1024-point table.
    const float* sine = fft_fix_twiddle_table_32f;
    int sineOrder = 10;
    if (order >= 11) {
      // Refused before the identifier is set, so the unfinished record is never used.
      if (!initMemory) return YVec::kNullPointer;
      // The extra 32 bytes in initSize pay for this alignment. The table is computed for the
      // transform's own order, so sineOrder has to change together with sine.
      float* computed = reinterpret_cast<float*>(AlignUp32(initMemory));
      YSIMD(ipps_initTabTwdBase_32f)(order, computed);
      sine = computed;
      sineOrder = order;
    }
    const int length = order - 1;
    // Orders 5 and 6 have no bit reversal or radix-4 table, so their recombination tables start
    // here. The other orders replace this value.
    uint8_t* end = AlignUp32(base + kHeaderBytes);
    if (order >= 7 && order <= YSIMD_SPLIT_FFT::kLargeFrom) {
      int32_t* bitReversal = reinterpret_cast<int32_t*>(base + kHeaderBytes);
      spec->bitReversal = kHeaderBytes;
      float* radix4 = reinterpret_cast<float*>(YSIMD(ipps_initTabBitRevNorm)(length, bitReversal));
      spec->radix4 = OffsetOf(spec, radix4);
      end = YSIMD(ipps_initTabTwd_L1_32f)(length, sine, sineOrder, radix4);
      // The size query reports 32 bytes more than this for the caller's buffer.
      spec->workSize = RoundDown32(8 * (n / 2) + 31);
    } else if (order > YSIMD_SPLIT_FFT::kLargeFrom) {
      // Must be set before the call below, which writes the bit reversal through this offset.
      spec->bitReversal = kHeaderBytes;
      uint8_t* first = AlignUp32(base + kHeaderBytes + RoundDown32((int64_t(1) << length) + 35));
      end = YSIMD(ipps_initTabTwd_Large_32f)(spec, length, sine, sineOrder, first, nullptr);
    }
    spec->realRecombination = OffsetOf(spec, end);
    end = YSIMD(ipps_initTabTwdRealRec_32f)(order, sine, sineOrder, reinterpret_cast<float*>(end));
    spec->ccsRecombination = OffsetOf(spec, end);
    YSIMD(ipps_initTabTwdCcsRec_32f)(order, sine, sineOrder, reinterpret_cast<float*>(end));
  }
  RealSteps::FinishRecord(header, specOut);
  return YVec::kOk;
}

// Hands this build's own size and init functions to the shared step, so the allocation matches the
// layout written above.
extern "C" YVecStatus YSIMD(ippsFFTInitAlloc_R_32f)(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint) {
  return RealSteps::InitAlloc(specOut, order, flag, hint, YSIMD(ippsFFTGetSize_R_32f), YSIMD(ippsFFTInit_R_32f));
}

extern "C" YVecStatus YSIMD(ippsFFTFree_R_32f)(FFTSpec_R_32f* spec) { return RealSteps::Free(spec); }

extern "C" YVecStatus YSIMD(ippsFFTGetBufSize_R_32f)(const FFTSpec_R_32f* spec, int32_t* size) {
  return RealSteps::GetBufSize(spec, size);
}

// Takes the n real samples as n / 2 complex values, even samples as real parts and odd ones as
// imaginary parts, transforms those, and then separates the two interleaved spectra in the
// recombination. Orders up to 4 go to fixed kernels and return before the work area is set up.
extern "C" YVecStatus YSIMD(ippsFFTFwd_RToPerm_32f)(const float* src, float* dst, const FFTSpec_R_32f* specIn,
                                                uint8_t* buffer) {
  const YVecStatus status = RealSteps::CheckTransform(src, dst, specIn);
  if (status != YVec::kOk) return status;
  const YSplitFftSpec* spec = Record(specIn);
  const int order = spec->order;
  const bool scaled = spec->forwardScaled != 0;
  if (order <= 4) {
    RealSteps::RunKernel(scaled, YSIMD_SPLIT_FFT::kRealForward[order], YSIMD_SPLIT_FFT::kRealForwardScaled[order], src, dst,
                         spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(specIn, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int64_t n = int64_t(1) << order;
  const int h = int(n / 2);
  // Only the middle range of orders below reads these two pointers; orders 5 and 6 have no such
  // tables, and the large transforms find theirs through spec.
  const float* radix4 = TableAt<float>(spec, spec->radix4);
  const int32_t* bitReversal = TableAt<int32_t>(spec, spec->bitReversal);
  bool quadSplit = false;
  if (order <= 6) {
    RealSteps::RunKernel(scaled, YSIMD_SPLIT_FFT::kComplexForward[order - 1], YSIMD_SPLIT_FFT::kComplexForwardScaled[order - 1],
                         src, dst, spec->scale);
  } else if (order <= YSIMD_SPLIT_FFT::kLargeFrom) {
    if (order <= 16) {
      // Quad-split between the two passes, which the recombination reads
      // with fewer shuffles than the interleaved form.
      YSIMD(RealForwardQuadSplit)(src, dst, h, radix4, bitReversal, work.Get());
      quadSplit = true;
    } else {
      // Reached for order 17 alone, and only where kLargeFrom is 17. Here the result is
      // interleaved, so the other recombination has to follow.
      if (src == dst) {
        YSIMD(ipps_BitRev1_C)(dst, h, bitReversal);
      } else {
        YSIMD(ipps_BitRev2_C)(src, dst, h, bitReversal);
      }
      YSIMD(ipps_cRadix4Fwd_32fc)(dst, h, radix4, work.Get(), 1);
    }
    // The small kernels and the large transforms apply the factor themselves, so scaling belongs
    // in this branch only.
    if (scaled) Scale(dst, n, spec->scale);
  } else {
    YSIMD(ipps_cFftFwd_Large_32fc)(spec, src, dst, order - 1, work.Get());
  }
  const float* table = TableAt<float>(spec, spec->realRecombination);
  if (quadSplit) {
    YSIMD(RealRecombineQuadSplit)(dst, h, table);
  } else {
    YSIMD(ipps_cRealRecombine_32f)(dst, h, 1, table);
  }
  // Value 0 is no pair of the recombination's: it may come last.
  const float d0 = dst[0], d1 = dst[1];
  // Value 0 holds the sums of the even and of the odd samples. Their sum is the zero frequency and
  // their difference the highest one, both real, so they share the first pair: 3 and 1 become 4
  // and 2.
  dst[0] = YVecOrderedAdd(d0, d1);
  dst[1] = d0 - d1;
  return YVec::kOk;
}

// Undoes the forward steps in reverse order: the recombination goes from src to dst, and the
// complex inverse then works within dst alone.
extern "C" YVecStatus YSIMD(ippsFFTInv_PermToR_32f)(const float* src, float* dst, const FFTSpec_R_32f* specIn,
                                                uint8_t* buffer) {
  const YVecStatus status = RealSteps::CheckTransform(src, dst, specIn);
  if (status != YVec::kOk) return status;
  const YSplitFftSpec* spec = Record(specIn);
  const int order = spec->order;
  const bool scaled = spec->inverseScaled != 0;
  if (order <= 4) {
    RealSteps::RunKernel(scaled, YSIMD_SPLIT_FFT::kRealInverse[order], YSIMD_SPLIT_FFT::kRealInverseScaled[order], src, dst,
                         spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(specIn, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int64_t n = int64_t(1) << order;
  const int h = int(n / 2);
  // Both values are read before dst is written, since src and dst may be the same array. No
  // halving takes place: 4 and 2 give 6 and 2, twice the forward pair 3 and 1, and with the factor
  // n / 2 of the complex inverse that makes n.
  const float s0 = src[0], s1 = src[1];
  dst[0] = YVecOrderedAdd(s0, s1);
  dst[1] = s0 - s1;
  YSIMD(ipps_cCcsRecombine_32f)(src, dst, h, -1, TableAt<float>(spec, spec->ccsRecombination));
  const float* radix4 = TableAt<float>(spec, spec->radix4);
  const int32_t* bitReversal = TableAt<int32_t>(spec, spec->bitReversal);
  if (order <= 6) {
    RealSteps::RunKernel(scaled, YSIMD_SPLIT_FFT::kComplexInverse[order - 1], YSIMD_SPLIT_FFT::kComplexInverseScaled[order - 1],
                         dst, dst, spec->scale);
  } else if (order <= YSIMD_SPLIT_FFT::kLargeFrom) {
    if (order <= 16) {
      // One call does the permutation and the passes; order 17 below needs the two steps
      // separately, permutation first.
      YSIMD(ipps_cRadix4InvNorm_32fc)(dst, dst, h, radix4, bitReversal, work.Get());
    } else {
      YSIMD(ipps_BitRev1_C)(dst, h, bitReversal);
      YSIMD(ipps_cRadix4Inv_32fc)(dst, h, radix4, work.Get(), 1);
    }
    if (scaled) Scale(dst, n, spec->scale);
  } else {
    YSIMD(ipps_cFftInv_Large_32fc)(spec, dst, dst, order - 1, work.Get());
  }
  return YVec::kOk;
}

// In-place use relies on the out-of-place function accepting equal pointers, so any change there
// has to keep src == dst working.
extern "C" YVecStatus YSIMD(ippsFFTFwd_RToPerm_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YSIMD(ippsFFTFwd_RToPerm_32f)(srcDst, srcDst, spec, buffer);
}

extern "C" YVecStatus YSIMD(ippsFFTInv_PermToR_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YSIMD(ippsFFTInv_PermToR_32f)(srcDst, srcDst, spec, buffer);
}
