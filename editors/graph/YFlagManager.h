#pragma once

#include "core/YTypes.h"

// A set of flag bits that its owner and the owner's users test and change
// directly; N bits, N at most 32.
template <int N>
class YFlagManager {
    static_assert(N > 0 && N <= 32, "at most 32 flag bits");

public:
    bool HasFlags(uint32 mask) const { return (flagBits & mask) == mask; }
    bool HasAnyFlag(uint32 mask) const { return (flagBits & mask) != 0; }
    void SetFlags(uint32 mask, bool on) { flagBits = on ? (flagBits | mask) : (flagBits & ~mask); }

    uint32 flagBits = 0;
};
