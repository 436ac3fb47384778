// Further members of the SSSE3 maximum and minimum family: doubles, integer
// element types and the block helpers of the position search.
// The SSE2 build's double position search (vector/sse2/YVectorSse2MinMaxKernels.cpp)
// reduces with four accumulators, not two.
#include <emmintrin.h>

#include <cstring>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// Computes extremes of double, integer and float arrays in scalar code that keeps separate
// accumulators per lane for the floating-point types. The lane layout and the order of the keeps
// decide which NaN or signed zero comes out, so both belong to the result. Integers have no such
// cases and share one plain loop, ExactMinMax. The Find and Indx helpers work as a pair: the first
// returns a block's extreme, the second locates it in the same block. Element 0 is read without a
// length test, so empty input is not allowed.
inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// keep-greater / keep-less: the first operand when strictly beyond, else the second.
template <typename T>
inline T KeepGreater(T a, T b) {
  return a > b ? a : b;
}
template <typename T>
inline T KeepLess(T a, T b) {
  return a < b ? a : b;
}

template <bool kMax>
inline double Keep(double a, double b) {
  return kMax ? KeepGreater(a, b) : KeepLess(a, b);
}

// Works in groups of 8 on four pairs, joins the pairs, then folds the rest into r in steps of 4, 2
// and 1. With 15 elements and an aligned start, that is 8 + 4 + 2 + 1.
template <bool kMax>
double Extreme64(const double* s, int32_t len) {
  double acc[4][2];
  for (auto& a : acc) a[0] = a[1] = s[0];
  int32_t i = 0;
  // Skipping s[0] loses nothing, since every accumulator already starts from it; the groups then
  // begin on the next 16-byte boundary for 8-byte aligned data.
  if ((Address(s) & 15) >= 8) i = 1;
  for (; len - i >= 8; i += 8) {
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 2; ++k) acc[j][k] = Keep<kMax>(acc[j][k], s[i + 2 * j + k]);
  }
  double r[2];
  for (int k = 0; k < 2; ++k) {
    const double a = Keep<kMax>(acc[0][k], acc[1][k]);
    const double b = Keep<kMax>(acc[2][k], acc[3][k]);
    r[k] = Keep<kMax>(a, b);
  }
  if (len - i >= 4) {
    for (int v = 0; v < 2; ++v)
      for (int k = 0; k < 2; ++k) r[k] = Keep<kMax>(r[k], s[i + 2 * v + k]);
    i += 4;
  }
  if (len - i >= 2) {
    for (int k = 0; k < 2; ++k) r[k] = Keep<kMax>(r[k], s[i + k]);
    i += 2;
  }
  if (i < len) r[0] = Keep<kMax>(r[0], s[i]);
  // Lane 1 is the first operand, so lane 0 is returned on a tie or when either lane is NaN.
  return Keep<kMax>(r[1], r[0]);
}

// Unlike Extreme64 it makes no alignment step: groups always start at s[0], and up to three
// leftovers all go to lane 0.
void MiniMax64(const double* s, int32_t len, double* min, double* max) {
  double hi[2] = {s[0], s[0]}, lo[2] = {s[0], s[0]};
  int32_t i = 0;
  for (; len - i >= 4; i += 4) {
    for (int v = 0; v < 2; ++v) {
      for (int k = 0; k < 2; ++k) {
        hi[k] = KeepGreater(hi[k], s[i + 2 * v + k]);
        lo[k] = KeepLess(lo[k], s[i + 2 * v + k]);
      }
    }
  }
  for (; i < len; ++i) {
    hi[0] = KeepGreater(hi[0], s[i]);
    lo[0] = KeepLess(lo[0], s[i]);
  }
  *max = KeepGreater(hi[1], hi[0]);
  *min = KeepLess(lo[1], lo[0]);
}

// Finds the value first and its position in a second pass from the start of the array. For {3, 7,
// 7} the value is 7 and the index 1, the first match.
template <bool kMax>
void Indx64(const double* s, int32_t len, double* value, int32_t* index) {
  double a0[2] = {s[0], s[0]}, a1[2] = {s[0], s[0]};
  int32_t i = 0;
  if ((Address(s) & 15) >= 8) i = 1;
  for (; len - i >= 4; i += 4) {
    for (int k = 0; k < 2; ++k) {
      a0[k] = Keep<kMax>(a0[k], s[i + k]);
      a1[k] = Keep<kMax>(a1[k], s[i + 2 + k]);
    }
  }
  for (; i < len; ++i) a0[0] = Keep<kMax>(a0[0], s[i]);
  for (int k = 0; k < 2; ++k) a0[k] = Keep<kMax>(a0[k], a1[k]);
  // Here lane 1 is the second operand and wins ties and NaN cases, the reverse of Extreme64.
  const double v = Keep<kMax>(a0[0], a0[1]);
  uint64_t want;
  std::memcpy(&want, &v, 8);
  int32_t at = 0;
  // The loop needs no bound: each keep returns one of its operands unchanged, so some element has
  // exactly these bits. A comparison with == would never match a NaN.
  for (;; ++at) {
    uint64_t bits;
    std::memcpy(&bits, s + at, 8);
    if (bits == want) break;
  }
  *value = v;
  *index = at;
}

