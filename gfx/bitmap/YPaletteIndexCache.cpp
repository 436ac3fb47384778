/*
 * Keeps palette search results in hash buckets, so a repeated colour is answered without a new
 * search.
 */
#include "gfx/bitmap/YPaletteIndexCache.h"

#include "gfx/bitmap/YPalette.h"

YPaletteIndexCache::YPaletteIndexCache(const YColor* palette) : palette_(palette) {}

uint8 YPaletteIndexCache::Lookup(const YColor& color) {
    const uint32 value = uint32(color.red) | (uint32(color.green) << 8) | (uint32(color.blue) << 16) |
                         (uint32(color.alpha) << 24);
    std::vector<Entry>& bucket = buckets_[value & (kBuckets - 1)];
    for (const Entry& e : bucket) {
        if (e.color == value)
            return e.index;
    }
    const uint8 index = YFindNearestPaletteIndexRGB(palette_, color);
    // Past the limit a new colour is searched for on each call and no longer stored.
    if (count_ < kMaxEntries) {
        bucket.push_back(Entry{value, index});
        ++count_;
    }
    return index;
}
