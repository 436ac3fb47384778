/*
 * Finds the minimum or maximum of an array by a plain linear scan, with its position where asked
 * for. The exported functions choose the element type and direction of one shared search, and the
 * paired forms run it twice, minimum first. A separate lookup finds the position of a value
 * already known to be in the array, such as the result of an earlier search.
 */
#include "vector/sse41/YSse41Extremes.h"

#include <cstring>

namespace {

// Running extreme: replaced only by an element strictly beyond it, so a NaN
// first element stays, later NaNs never win and the first of equals is kept.
template <bool kMax, typename T>
int32_t FindFirst(const T* src, int32_t len, T* out) {
  // Reads the first element unconditionally, so len must be at least 1.
  T best = src[0];
  int32_t index = 0;
  for (int32_t i = 1; i < len; ++i) {
    // Comparisons with a NaN are false, which gives the NaN rule; -0 and +0 compare equal, so the
    // earlier one stays. For 3, 7, 7, 2 the maximum is 7 at index 1.
    if (kMax ? src[i] > best : src[i] < best) {
      best = src[i];
      index = i;
    }
  }
  *out = best;
  return index;
}

// Comparing bytes lets a NaN match itself and tells -0 from +0. The loop has no bound and runs
// past the array if the value is absent.
template <typename T>
int32_t FirstEqualBits(const T* src, const T* value) {
  for (int32_t i = 0;; ++i)
    if (std::memcmp(src + i, value, sizeof(T)) == 0) return i;
}

}  // namespace

extern "C" void p8_ownippsMax_32f(const float* s, int32_t n, float* o) { FindFirst<true>(s, n, o); }
extern "C" void p8_ownippsMin_32f(const float* s, int32_t n, float* o) { FindFirst<false>(s, n, o); }
extern "C" void p8_ownippsMax_64f(const double* s, int32_t n, double* o) { FindFirst<true>(s, n, o); }
extern "C" void p8_ownippsMin_64f(const double* s, int32_t n, double* o) { FindFirst<false>(s, n, o); }
extern "C" void p8_ownippsMax_16s(const int16_t* s, int32_t n, int16_t* o) { FindFirst<true>(s, n, o); }
extern "C" void p8_ownippsMin_16s(const int16_t* s, int32_t n, int16_t* o) { FindFirst<false>(s, n, o); }

// The minimum is stored before the second pass reads the array, so lo must not point into s.
extern "C" void p8_MiniMax_32f_W7(const float* s, int32_t n, float* lo, float* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}
extern "C" void p8_MiniMax_64f_W7(const double* s, int32_t n, double* lo, double* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}
extern "C" void p8_MiniMax_16s_W7(const int16_t* s, int32_t n, int16_t* lo, int16_t* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}
extern "C" void p8_MiniMax_8u_W7(const uint8_t* s, int32_t n, uint8_t* lo, uint8_t* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}
extern "C" void p8_MiniMax_16u_W7(const uint16_t* s, int32_t n, uint16_t* lo, uint16_t* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}
extern "C" void p8_MiniMax_32s_W7(const int32_t* s, int32_t n, int32_t* lo, int32_t* hi) {
  FindFirst<false>(s, n, lo);
  FindFirst<true>(s, n, hi);
}

extern "C" void p8_ownsMinIndx_64f_W7(const double* s, int32_t n, double* o, int32_t* index) {
  *index = FindFirst<false>(s, n, o);
}
extern "C" void p8_ownsMaxIndx_64f_W7(const double* s, int32_t n, double* o, int32_t* index) {
  *index = FindFirst<true>(s, n, o);
}

extern "C" void p8_ownsMinFind_32f_W7(const float* s, int32_t n, float* o) { FindFirst<false>(s, n, o); }
extern "C" void p8_ownsMaxFind_32f_W7(const float* s, int32_t n, float* o) { FindFirst<true>(s, n, o); }
extern "C" void p8_ownsMinFind_16s_W7(const int16_t* s, int32_t n, int16_t* o) { FindFirst<false>(s, n, o); }
extern "C" void p8_ownsMaxFind_16s_W7(const int16_t* s, int32_t n, int16_t* o) { FindFirst<true>(s, n, o); }

// The search copies an element and keeps the first of equals, so looking up its result here gives
// the index at which it was found.
extern "C" int32_t p8_ownsIndx_32f_W7(const float* src, const float* value) { return FirstEqualBits(src, value); }
extern "C" int32_t p8_ownsIndx_16s_W7(const int16_t* src, const int16_t* value) { return FirstEqualBits(src, value); }
