#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Build dispatch of the vector primitives.
//
// Every dispatched primitive exists in five builds, one per processor
// generation, each exported under its prefix: px_ (generic), w7_ (SSE2),
// t7_ (SSE3), v8_ (SSSE3), p8_ (SSE4.1). Its bare name is the dispatcher: it
// reads ippJumpIndexForMergedLibs on every call and continues in that entry of
// the primitive's five-entry table <name>_arraddr. No slot is ever empty.
//
// Declaring a new primitive:
//   1. In its header (extern "C" is added by the macro):
//        YVEC_PRIMITIVE(YVecStatus, ippsFoo_32f, (const float* src, float* dst, int32_t len))
//      This declares px_ippsFoo_32f ... p8_ippsFoo_32f, the dispatcher
//      ippsFoo_32f, the function type ippsFoo_32f_fn and ippsFoo_32f_arraddr.
//   2. In its .cpp, define the generic build as an ordinary function:
//        YVecStatus px_ippsFoo_32f(const float* src, float* dst, int32_t len) { ... }
//   3. Below it, in the same .cpp, with the argument names of step 1:
//        YVEC_DISPATCH_GENERIC(YVecStatus, ippsFoo_32f, (const float* src, float* dst, int32_t len), (src, dst, len))
//      This defines the four processor slots as weak functions that forward
//      to the generic build, the table and the dispatcher.
//   4. A processor build (vector/sse2/, sse3/, ssse3/, sse41/) defines its own
//      w7_/t7_/v8_/p8_ function as an ordinary (strong) extern "C" function;
//      it replaces the weak forwarder at link time, so builds arrive one
//      primitive at a time without touching the generic file. The processor
//      builds' objects are linked into every program that links the vector
//      library (see vector/sse2/CMakeLists.txt), never left in an archive.
// Functions of one build only (px_ippsMalloc_8u, helpers) are plain extern "C"
// functions without a table.

extern "C" {
// Build index, 0 to 4; 0 at load (the generic build until a choice is made).
extern int32_t ippJumpIndexForMergedLibs;
// Second index written beside it (0 generic, 2 SSSE3 with MOVBE but no SSE4.1, else 1).
extern int32_t ippJumpIndexForMergedLibsLP;
}

namespace YVec {
constexpr int32_t kBuildCount = 5;
enum Build : int32_t { kBuildGeneric = 0, kBuildSse2 = 1, kBuildSse3 = 2, kBuildSsse3 = 3, kBuildSse41 = 4 };
}  // namespace YVec

#define YVEC_PRIMITIVE(ret, name, params)                    \
  extern "C" {                                               \
  typedef ret(*name##_fn) params;                            \
  ret px_##name params;                                      \
  ret w7_##name params;                                      \
  ret t7_##name params;                                      \
  ret v8_##name params;                                      \
  ret p8_##name params;                                      \
  ret name params;                                           \
  extern const name##_fn name##_arraddr[YVec::kBuildCount];  \
  }

// The table and the dispatcher; all five builds must be defined somewhere.
#define YVEC_DISPATCH(ret, name, params, args)                                           \
  extern "C" {                                                                           \
  const name##_fn name##_arraddr[YVec::kBuildCount] = {px_##name, w7_##name, t7_##name,  \
                                                       v8_##name, p8_##name};            \
  ret name params { return name##_arraddr[ippJumpIndexForMergedLibs] args; }             \
  }

// The processor slots forward to the generic build until a processor build
// defines its own (strong) function; then the table and the dispatcher.
#define YVEC_DISPATCH_GENERIC(ret, name, params, args)                           \
  extern "C" {                                                                   \
  __attribute__((weak)) ret w7_##name params { return px_##name args; }          \
  __attribute__((weak)) ret t7_##name params { return px_##name args; }          \
  __attribute__((weak)) ret v8_##name params { return px_##name args; }          \
  __attribute__((weak)) ret p8_##name params { return px_##name args; }          \
  }                                                                              \
  YVEC_DISPATCH(ret, name, params, args)
