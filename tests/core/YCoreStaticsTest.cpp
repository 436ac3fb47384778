#include "core/YCoreStatics.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/YCharFilter.h"
#include "core/YCodecRegistry.h"
#include "platform/YClock.h"

// The rows of later subsystems, filled here so that the order of every step
// can be watched. They run while the program loads, before any constructor
// of this file: plain data only.
namespace {

int gBuilt[32];
int gBuiltCount = 0;
bool gForeignBuilt[kStartupRowCount + 1];
int gExitPipe = -1;

void Mark(char c) {
    if (gExitPipe >= 0)
        (void)!write(gExitPipe, &c, 1);
}

template <YStartupRowId kRow>
void BuildStep() {
    gForeignBuilt[int(kRow)] = true;
}

// Lower case: the row's own exit step ran.
template <YStartupRowId kRow>
void ExitStep() {
    Mark(char('a' + int(kRow) - 1));
}

}  // namespace

// Upper case: the start-up reached the row's exit step.
void YStartupTrace(YStartupRowId row, bool exiting) {
    if (!exiting) {
        if (gBuiltCount < 32)
            gBuilt[gBuiltCount++] = int(row);
        return;
    }
    Mark(char('A' + int(row) - 1));
}

YStartupRow YStartupModuleShutdown() { return {nullptr, &ExitStep<YStartupRowId::ModuleShutdown>}; }
// The key and the lock offer exit steps; the start-up must never run them.
YStartupRow YStartupThreadSlots() {
    return {&BuildStep<YStartupRowId::ThreadSlots>, &ExitStep<YStartupRowId::ThreadSlots>};
}
YStartupRow YStartupGlobalLock() {
    return {&BuildStep<YStartupRowId::GlobalLock>, &ExitStep<YStartupRowId::GlobalLock>};
}
YStartupRow YStartupSignalShapeNames() { return {&BuildStep<YStartupRowId::SignalShapeNames>, nullptr}; }
YStartupRow YStartupFontList() {
    return {&BuildStep<YStartupRowId::FontList>, &ExitStep<YStartupRowId::FontList>};
}
YStartupRow YStartupXmlLoaderRegistry() {
    return {&BuildStep<YStartupRowId::XmlLoaderRegistry>, &ExitStep<YStartupRowId::XmlLoaderRegistry>};
}
YStartupRow YStartupInvalidatorThread() {
    return {&BuildStep<YStartupRowId::InvalidatorThread>, &ExitStep<YStartupRowId::InvalidatorThread>};
}

namespace {

TEST(YCoreStaticsTest, RowsAreBuiltOnceInTheirOrderWhileTheProgramLoads) {
    ASSERT_EQ(kStartupRowCount, gBuiltCount);
    for (int i = 0; i < kStartupRowCount; ++i)
        EXPECT_EQ(i + 1, gBuilt[i]);
    for (YStartupRowId row : {YStartupRowId::ThreadSlots, YStartupRowId::GlobalLock,
                              YStartupRowId::SignalShapeNames, YStartupRowId::FontList,
                              YStartupRowId::XmlLoaderRegistry, YStartupRowId::InvalidatorThread})
        EXPECT_TRUE(gForeignBuilt[int(row)]) << int(row);
    YInitializeCoreStatics();  // a second call builds nothing
    EXPECT_EQ(kStartupRowCount, gBuiltCount);
}

void WriteLateHandlerMark() { Mark('X'); }

TEST(YCoreStaticsTest, ExitStepsRunInReverseWithTheModuleShutdownLast) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        gExitPipe = fds[1];
        // Registered after start-up, so it runs before every exit step.
        std::atexit(&WriteLateHandlerMark);
        std::exit(0);
    }
    close(fds[1]);
    std::string marks;
    char c;
    while (read(fds[0], &c, 1) == 1)
        marks += c;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Q/q invalidator thread, O/o loader registry, N/n font list, I entity
    // table, H code pages, F codec-name table, A/a module shutdown; the
    // thread key (B/b) and the lock (C/c) are never torn down.
    EXPECT_EQ("XQqOoNnIHFAa", marks);
}

TEST(YCoreStaticsTest, ObjectsAreReadyRightAfterLoad) {
    EXPECT_EQ(&YEncoding::ASCIICodec::Instance(), YEncoding::FindCodec(""));
    EXPECT_EQ("windows-1251", std::string(YEncoding::kCodePages[18].names[0]));
    const YString name = YEncoding::FindCodec("windows-1251")->GetName();
    EXPECT_EQ(12, name.Length());
    EXPECT_TRUE(YCharFilter::IntegerFilter.Accepts(u'7'));
    EXPECT_FALSE(YCharFilter::IntegerFilter.Accepts(u'+'));

    const char characters[] = {'&', '<', '>', '\'', '"', '\n'};
    const char* names[] = {"amp", "lt", "gt", "apos", "quot", "#10"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(characters[i], YXmlEntityPairs[i].character);
        EXPECT_STREQ(names[i], YXmlEntityPairs[i].name);
    }
    EXPECT_EQ(u':', YPathListSeparator);
    EXPECT_DOUBLE_EQ(523.2511306011972, YNote60Frequency);
}

TEST(YCoreStaticsTest, PianoKeysOfAnOctave) {
    // C to B: positions as the piano control reads them, 1 marks a black key.
    const int32 expected[12][3] = {
        {9, 13, 0},  {19, 15, 1}, {28, 29, 0}, {38, 31, 1},  {46, 46, 0},  {55, 61, 0},
        {65, 63, 1}, {73, 77, 0}, {83, 79, 1}, {91, 92, 0}, {101, 94, 1}, {109, 109, 0},
    };
    int black = 0;
    for (int key = 0; key < 12; ++key) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(expected[key][i], YPianoKeyLayout[key][i]) << key << " " << i;
        black += YPianoKeyLayout[key][2];
    }
    // C#, D#, F#, G#, A#.
    EXPECT_EQ(5, black);
    for (int key : {1, 3, 6, 8, 10})
        EXPECT_EQ(1, YPianoKeyLayout[key][2]) << key;
}

TEST(YCoreStaticsTest, RandomSeedComesFromTheClockAtLoad) {
    struct {
        double seconds;
        uint32 seed;
    } cases[] = {
        {1.0, 2048u}, {0.0004, 0u}, {-1.5, uint32(-3072)}, {2097152.5, 1024u}, {850000000.25, uint32(1740800000512ull)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.seed, YRandomSeedFor(c.seconds)) << c.seconds;
    // Seeded no later than now and not long before: a second is 2048 steps.
    const uint32 elapsed = YRandomSeedFor(YPlatform::AbsoluteTime()) - YRandomSeed;
    EXPECT_LT(elapsed, 2048u * 3600u);
}

}  // namespace
