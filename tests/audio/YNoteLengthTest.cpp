#include "audio/YNoteLength.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/YPlugin.h"
#include "audio/YAudioPluginHostSync.h"
#include "core/YCoreStatics.h"

namespace {

struct NoteLengthRecords {
    YPluginParameter length;
    YPluginParameter type;
    YNoteLength note{&length, &type};
};

TEST(YNoteLengthTest, UpdateTakesTheLengthsFactorTimesTheTypes) {
    NoteLengthRecords r;
    struct Case {
        int32 length, type;
        double factor;
    } cases[] = {
        {9, 0, 4.0},           {9, 1, 6.0},        {9, 2, 5.333333333333333}, {0, 0, 1.0 / 128},
        {7, 0, 1.0},           {14, 0, 128.0},     {14, 2, 128.0 * 1.3333333333333333},
        {20, 0, 128.0},        {-3, 5, 1.0 / 128 * 1.3333333333333333},
    };
    for (const Case& c : cases) {
        r.length.enumeration.value = c.length;
        r.type.enumeration.value = c.type;
        r.note.Update();
        EXPECT_EQ(r.note.noteFactor, c.factor) << c.length << " " << c.type;
    }
}

// Three draws of seed = seed x 214013 + 2531011: the length index from the
// 16 bits above bit 16 modulo 15, the type from the next modulo 3, and the
// switch 1 only when the 15 low bits of the third are all set.
TEST(YNoteLengthTest, RandomizeDrawsLengthTypeAndSwitchFromTheGenerator) {
    struct Case {
        uint32 seed;
        int32 length, type;
        uint8 enabled;
    } cases[] = {
        {0, 8, 0, 0},
        {1, 11, 1, 0},
        {34, 14, 2, 0},
        // Draws 0x2A6C, 0x41F9, 0x7FFF.
        {1170150259u, 0, 2, 1},
        // Draws 0xAA6C, 0xC1F9, 0xFFFF: the top bit counts for length and
        // type, not for the switch.
        {3317633907u, 8, 1, 1},
        // The third draw 0x7FFE: one bit short.
        {735187827u, 3, 0, 0},
    };
    const uint32 saved = YRandomSeed;
    for (const Case& c : cases) {
        NoteLengthRecords r;
        r.note.enabled = 1 - c.enabled;
        YRandomSeed = c.seed;
        r.note.Randomize();
        EXPECT_EQ(r.length.enumeration.value, c.length) << c.seed;
        EXPECT_EQ(r.type.enumeration.value, c.type) << c.seed;
        EXPECT_EQ(r.note.enabled, c.enabled) << c.seed;
        const double typeFactor = c.type == 1 ? 1.5 : (c.type == 2 ? 1.3333333333333333 : 1.0);
        EXPECT_EQ(r.note.noteFactor, std::ldexp(1.0, c.length - 7) * typeFactor) << c.seed;
        uint32 s = c.seed;
        for (int i = 0; i < 3; ++i)
            s = s * 214013u + 2531011u;
        EXPECT_EQ(YRandomSeed, s) << "three draws and no more";
    }
    YRandomSeed = saved;
}

TEST(YNoteLengthTest, TheHostSynchronisationsRandomizeWritesTheRecordsInForce) {
    YAudioPluginHostSync sync;
    YPluginParameter records[4];
    sync.BindParameters(&records[0], &records[1], &records[2], &records[3], YString("a"), false);
    const uint32 saved = YRandomSeed;
    YRandomSeed = 34;
    sync.Randomize();
    YRandomSeed = saved;
    EXPECT_EQ(records[1].enumeration.value, 14);
    EXPECT_EQ(records[2].enumeration.value, 2);
    EXPECT_EQ(sync.lengthRecord.enumeration.value, 9);
    EXPECT_EQ(sync.typeRecord.enumeration.value, 0);
    EXPECT_EQ(sync.noteFactor, 128.0 * 1.3333333333333333);
    sync.enabled = 1;
    EXPECT_EQ(sync.GetPeriodSamples(120.0, 44100.0), int32(240.0 * 44100.0 / (120.0 * 128.0 * 1.3333333333333333)));
}

}  // namespace
