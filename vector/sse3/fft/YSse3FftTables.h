#pragma once
// The SSE3 build's declarations of the transform sources it shares with the
// SSE2 build (see vector/sse2/YSse2Name.h).
#define YW7_DECLARE_SSE3
#include "vector/sse2/fft/YSse2FftTables.h"
#undef YW7_DECLARE_SSE3
#include "vector/sse2/YSse2Name.h"
