#pragma once
// The steps of the real transform that every build takes alike: argument
// checks, the scaling words of a new record, the record registry, allocation
// and release, the work area. Internal to each build's objects (anonymous
// namespace), so that no build links another build's copy, compiled with
// other instructions, and each build keeps its own registry.
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "vector/YFftReal.h"
#include "vector/YFftSpec.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"

namespace {
namespace RealSteps {

constexpr int32_t kMaxOrder = 27;
constexpr int32_t kHeaderBytes = int32_t(sizeof(FFTSpec_R_32f));

// Records this build allocated and released: a second release is refused
// without touching the freed block, and building a record in caller memory
// at a released address clears the mark.
struct OwnedSpecs {
  std::mutex lock;
  std::unordered_set<const void*> live;
  std::unordered_set<const void*> released;
};

inline OwnedSpecs& Owned() {
  static OwnedSpecs* owned = new OwnedSpecs;  // lives as long as the process
  return *owned;
}

inline YVecStatus CheckSizeQuery(int32_t order, int32_t flag, const int32_t* specSize, const int32_t* initSize,
                                 const int32_t* bufferSize) {
  if (order < 0 || order > 30) return YVec::kBadFftOrder;
  if (!specSize || !initSize || !bufferSize) return YVec::kNullPointer;
  if (flag != YVec::kFftNoDivision && flag != YVec::kFftDivBySqrtN && flag != YVec::kFftDivForwardByN &&
      flag != YVec::kFftDivInverseByN) {
    return YVec::kBadFftFlag;
  }
  if (order > kMaxOrder) return YVec::kBadFftOrder;
  return YVec::kOk;
}

// Checks the arguments of a record builder, then clears the header at the
// record's 32-byte boundary of specMemory and fills its order, hint and
// scaling. A bad flag leaves the header zeroed (identifier 0).
inline YVecStatus StartRecord(FFTSpec_R_32f* const* specOut, int32_t order, int32_t flag, int32_t hint,
                              uint8_t* specMemory, FFTSpec_R_32f** record) {
  if (!specOut) return YVec::kNullPointer;
  if (order < 0 || order > kMaxOrder) return YVec::kBadFftOrder;
  if (!specMemory) return YVec::kNullPointer;
  FFTSpec_R_32f* spec = reinterpret_cast<FFTSpec_R_32f*>(YFft::AlignUp32(specMemory));
  *record = spec;
  std::memset(static_cast<void*>(spec), 0, kHeaderBytes);
  spec->order = order;
  spec->hint = hint;
  const int64_t n = int64_t(1) << order;
  switch (flag) {
    case YVec::kFftNoDivision:
      break;
    case YVec::kFftDivBySqrtN:
      spec->forwardScaled = spec->inverseScaled = 1;
      spec->scale = float(1.0 / std::sqrt(double(n)));
      break;
    case YVec::kFftDivForwardByN:
      spec->forwardScaled = 1;
      spec->scale = 1.0f / float(n);
      break;
    case YVec::kFftDivInverseByN:
      spec->inverseScaled = 1;
      spec->scale = 1.0f / float(n);
      break;
    default:
      return YVec::kBadFftFlag;
  }
  return YVec::kOk;
}

// The identifier goes in last: until the tables are complete the header must
// not pass for a usable record.
inline void FinishRecord(FFTSpec_R_32f* spec, FFTSpec_R_32f** specOut) {
  spec->id = YFft::kSpecId;
  {
    OwnedSpecs& owned = Owned();
    std::lock_guard<std::mutex> guard(owned.lock);
    owned.released.erase(spec);
  }
  *specOut = spec;
}

typedef YVecStatus (*GetSizeStep)(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                  int32_t* bufferSize);
typedef YVecStatus (*InitStep)(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,
                               uint8_t* initMemory);

// Builds a record in blocks of its own, with the build's size query and
// record builder.
inline YVecStatus InitAlloc(FFTSpec_R_32f** specOut, int32_t order, int32_t flag, int32_t hint, GetSizeStep getSize,
                            InitStep init) {
  if (!specOut) return YVec::kNullPointer;
  int32_t specSize, initSize, bufferSize;
  YVecStatus status = getSize(order, flag, hint, &specSize, &initSize, &bufferSize);
  if (status != YVec::kOk) return status;
  uint8_t* memory = static_cast<uint8_t*>(ippMalloc(specSize));
  if (!memory) return YVec::kNoMemory;
  uint8_t* scratch = nullptr;
  if (initSize > 0) {
    scratch = static_cast<uint8_t*>(ippMalloc(initSize));
    if (!scratch) {
      ippFree(memory);
      return YVec::kNoMemory;
    }
  }
  FFTSpec_R_32f* spec = nullptr;
  status = init(&spec, order, flag, hint, memory, scratch);
  ippFree(scratch);
  if (status != YVec::kOk) {
    ippFree(memory);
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

inline YVecStatus Free(FFTSpec_R_32f* spec) {
  if (!spec) return YVec::kNullPointer;
  OwnedSpecs& owned = Owned();
  std::lock_guard<std::mutex> guard(owned.lock);
  if (owned.released.count(spec)) return YVec::kWrongContext;
  if (spec->id != YFft::kSpecId) return YVec::kWrongContext;
  spec->id = 0;
  if (owned.live.erase(spec)) {
    owned.released.insert(spec);
    ippFree(spec);
  }
  return YVec::kOk;
}

inline YVecStatus GetBufSize(const FFTSpec_R_32f* spec, int32_t* size) {
  if (!size || !spec) return YVec::kNullPointer;
  if (spec->id != YFft::kSpecId) return YVec::kWrongContext;
  *size = spec->workSize > 0 ? spec->workSize + 32 : 0;
  return YVec::kOk;
}

inline YVecStatus CheckTransform(const float* src, const float* dst, const FFTSpec_R_32f* spec) {
  if (!spec) return YVec::kNullPointer;
  if (spec->id != YFft::kSpecId) return YVec::kWrongContext;
  if (!src || !dst) return YVec::kNullPointer;
  return YVec::kOk;
}

// A fixed-size kernel, scaled or not.
template <class Kernel, class ScaledKernel>
inline void RunKernel(bool scaled, Kernel kernel, ScaledKernel scaledKernel, const float* src, float* dst,
                      float scale) {
  if (scaled) {
    scaledKernel(src, dst, scale);
  } else {
    kernel(src, dst);
  }
}

// The work area of one transform: the caller's buffer (aligned up), a block
// of our own released when the transform ends, or none when the order needs
// none.
class WorkArea {
 public:
  WorkArea(const FFTSpec_R_32f* spec, uint8_t* buffer) {
    if (spec->workSize <= 0) return;
    if (buffer) {
      area_ = YFft::AlignUp32(buffer);
      return;
    }
    owned_ = static_cast<uint8_t*>(ippMalloc(spec->workSize));
    area_ = owned_;
    failed_ = owned_ == nullptr;
  }
  ~WorkArea() { ippFree(owned_); }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  bool Failed() const { return failed_; }
  uint8_t* Get() const { return area_; }
  float* Floats() const { return reinterpret_cast<float*>(area_); }

 private:
  uint8_t* area_ = nullptr;
  uint8_t* owned_ = nullptr;
  bool failed_ = false;
};

}  // namespace RealSteps
}  // namespace
