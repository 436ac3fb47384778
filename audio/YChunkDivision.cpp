/*
 * Shares 1536 out by n: 5 gives 307, and anything above 1536 gives 0.
 */
#include "audio/YChunkDivision.h"

int32 YChunkDivision(int32 n, bool enabled) {
    return n > 1 && enabled ? 1536 / n : 0;
}
