/*
 * Transforms N = 2^order real floats by reading them as N/2 complex values, running a half-length
 * complex transform and joining it to one recombination pass. The forward direction recombines
 * last, the inverse first. The size query and the builder share one layout: a header, then,
 * depending on the order, a bit-reversal table, complex twiddles and two recombination tables,
 * reached through byte offsets in the header. Orders up to 5 need no tables and run a single fixed
 * kernel. A record must be built before a transform, which picks its method by the order stored
 * there.
 */
#include "vector/YFftReal.h"

#include "vector/YFftComplex.h"
#include "vector/YFftKernels.h"
#include "vector/YFftLarge.h"
#include "vector/YFftRealSteps.h"
#include "vector/YFftTables.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"

using namespace YFft;

namespace {

using RealSteps::kHeaderBytes;
constexpr int64_t RoundUp32(int64_t x) { return (x + 31) & ~int64_t(31); }

struct Sizes {
  int64_t spec = 0, init = 0, work = 0;
};

// These sums mirror the layout px_ippsFFTInit_R_32f writes, so a change to one needs the same
// change in the other. Sizes also cover the bytes skipped when caller memory is not on a 32-byte
// boundary; a size of 0 means that block is not needed.
Sizes SizesFor(int32_t order) {
  Sizes s;
  const int64_t N = int64_t(1) << order;
  const int64_t n = N / 2;
  if (order <= 5) {
    s.spec = 116;
  } else if (order == 6) {
    // The header ends before byte 96 of the aligned block and up to 31 bytes may be skipped ahead
    // of it, hence 128. A recombination table holds N/4 pairs of floats, or 2 * N bytes: order 6
    // gives 128 + 2 * 128 = 384.
    s.spec = 128 + 2 * RoundUp32(2 * N);
  } else if (order <= 11) {
    // The bit-reversal table has n/4 + 1 words, which is n + 4 bytes: order 7 has n = 64, so 17
    // words, 68 bytes, rounded up to 96.
    s.spec = 128 + 2 * RoundUp32(2 * N) + RoundUp32(n + 4) + RoundUp32(8 * n + 8);
    // From order 11 on the builder computes its own quarter sine wave of N/4 + 1 floats, in
    // scratch memory needed only during the build.
    if (order == 11) s.init = RoundUp32(N + 4) + 32;
  } else {
    int tables, scratch, work;
    px_ipps_getSizesTwd_Large_32f(order - 1, &tables, &scratch, &work);
    s.spec = 128 + 2 * RoundUp32(2 * N) + RoundUp32(n + 4) + tables;
    s.init = RoundUp32(N + 4) + 32 + scratch;
    s.work = work == 0 ? 0 : work + 32;
  }
  return s;
}

}  // namespace

extern "C" YVecStatus px_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                              int32_t* initSize, int32_t* bufferSize) {
  const YVecStatus status = RealSteps::CheckSizeQuery(order, flag, specSize, initSize, bufferSize);
  if (status != YVec::kOk) return status;
  const Sizes s = SizesFor(order);
  *specSize = int32_t(s.spec);
  *initSize = int32_t(s.init);
  *bufferSize = int32_t(s.work);
  return YVec::kOk;
}

