/*
 * Finds the smallest and largest element of a float vector, with the index on request. The
 * exported functions check their arguments and pass the work to one search, Find, whose comparison
 * rule is a template parameter. Results are written only after the searches have finished.
 */
#include "vector/YVectorStatistics.h"

#include <cstdint>

namespace {

struct Extreme {
  float value;
  int32_t index;
};

// Strict on purpose: an equal element does not replace the earlier one, and a comparison with a
// NaN is false.
struct Above {
  static bool Beyond(float x, float r) { return x > r; }
};
struct Below {
  static bool Beyond(float x, float r) { return x < r; }
};

// The running extreme from element 0, with a head of single elements up to a
// 16-byte boundary, blocks of eight in four lanes, and a single-element tail.
// Each lane keeps the first index of its own extreme; on combining, equal
// values resolve to the smallest index, so the result is exactly that of the
// element-by-element rule.
template <typename Rule>
Extreme Find(const float* src, int32_t len) {
  // Reads element 0 unconditionally, so callers must have rejected an empty vector.
  Extreme r{src[0], 0};
  const uintptr_t address = reinterpret_cast<uintptr_t>(src);
  int32_t i = 1;
  // An address that is not a multiple of 4 never reaches a 16-byte boundary in steps of one float;
  // the tail loop then does all the work.
  if (address % 4 == 0) {
    // Starts at 1 because element 0 is already in r. An address 4 past a boundary gives 3, an
    // aligned one gives 4.
    int32_t boundary = 1;
    while (boundary < len && (address + 4u * static_cast<uintptr_t>(boundary)) % 16 != 0) ++boundary;
    if (len - boundary >= 8) {
      for (; i < boundary; ++i)
        if (Rule::Beyond(src[i], r.value)) r = {src[i], i};
      // Each lane starts from the head's result, so a lane that finds nothing better adds no false
      // candidate, and a NaN from element 0 stays in all four.
      Extreme lane[4] = {r, r, r, r};
      // With boundary 3 and length 21, two blocks fit and end is 19; elements 19 and 20 go to the
      // tail.
      const int32_t end = boundary + ((len - boundary) / 8) * 8;
      for (; i < end; i += 8) {
        for (int k = 0; k < 4; ++k) {
          if (Rule::Beyond(src[i + k], lane[k].value)) lane[k] = {src[i + k], i + k};
          if (Rule::Beyond(src[i + 4 + k], lane[k].value)) lane[k] = {src[i + 4 + k], i + 4 + k};
        }
      }
      r = lane[0];
      for (int k = 1; k < 4; ++k) {
        // Lane order is not index order: with boundary 4, lane 0 may hold 5.0 from index 12 and
        // lane 2 the same value from index 6, and the second must win.
        if (Rule::Beyond(lane[k].value, r.value) || (lane[k].value == r.value && lane[k].index < r.index)) {
          r = lane[k];
        }
      }
    }
  }
  for (; i < len; ++i)
    if (Rule::Beyond(src[i], r.value)) r = {src[i], i};
  return r;
}

}  // namespace

extern "C" YVecStatus px_ippsMax_32f(const float* src, int32_t len, float* max) {
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  *max = Find<Above>(src, len).value;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMax_32f, (const float* src, int32_t len, float* max), (src, len, max))

extern "C" YVecStatus px_ippsMin_32f(const float* src, int32_t len, float* min) {
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  *min = Find<Below>(src, len).value;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMin_32f, (const float* src, int32_t len, float* min), (src, len, min))

extern "C" YVecStatus px_ippsMinMax_32f(const float* src, int32_t len, float* min, float* max) {
  if (!src || !min || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Both searches finish before the first write, so an output that lies inside src cannot disturb
  // the second one.
  const float low = Find<Below>(src, len).value;
  const float high = Find<Above>(src, len).value;
  *min = low;
  *max = high;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMinMax_32f, (const float* src, int32_t len, float* min, float* max),
                      (src, len, min, max))

extern "C" YVecStatus px_ippsMaxIndx_32f(const float* src, int32_t len, float* max, int32_t* index) {
  // Tested before the other pointers; the call makes the remaining checks itself.
  if (!index) return px_ippsMax_32f(src, len, max);
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Extreme e = Find<Above>(src, len);
  *max = e.value;
  *index = e.index;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMaxIndx_32f, (const float* src, int32_t len, float* max, int32_t* index),
                      (src, len, max, index))

extern "C" YVecStatus px_ippsMinIndx_32f(const float* src, int32_t len, float* min, int32_t* index) {
  if (!index) return px_ippsMin_32f(src, len, min);
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Extreme e = Find<Below>(src, len);
  *min = e.value;
  *index = e.index;
  return YVec::kOk;
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsMinIndx_32f, (const float* src, int32_t len, float* min, int32_t* index),
                      (src, len, min, index))
