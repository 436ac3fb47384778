#pragma once

#include <cerrno>
#include <cstddef>
#include <random>
#include <vector>

#include "core/YTypes.h"
#include "platform/YClock.h"
#include "platform/YRandom.h"

// What key generation may draw from, held still or made known for a test.
namespace ytest_keys {

// The clock stands at one second for the guard's life, as when many keys
// are made within one second.
class HeldClock {
public:
    HeldClock() { YPlatform::SetAbsoluteTimeSource(&Now); }
    ~HeldClock() { YPlatform::SetAbsoluteTimeSource(nullptr); }

private:
    static double Now() { return 8.0e8 + 0.5; }
};

// The random source for the guard's life; the system's again afterwards.
class RandomSource {
public:
    explicit RandomSource(YPlatform::RandomSource source) { YPlatform::SetRandomSource(source); }
    ~RandomSource() { YPlatform::SetRandomSource(nullptr); }
};

inline ssize_t FailingRandom(void*, size_t) {
    errno = EIO;
    return -1;
}

// The bytes FixedRandom hands out once, and where it stands.
struct Fixed {
    std::vector<uint8> bytes;
    size_t next = 0;
};

inline Fixed& FixedState() {
    static Fixed fixed;
    return fixed;
}

// FixedRandom hands out `bytes` from their first on.
inline void SetFixedBytes(const std::vector<uint8>& bytes) { FixedState() = Fixed{bytes, 0}; }

// Fails once they are used up: a second draw that a test does not expect
// fails the test instead of repeating the first.
inline ssize_t FixedRandom(void* buffer, size_t count) {
    Fixed& f = FixedState();
    if (f.next + count > f.bytes.size()) return FailingRandom(buffer, count);
    for (size_t i = 0; i < count; ++i) static_cast<uint8*>(buffer)[i] = f.bytes[f.next++];
    return ssize_t(count);
}

// An endless known source for the guard's life: the same bytes, in every run
// and on every machine, for the same seed (the engine's output is fixed by
// the language).
class SeededRandom {
public:
    explicit SeededRandom(uint64 seed) : source_(Next) { Engine().seed(seed); }

private:
    static std::mt19937_64& Engine() {
        static std::mt19937_64 engine;
        return engine;
    }
    static ssize_t Next(void* buffer, size_t count) {
        for (size_t i = 0; i < count; ++i) static_cast<uint8*>(buffer)[i] = uint8(Engine()());
        return ssize_t(count);
    }

    RandomSource source_;
};

}  // namespace ytest_keys