// Fills the block front to back: a table builder returns the address where the next table starts,
// and that address is stored as an offset from the header.
extern "C" YVecStatus px_ippsFFTInit_R_32f(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint,
                                           uint8_t* specMemory, uint8_t* initMemory) {
  FFTSpec_R_32f* spec = nullptr;
  const YVecStatus status = RealSteps::StartRecord(specOut, order, flag, hint, specMemory, &spec);
  if (status != YVec::kOk) return status;
  uint8_t* base = reinterpret_cast<uint8_t*>(spec);
  const int64_t N = int64_t(1) << order;
  if (order <= 5) {
    spec->workSize = 0;
  } else {
    const float* sine;
    int sineOrder;
    uint8_t* scratch = nullptr;
    if (order <= 10) {
      sine = fft_fix_twiddle_table_32f;
      sineOrder = 10;
    } else {
      // InitAlloc frees this scratch as soon as the build returns, so nothing in the record may
      // point into it.
      if (!initMemory) return YVec::kNullPointer;
      float* computed = reinterpret_cast<float*>(AlignUp32(initMemory));
      scratch = px_ipps_initTabTwdBase_32f(order, computed);
      sine = computed;
      sineOrder = order;
    }
    // c is the order of the half-length complex transform. Order 6 gives c = 5, which a fixed
    // kernel serves, so its recombination tables follow the header directly.
    const int c = order - 1;
    const int64_t n = N / 2;
    uint8_t* end;
    if (c == 5) {
      end = AlignUp32(base + kHeaderBytes);
    } else if (c <= 10) {
      spec->bitReversal = uint32_t(kHeaderBytes);
      uint8_t* radix4 = px_ipps_initTabBitRev(c, TableAt<int32_t>(spec, spec->bitReversal));
      spec->radix4 = OffsetOf(spec, radix4);
      end = px_ipps_initTabTwd_L1_32f(c, sine, sineOrder, reinterpret_cast<float*>(radix4));
    } else {
      spec->bitReversal = uint32_t(kHeaderBytes);
      uint8_t* first = AlignUp32(base + kHeaderBytes + RoundUp32(n + 4));
      end = px_ipps_initTabTwd_Large_32f(spec, c, sine, sineOrder, first, scratch);
    }
    spec->forwardRecombination = OffsetOf(spec, end);
    // Both recombination builders take the real order, not c, because their angles are steps of
    // 2*pi/N.
    end = px_ipps_initTabTwdRealRec_32f(order, sine, sineOrder, reinterpret_cast<float*>(end));
    spec->inverseRecombination = OffsetOf(spec, end);
    px_ipps_initTabTwdCcsRec_32f(order, sine, sineOrder, reinterpret_cast<float*>(end));
  }
  RealSteps::FinishRecord(spec, specOut);
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTInitAlloc_R_32f(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint) {
  return RealSteps::InitAlloc(specOut, order, flag, hint, px_ippsFFTGetSize_R_32f, px_ippsFFTInit_R_32f);
}

extern "C" YVecStatus px_ippsFFTFree_R_32f(FFTSpec_R_32f* spec) { return RealSteps::Free(spec); }

extern "C" YVecStatus px_ippsFFTGetBufSize_R_32f(const FFTSpec_R_32f* spec, int32_t* size) {
  return RealSteps::GetBufSize(spec, size);
}

extern "C" YVecStatus px_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                                uint8_t* buffer) {
  const YVecStatus status = RealSteps::CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int32_t order = spec->order;
  const bool scaled = spec->forwardScaled == 1;
  if (order <= 5) {
    RealSteps::RunKernel(scaled, kRealForward[order], kRealForwardScaled[order], src, dst, spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(spec, buffer);
  // With a null buffer the work area may have to be allocated, so failure is caught here, before
  // dst is written.
  if (work.Failed()) return YVec::kNoMemory;
  const int n = 1 << (order - 1);
  if (order == 6) {
    RealSteps::RunKernel(scaled, kComplexForward[5], kComplexForwardScaled[5], src, dst, spec->scale);
  } else if (order <= 11) {
    const int32_t* bitReversal = TableAt<const int32_t>(spec, spec->bitReversal);
    // The two-array permutation would overwrite values it has yet to read if both pointers were
    // equal, so in-place calls use the swapping one.
    if (src == dst) {
      px_ipps_BitRev1_8(dst, n, bitReversal);
    } else {
      px_ipps_BitRev2_8(src, dst, n, bitReversal);
    }
    px_ipps_cRadix4Fwd_32fc(dst, n, TableAt<const float>(spec, spec->radix4));
    // Recombination is linear, so scaling the n complex values before it scales the final spectrum
    // equally.
    if (scaled) px_ippsMulC_32f_I(spec->scale, dst, 2 * n);
  } else {
    px_ipps_cFftFwd_Large_32fc(spec, src, dst, order - 1, work.Get());
  }
  // Value 0 holds the sum of the even samples as its real part and of the odd samples as its
  // imaginary part. Their sum is X0 and their difference X(N/2): (3, 1) becomes (4, 2). Both are
  // read first because each result needs both.
  const float a = dst[0], b = dst[1];
  dst[0] = YFft::Plus(a, b);
  dst[1] = YFft::Minus(a, b);
  px_ipps_cRealRecombine_32f(dst, n, 1, TableAt<const float>(spec, spec->forwardRecombination));
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                                uint8_t* buffer) {
  const YVecStatus status = RealSteps::CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int32_t order = spec->order;
  const bool scaled = spec->inverseScaled == 1;
  if (order <= 5) {
    RealSteps::RunKernel(scaled, kRealInverse[order], kRealInverseScaled[order], src, dst, spec->scale);
    return YVec::kOk;
  }
  RealSteps::WorkArea work(spec, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int n = 1 << (order - 1);
  // Undoes the forward step without halving: (4, 2) gives (6, 2), twice the original (3, 1). The
  // other values are doubled too, and with the factor n of an unscaled complex inverse this makes
  // the factor N.
  const float a = src[0], b = src[1];
  dst[0] = YFft::Plus(a, b);
  dst[1] = YFft::Minus(a, b);
  px_ipps_cCcsRecombine_32f(src, dst, n, -1, TableAt<const float>(spec, spec->inverseRecombination));
  if (order == 6) {
    // Recombination has already moved the data to dst, so from here on the work is in place even
    // when src is a separate array.
    RealSteps::RunKernel(scaled, kComplexInverse[5], kComplexInverseScaled[5], dst, dst, spec->scale);
  } else if (order <= 11) {
    px_ipps_BitRev1_8(dst, n, TableAt<const int32_t>(spec, spec->bitReversal));
    px_ipps_cRadix4Inv_32fc(dst, n, TableAt<const float>(spec, spec->radix4));
    if (scaled) px_ippsMulC_32f_I(spec->scale, dst, 2 * n);
  } else {
    px_ipps_cFftInv_Large_32fc(spec, dst, dst, order - 1, work.Get());
  }
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTFwd_RToPerm_32f_I(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return px_ippsFFTFwd_RToPerm_32f(srcDst, srcDst, spec, buffer);
}

extern "C" YVecStatus px_ippsFFTInv_PermToR_32f_I(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return px_ippsFFTInv_PermToR_32f(srcDst, srcDst, spec, buffer);
}

YVEC_DISPATCH_GENERIC(YVecStatus, ippsFFTInitAlloc_R_32f,
                      (FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint), (spec, order, flag, hint))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsFFTFree_R_32f, (FFTSpec_R_32f* spec), (spec))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsFFTGetBufSize_R_32f, (const FFTSpec_R_32f* spec, int32_t* size), (spec, size))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsFFTFwd_RToPerm_32f_I, (float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer),
                      (srcDst, spec, buffer))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsFFTInv_PermToR_32f_I, (float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer),
                      (srcDst, spec, buffer))
