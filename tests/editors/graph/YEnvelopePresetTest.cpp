/*
 * Checks how a graph saves and loads presets under its lock. Saving writes the four ranges and the
 * points to an XML item; loading takes over only the points and announces the change. A counting
 * lock shows that a save or load enters and leaves once, or that nothing is touched when the lock
 * cannot be entered.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/YSynchronization.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

namespace {

std::string Value(const YXmlItem& item, const char* name) {
    const YString v = item.GetAttribute(YString(name), YString("<none>"));
    std::string out;
    for (int32 i = 0; i < v.Length(); ++i) out += char(v[i]);
    return out;
}

// A lock that counts, and that can refuse to be taken.
struct CountingLock : YSynchronizer {
    bool refuse = false;
    int entered = 0;
    int left = 0;
    // True means the lock was not obtained and false that it was, the reverse of what a caller
    // might expect.
    bool Enter(int32 timeout) override {
        EXPECT_EQ(timeout, kYWaitForever);
        if (refuse) return true;
        entered++;
        return false;
    }
    void Leave() override { left++; }
};

TEST(YEnvelopePresetTest, SavesRangesWithTwelveDecimalsAndThePointList) {
    YEnvelopeGraph graph;
    graph.Points().minX = -1.0;
    graph.Points().maxX = 2.5;
    // The ranges are set first because the end points take their x from them: the second lands on
    // 2.5.
    graph.Points().AddEndPoints(0.0, 1.0);
    CountingLock lock;
    graph.lock = &lock;
    YXmlItem preset;
    preset.SetName(YString("preset"));
    EXPECT_TRUE(graph.SavePreset(preset));
    EXPECT_EQ(Value(preset, "minx"), "-1.000000000000");
    EXPECT_EQ(Value(preset, "maxx"), "2.500000000000");
    EXPECT_EQ(Value(preset, "miny"), "0.000000000000");
    EXPECT_EQ(Value(preset, "maxy"), "1.000000000000");
    ASSERT_EQ(preset.ChildCount(), 2);
    EXPECT_EQ(Value(*preset.Child(1), "x"), "2.500000000000");
    EXPECT_EQ(lock.entered, 1);
    EXPECT_EQ(lock.left, 1);
}

TEST(YEnvelopePresetTest, LoadingKeepsTheEnvelopesRangesAndAnnouncesTheChange) {
    YEnvelopeGraph source;
    source.Points().AddEndPoints(0.0, 0.0);
    source.Points().Add(0.5, 1.0);
    // Add put the middle point at the end of the list, so the sort is needed to save it at index
    // 1, where the loaded list is checked.
    source.Points().Sort();
    YXmlItem preset;
    preset.SetName(YString("preset"));
    source.SavePreset(preset);

    YEnvelopeGraph target;
    target.Points().maxX = 2.0;
    target.Points().AddEndPoints(0.2, 0.2);
    int changes = 0;
    struct Counter : YEventTarget {
        int* count;
        void OnChanged(YOnNotifyParams*) { (*count)++; }
    } counter;
    counter.count = &changes;
    target.OnChange.AddHandler(&counter, &Counter::OnChanged);
    CountingLock lock;
    target.lock = &lock;
    EXPECT_TRUE(target.LoadPreset(preset));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lock.entered, 1);
    EXPECT_EQ(lock.left, 1);
    // The stored maxx of 1 is not taken over, while the two old points are replaced by the three
    // saved ones.
    EXPECT_EQ(target.Points().maxX, 2.0);
    ASSERT_EQ(target.Points().Count(), 3);
    EXPECT_EQ(target.Points().Point(1).x, 0.5);
    EXPECT_EQ(target.Points().Point(1).y, 1.0);
}

TEST(YEnvelopePresetTest, ALockThatCannotBeTakenTouchesNothing) {
    YEnvelopeGraph graph;
    graph.Points().AddEndPoints(0.5, 0.5);
    CountingLock lock;
    lock.refuse = true;
    graph.lock = &lock;
    YXmlItem preset;
    preset.SetName(YString("preset"));
    try {
        // A try block instead of EXPECT_THROW gives access to the exception's message.
        graph.SavePreset(preset);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(YString::CompareNoCase(e.Message(), 0, YString("Could not acquire mutex."), 0, 0x7FFFFFFF), 0);
    }
    EXPECT_EQ(preset.AttributeCount(), 0);
    EXPECT_THROW(graph.LoadPreset(preset), YException);
    EXPECT_EQ(graph.Points().Count(), 2);
    YDrawer style;
    YSharedContent* holder = nullptr;
    EXPECT_THROW(graph.CreatePreview(preset, holder, style), YException);
    EXPECT_EQ(holder, nullptr);
    // Three calls failed to enter, and Leave must not run for a lock that was never obtained.
    EXPECT_EQ(lock.left, 0);
}

}  // namespace
