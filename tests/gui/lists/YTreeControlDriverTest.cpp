/*
 * Drives a tree control through a real window with simulated clicks, keys and wheel turns, and
 * checks the item that becomes current and the notifications sent. SetUp builds the window, loads
 * the items from XML, hooks the log to the tree's events and shows the window. The test is one
 * continuous session, so each step starts from the item and scroll position the previous one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/YModule.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/gui/lists/YTreeFixture.h"
#include "tests/support/YUiWindowTest.h"

// A tree loaded from its description in a headless window of the Mac
// backend, driven by the user interface driver.

using Flag = YControl::Flag;
using Strings = std::vector<std::string>;

namespace {

class TreeDriverTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        auto* style = new ytreetest::TreeStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        StartWindows(style);
        window = NewWindow("dialog", "dialog", 100, 100, 200, 120);
        // Rows of 20 in a client 110 x 80 from (20, 10): four rows shown.
        tree = ykit::Overlay(new YTreeControl(window, YString("tree")), 20, 10, 120, 80);
        // Pins the bar's width, so that 120 less 10 leaves the client 110 wide.
        tree->scrollBar->minclientsizex = 10;
        tree->scrollBar->SetFlag(Flag::AutoDetectMinimalSize, false);
        tree->SetFlag(Flag::TabStop, true);
        YXmlItem description;
        ytreetest::Parse(description,
                         "<treecontrol><item text=\"Root\"><item text=\"A\"><item text=\"A1\"/><item text=\"A2\"/>"
                         "</item><item text=\"B\" open=\"0\"><item text=\"B1\"/></item><item text=\"C\"/></item>"
                         "</treecontrol>");
        tree->LoadFromXml(description);
        tree->OnSelect.AddHandler(&log, &Log::Selected);
        tree->OnExpand.AddHandler(&log, &Log::Expanded);
        window->Show();
        window->ActivateWindow();
        ui.Settle();
        // Drops whatever loading, showing and activating reported, so the log starts with the
        // first click.
        log.seen.clear();
    }
    std::string Current() { return ytreetest::Name(tree->current); }

    // Keeps both kinds of notification in one list, which preserves their order. Only the expand
    // event names its item.
    struct Log : YEventTarget {
        void Selected(YOnNotifyParams*) { seen.push_back("select"); }
        void Expanded(YOnItemParams<YTreeControlItem*>* p) { seen.push_back("expand " + ytreetest::Name(p->item)); }
        std::vector<std::string> seen;
    };

    YTreeControl* tree = nullptr;
    Log log;
};

}  // namespace

TEST_F(TreeDriverTest, ClicksKeysAndTheWheelMoveOpenAndClose) {
    ui.Click("dialog_tree");  // the middle: row 2
    EXPECT_EQ("A1", Current());
    ui.Key("down");
    EXPECT_EQ("A2", Current());
    // B is closed, so six items are displayed and C has index 5; four rows ending there start at
    // index 2, A1.
    ui.Key("end");
    EXPECT_EQ("C", Current());
    EXPECT_EQ("A1", ytreetest::Name(tree->firstVisible)) << "the page filled up to the last item";
    ui.Key("home");
    EXPECT_EQ("Root", Current());
    ui.Wheel("dialog_tree", -1);
    EXPECT_EQ("A", Current());
    // Return closes A and space opens it again. Both report the same event, after one select each
    // from click, down, end, home and wheel.
    ui.Key("return");
    ui.Key("space");
    EXPECT_EQ((Strings{"select", "select", "select", "select", "select", "expand A", "expand A"}), log.seen);
}
