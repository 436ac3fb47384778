#pragma once

// One period of a waveform, 8192 samples, followed by a copy slot that
// interpolation reads after the last sample of the period.
struct YWaveTable {
    static constexpr int kPeriod = 8192;

    double phaseScale = 0.0;
    float samples[kPeriod + 1] = {};

    // The value at position 8192 x phase, interpolated linearly in float.
    // Whole periods wrap. A negative or non-finite phase throws "Invalid
    // argument." (it would read outside the table).
    static double Interpolate(const YWaveTable& table, double phase);
    // The same at position phaseScale x phase.
    static double InterpolateScaled(const YWaveTable& table, double phase);
};
