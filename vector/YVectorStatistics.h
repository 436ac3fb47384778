#pragma once
#include <cstdint>

#include "vector/YVectorDispatch.h"

// Extremes of a float vector. A later element replaces the running extreme
// only when it compares strictly beyond it: the first occurrence wins, a NaN
// element never replaces, a NaN first element stays the result (index 0).
// Pointers are checked before the count; nothing is written on failure.

YVEC_PRIMITIVE(YVecStatus, ippsMax_32f, (const float* src, int32_t len, float* max))
YVEC_PRIMITIVE(YVecStatus, ippsMin_32f, (const float* src, int32_t len, float* min))
YVEC_PRIMITIVE(YVecStatus, ippsMinMax_32f, (const float* src, int32_t len, float* min, float* max))
// A null index location makes these exactly ippsMax_32f / ippsMin_32f.
YVEC_PRIMITIVE(YVecStatus, ippsMaxIndx_32f, (const float* src, int32_t len, float* max, int32_t* index))
YVEC_PRIMITIVE(YVecStatus, ippsMinIndx_32f, (const float* src, int32_t len, float* min, int32_t* index))
