#pragma once
#include <cstdint>

#include "vector/YVectorDispatch.h"

// Symmetric windows applied in place: x[n] = x[n] * w(n), the product formed
// in double and rounded to float. -8 for a null vector, then -6 for a length
// below 3; nothing is written on failure.

YVEC_PRIMITIVE(YVecStatus, ippsWinBartlett_32f_I, (float* srcDst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsWinHann_32f_I, (float* srcDst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsWinBlackmanStd_32f_I, (float* srcDst, int32_t len))

extern "C" {
// Blackman with parameter alpha: (alpha + 1)/2 - cos(2 pi n/(N-1))/2 - (alpha/2) cos(4 pi n/(N-1)).
YVecStatus px_ippsWinBlackman_32f_I(float* srcDst, int32_t len, float alpha);
}
