/*
 * Checks how YLevelMapper::MapGains turns levels into gains, for single channels, linked channels
 * and refused input. The tests share one mapper setup whose curve doubles the level, so expected
 * gains can be worked out by hand.
 */
#include "audio/YLevelMapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"

namespace {

// Level 0.4 becomes 0.8 on the curve and 0.5 + 0.25 * 0.8 = 0.7 as a gain.
YLevelMapper Doubling(double link = 0.0) {
    YLevelMapper mapper;
    mapper.curve = [](double level) { return 2.0 * level; };
    mapper.offset = 0.5;
    mapper.scale = 0.25;
    mapper.link = link;
    return mapper;
}

TEST(LevelMapperTest, AGainIsTheOffsetPlusTheScaledCurveLimitedTo1000AndSilenceKeepsUnity) {
    struct Case {
        double level, gain;
    } cases[] = {
        {0.4, 0.5 + 0.25 * 0.8},
        {0.0, 1.0},
        {-1.0, 1.0},
        {1e-20, 1.0},  // not above the threshold
        {1e-19, 0.5 + 0.25 * 2e-19},
        {499.0, 0.5 + 0.25 * 998.0},
        {1e6, 0.5 + 0.25 * 1000.0},
    };
    std::vector<YLevelMapper::Item> items;
    // The odd starting gain of -7 shows up if an item is skipped, even where the expected gain is
    // 1.
    for (const Case& c : cases)
        items.push_back({c.level, -7.0});
    Doubling().MapGains(items.data(), int32(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_DOUBLE_EQ(cases[i].gain, items[i].gain) << cases[i].level;
        EXPECT_EQ(cases[i].level, items[i].level) << "the level stays";
    }
}

// Linking takes effect at 1.0 but not at 0.999. Unlinked, the silent second item keeps gain 1 and
// the third gets 0.5 + 0.25 * 1.6 = 0.9.
TEST(LevelMapperTest, LinkedChannelsAllTakeTheFirstChannelsGain) {
    struct Case {
        double link;
        double first;
        std::vector<double> gains;
    } cases[] = {
        {1.0, 0.4, {0.7, 0.7, 0.7}},
        {1.0, 0.0, {1.0, 1.0, 1.0}},  // a silent first channel silences the link
        {0.999, 0.4, {0.7, 1.0, 0.5 + 0.25 * 1.6}},
        {0.0, 0.4, {0.7, 1.0, 0.5 + 0.25 * 1.6}},
    };
    for (const Case& c : cases) {
        YLevelMapper::Item items[] = {{c.first, 0.0}, {0.0, 0.0}, {0.8, 0.0}};
        Doubling(c.link).MapGains(items, 3);
        for (int32 i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(c.gains[size_t(i)], items[i].gain) << "link " << c.link << ", item " << i;
    }
}

// A count of 0 is accepted even with a null array or no curve, while a count of 2 makes either one
// an error.
TEST(LevelMapperTest, AMapperWithoutACurveOrItemsRefusesAndChangesNothing) {
    YLevelMapper noCurve = Doubling();
    noCurve.curve = nullptr;
    YLevelMapper::Item items[] = {{0.4, 3.0}, {0.8, 4.0}};
    EXPECT_THROW(noCurve.MapGains(items, 2), YException);
    EXPECT_EQ(3.0, items[0].gain);
    EXPECT_EQ(4.0, items[1].gain);
    EXPECT_THROW(Doubling().MapGains(nullptr, 2), YException);
    Doubling().MapGains(nullptr, 0);
    noCurve.MapGains(items, 0);
    EXPECT_EQ(3.0, items[0].gain) << "no items, nothing to do";
}

}  // namespace
