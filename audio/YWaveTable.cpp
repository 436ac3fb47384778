/*
 * Reads a periodic waveform table at fractional positions, wrapping whole periods and blending two
 * neighbouring samples.
 */
#include "audio/YWaveTable.h"

#include <cstdint>

#include "core/YException.h"

namespace {

double At(const YWaveTable& table, double p) {
    // 2^63: the positions a 64-bit index holds.
    if (!(p >= 0.0 && p < 9223372036854775808.0))
        throw YException("", "Invalid argument.", YException::kInvalidArgument);
    const int64_t i = static_cast<int64_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(i));
    // Position 8193.5 gives k = 1 and f = 0.5. At k = 8191 the second sample is the copy slot,
    // which must equal samples[0].
    const int64_t k = i % YWaveTable::kPeriod;
    const float value = (1.0f - f) * table.samples[k] + f * table.samples[k + 1];
    return value;
}

}  // namespace

double YWaveTable::Interpolate(const YWaveTable& table, double phase) {
    return At(table, 8192.0 * phase);
}

double YWaveTable::InterpolateScaled(const YWaveTable& table, double phase) {
    return At(table, table.phaseScale * phase);
}
