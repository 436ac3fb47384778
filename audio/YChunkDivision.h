#pragma once

#include "core/YTypes.h"

// 1536 / n (integer division) when n is above 1 and enabled is set, else 0.
int32 YChunkDivision(int32 n, bool enabled);
