/*
 * Drives the host synchronisation settings through a real panel in a test window. CreatePanel
 * builds the rows and the caption button from a YAudioPluginHostSync, user actions on them write
 * back into that object, and its OnChange event reaches the Counter, which shows whether handlers
 * were told.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/YAudioPluginHostSync.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YPanel.h"
#include "tests/support/YUiWindowTest.h"

namespace {

struct Counter : YEventTarget {
    int32 count = 0;
    void On(YOnNotifyParams*) { ++count; }
};

class HostSyncPanelTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        Place(20, 40, 500, 300);
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
        panel = new YPanel(window, YString("sync"), true);
        window->SetClientControl(panel);
        sync.OnChange.AddHandler(&changes, &Counter::On);
    }
    // Control ids are built from w, the panel's name and the row's own id, so this prefix must
    // match the name given in SetUp.
    YControl* Control(const char* id) { return ui.Find(std::string("w_sync_") + id); }

    YAudioPluginHostSync sync;
    YPanel* panel = nullptr;
    Counter changes;
};

}  // namespace

TEST_F(HostSyncPanelTest, StoredIndexesOutsideTheListsAreShownClampedAndWrittenBack) {
    // Entry i of the list reads as 2 to the power 7 - i: index 0 is 128, 9 is 1 / 4 and 14, the
    // last, is 1 / 128.
    struct Case {
        int32 stored;
        int32 shown;
        const char* text;
    } cases[] = {{20, 14, "1 / 128"}, {-3, 0, "128"}, {9, 9, "1 / 4"}};
    for (const Case& c : cases) {
        YPanel* one = new YPanel(window, YString("one"), true);
        sync.lengthRecord.enumeration.value = c.stored;
        sync.CreatePanel(one);
        EXPECT_EQ(sync.lengthRecord.enumeration.value, c.shown) << c.stored;
        EXPECT_EQ(ui.Text("w_one_synclength"), c.text) << c.stored;
        // Each round reuses the name, so the panel has to go before the next one is created, or
        // the lookup by id could meet two.
        delete one;
    }
    // Correcting a stored index while building the panel does not count as a change.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(HostSyncPanelTest, RowsAreEnabledOnlyWhileSynchronisationIsOnAndTheButtonNotifies) {
    sync.CreatePanel(panel);
    Open();
    for (const char* id : {"synclength", "synctype", "syncphase"}) {
        ASSERT_NE(Control(id), nullptr) << id;
        EXPECT_FALSE(Control(id)->IsEnabledInTree()) << id;
    }
    ASSERT_EQ(panel->captionButtons.count, 1);
    YCaptionButton* button = panel->captionButtons.items[0];
    EXPECT_EQ(button->flags, 0x27);
    // A click toggles the bound flag, then tells the handlers.
    button->StoreState(true);
    button->FireClicked(panel);
    EXPECT_EQ(sync.enabled, 1);
    for (const char* id : {"synclength", "synctype", "syncphase"})
        EXPECT_TRUE(Control(id)->IsEnabledInTree()) << id;
    EXPECT_GE(changes.count, 1);

    button->StoreState(false);
    button->FireClicked(panel);
    EXPECT_FALSE(Control("syncphase")->IsEnabledInTree());
}

TEST_F(HostSyncPanelTest, AChangedTypeUpdatesTheFactorAndNotifies) {
    // Synchronisation must be on before the wheel is turned, since the rows are disabled
    // otherwise.
    sync.enabled = 1;
    sync.CreatePanel(panel);
    Open();
    ui.Wheel("w_sync_synctype", 1);
    ui.Settle();
    EXPECT_EQ(sync.typeRecord.enumeration.value, 1);
    EXPECT_EQ(sync.noteFactor, 6.0);
    EXPECT_EQ(changes.count, 1);
    // At 120 beats per minute and 44100 samples per second a beat lasts 22050 samples, and 14700
    // is 4 / 6 of that.
    EXPECT_EQ(sync.GetPeriodSamples(120.0, 44100.0), 14700);
}
