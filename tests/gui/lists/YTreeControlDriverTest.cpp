#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/YModule.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/gui/lists/YTreeFixture.h"
#include "tests/support/YUiDriver.h"

// A tree loaded from its description in a headless window of the Mac
// backend, driven by the user interface driver.

using Flag = YControl::Flag;
using Strings = std::vector<std::string>;

namespace {

class TreeDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        YCarbon::Headless::Reset();
        auto* style = new ytreetest::TreeStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        windows = new YWindows(nullptr, style, new YWindowSystemCarbon());
        YGlobalWindows = windows;
        dialog = new YWindow(nullptr, YString("dialog"), YString("dialog"), 0);
        dialog->SetFlag(Flag::AutoDetectMinimalSize, false);
        dialog->SetFlag(Flag::KeepWindowSize, true);
        dialog->SetFlag(Flag::MoveToScreenCenter, false);
        dialog->sizex = 200;
        dialog->sizey = 120;
        YControl::GetWindowSystem()->SetWindowBounds(dialog, YRect{100, 100, 299, 219});
        // Rows of 20 in a client 110 x 80 from (20, 10): four rows shown.
        tree = ykit::Overlay(new YTreeControl(dialog, YString("tree")), 20, 10, 120, 80);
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
        dialog->Show();
        dialog->ActivateWindow();
        ui.Settle();
        log.seen.clear();
    }
    void TearDown() override {
        delete dialog;
        YGlobalWindows = nullptr;
        delete windows;
        YCarbon::Headless::Reset();
    }
    std::string Current() { return ytreetest::Name(tree->current); }

    struct Log : YEventTarget {
        void Selected(YOnNotifyParams*) { seen.push_back("select"); }
        void Expanded(YOnItemParams<YTreeControlItem*>* p) { seen.push_back("expand " + ytreetest::Name(p->item)); }
        std::vector<std::string> seen;
    };

    YWindows* windows = nullptr;
    YWindow* dialog = nullptr;
    YTreeControl* tree = nullptr;
    ytest::UiDriver ui;
    Log log;
};

}  // namespace

TEST_F(TreeDriverTest, ClicksKeysAndTheWheelMoveOpenAndClose) {
    ui.Click("dialog_tree");  // the middle: row 2
    EXPECT_EQ("A1", Current());
    ui.Key("down");
    EXPECT_EQ("A2", Current());
    ui.Key("end");
    EXPECT_EQ("C", Current());
    EXPECT_EQ("A1", ytreetest::Name(tree->firstVisible)) << "the page filled up to the last item";
    ui.Key("home");
    EXPECT_EQ("Root", Current());
    ui.Wheel("dialog_tree", -1);
    EXPECT_EQ("A", Current());
    ui.Key("return");
    ui.Key("space");
    EXPECT_EQ((Strings{"select", "select", "select", "select", "select", "expand A", "expand A"}), log.seen);
}
