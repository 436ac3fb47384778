#pragma once
#include <cstdint>

// Where a vector math function reports a warning from: the status it will
// return, the element's index, the call's vectors and the function's own
// call-site word, all handed to the build's error routine. Internal linkage:
// the SSE3, SSSE3 and SSE4.1 builds each keep their own, calling their own
// routine.
namespace YSimdMath {
namespace {

using ErrorRoutine = int32_t (*)(int32_t, int32_t, const float*, const float*, float*, float*, const char*);

struct Site {
  int32_t* status;
  int32_t index;
  const float* src1;
  const float* src2;
  float* dst;
  const char* word;
  ErrorRoutine routine;

  void Warn(int32_t code) const {
    *status = code;
    routine(code, index, src1, src2, dst, dst, word);
  }
};

}  // namespace
}  // namespace YSimdMath
