/*
 * Splits the 1904-based second count: 2^32 seconds give high 1, low 0.
 */
#include "core/YDateTime.h"

void YDateTime::ToUTCDateTime(YUTCDateTime& out) const {
  const uint64_t seconds = uint64_t(ToSecondsSince(1904));
  out.highSeconds = uint16_t(seconds >> 32);
  out.lowSeconds = uint32_t(seconds);
}
