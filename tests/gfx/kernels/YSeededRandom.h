#pragma once

// A small linear congruential generator for the raster tests: the same
// numbers on every machine and library.

#include "core/YColor.h"
#include "core/YTypes.h"

namespace ykerneltest {

struct SeededRandom {
    uint64 state;
    explicit SeededRandom(uint64 seed) : state(seed) {}
    uint32 Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32(state >> 33);
    }
    int32 In(int32 lo, int32 hi) { return lo + int32(Next() % uint32(hi - lo + 1)); }
    // Bytes with the ends 0 and 255 often, as they take other branches.
    uint8 Byte() {
        const uint32 v = Next();
        return (v & 7) == 0 ? 0 : (v & 7) == 1 ? 255 : uint8(v >> 8);
    }
    YColor Color() { return YColor{Byte(), Byte(), Byte(), Byte()}; }
};

}  // namespace ykerneltest
