#pragma once
#include <cstdint>

// Time as the framework sees it: absolute seconds since 2001-01-01 00:00:00 UTC
// for dates and seeds, and a monotonic millisecond clock for time-outs.
namespace YPlatform {

// Seconds between 1970-01-01 and 2001-01-01.
constexpr double kAbsoluteTimeEpochOffset = 978307200.0;

double AbsoluteTime();
uint64_t MonotonicMilliseconds();

// Tests pin the absolute clock to a fixed value; nullptr returns to the real
// clock. A child process is pinned by YLIB_TEST_ABSOLUTE_TIME=<seconds>.
using AbsoluteTimeSource = double (*)();
void SetAbsoluteTimeSource(AbsoluteTimeSource source);

}  // namespace YPlatform
