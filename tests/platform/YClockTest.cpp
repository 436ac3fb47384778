/*
 * Checks the wall clock counted from 2001, its replaceable source and the monotonic clock, then
 * that the test support points HOME and YLIB_ROOT at its own folders.
 */
#include "platform/YClock.h"

#include <gtest/gtest.h>
#include <time.h>

#include "tests/support/YTestSupport.h"

namespace {

TEST(YClock, AbsoluteTimeCountsFrom2001) {
  double now = YPlatform::AbsoluteTime();
  double unixNow = (double)time(nullptr);
  // Two seconds of room, as time() gives whole seconds and the clocks are read one after the
  // other.
  EXPECT_NEAR(now, unixNow - 978307200.0, 2.0);
  // 2001-01-01 is day 11323 of the Unix epoch.
  EXPECT_EQ(YPlatform::kAbsoluteTimeEpochOffset, 11323.0 * 86400.0);
}

TEST(YClock, SourceCanBePinnedAndReleased) {
  YPlatform::SetAbsoluteTimeSource([] { return 1234.5; });
  EXPECT_EQ(YPlatform::AbsoluteTime(), 1234.5);
  // Null brings back the real clock, so later tests don't see the pinned time.
  YPlatform::SetAbsoluteTimeSource(nullptr);
  EXPECT_GT(YPlatform::AbsoluteTime(), 8e8);  // after 2026
}

TEST(YClock, MonotonicClockNeverGoesBack) {
  uint64_t a = YPlatform::MonotonicMilliseconds();
  struct timespec pause = {0, 20 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  uint64_t b = YPlatform::MonotonicMilliseconds();
  EXPECT_GE(b - a, 19u);
  // The difference is unsigned, so a clock that went back would wrap to a huge value and fail
  // here.
  EXPECT_LT(b - a, 5000u);
}

TEST(YTestSupport, EachTestHasItsOwnFolder) {
  ASSERT_FALSE(ytest::TempDir().empty());
  EXPECT_EQ(std::string(getenv("HOME")), ytest::HomeDir());
  EXPECT_EQ(std::string(getenv("YLIB_ROOT")), ytest::RootDir());
  ytest::WriteFile("a/b.txt", "xyz");
  EXPECT_EQ(ytest::ReadFile(ytest::TempDir() + "/a/b.txt"), "xyz");
}

}  // namespace
