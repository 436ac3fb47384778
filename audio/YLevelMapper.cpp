/*
 * Maps channel levels to gains, evaluating the curve per channel or, when linked, once for the
 * first channel.
 */
#include "audio/YLevelMapper.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

void YLevelMapper::MapGains(Item* items, int32 count) const {
    if (count <= 0)
        return;
    if (items == nullptr || !curve)
        throw YException("", "Invalid argument.", YException::kInvalidArgument);
    auto gainOf = [this](double level) {
        // The curve is not called for silence, so it may be undefined at 0. Offset 0.5, scale 2
        // and a curve value of 3 give 6.5.
        return level - 1e-20 > 0.0 ? offset + scale * std::min(curve(level), 1000.0) : 1.0;
    };
    if (std::fabs(link - 1.0) < 1e-50) {
        const double gain = gainOf(items[0].level);
        for (int32 i = 0; i < count; ++i)
            items[i].gain = gain;
        return;
    }
    for (int32 i = 0; i < count; ++i)
        items[i].gain = gainOf(items[i].level);
}
