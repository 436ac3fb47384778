/*
 * Drives the text-entry dialog the way a user would and checks what its caller gets back. Steps
 * queued on ui run while the modal Execute is looping, so a test queues its typing and clicks
 * first and calls Execute last. What a step sees in the open dialog is copied into fixture
 * members, since the dialog is out of reach once Execute has returned. The prompt content is one
 * reference that the fixture holds from SetUp to TearDown.
 */
#include <gtest/gtest.h>

#include "core/YEnumNames.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

class EditTextDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        prompt = TextContent("Enter new style name");
    }
    void TearDown() override {
        YSharedContent::Release(prompt);
        DialogTest::TearDown();
    }
    // Null when the open dialog is of another type, so callers test the result before use.
    YEditTextDialog* Open() { return dynamic_cast<YEditTextDialog*>(OpenDialog()); }
    // Types the text into the open dialog's edit (its whole text selected),
    // then clicks the button.
    void TypeAndClick(const std::string& typed, const char* button) {
        // Captured by value: the step runs after this function has returned, when the caller's
        // string may be gone.
        ui.Then([typed] {
            for (char c : typed) {
                // Byte 127 in the text stands for the Backspace key; other bytes are typed one at
                // a time.
                if (c == 127)
                    YWindowAutomation::PressKey("Backspace");
                else
                    YWindowAutomation::TypeText(YString(std::string(1, c).c_str()));
            }
        });
        // Read between the typing and the click, because the click closes the dialog and its edit
        // with it.
        ui.Then([this] {
            YEdit& edit = static_cast<YEdit&>(ui.Get("edittext_Editor"));
            shown = ykit::Ascii(edit.GetText());
            display = edit.GetDisplayText();
        });
        ui.ThenClick(std::string("edittext_") + button);
    }
    // Returns only after the dialog has closed, so the steps that close it must be queued before
    // the call.
    bool Execute(YString& text, bool withCancel, const char* caption, bool password) {
        return YEditTextDialog::Execute(prompt, text, withCancel, nullptr, YString(caption), nullptr, password);
    }

    YSharedContent* prompt = nullptr;
    std::string shown;
    YString display;
};

}  // namespace

TEST_F(EditTextDialogTest, TheDialogShowsThePromptTheWholeTextSelectedAndIconButtons) {
    ui.Then([this] {
        YEditTextDialog* dialog = Open();
        // A failed ASSERT leaves this lambda, not the test, but it keeps the lines below from
        // using a null dialog.
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ("Enter new style name", Text(static_cast<YStatic*>(Find(dialog, "Info"))->content));
        auto* edit = static_cast<YEdit*>(Find(dialog, "Editor"));
        EXPECT_TRUE(edit->HasFocus());
        int32 first = 0;
        int32 last = 0;
        edit->GetSelection(first, last);
        EXPECT_EQ(0, first);
        // The end is inclusive: "New name" has 8 characters, so a full selection runs from 0 to 7.
        EXPECT_EQ(7, last);
        auto* ok = static_cast<YButton*>(Find(dialog, "Ok"));
        EXPECT_TRUE(ok->HasFlag(Flag::DefaultButton));
        EXPECT_EQ(0, ok->content->data.flags & YContentData::kText);
        EXPECT_EQ(YStdIcon::Ok, ok->content->data.imageValue.index);
        auto* cancel = static_cast<YButton*>(Find(dialog, "Cancel"));
        EXPECT_EQ(YStdIcon::Cancel, cancel->content->data.imageValue.index);
        EXPECT_EQ(YModalValue::Cancel, cancel->modalValue);
        EXPECT_EQ("Style", ykit::Ascii(dialog->captionText));
        EXPECT_NE(0, dialog->captiontype);
        EXPECT_TRUE(dialog->HasFlag(Flag::ResizableX));
        // The caption buttons of a new window; help goes for want of help.
        EXPECT_EQ(7, dialog->captionFlags);
    });
    ui.ThenClick("edittext_Ok");
    YString text("New name");
    EXPECT_TRUE(Execute(text, true, "Style", false));
    EXPECT_EQ("New name", ykit::Ascii(text));
    // The dialog has given back any reference it took; the fixture's own is the one left.
    EXPECT_EQ(1, prompt->count.load());
}

TEST_F(EditTextDialogTest, OkReturnsWhatWasTypedAndCancelLeavesTheText) {
    const struct {
        const char* typed;
        const char* button;
        bool result;
        const char* text;
    } cases[] = {
        {"Folder", "Ok", true, "Folder"},
        {"Folder", "Cancel", false, "old"},
        // Typing over the selected text, then deleting it, leaves an empty text.
        {"x\x7f", "Ok", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TypeAndClick(c.typed, c.button);
        // A fresh "old" for each case makes an untouched text distinguishable from a typed or
        // emptied one.
        YString text("old");
        EXPECT_EQ(c.result, Execute(text, true, "", false));
        EXPECT_EQ(c.text, ykit::Ascii(text));
    }
}

TEST_F(EditTextDialogTest, APasswordShowsDotsAndReturnsTheTypedText) {
    TypeAndClick("pw1", "Ok");
    YString text;
    EXPECT_TRUE(Execute(text, true, "", true));
    EXPECT_EQ("pw1", ykit::Ascii(text));
    EXPECT_EQ("pw1", shown);
    // Masking touches the display text alone: three typed characters give three dots, while
    // GetText still yields "pw1".
    ASSERT_EQ(3, display.Length());
    for (int32 i = 0; i < 3; ++i)
        EXPECT_EQ(char16(0x25CF), display[i]);
}

TEST_F(EditTextDialogTest, WithoutCancelTheCloseBoxOfACaptionedWindowStillCancels) {
    ui.Then([this] {
        YEditTextDialog* dialog = Open();
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(nullptr, dialog->cancelButton);
        EXPECT_EQ(nullptr, dialog->FindControl(YString("Cancel")));
    });
    // Typed before the close, so that "kept" below proves the input was dropped and not merely
    // absent.
    ui.Then([] { YWindowAutomation::TypeText(YString("changed")); });
    ui.Then([this] {
        YCarbon::Headless::ClickCloseBox(
            static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(Open())));
    });
    YString text("kept");
    EXPECT_FALSE(Execute(text, false, "Rename", false));
    EXPECT_EQ("kept", ykit::Ascii(text));
}

TEST_F(EditTextDialogTest, AnEmptyCaptionGivesAWindowWithoutACaptionBar) {
    YString text;
    // Built but not run: the caption type is already settled by the constructor.
    YEditTextDialog dialog(nullptr, prompt, text, false, YString(), nullptr, false);
    EXPECT_EQ(0, dialog.captiontype);
}

TEST_F(EditTextDialogTest, TheCallersFilterDecidesWhatCanBeTyped) {
    // The filter drops the "a", and the first digit replaces the selected "0", so the result is 42
    // and not 042.
    TypeAndClick("4a2", "Ok");
    YString text("0");
    EXPECT_TRUE(YEditTextDialog::Execute(prompt, text, true, nullptr, YString(), &YCharFilter::IntegerFilter, false));
    EXPECT_EQ("42", ykit::Ascii(text));
}
