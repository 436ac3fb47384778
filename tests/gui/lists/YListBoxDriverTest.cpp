/*
 * Drives a multi-selection list box through a real window and the input queue, where the other
 * list box tests hand messages straight to the control. SetUp starts the windows, fills the box
 * and lets the interface settle. The test then sends one input after another, each building on the
 * row the last one left current.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/YModule.h"
#include "gui/lists/YListBox.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/gui/lists/YListFixture.h"
#include "tests/support/YUiWindowTest.h"

// A list box in a headless window of the Mac backend, driven by the user
// interface driver: clicks, keys and the wheel arrive as posted input.

using Flag = YControl::Flag;
using Strings = std::vector<std::string>;

namespace {

class ListDriverTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        // The style gets its renderer before StartWindows takes it over.
        auto* style = new ylisttest::ListStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        StartWindows(style);
        window = NewWindow("dialog", "dialog", 100, 100, 200, 120);
        // Six rows of 20 in a client 110 x 80 from (20, 10): rows 0..3 shown.
        list = ykit::Overlay(new YListBox(window, YString("list")), 20, 10, 120, 80);
        // A fixed width of 10 for the scroll bar turns the box of 120 into a client of 110. With
        // automatic sizing the width would not be pinned.
        list->scrollBar->minclientsizex = 10;
        list->scrollBar->SetFlag(Flag::AutoDetectMinimalSize, false);
        list->SetFlag(Flag::TabStop, true);
        list->SetOption(YListBoxFlags::MultiSelect, true);
        for (int i = 0; i < 6; ++i) {
            YListBoxItem* item = new YListBoxItem();
            item->content->data.SetObject(new ylisttest::FixedHeight(10), true);
            list->AddItem(item);
        }
        list->OnSelect.AddHandler(&log, &Log::Selected);
        window->Show();
        window->ActivateWindow();
        ui.Settle();
        // Forgets the events posted while the window was shown and activated, so the log counts
        // only the test's own input.
        log.seen.clear();
    }
    std::string Selected() {
        std::string bits;
        for (int32 i = 0; i < list->GetCount(); ++i)
            bits += (list->GetItem(i)->flags & YListItemFlags::Selected) != 0 ? '1' : '0';
        return bits;
    }

    struct Log : YEventTarget {
        void Selected(YOnNotifyParams*) { seen.push_back("select"); }
        std::vector<std::string> seen;
    };

    YListBox* list = nullptr;
    Log log;
};

}  // namespace

// The click lands 40 pixels down, and 40 / 20 is row 2. End goes to row 5, and with four rows
// shown the top becomes 5 - 4 + 1 = 2. The five logged events are the click, Down, End, the wheel
// and cmd+a, one for each input.
TEST_F(ListDriverTest, ClicksKeysAndTheWheelMoveTheSelection) {
    ui.Click("dialog_list");  // the middle: row 2
    EXPECT_EQ(2, list->current);
    EXPECT_EQ("001000", Selected());
    ui.Key("Down");
    EXPECT_EQ(3, list->current);
    EXPECT_EQ("000100", Selected());
    ui.Key("End");
    EXPECT_EQ(5, list->current);
    EXPECT_EQ(2, list->topIndex) << "scrolled into view";
    ui.Wheel("dialog_list", 1);
    EXPECT_EQ(4, list->current) << "a notch up moves one item toward the start";
    ui.Key("cmd+a");
    EXPECT_EQ("111111", Selected());
    EXPECT_EQ((Strings{"select", "select", "select", "select", "select"}), log.seen);
}