// Integers are totally ordered and equal values are identical, so one accumulator for each extreme
// gives the same result as any lane scheme.
template <typename T>
void ExactMinMax(const T* s, int32_t len, T* min, T* max) {
  T lo = s[0], hi = s[0];
  for (int32_t i = 1; i < len; ++i) {
    lo = s[i] < lo ? s[i] : lo;
    hi = s[i] > hi ? s[i] : hi;
  }
  *min = lo;
  *max = hi;
}

// Needs count to be a multiple of 8 and at least 8: eight floats are read before the loop, and
// each step reads eight more. The copies through memcpy put no alignment demand on block.
template <bool kMax>
float FindBlock(const float* block, int32_t count) {
  float a0[4], a1[4];
  std::memcpy(a0, block, 16);
  std::memcpy(a1, block + 4, 16);
  auto keep = [](float a, float b) { return kMax ? KeepGreater(a, b) : KeepLess(a, b); };
  for (int32_t i = 8; i < count; i += 8) {
    for (int k = 0; k < 4; ++k) {
      a0[k] = keep(a0[k], block[i + k]);
      a1[k] = keep(a1[k], block[i + 4 + k]);
    }
  }
  for (int k = 0; k < 4; ++k) a0[k] = keep(a0[k], a1[k]);
  return keep(keep(a0[0], a0[2]), keep(a0[1], a0[3]));
}

}  // namespace

extern "C" void YV8(ownippsMax_64f)(const double* s, int32_t len, double* r) { *r = Extreme64<true>(s, len); }
extern "C" void YV8(ownippsMin_64f)(const double* s, int32_t len, double* r) { *r = Extreme64<false>(s, len); }

extern "C" void YV8(ownippsMax_16s)(const int16_t* s, int32_t len, int16_t* r) {
  int16_t lo, hi;
  ExactMinMax(s, len, &lo, &hi);
  *r = hi;
}
extern "C" void YV8(ownippsMin_16s)(const int16_t* s, int32_t len, int16_t* r) {
  int16_t lo, hi;
  ExactMinMax(s, len, &lo, &hi);
  *r = lo;
}

extern "C" void YV8(MiniMax_64f_W7)(const double* s, int32_t len, double* min, double* max) {
  MiniMax64(s, len, min, max);
}
extern "C" void YV8(MiniMax_16s_W7)(const int16_t* s, int32_t len, int16_t* min, int16_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YV8(MiniMax_8u_W7)(const uint8_t* s, int32_t len, uint8_t* min, uint8_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YV8(MiniMax_16u_W7)(const uint16_t* s, int32_t len, uint16_t* min, uint16_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YV8(MiniMax_32s_W7)(const int32_t* s, int32_t len, int32_t* min, int32_t* max) {
  ExactMinMax(s, len, min, max);
}

extern "C" void YV8(ownsMaxIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index) {
  Indx64<true>(s, len, value, index);
}
extern "C" void YV8(ownsMinIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index) {
  Indx64<false>(s, len, value, index);
}

extern "C" void YV8(ownsMaxFind_32f_W7)(const float* block, int32_t count, float* r) { *r = FindBlock<true>(block, count); }
extern "C" void YV8(ownsMinFind_32f_W7)(const float* block, int32_t count, float* r) { *r = FindBlock<false>(block, count); }

// The value must be present in block bit for bit, as a result of the Find helpers on that block
// is; otherwise the scan runs past the end.
extern "C" int32_t YV8(ownsIndx_32f_W7)(const float* block, const float* value) {
  uint32_t want;
  std::memcpy(&want, value, 4);
  for (int32_t i = 0;; ++i) {
    uint32_t bits;
    std::memcpy(&bits, block + i, 4);
    if (bits == want) return i;
  }
}

extern "C" int32_t YV8(ownsMaxFind_16s_W7)(const int16_t* block, int32_t count) {
  int16_t lo, hi;
  ExactMinMax(block, count, &lo, &hi);
  return hi;
}
extern "C" int32_t YV8(ownsMinFind_16s_W7)(const int16_t* block, int32_t count) {
  int16_t lo, hi;
  ExactMinMax(block, count, &lo, &hi);
  return lo;
}
// Each element is widened to int for the comparison, so value must lie in the 16-bit range and
// occur in block for the loop to end.
extern "C" int32_t YV8(ownsIndx_16s_W7)(const int16_t* block, int32_t value) {
  for (int32_t i = 0;; ++i)
    if (block[i] == value) return i;
}
