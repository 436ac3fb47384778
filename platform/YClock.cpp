#include "platform/YClock.h"

#include <atomic>
#include <time.h>

namespace YPlatform {

namespace {
std::atomic<AbsoluteTimeSource> g_absoluteSource{nullptr};
}

double AbsoluteTime() {
  if (AbsoluteTimeSource source = g_absoluteSource.load()) return source();
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (double)ts.tv_sec - kAbsoluteTimeEpochOffset + (double)ts.tv_nsec * 1e-9;
}

uint64_t MonotonicMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void SetAbsoluteTimeSource(AbsoluteTimeSource source) { g_absoluteSource.store(source); }

}  // namespace YPlatform
