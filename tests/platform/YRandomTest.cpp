#include "platform/YRandom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class YRandomTest : public testing::Test {
 protected:
  void TearDown() override { YPlatform::SetRandomSource(nullptr); }
};

TEST_F(YRandomTest, TheSystemSourceFillsWholeBuffersWithNewBytes) {
  // Every byte of a large buffer is written: 32 bytes left as they were at
  // its end would be a chance of 2^-256.
  std::vector<uint8_t> big(100000, 0xA5);
  ASSERT_EQ(0, YPlatform::FillRandom(big.data(), big.size()));
  EXPECT_NE(std::vector<uint8_t>(32, 0xA5), std::vector<uint8_t>(big.end() - 32, big.end()));

  uint8_t a[32], b[32];
  ASSERT_EQ(0, YPlatform::FillRandom(a, sizeof(a)));
  ASSERT_EQ(0, YPlatform::FillRandom(b, sizeof(b)));
  EXPECT_NE(0, memcmp(a, b, sizeof(a)));
  EXPECT_EQ(0, YPlatform::FillRandom(nullptr, 0));
}

// Gives at most 3 bytes a call, counting up, and is interrupted every other call.
int gCalls = 0;
uint8_t gNext = 0;
ssize_t Stuttering(void* buffer, size_t count) {
  // Odd calls fail and even ones give bytes, so 20 bytes take seven successful calls (six of 3,
  // one of 2) with an interruption before each.
  if (++gCalls % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  const size_t n = count < 3 ? count : 3;
  for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(buffer)[i] = gNext++;
  return ssize_t(n);
}

TEST_F(YRandomTest, ShortAndInterruptedReadsAreReadOnInOrder) {
  gCalls = 0;
  // Counting from 1 keeps each expected byte different from the zeros the buffer starts with.
  gNext = 1;
  YPlatform::SetRandomSource(Stuttering);
  std::vector<uint8_t> got(20, 0), expect(20);
  for (size_t i = 0; i < expect.size(); ++i) expect[i] = uint8_t(i + 1);
  ASSERT_EQ(0, YPlatform::FillRandom(got.data(), got.size()));
  EXPECT_EQ(expect, got);
}

ssize_t Broken(void*, size_t) {
  errno = ENOSYS;
  return -1;
}
ssize_t Dry(void*, size_t) { return 0; }
ssize_t Silent(void*, size_t) {
  // With errno at 0, passing it on would read as success, hence EIO is expected.
  errno = 0;
  return -1;
}
ssize_t Boastful(void*, size_t count) { return ssize_t(count + 1); }

TEST_F(YRandomTest, ASourceThatFailsOrStopsIsReported) {
  struct Case {
    const char* what;
    YPlatform::RandomSource source;
    int error;
  };
  const Case cases[] = {
      {"an error of the system", Broken, ENOSYS},
      {"no bytes", Dry, EIO},
      {"a failure without an errno", Silent, EIO},
      {"more bytes than asked", Boastful, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    YPlatform::SetRandomSource(c.source);
    uint8_t buffer[16];
    EXPECT_EQ(c.error, YPlatform::FillRandom(buffer, sizeof(buffer)));
  }
  YPlatform::SetRandomSource(nullptr);
  uint8_t buffer[16];
  EXPECT_EQ(0, YPlatform::FillRandom(buffer, sizeof(buffer)));
}

}  // namespace
