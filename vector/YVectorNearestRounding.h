#pragma once
// The SSE unit's mode for the vector math functions: round to nearest, no
// flush to zero, for the length of a call.
#include <xmmintrin.h>

namespace YVecRounding {
// Internal linkage: each build compiles its own copy with its own flags.
namespace {

// Sets the mode when the caller's differs; the caller's register, flags
// included, comes back on return.
class NearestRounding {
 public:
  NearestRounding() : saved_(_mm_getcsr()), changed_((saved_ & 0xE000u) != 0) {
    if (changed_) _mm_setcsr(saved_ & ~0xE000u);
  }
  ~NearestRounding() {
    if (changed_) _mm_setcsr(saved_);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  unsigned int saved_;
  bool changed_;
};

}  // namespace
}  // namespace YVecRounding
