#pragma once

#include <vector>

#include "core/YColor.h"
#include "core/YTypes.h"

// Remembers the nearest palette entry (over red, green and blue, the first
// of equals) of colours already looked up: 4096 buckets chosen by the low 12
// bits of the colour's 32-bit value, at most 2,097,152 colours in all.
class YPaletteIndexCache {
public:
    static constexpr int32 kBuckets = 4096;
    static constexpr int32 kMaxEntries = 2097152;

    explicit YPaletteIndexCache(const YColor* palette);

    uint8 Lookup(const YColor& color);

private:
    struct Entry {
        uint32 color;
        uint8 index;
    };
    const YColor* palette_;
    int32 count_ = 0;
    std::vector<Entry> buckets_[kBuckets];
};
