/*
 * Checks the volume, percent and frequency texts of a point: only y is read, so a null first
 * argument works and 0.5 gives 20 * log10(0.5) = -6.02 dB.
 */
#include "editors/graph/YEnvelopePointTexts.h"

#include <gtest/gtest.h>

#include "editors/graph/YEnvelopePoints.h"
#include "tests/editors/graph/YGraphTestUtil.h"

TEST(YEnvelopePointTextsTest, PointTextsReadTheValueOnly) {
    YEnvelopePoint point(0.75, 0.5);
    EXPECT_EQ("-6.02 dB", Narrow(YVolumeTextOfPoint(nullptr, point)));
    EXPECT_EQ("50.0%", Narrow(YPercentsTextOfPoint(nullptr, point)));
    point.y = 440.0;
    EXPECT_EQ("440 Hz", Narrow(YFrequencyTextOfPoint(nullptr, point)));
}
