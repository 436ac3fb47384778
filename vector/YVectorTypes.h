#pragma once
#include <cstdint>

// Types and status codes shared by every vector primitive. The primitives never
// throw: each returns a signed 32-bit status, 0 for success, negative for an
// error (nothing written) and positive for a warning (the work was done).
typedef int32_t YVecStatus;

namespace YVec {

constexpr YVecStatus kOk = 0;
// Errors.
constexpr YVecStatus kBadLength = -6;          // element count (or region side) not positive
constexpr YVecStatus kNullPointer = -8;        // a required pointer is null
constexpr YVecStatus kNoMemory = -9;           // allocation failed
constexpr YVecStatus kZeroLeadingTap = -10;    // a0 (or b0) of a filter section is zero
constexpr YVecStatus kBadFftOrder = -15;       // transform order out of range
constexpr YVecStatus kBadFftFlag = -16;        // unknown scaling flag
constexpr YVecStatus kWrongContext = -17;      // state or specification of another kind
constexpr YVecStatus kBadSectionCount = -25;   // filter section count not positive
// Warnings.
constexpr YVecStatus kWarnPole = 18;           // a pole (log of zero) among the elements
constexpr YVecStatus kWarnDomain = 19;         // an argument outside the function's domain
constexpr YVecStatus kWarnNotPreferredCpu = 20;  // no CPUID or another vendor; a build was still chosen
constexpr YVecStatus kWarnUnknownCpuCode = 21;   // forced choice with a code that has no build
constexpr YVecStatus kWarnNoCpuid = 36;          // the processor gives no usable identification
constexpr YVecStatus kWarnCacheUnknown = 37;     // the cache descriptors name no data cache

}  // namespace YVec

// A single-precision complex value: real part first.
struct YVecComplex32f {
  float re;
  float im;
};

// A complex value of two 16-bit integers: real part first (the low half).
struct YVecComplex16s {
  int16_t re;
  int16_t im;
};

// A complex value of two 32-bit integers: real part first.
struct YVecComplex32s {
  int32_t re;
  int32_t im;
};

// A double-precision complex value: real part first.
struct YVecComplex64f {
  double re;
  double im;
};

// The size of an image region in pixels, passed by value.
struct YVecSize {
  int32_t width;
  int32_t height;
};
