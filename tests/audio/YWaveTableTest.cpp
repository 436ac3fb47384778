/*
 * Pins down table lookup with linear interpolation and the whole-number results of YChunkDivision.
 * Interpolate takes a phase in periods and wraps it, whereas InterpolateScaled multiplies the
 * phase by the table's own phaseScale to get a position in samples. The ramp makes results easy to
 * read, since away from the wrap the value equals the position.
 */
#include "audio/YWaveTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/YChunkDivision.h"
#include "core/YException.h"

namespace {

// A ramp: sample i holds i, and the extra slot repeats sample 0.
std::unique_ptr<YWaveTable> Ramp() {
    std::unique_ptr<YWaveTable> t(new YWaveTable);
    for (int i = 0; i < YWaveTable::kPeriod; ++i) t->samples[i] = float(i);
    t->samples[YWaveTable::kPeriod] = 0.0f;
    return t;
}

TEST(YWaveTable, Interpolate) {
    const std::unique_ptr<YWaveTable> t = Ramp();
    const struct {
        double phase;
        double expected;
    } cases[] = {
        {0.0, 0.0},
        {0.5 + 1.0 / 16384, 4096.5},  // the mean of samples 4096 and 4097
        {1.0, 0.0},                   // 8192 wraps to 0
        {1.0 + 3.0 / 8192, 3.0},
        {2.25, 2048.0},
        {8191.5 / 8192, 8191.0 * 0.5},  // between the last sample and the extra slot
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, YWaveTable::Interpolate(*t, c.phase)) << c.phase;
}

TEST(YWaveTable, InterpolationRunsInFloat) {
    std::unique_ptr<YWaveTable> t(new YWaveTable);
    t->samples[0] = 1.0f;
    t->samples[1] = 2.0f;
    const double phase = 1.0 / 3 / 8192;  // f = 1/3, rounded to float
    // The weight is rounded to float before blending, and the blend is done in float too; a double
    // calculation would differ in the low digits and fail the exact comparison.
    const float f = float(8192.0 * phase);
    EXPECT_EQ(double((1.0f - f) * 1.0f + f * 2.0f), YWaveTable::Interpolate(*t, phase));
}

TEST(YWaveTable, InterpolateScaled) {
    std::unique_ptr<YWaveTable> t = Ramp();
    t->phaseScale = 100.0;
    EXPECT_EQ(50.0, YWaveTable::InterpolateScaled(*t, 0.5));
    EXPECT_EQ(12.5, YWaveTable::InterpolateScaled(*t, 0.125));
    // The position is 32768 / 8 + 32768 / 65536 = 4096 + 0.5.
    t->phaseScale = 8192.0 * 4;
    EXPECT_EQ(4096.5, YWaveTable::InterpolateScaled(*t, 1.0 / 8 + 1.0 / 65536));
}

TEST(YWaveTable, RefusesPhasesThatWouldReadOutsideTheTable) {
    const std::unique_ptr<YWaveTable> t = Ramp();
    // These give a position before the first sample, no usable number, or one too large for an
    // integer index, so they must be refused before the table is read.
    for (double phase : {-1.0 / 8192, -3.5, std::nan(""), double(INFINITY), 1e300}) {
        EXPECT_THROW(YWaveTable::Interpolate(*t, phase), YException) << phase;
    }
    t->phaseScale = -1.0;
    EXPECT_THROW(YWaveTable::InterpolateScaled(*t, 0.5), YException);
}

TEST(YChunkDivision, Values) {
    const struct {
        int32 n;
        bool enabled;
        int32 expected;
    } cases[] = {{2, true, 768}, {3, true, 512}, {1000, true, 1}, {2000, true, 0}, {1, true, 0},
                 {0, true, 0},   {-4, true, 0},  {2, false, 0},   {7, false, 0}};
    // The nonzero results fit 1536 / n rounded down: 1536 / 1000 gives 1 and 1536 / 2000 gives 0.
    // An n of 1 or less gives 0 instead of a quotient, as does the disabled state.
    for (const auto& c : cases) EXPECT_EQ(c.expected, YChunkDivision(c.n, c.enabled)) << c.n << " " << c.enabled;
}

}  // namespace
