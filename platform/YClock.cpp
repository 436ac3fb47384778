#include "platform/YClock.h"

#include <atomic>
#include <cstdlib>
#include <time.h>

#include "platform/YPersonsRun.h"

namespace YPlatform {

namespace {
std::atomic<AbsoluteTimeSource> g_absoluteSource{nullptr};

// YLIB_TEST_ABSOLUTE_TIME pins the clock of a whole process (seconds since
// 2001), so that tests can run a child whose measured durations are all 0.
const double* PinnedTime() {
  static const struct Pinned {
    double value = 0;
    bool set = false;
    Pinned() {
      const char* text = YPlatform::TestHook("YLIB_TEST_ABSOLUTE_TIME");
      if (text == nullptr || *text == 0) return;
      char* end = nullptr;
      value = std::strtod(text, &end);
      set = *end == 0;
    }
  } pinned;
  return pinned.set ? &pinned.value : nullptr;
}
}  // namespace

double AbsoluteTime() {
  if (AbsoluteTimeSource source = g_absoluteSource.load()) return source();
  if (const double* pinned = PinnedTime()) return *pinned;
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
