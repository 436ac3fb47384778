#pragma once
// A float's or a double's bit pattern and back, copied so that NaN payloads
// and signs pass untouched.
#include <cstdint>
#include <cstring>

namespace YVecBits {
// Internal linkage: each build compiles its own copy with its own flags.
namespace {

template <class To, class From>
inline To Copy(From v) {
  static_assert(sizeof(To) == sizeof(From), "a bit pattern keeps its size");
  To t;
  std::memcpy(&t, &v, sizeof(To));
  return t;
}

inline uint32_t Bits(float v) { return Copy<uint32_t>(v); }
inline uint64_t Bits(double v) { return Copy<uint64_t>(v); }
inline float FloatFromBits(uint32_t b) { return Copy<float>(b); }
inline double DoubleFromBits(uint64_t b) { return Copy<double>(b); }
// An element at any byte address: a source need not be aligned to its type.
template <typename T>
inline T Load(const T* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace
}  // namespace YVecBits
