#pragma once

#include <functional>

#include "core/YTypes.h"

// Turns the detected levels of a block's channels into gains through a
// transfer curve: offset + scale * curve(level), the curve's value limited
// to 1000; a silent channel keeps unity gain. Linked channels (link 1) all
// take the gain of the first one's level.
class YLevelMapper {
public:
    struct Item {
        double level;
        double gain;
    };

    // Throws "Invalid argument." without changing any gain when there are
    // items but no array or no curve.
    void MapGains(Item* items, int32 count) const;

    std::function<double(double)> curve;
    double offset = 0.0;
    double scale = 1.0;
    double link = 0.0;
};
