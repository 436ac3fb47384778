/*
 * Checks how an envelope's times in seconds become sample positions at 44100 per second, and how a
 * player moves along them. Rebuild turns the fields into stage boundaries and a point list.
 * Advance, Retrigger and ScheduleRelease then work on a separate player, which holds a position
 * and a count of samples left to sustain. Serialize saves the fields of the current mode, and on
 * loading limits them and rebuilds, so a loaded envelope can be played at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editors/graph/YADSREnvelope.h"
#include "io/YXmlArchive.h"
#include "io/YXmlItem.h"
#include "tests/editors/graph/YGraphTestUtil.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

Points Of(const YEnvelopePoints& list) {
    Points out;
    for (int32 i = 0; i < list.Count(); ++i)
        out.push_back({list.Point(i).x, list.Point(i).y});
    return out;
}

// A different count ends the helper before it can index past the shorter list, but the calling
// test goes on. Positions may differ by 1e-6 of a sample and levels by 1e-9.
void ExpectPoints(const Points& expected, const YEnvelopePoints& list) {
    const Points got = Of(list);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[i].first, got[i].first, 1e-6) << i;
        EXPECT_NEAR(expected[i].second, got[i].second, 1e-9) << i;
    }
}

}  // namespace

TEST(ADSREnvelopeTest, TheDefaultsBuildFiveStagesAtTheirSamplePositions) {
    YADSREnvelope e;
    e.Rebuild();
    EXPECT_DOUBLE_EQ(0, e.attackStart);
    // An attack of 0.01 s is 441 samples. The hold is zero, so it ends at the same place, and the
    // decay adds another 441. Sustain and release take 2205 each, giving 3087 and 5292.
    EXPECT_DOUBLE_EQ(441, e.attackEnd);
    EXPECT_DOUBLE_EQ(441, e.holdEnd);
    EXPECT_DOUBLE_EQ(882, e.decayEnd);
    EXPECT_DOUBLE_EQ(3087, e.releaseStart);
    EXPECT_DOUBLE_EQ(5292, e.releaseEnd);
    ExpectPoints({{0, 0}, {441, 1}, {882, 0.5}, {3087, 0.5}, {5292, 0}}, e.points);
    EXPECT_DOUBLE_EQ(5292, e.points.maxX);
    EXPECT_EQ(&e, e.target);
    EXPECT_FALSE(e.valid);
}

TEST(ADSREnvelopeTest, OptionalPointsFollowDelayHoldAndSustain) {
    YADSREnvelope e;
    e.sustain = 1.0;
    e.Rebuild();
    // With a full sustain the decay has nothing to fall to and its point at 882 is left out, but
    // its time still counts: the release starts at 3087 as before.
    ExpectPoints({{0, 0}, {441, 1}, {3087, 1}, {5292, 0}}, e.points);
    e.sustain = 0.5;
    e.delay = 0.1;
    e.hold = 0.01;
    e.attackShape = 0.3;
    e.smoothing = 0.2;
    e.Rebuild();
    // The delay of 4410 samples moves everything along and adds a flat start. Attack, hold and
    // decay then take 441 each, and sustain and release 2205 each.
    ExpectPoints({{0, 0}, {4410, 0}, {4851, 1}, {5292, 1}, {5733, 0.5}, {7938, 0.5}, {10143, 0}}, e.points);
    // A segment's curve is stored on the point it starts from, here the end of the delay, and the
    // attack's shape goes in with its sign turned. Smoothing reaches only one side of the decay's
    // last point.
    EXPECT_DOUBLE_EQ(-0.3, e.points.Point(1).c);
    EXPECT_DOUBLE_EQ(0.2, e.points.Point(4).smoothX1);
    EXPECT_DOUBLE_EQ(0.0, e.points.Point(4).smoothX2);
    EXPECT_EQ(0, e.points.Point(2).flags & (YEnvelopePoint::LockSides | YEnvelopePoint::Proportional));
}

TEST(ADSREnvelopeTest, TheSustainHoldsForTheCounterThenJumpsToTheRelease) {
    YADSREnvelope e;
    e.Rebuild();
    YADSREnvelopePlayer player{0.0, 3.0};
    // Whole steps from 0 land exactly on 882, the end of the decay. The counter is not spent on
    // the way, so it is still 3 when the sustain begins.
    while (player.position < 882)
        e.Advance(player, 1.0);
    EXPECT_NEAR(0.5, e.Advance(player, 1.0), 1e-9);
    EXPECT_DOUBLE_EQ(882, player.position);
    EXPECT_DOUBLE_EQ(2, player.holdCounter);
    e.Advance(player, 1.0);
    e.Advance(player, 1.0);
    EXPECT_DOUBLE_EQ(882, player.position);
    EXPECT_DOUBLE_EQ(0, player.holdCounter);
    // With the counter used up, the player skips the drawn sustain from 882 to 3087 in one call.
    // The level is 0.5 at both ends, so the jump makes no step in the sound.
    e.Advance(player, 1.0);
    EXPECT_DOUBLE_EQ(3087, player.position);
    EXPECT_NEAR(0.5, e.Advance(player, 1.0), 1e-9);
    EXPECT_DOUBLE_EQ(3088, player.position);
}

TEST(ADSREnvelopeTest, RetriggerResumesTheAttackFromTheCurrentLevel) {
    YADSREnvelope e;
    e.Rebuild();
    // From 2000, in the sustain, the level is 0.5, which a straight attack of 441 samples reaches
    // at 220.5. From 6000, past the end at 5292, the player goes to the restart position. From 100
    // it is already in the attack and stays there. The counter of 1e50 holds the sustain
    // practically without end until a release is scheduled.
    struct Case {
        double position, restart, expected;
    } cases[] = {{2000, 0, 220.5}, {6000, 7, 7}, {100, 0, 100}};
    for (const Case& c : cases) {
        YADSREnvelopePlayer player{c.position, 0.0};
        e.Retrigger(player, c.restart);
        EXPECT_NEAR(c.expected, player.position, 1e-9) << c.position;
        EXPECT_DOUBLE_EQ(1e50, player.holdCounter);
    }
    // A curved attack is searched for the level.
    e.attackShape = 0.5;
    e.Rebuild();
    YADSREnvelopePlayer player{2000, 0.0};
    e.Retrigger(player, 0);
    // An advance by 0 reads the level without moving. The tolerance is wider than above because
    // the position comes from a search, not from a direct division.
    YADSREnvelopePlayer probe{player.position, 0.0};
    EXPECT_NEAR(0.5, e.Advance(probe, 0.0), 1e-4);
}

TEST(ADSREnvelopeTest, ScheduleReleaseCountsTheTimeToTheSustain) {
    YADSREnvelope e;
    e.Rebuild();
    YADSREnvelopePlayer player{200, 1e50};
    e.ScheduleRelease(player, 1000);
    // The counter runs only at the sustain, so the way there is taken off first: 882 - 200 = 682
    // samples, leaving 318 of the 1000. A player past the release, as at 6000 below, keeps its
    // counter.
    EXPECT_DOUBLE_EQ(1000 - 682, player.holdCounter);
    player = {6000, 5};
    e.ScheduleRelease(player, 1000);
    EXPECT_DOUBLE_EQ(5, player.holdCounter);
}

TEST(ADSREnvelopeTest, TheCustomShapeJoinsTheDrawnPartsAtTheAttacksLastLevel) {
    YADSREnvelope e;
    e.customShape = true;
    e.Rebuild();
    EXPECT_DOUBLE_EQ(441, e.attackEnd);
    EXPECT_DOUBLE_EQ(441, e.holdEnd);
    EXPECT_DOUBLE_EQ(441, e.decayEnd);
    EXPECT_DOUBLE_EQ(2646, e.releaseStart);
    EXPECT_DOUBLE_EQ(4851, e.releaseEnd);
    // The drawn parts use x from 0 to 1 and are stretched over their stages, so 0.5 becomes 220.5.
    // The attack's last level, 0.5, is held through the sustain, and the release is scaled by it,
    // so its first level of 1 plays as 0.5.
    ExpectPoints({{0, 0}, {220.5, 1}, {441, 0.5}, {2646, 0.5}, {4851, 0}}, e.points);
    ExpectPoints({{0, 0}, {0.5, 1}, {1, 0.5}}, e.attackPoints);
    ExpectPoints({{0, 1}, {1, 0}}, e.releasePoints);
    EXPECT_EQ(YEnvelopePoint::FixedX, e.attackPoints.Point(0).flags);
}

TEST(ADSREnvelopeTest, SavingWritesTheAttributesOfTheModeAndLoadingRestoresThem) {
    YADSREnvelope e;
    e.delay = 0.25;
    e.sustain = 0.75;
    YXmlItem normal;
    e.Serialize(YXmlArchive{true, &normal});
    for (const char* name : {"Attack", "Release", "Delay", "Hold", "Decay", "AttackShape", "DecayShape",
                             "ReleaseShape", "Sustain", "Smoothing"})
        EXPECT_TRUE(normal.HasAttribute(YString(name))) << name;
    EXPECT_FALSE(normal.HasAttribute(YString("CustomShape")));
    EXPECT_EQ(nullptr, normal.FindSubItem(YString("EnvelopeAttack")));
    // Saved as "Delay" and found as "delay": attribute names are looked up without regard to case.
    EXPECT_EQ("0.250000000000", Narrow(normal.GetAttribute(YString("delay"), YString())));

    YADSREnvelope loaded;
    loaded.Serialize(YXmlArchive{false, &normal});
    EXPECT_DOUBLE_EQ(0.25, loaded.delay);
    EXPECT_DOUBLE_EQ(0.75, loaded.sustain);
    EXPECT_DOUBLE_EQ(0.25 * 44100, loaded.attackStart) << "rebuilt";

    e.customShape = true;
    YXmlItem custom;
    e.Serialize(YXmlArchive{true, &custom});
    EXPECT_EQ("1", Narrow(custom.GetAttribute(YString("CustomShape"), YString())));
    EXPECT_FALSE(custom.HasAttribute(YString("Delay")));
    ASSERT_NE(nullptr, custom.FindSubItem(YString("EnvelopeAttack")));
    EXPECT_EQ(3, custom.FindSubItem(YString("EnvelopeAttack"))->CountSubItems(YString("Point")));
    EXPECT_EQ(2, custom.FindSubItem(YString("EnvelopeRelease"))->CountSubItems(YString("Point")));
}

TEST(ADSREnvelopeTest, LoadedValuesAreHeldToTheEditorsRanges) {
    struct Case {
        const char* name;
        const char* text;
        double YADSREnvelope::*field;
        double expected;
    } cases[] = {
        {"Attack", "-1", &YADSREnvelope::attack, 0.0},     {"Release", "99", &YADSREnvelope::release, 10.0},
        {"Delay", "-0.5", &YADSREnvelope::delay, 0.0},     {"Sustain", "1.5", &YADSREnvelope::sustain, 1.0},
        {"Smoothing", "-2", &YADSREnvelope::smoothing, 0.0}, {"AttackShape", "-3", &YADSREnvelope::attackShape, -1.0},
        {"DecayShape", "0.25", &YADSREnvelope::decayShape, 0.25}, {"Attack", "fast", &YADSREnvelope::attack, 0.01},
    };
    // Each item sets one attribute and leaves the rest at their defaults. Values outside the range
    // move to its nearest end, so a release of 99 becomes 10, while text that is no number leaves
    // the default, 0.01 for the attack.
    for (const Case& c : cases) {
        YXmlItem item;
        item.SetAttribute(YString(c.name), YString(c.text));
        YADSREnvelope e;
        e.Serialize(YXmlArchive{false, &item});
        EXPECT_DOUBLE_EQ(c.expected, e.*c.field) << c.name << "=" << c.text;
        for (int32 i = 1; i < e.points.Count(); ++i)
            EXPECT_LE(e.points.Point(i - 1).x, e.points.Point(i).x) << c.name << " stays in order";
    }
}

TEST(ADSREnvelopeTest, CustomPartsWithoutPointsOrWithWildOnesPlayFiniteLevels) {
    // Saved custom states whose drawn parts are empty or hold no numbers.
    const std::vector<std::vector<std::pair<const char*, const char*>>> attacks = {
        {},
        {{"nan", "nan"}},
        {{"0", "1e999"}, {"1e999", "-1e999"}},
    };
    for (size_t k = 0; k < attacks.size(); ++k) {
        YXmlItem item;
        item.SetAttribute(YString("CustomShape"), YString("1"));
        // An infinite attack is limited to 10 seconds, or 441000 samples. The texts "1e999" and
        // "-1e999" above are also beyond what a double can hold.
        item.SetAttribute(YString("Attack"), YString("inf"));
        YXmlItem* attack = item.AddSubItem(YString("EnvelopeAttack"));
        for (const auto& p : attacks[k]) {
            YXmlItem* point = attack->AddSubItem(YString("Point"));
            point->SetAttribute(YString("x"), YString(p.first));
            point->SetAttribute(YString("y"), YString(p.second));
        }
        item.AddSubItem(YString("EnvelopeRelease"));
        YADSREnvelope e;
        e.Serialize(YXmlArchive{false, &item});
        EXPECT_EQ(10.0, e.attack) << k;
        EXPECT_TRUE(e.customShape);
        YADSREnvelopePlayer player;
        // Four steps cover 400000 samples, fewer than the attack's 441000, so a walk from the
        // start takes its levels from the damaged attack part.
        for (int32 i = 0; i < 4; ++i) {
            const double v = e.Advance(player, 100000.0);
            EXPECT_TRUE(std::isfinite(v)) << k << " step " << i;
        }
        // Retrigger has to look for the current level in that same attack, so its result must be
        // finite too.
        e.Retrigger(player, 0.0);
        EXPECT_TRUE(std::isfinite(player.position)) << k;
    }
}
