#include "vector/YFftReal.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

#include "vector/YFftKernels.h"
#include "vector/YFftLarge.h"
#include "vector/YFftTables.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"

using namespace YFft;

namespace {

constexpr int32_t kHeaderBytes = int32_t(sizeof(FFTSpec_R_32f));
constexpr int64_t RoundUp32(int64_t x) { return (x + 31) & ~int64_t(31); }

bool OrderInRange(int32_t order) { return order >= 0 && order <= 27; }

struct Sizes {
  int64_t spec = 0, init = 0, work = 0;
};

Sizes SizesFor(int32_t order) {
  Sizes s;
  const int64_t N = int64_t(1) << order;
  const int64_t n = N / 2;
  if (order <= 5) {
    s.spec = 116;
  } else if (order == 6) {
    s.spec = 128 + 2 * RoundUp32(2 * N);
  } else if (order <= 11) {
    s.spec = 128 + 2 * RoundUp32(2 * N) + RoundUp32(n + 4) + RoundUp32(8 * n + 8);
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

// Owned specifications are released with their memory, so a second release
// cannot read the header to refuse it. The addresses handed out and released
// are kept here; building a specification in caller memory clears its address
// from the released set.
struct OwnedSpecs {
  std::mutex lock;
  std::unordered_set<const void*> live;
  std::unordered_set<const void*> released;
};

OwnedSpecs& Owned() {
  static OwnedSpecs* owned = new OwnedSpecs;  // lives as long as the process
  return *owned;
}

// The work area of one transform: the caller's buffer (aligned up), one of
// our own, or none when the order needs none.
class WorkArea {
 public:
  WorkArea(const FFTSpec_R_32f* spec, uint8_t* buffer) {
    if (spec->workSize <= 0) return;
    if (buffer) {
      area_ = AlignUp32(buffer);
    } else {
      area_ = px_ippsMalloc_8u(spec->workSize);
      own_ = true;
    }
  }
  ~WorkArea() {
    if (own_) px_ippsFree(area_);
  }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  bool Failed() const { return own_ && area_ == nullptr; }
  uint8_t* Get() const { return area_; }

 private:
  uint8_t* area_ = nullptr;
  bool own_ = false;
};

YVecStatus CheckTransform(const float* src, float* dst, const FFTSpec_R_32f* spec) {
  if (!spec) return YVec::kNullPointer;
  if (spec->id != kSpecId) return YVec::kWrongContext;
  if (!src || !dst) return YVec::kNullPointer;
  return YVec::kOk;
}

}  // namespace

extern "C" YVecStatus px_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                              int32_t* initSize, int32_t* bufferSize) {
  if (order < 0 || order > 30) return YVec::kBadFftOrder;
  if (!specSize || !initSize || !bufferSize) return YVec::kNullPointer;
  if (flag != YVec::kFftNoDivision && flag != YVec::kFftDivBySqrtN && flag != YVec::kFftDivForwardByN &&
      flag != YVec::kFftDivInverseByN) {
    return YVec::kBadFftFlag;
  }
  if (!OrderInRange(order)) return YVec::kBadFftOrder;
  const Sizes s = SizesFor(order);
  *specSize = int32_t(s.spec);
  *initSize = int32_t(s.init);
  *bufferSize = int32_t(s.work);
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTInit_R_32f(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint,
                                           uint8_t* specMemory, uint8_t* initMemory) {
  if (!specOut) return YVec::kNullPointer;
  if (!OrderInRange(order)) return YVec::kBadFftOrder;
  if (!specMemory) return YVec::kNullPointer;

  FFTSpec_R_32f* spec = reinterpret_cast<FFTSpec_R_32f*>(AlignUp32(specMemory));
  uint8_t* base = reinterpret_cast<uint8_t*>(spec);
  px_ippsZero_8u(base, kHeaderBytes);
  spec->owned = 0;
  spec->order = order;
  spec->hint = hint;

  const int64_t N = int64_t(1) << order;
  switch (flag) {
    case YVec::kFftNoDivision:
      break;
    case YVec::kFftDivBySqrtN:
      spec->forwardScaled = 1;
      spec->inverseScaled = 1;
      spec->scale = float(1.0 / std::sqrt(double(N)));
      break;
    case YVec::kFftDivForwardByN:
      spec->scale = 1.0f / float(N);
      spec->forwardScaled = 1;
      break;
    case YVec::kFftDivInverseByN:
      spec->scale = 1.0f / float(N);
      spec->inverseScaled = 1;
      break;
    default:
      return YVec::kBadFftFlag;
  }
  // The identifier is written last: until the tables are complete the header
  // must not pass for a usable specification.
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
      if (!initMemory) return YVec::kNullPointer;
      float* computed = reinterpret_cast<float*>(AlignUp32(initMemory));
      scratch = px_ipps_initTabTwdBase_32f(order, computed);
      sine = computed;
      sineOrder = order;
    }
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
    end = px_ipps_initTabTwdRealRec_32f(order, sine, sineOrder, reinterpret_cast<float*>(end));
    spec->inverseRecombination = OffsetOf(spec, end);
    px_ipps_initTabTwdCcsRec_32f(order, sine, sineOrder, reinterpret_cast<float*>(end));
  }
  spec->id = kSpecId;
  {
    OwnedSpecs& owned = Owned();
    std::lock_guard<std::mutex> guard(owned.lock);
    owned.released.erase(spec);
  }
  *specOut = spec;
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTInitAlloc_R_32f(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint) {
  if (!specOut) return YVec::kNullPointer;
  int32_t specSize, initSize, bufferSize;
  YVecStatus status = px_ippsFFTGetSize_R_32f(order, flag, hint, &specSize, &initSize, &bufferSize);
  if (status != YVec::kOk) return status;
  uint8_t* memory = px_ippsMalloc_8u(specSize);
  if (!memory) return YVec::kNoMemory;
  uint8_t* scratch = nullptr;
  if (initSize > 0) {
    scratch = px_ippsMalloc_8u(initSize);
    if (!scratch) {
      px_ippsFree(memory);
      return YVec::kNoMemory;
    }
  }
  FFTSpec_R_32f* spec = nullptr;
  status = px_ippsFFTInit_R_32f(&spec, order, flag, hint, memory, scratch);
  px_ippsFree(scratch);
  if (status != YVec::kOk) {
    px_ippsFree(memory);
    return status;
  }
  spec->owned = 1;
  {
    OwnedSpecs& owned = Owned();
    std::lock_guard<std::mutex> guard(owned.lock);
    owned.live.insert(spec);
    owned.released.erase(spec);
  }
  *specOut = spec;
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTFree_R_32f(FFTSpec_R_32f* spec) {
  if (!spec) return YVec::kNullPointer;
  OwnedSpecs& owned = Owned();
  std::lock_guard<std::mutex> guard(owned.lock);
  if (owned.released.count(spec)) return YVec::kWrongContext;
  if (spec->id != kSpecId) return YVec::kWrongContext;
  spec->id = 0;
  if (owned.live.erase(spec)) {
    owned.released.insert(spec);
    px_ippsFree(spec);
  }
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTGetBufSize_R_32f(const FFTSpec_R_32f* spec, int32_t* size) {
  if (!size) return YVec::kNullPointer;
  if (!spec) return YVec::kNullPointer;
  if (spec->id != kSpecId) return YVec::kWrongContext;
  *size = spec->workSize <= 0 ? 0 : spec->workSize + 32;
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                                uint8_t* buffer) {
  YVecStatus status = CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int32_t order = spec->order;
  const bool scaled = spec->forwardScaled == 1;
  if (order <= 5) {
    if (scaled) {
      kRealForwardScaled[order](src, dst, spec->scale);
    } else {
      kRealForward[order](src, dst);
    }
    return YVec::kOk;
  }
  WorkArea work(spec, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int n = 1 << (order - 1);
  if (order == 6) {
    if (scaled) {
      kComplexForwardScaled[5](src, dst, spec->scale);
    } else {
      kComplexForward[5](src, dst);
    }
  } else if (order <= 11) {
    const int32_t* bitReversal = TableAt<const int32_t>(spec, spec->bitReversal);
    if (src == dst) {
      px_ipps_BitRev1_8(dst, n, bitReversal);
    } else {
      px_ipps_BitRev2_8(src, dst, n, bitReversal);
    }
    px_ipps_cRadix4Fwd_32fc(dst, n, TableAt<const float>(spec, spec->radix4));
    if (scaled) px_ippsMulC_32f_I(spec->scale, dst, 2 * n);
  } else {
    px_ipps_cFftFwd_Large_32fc(spec, src, dst, order - 1, work.Get());
  }
  const float a = dst[0], b = dst[1];
  dst[0] = a + b;
  dst[1] = a - b;
  px_ipps_cRealRecombine_32f(dst, n, 1, TableAt<const float>(spec, spec->forwardRecombination));
  return YVec::kOk;
}

extern "C" YVecStatus px_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec,
                                                uint8_t* buffer) {
  YVecStatus status = CheckTransform(src, dst, spec);
  if (status != YVec::kOk) return status;
  const int32_t order = spec->order;
  const bool scaled = spec->inverseScaled == 1;
  if (order <= 5) {
    if (scaled) {
      kRealInverseScaled[order](src, dst, spec->scale);
    } else {
      kRealInverse[order](src, dst);
    }
    return YVec::kOk;
  }
  WorkArea work(spec, buffer);
  if (work.Failed()) return YVec::kNoMemory;
  const int n = 1 << (order - 1);
  const float a = src[0], b = src[1];
  dst[0] = a + b;
  dst[1] = a - b;
  px_ipps_cCcsRecombine_32f(src, dst, n, -1, TableAt<const float>(spec, spec->inverseRecombination));
  if (order == 6) {
    if (scaled) {
      kComplexInverseScaled[5](dst, dst, spec->scale);
    } else {
      kComplexInverse[5](dst, dst);
    }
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
