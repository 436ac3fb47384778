/*
 * Exercises the directory edit and the dialog behind its "..." button on real folders in a
 * temporary sandbox. The fixture keeps the edit in a host window with a log on its OnNotify.
 * Choose queues the user's part, runs the button's handler and then handles pending events, after
 * which the tests compare the text, the folder the dialog opened on and the notification count.
 * Folder names in the edit are relative to its root, so the root itself is the empty text.
 */
#include <gtest/gtest.h>

#include "app/YEventTarget.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YDirectoryDialog.h"
#include "gui/dialogs/YDirectoryEdit.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/widgets/YEdit.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/support/YTestSupport.h"

using namespace ydialogtest;

namespace {

YString Path(const std::string& relative) { return YString::FromText((ytest::TempDir() + "/" + relative).c_str()); }

// A directory edit on the root "Library/Data" of the sandbox, which holds
// Presets/Mine, in a window of its own; counts its notifications.
class DirectoryEditTest : public DialogTest {
protected:
    void SetUp() override {
        // The base class starts the window system, so it goes before the host window is made.
        DialogTest::SetUp();
        YFile::CreatePath(Path("Library/Data/Presets/Mine"));
        host = new YControl(nullptr, YString("host"));
        YDialogWindowHelpers::CreateDialogWindow(host, nullptr, YString("Host"));
        control = new YDirectoryEdit(host, YString("folder"), Path("Library/Data"));
        control->OnNotify.AddHandler(&log, &NotifyLog::Notified);
    }
    void TearDown() override {
        // The edit was created as a child of host and gets no delete of its own.
        delete host;
        DialogTest::TearDown();
    }
    // Runs the "..." button; inside the dialog the open folder is read, then
    // pick (relative to the root, null: none) is selected and button pressed.
    void Choose(const char* pick, const char* button) {
        // Queued first, because OnSelect below stays in the dialog's modal loop until the button
        // is clicked.
        Then([this, pick, button] {
            auto* dialog = dynamic_cast<YDirectoryDialog*>(OpenDialog());
            ASSERT_NE(nullptr, dialog);
            opened = ykit::Ascii(dialog->tree->GetNodePath(dialog->tree->current));
            if (pick != nullptr)
                dialog->tree->SelectPath(YString(pick), false);
            Click(Find(dialog, button));
        });
        control->OnSelect(nullptr);
        windows->ProcessEvents();
    }
    // Hides the base fixture's static Text(content) inside this class.
    std::string Text() const { return ykit::Ascii(control->edit->GetText()); }

    YControl* host = nullptr;
    YDirectoryEdit* control = nullptr;
    // OnNotify is given its address; as a member it outlasts host, which TearDown deletes.
    NotifyLog log;
    std::string opened;
};

TEST_F(DirectoryEditTest, TheDialogOpensOnTheTextAndOkSetsTheChosenFolder) {
    struct Case {
        const char* pick;
        const char* button;
        const char* text;
        int notified;
    } cases[] = {
        {"Presets", "okbutton", "Presets", 1},
        {"", "okbutton", "", 1},  // the root itself
        {"Presets", "cancelbutton", "Presets/Mine", 0},
    };
    // In the third case Presets is selected but then cancelled, so the text stays Presets/Mine and
    // the count stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick + std::string(" ") + c.button);
        control->edit->SetText(YString("Presets/Mine"));
        // Cleared after SetText, so that a notification sent while the text is reset is not
        // counted.
        log.count = 0;
        Choose(c.pick, c.button);
        EXPECT_EQ("Presets/Mine", opened);
        EXPECT_EQ(c.text, Text());
        EXPECT_EQ(c.notified, log.count);
    }
}

TEST_F(DirectoryEditTest, AnUnknownTextOpensTheTreeAtItsStart) {
    // No such folder exists under the root, so the dialog opens at the empty path, and a pick made
    // from there still works.
    control->edit->SetText(YString("Nowhere/Else"));
    Choose("Presets/Mine", "okbutton");
    EXPECT_EQ("", opened);
    EXPECT_EQ("Presets/Mine", Text());
}

TEST_F(DirectoryEditTest, LoadStateTellsTheOwnerAtOnceEvenWhenTheTextIsTheSame) {
    control->edit->SetText(YString("Presets"));
    YXmlItem state;
    ASSERT_TRUE(control->SaveState(state));
    // Loads the very text the edit already holds; a notification that depended on a change would
    // leave the count at 0.
    control->LoadState(state);
    // No event processing in between: the handlers ran synchronously.
    EXPECT_EQ(1, log.count);
    EXPECT_EQ(control, log.sender);
    EXPECT_EQ("Presets", Text());
}

TEST_F(DirectoryEditTest, TheDialogHasItsTreeButtonsAndCustomArea) {
    // The last argument decides on the buttons: with true, ok and cancel exist and carry the modal
    // values 1 and 2; with false both pointers are null. Neither dialog is run here.
    YDirectoryDialog dialog(YString("dirs"), YString("Pick"), Path("Library/Data"), true);
    EXPECT_EQ(dialog.tree, Find(&dialog, "tree"));
    EXPECT_EQ(300, dialog.tree->minclientsizex);
    EXPECT_EQ(300, dialog.tree->minclientsizey);
    EXPECT_NE(nullptr, Find(&dialog, "custom"));
    EXPECT_EQ(1, dialog.buttons.ok->modalValue);
    EXPECT_EQ(2, dialog.buttons.cancel->modalValue);
    YDirectoryDialog bare(YString("bare"), YString("Pick"), Path("Library/Data"), false);
    EXPECT_EQ(nullptr, bare.buttons.ok);
    EXPECT_EQ(nullptr, bare.buttons.cancel);
}

}  // namespace
