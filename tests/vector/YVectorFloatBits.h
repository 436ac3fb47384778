#pragma once
// A float's bits and back, and the special values the vector tests feed in.
#include <cstdint>
#include <cstring>
#include <limits>

#include "vector/YVectorBits.h"

inline uint32_t Bits(float v) { return YVecBits::Bits(v); }
inline float FromBits(uint32_t b) { return YVecBits::FloatFromBits(b); }

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
