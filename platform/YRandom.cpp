/*
 * Fills a buffer by asking the current source again for what is still missing, so a request for 32
 * bytes answered with 20 goes on with the other 12.
 */
#include "platform/YRandom.h"

#include <atomic>
#include <cerrno>
#include <sys/random.h>

namespace YPlatform {

namespace {
std::atomic<RandomSource> g_randomSource{nullptr};

ssize_t SystemRandom(void* buffer, size_t count) { return getrandom(buffer, count, 0); }
}  // namespace

int FillRandom(void* buffer, size_t count) {
  // Loaded once, so one call keeps its source even when SetRandomSource changes it meanwhile.
  RandomSource source = g_randomSource.load();
  if (source == nullptr) source = SystemRandom;
  unsigned char* at = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t n = source(at, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    // A source that gives nothing would be asked forever.
    if (n == 0 || size_t(n) > count) return EIO;
    at += n;
    count -= size_t(n);
  }
  return 0;
}

void SetRandomSource(RandomSource source) { g_randomSource.store(source); }

}  // namespace YPlatform
