#pragma once

#include "core/YTypes.h"

// Pixel counts of one channel. The value channel (the largest of red, green
// and blue per pixel) gets counts, peak and mean count only.
struct YHistogramChannel {
    uint64 counts[256];
    uint64 peak;       // the largest count
    uint64 meanCount;  // the sum of the counts / 256, truncated
    uint8 minimum;     // the smallest byte value met
    uint8 maximum;     // the largest byte value met
    uint8 mean;        // sum of values / pixels, truncated (at least 1 pixel)
    uint8 reserved;
};

struct YHistogram {
    enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kValue = 3 };
    YHistogramChannel channels[4];
};

// Level tables: 3 x 256 bytes, red, green, blue; entry v is the new value of
// a byte v. Each channel's range runs between its first and last values
// counted at least a 64th of its peak, stretched to 0..255.
void YMakeLevelTables(uint8* table, const YHistogram& histogram);
// One range for all three channels, the widest that any of them gives.
void YMakeLinkedLevelTables(uint8* table, const YHistogram& histogram);
