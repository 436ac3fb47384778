/*
 * Opens the message boxes of YMessageBox and compares what they show and answer. A box call
 * returns only after the box has closed, so each test queues its steps first; they run inside the
 * modal loop and copy what they see, because the dialog is gone afterwards. One table covers the
 * asking and informing operations, and later tests look at parents, the cursor and failures. The
 * worker tests call from a second thread: the request is queued for the user-interface thread and
 * the worker waits for the answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "core/YException.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YMessageDialogWindow.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YPanel.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

// What one button shows and does.
struct ButtonFace {
    // "-" stands for a button without text.
    std::string text;
    // -1 stands for a button without a standard icon.
    int32 icon;
    int32 modalValue;
};

// What a shown box looked like.
struct Seen {
    std::string caption;
    // The numbers here and most of the flags start with values that no box is expected to show, so
    // a recording step that never ran makes the comparison fail.
    int32 pictureKind = -1;
    int32 picture = -1;
    std::vector<ButtonFace> buttons;
    int32 defaultIndex = -1;
    int32 focusedIndex = -1;
    uint8 captionFlags = 0xFF;
    bool closeOnEscape = true;
    bool resizable = true;
    bool neverAgain = false;
    uint8 messageAlignment = 0xFF;
    // Shown at least at the minimal size of its layout.
    bool fitsLayout = false;
};

class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The fixture holds the only reference. Tests check that the count is 1 again after a box
        // has closed.
        message = TextContent("Something happened.");
    }
    void TearDown() override {
        YSharedContent::Release(message);
        // Tests that do not create custom pass a null pointer here.
        YSharedContent::Release(custom);
        DialogTest::TearDown();
    }
    // Records the open box, then clicks its button at index.
    void RecordAndClick(int32 index) {
        // The step runs after this method has returned, so index is captured by value. The results
        // go into seen, which outlives the dialog.
        ui.Then([this, index] {
            auto* dialog = dynamic_cast<YMessageDialogWindow*>(OpenDialog());
            // This leaves only the step. The click below is still queued and has no button to hit.
            ASSERT_NE(nullptr, dialog);
            seen.caption = ykit::Ascii(dialog->captionText);
            auto* picture = static_cast<YStatic*>(Find(dialog, "Image"));
            seen.pictureKind = picture->content->data.imageKind;
            seen.picture = picture->content->data.imageValue.index;
            for (int32 i = 0; i < dialog->buttonCount; ++i) {
                YButton* b = dialog->buttons[i];
                const YContentData& face = b->content->data;
                // The flag decides whether there is text, not the string itself. An image of
                // another kind than a standard icon counts as no icon.
                seen.buttons.push_back({(face.flags & YContentData::kText) ? ykit::Ascii(face.text) : "-",
                                        face.imageKind == YContentData::kImageStdIcon ? face.imageValue.index : -1,
                                        b->modalValue});
                // If several buttons had the flag, the last one would be recorded.
                if (b->HasFlag(Flag::DefaultButton))
                    seen.defaultIndex = i;
                if (b->HasFocus())
                    seen.focusedIndex = i;
            }
            seen.captionFlags = dialog->captionFlags;
            seen.closeOnEscape = dialog->HasFlag(Flag::CloseOnEscape);
            seen.resizable = dialog->HasFlag(Flag::ResizableX) || dialog->HasFlag(Flag::ResizableY);
            seen.neverAgain = dialog->FindControl(YString("NeverAgain")) != nullptr;
            seen.messageAlignment = static_cast<YStatic*>(Find(dialog, "Info"))->content->data.alignment;
            // A new box is one pixel high, so a minimal height above 1 shows that the layout has
            // been measured. Only then does comparing the sizes mean anything.
            seen.fitsLayout = dialog->minimalSize.y > 1 && dialog->sizey >= dialog->minimalSize.y &&
                              dialog->sizex >= dialog->minimalSize.x;
        });
        // Button ids count from 1, indexes from 0.
        ui.ThenClick("messagebox_Button" + std::to_string(index + 1));
    }

    YSharedContent* message = nullptr;
    YSharedContent* custom = nullptr;
    Seen seen;
};

using Op = std::function<int32(YSharedContent* message, YSharedContent* custom)>;

// One operation with what its box must show. op makes the call with the fixture's two contents,
// click is the index of the button pressed meanwhile, and result is what op has to return;
// operations without an answer are wrapped to return 0. defaultIndex is also the button expected
// to have the focus.
struct Row {
    const char* name;
    Op op;
    const char* caption;
    int32 picture;
    std::vector<ButtonFace> buttons;
    int32 defaultIndex;
    int32 click;
    int32 result;
    bool neverAgain;
};

// Each call makes a new content with one reference, which the caller has to release. The index
// must be 0 to 9.
YSharedContent* Contents(int32 i) {
    static const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    YSharedContent* c = nullptr;
    YSharedContent::Create(c);
    c->data.SetText(YString(names[i]));
    return c;
}

const std::vector<ButtonFace> kYesNo = {{"Yes", YStdIcon::Ok, YModalValue::Yes},
                                        {"No", YStdIcon::Close, YModalValue::No}};

std::vector<Row> Rows() {
    // An empty caption makes each operation use its own, such as "Error" or "Question"; the table
    // expects those.
    const YString none;
    // The default passed to AskYesNoCancel is not a button index: 0 means No, the button at index
    // 1; 1 means Yes, at index 0; 2 means Cancel, at index 2. For AskYesNo true means Yes, and for
    // AskOkCancel false means Cancel.
    std::vector<Row> rows = {
        {"Error", [none](YSharedContent* m, YSharedContent*) { YMessageBox::Error(m, nullptr, none); return 0; },
         "Error", YStdBitmap::Exclamation, {{"Close", YStdIcon::Close, 1}}, 0, 0, 0, false},
        {"Information",
         [none](YSharedContent* m, YSharedContent*) { YMessageBox::Information(m, nullptr, none); return 0; },
         "Information", YStdBitmap::Notice, {{"-", YStdIcon::Ok, 1}}, 0, 0, 0, false},
        {"InformationWithBitmap",
         [none](YSharedContent* m, YSharedContent*) {
             // Without a bitmap the box falls back to the standard notice picture, as the row
             // expects.
             YMessageBox::InformationWithBitmap(m, none, nullptr, nullptr);
             return 0;
         },
         "Information", YStdBitmap::Notice, {{"-", YStdIcon::Ok, 1}}, 0, 0, 0, false},
        {"InfoWithButton",
         [none](YSharedContent* m, YSharedContent* c) {
             YMessageBox::InfoWithButton(m, c, nullptr, none);
             return 0;
         },
         "Info", YStdBitmap::Question, {{"custom", -1, 1}}, 0, 0, 0, false},
        {"AskYesNo yes default",
         [none](YSharedContent* m, YSharedContent*) { return int32(YMessageBox::AskYesNo(m, nullptr, true, none)); },
         "Question", YStdBitmap::Question, kYesNo, 0, 0, 1, false},
        {"AskYesNo no default",
         [none](YSharedContent* m, YSharedContent*) { return int32(YMessageBox::AskYesNo(m, nullptr, false, none)); },
         "Question", YStdBitmap::Question, kYesNo, 1, 1, 0, false},
        {"AskYesNoNeverAgain",
         [none](YSharedContent* m, YSharedContent*) {
             // Starts as true to show that the box clears it when it is left unticked; otherwise
             // the result would be 11 instead of 1.
             bool never = true;
             return int32(YMessageBox::AskYesNoNeverAgain(m, never, nullptr, true, none)) + (never ? 10 : 0);
         },
         "Question", YStdBitmap::Question, kYesNo, 0, 0, 1, true},
        {"AskYesNoCancel default 0",
         [none](YSharedContent* m, YSharedContent*) { return YMessageBox::AskYesNoCancel(m, nullptr, 0, none); },
         "Question", YStdBitmap::Question,
         {{"Yes", YStdIcon::Ok, 3}, {"No", YStdIcon::Close, 4}, {"Cancel", YStdIcon::Cancel, 2}}, 1, 0, 3, false},
        {"AskYesNoCancel default 1",
         [none](YSharedContent* m, YSharedContent*) { return YMessageBox::AskYesNoCancel(m, nullptr, 1, none); },
         "Question", YStdBitmap::Question,
         {{"Yes", YStdIcon::Ok, 3}, {"No", YStdIcon::Close, 4}, {"Cancel", YStdIcon::Cancel, 2}}, 0, 1, 4, false},
        {"AskYesNoCancel default 2",
         [none](YSharedContent* m, YSharedContent*) { return YMessageBox::AskYesNoCancel(m, nullptr, 2, none); },
         "Question", YStdBitmap::Question,
         {{"Yes", YStdIcon::Ok, 3}, {"No", YStdIcon::Close, 4}, {"Cancel", YStdIcon::Cancel, 2}}, 2, 2, 2, false},
        {"AskOkCancel",
         [none](YSharedContent* m, YSharedContent*) { return YMessageBox::AskOkCancel(m, nullptr, false, none); },
         "Question", YStdBitmap::Question, {{"Ok", YStdIcon::Ok, 1}, {"Cancel", YStdIcon::Cancel, 2}}, 1, 0, 1,
         false},
        {"AskTwoButtons",
         [none](YSharedContent* m, YSharedContent* c) {
             // Both buttons share one content, so two references are taken and both have to be
             // given back. The answer is the position counted from 1.
             return YMessageBox::AskTwoButtons(m, c, c, nullptr, 0, none);
         },
         "Question", YStdBitmap::Question, {{"custom", -1, 1}, {"custom", -1, 2}}, 0, 1, 2, false},
    };
    // Ten contents give eight buttons; the eighth answers 8.
    std::vector<ButtonFace> eight;
    static const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
    // The expected buttons: number i has no icon and answers i + 1.
    for (int32 i = 0; i < 8; ++i)
        eight.push_back({names[i], -1, i + 1});
    rows.push_back({"AskChoice",
                    [none](YSharedContent* m, YSharedContent*) {
                        // The list is built on every run and belongs to the caller.
                        YList<YSharedContent*> list;
                        for (int32 i = 0; i < 10; ++i)
                            list.Add(Contents(i));
                        // Default index 3 is the button "four". The row clicks index 7, which
                        // gives 8.
                        int32 r = YMessageBox::AskChoice(m, list, nullptr, 3, none);
                        // All ten are released, including the two that got no button.
                        for (int32 i = 0; i < list.count; ++i)
                            YSharedContent::Release(list.items[i]);
                        return r;
                    },
                    "Question", YStdBitmap::Question, eight, 3, 7, 8, false});
    return rows;
}

}  // namespace

TEST_F(MessageBoxTest, EveryOperationShowsItsCaptionPictureAndButtonsAndAnswersTheClickedOne) {
    // One content serves all rows, so a reference lost in one row would be noticed at once by the
    // count below.
    custom = TextContent("custom");
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // The buttons are appended while recording, so those of the row before must be cleared
        // first.
        seen = Seen();
        RecordAndClick(row.click);
        // The box opens, is recorded and is clicked inside this call; seen is filled only when it
        // returns.
        EXPECT_EQ(row.result, row.op(message, custom));
        EXPECT_EQ(row.caption, seen.caption);
        EXPECT_EQ(YContentData::kImageStdBitmap, seen.pictureKind);
        EXPECT_EQ(row.picture, seen.picture);
        // Stops here on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(row.buttons.size(), seen.buttons.size());
        for (size_t i = 0; i < row.buttons.size(); ++i) {
            EXPECT_EQ(row.buttons[i].text, seen.buttons[i].text) << i;
            EXPECT_EQ(row.buttons[i].icon, seen.buttons[i].icon) << i;
            EXPECT_EQ(row.buttons[i].modalValue, seen.buttons[i].modalValue) << i;
        }
        EXPECT_EQ(row.defaultIndex, seen.defaultIndex);
        EXPECT_EQ(row.defaultIndex, seen.focusedIndex);
        EXPECT_EQ(0, seen.captionFlags);
        EXPECT_FALSE(seen.closeOnEscape);
        EXPECT_FALSE(seen.resizable);
        EXPECT_EQ(row.neverAgain, seen.neverAgain);
        EXPECT_EQ(YAlignment::CenterCenter, seen.messageAlignment);
        EXPECT_TRUE(seen.fitsLayout);
        // The box is gone, and the caller's content is as it was.
        EXPECT_EQ(nullptr, OpenDialog());
        // With the count back at 1 the box has dropped its references. The alignment is still
        // LeftTop although the message was shown centred, so the box must not centre it in the
        // shared content.
        EXPECT_EQ(1, message->count.load());
        EXPECT_EQ(YAlignment::LeftTop, message->data.alignment);
        EXPECT_EQ(1, custom->count.load());
        EXPECT_EQ(YAlignment::LeftTop, custom->data.alignment);
    }
}

TEST_F(MessageBoxTest, AGivenCaptionIsShownAsItStands) {
    RecordAndClick(0);
    YMessageBox::Error(message, nullptr, YString("Setup"));
    EXPECT_EQ("Setup", seen.caption);
}

TEST_F(MessageBoxTest, TheNeverAgainBoxReportsItsStateWhenTicked) {
    // This step sees the check box before the queued click ticks it.
    ui.Then([this] {
        EXPECT_EQ("Never show this window again.", ui.Text("messagebox_NeverAgain"));
        EXPECT_EQ(0, static_cast<YCheckBox&>(ui.Get("messagebox_NeverAgain")).GetState());
    });
    ui.ThenClick("messagebox_NeverAgain").ThenClick("messagebox_Button2");
    bool never = false;
    // The tick is reported even though the answer is No.
    EXPECT_FALSE(YMessageBox::AskYesNoNeverAgain(message, never, nullptr, true, YString()));
    EXPECT_TRUE(never);
}

TEST_F(MessageBoxTest, ADefaultIndexOutOfRangeLeavesNoDefaultButton) {
    // Two buttons have the indexes 0 and 1, so these are the nearest values outside on either
    // side.
    for (int32 index : {-1, 2}) {
        YMessageDialogWindow dialog(nullptr, YString("x"), message, nullptr, 2, index);
        for (int32 i = 0; i < 2; ++i) {
            EXPECT_FALSE(dialog.buttons[i]->HasFlag(Flag::DefaultButton));
            EXPECT_FALSE(dialog.buttons[i]->HasFocus());
        }
    }
}

TEST_F(MessageBoxTest, TheBoxIsAChildWindowOfTheParentsWindowAQuarterOfTheScreenWide) {
    // An available width of 1003 pixels.
    YCarbon::Headless::SetScreen(YCarbon::Rect{20, 22, 1022, 700});
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    YPanel panel(&main, YString("panel"), false);
    // The parent given is a panel, but the box has to attach to the window that contains it.
    YMessageDialogWindow dialog(&panel, YString("x"), message, nullptr, 1, 0);
    EXPECT_EQ(&main, dialog.parentWindow);
    // The screen rectangle includes both edges: 1022 - 20 + 1 = 1003, and 1003 / 4 is 250 in whole
    // numbers.
    EXPECT_EQ(250, dialog.sizex);
    // The height stays at one pixel until a layout sets it.
    EXPECT_EQ(1, dialog.sizey);
}

TEST_F(MessageBoxTest, TheForcedCursorIsClearedWhileTheBoxRunsAndRestoredAfterAnException) {
    windows->cursorOverride = YStdCursor::Wait;
    int32 during = 0;
    // The step runs inside the box's modal loop, so it sees the cursor setting as it is while the
    // box is open.
    Then([&] {
        during = windows->cursorOverride;
        // A failure inside the modal run reaches the caller.
        throw YException(YString(), YString("boom"), YException::kGeneral);
    });
    EXPECT_THROW(YMessageBox::Information(message, nullptr, YString()), YException);
    EXPECT_EQ(nullptr, OpenDialog());
    // -1 means that no cursor is forced.
    EXPECT_EQ(-1, during);
    EXPECT_EQ(YStdCursor::Wait, windows->cursorOverride);
}

// --- Boxes asked for by worker threads ---------------------------------------------

TEST_F(MessageBoxTest, AWorkersInformationBoxIsAnsweredWhileTheWorkerWaits) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    // Written by the worker and read by the user-interface thread while both run, hence atomic.
    std::atomic<bool> returned{false};
    std::thread worker;
    // The worker is started from a step, so main's modal run is already under way. It serves the
    // worker's request, and EndModal cannot come before the run it is to end.
    Then([&] {
        worker = std::thread([&] {
            YMessageBox::Information(message, &main, YString());
            returned = true;
            main.EndModal(1);
        });
    });
    WhenBoxOpens([&](YMessageDialogWindow* dialog) {
        // The box is open, so the worker must still be inside its call.
        EXPECT_FALSE(returned.load());
        EXPECT_EQ(&main, dialog->parentWindow);
        Click(dialog->buttons[0]);
    });
    EXPECT_EQ(1, main.ShowModal(nullptr));
    // Joining has to wait until the modal run is over: the worker needs this thread to answer its
    // box, and joining earlier would block both.
    worker.join();
    EXPECT_TRUE(returned.load());
}

TEST_F(MessageBoxTest, AWorkersQuestionGetsTheAnswerTheUserClicked) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    std::atomic<int32> answers{0};
    // A plain bool is enough, as it is read only after join.
    bool yes = false;
    std::thread worker;
    Then([&] {
        worker = std::thread([&] {
            // The default is No and the click goes to Yes, so true can only come from the click.
            yes = YMessageBox::AskYesNo(message, &main, false, YString());
            main.EndModal(1);
        });
    });
    WhenBoxOpens([&](YMessageDialogWindow* dialog) {
        ++answers;
        Click(dialog->buttons[0]);
    });
    EXPECT_EQ(1, main.ShowModal(nullptr));
    worker.join();
    EXPECT_TRUE(yes);
    // The question must be put once, not again for the same request.
    EXPECT_EQ(1, answers.load());
}

TEST_F(MessageBoxTest, ARequestPendingWhenTheWindowManagerGoesEndsAsClosed) {
    int32 result = -1;
    // No modal run is started in this test, so the request stays in the queue. The default passed
    // here is Ok, which differs from the result expected at the end.
    std::thread worker([&] { result = YMessageBox::AskOkCancel(message, nullptr, true, YString()); });
    // The user-interface thread never serves the queue; it shuts down.
    while (windows->QueuedCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above waits until the request is queued; otherwise the worker might still be on its
    // way to a manager that is gone. The global pointer is cleared first, so that it does not
    // refer to a deleted object.
    YGlobalWindows = nullptr;
    delete windows;
    // The fixture's own pointer must not keep pointing to the deleted manager either.
    windows = nullptr;
    // Returns only if deleting the manager woke the waiting worker.
    worker.join();
    EXPECT_EQ(YModalValue::Cancel, result);
}

TEST_F(MessageBoxTest, AFailureOfAWorkersBoxReachesTheWorker) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    std::string caught;
    std::thread worker;
    Then([&] {
        worker = std::thread([&] {
            YList<YSharedContent*> none;
            try {
                // An empty list is refused with an exception. It has to be caught within the
                // thread, since one that leaves a thread function ends the program.
                YMessageBox::AskChoice(message, none, &main, 0, YString());
            } catch (const YException& e) {
                caught = ykit::Ascii(e.Message());
            }
            // Placed after the try block, so main's run ends whether or not the exception came.
            main.EndModal(1);
        });
    });
    EXPECT_EQ(1, main.ShowModal(nullptr));
    worker.join();
    EXPECT_EQ("A choice needs at least one button.", caught);
}

// What an edit calls when the clipboard fails.
void YShowErrorMessage(YControl* parent, const YString& message);

TEST_F(MessageBoxTest, TheEditsErrorServiceShowsAnErrorBox) {
    std::string shown;
    ui.Then([&] {
        auto* dialog = dynamic_cast<YMessageDialogWindow*>(OpenDialog());
        ASSERT_NE(nullptr, dialog);
        // Caption and text are joined to check both in one comparison.
        shown = ykit::Ascii(dialog->captionText) + ": " + ui.Text("messagebox_Info");
    });
    ui.ThenClick("messagebox_Button1");
    YShowErrorMessage(nullptr, YString("Could not copy."));
    EXPECT_EQ("Error: Could not copy.", shown);
}

TEST_F(MessageBoxTest, AWindowThatConfirmsClosingAsksWithTheYesNoBox) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    // With this flag a close request opens the question first, and only Yes lets it through.
    main.SetFlag(Flag::ConfirmClose, true);
    std::string question;
    bool yesIsDefault = false;
    bool openAfterNo = false;
    // Escape closes the window, once the question allows it.
    ui.ThenKey("Escape").ThenWaitForWindow("messagebox").Then([&] {
        question = ui.Text("messagebox_Info");
        yesIsDefault = ui.Get("messagebox_Button1").HasFlag(Flag::DefaultButton);
    });
    // The false makes the step wait until the box is gone, so the flag is read after the answer No
    // has taken effect.
    ui.ThenClick("messagebox_Button2").ThenWaitForWindow("messagebox", false).Then([&] {
        openAfterNo = main.HasFlag(Flag::WindowOpen);
    });
    // The second Escape has to ask again; this time Yes closes the window.
    ui.ThenKey("Escape").ThenWaitForWindow("messagebox").ThenClick("messagebox_Button1");
    // A window closed by Escape reports Cancel.
    EXPECT_EQ(YModalValue::Cancel, main.ShowModal(nullptr));
    EXPECT_EQ("Are you sure you want to close the application?", question);
    EXPECT_TRUE(yesIsDefault);
    EXPECT_TRUE(openAfterNo);
}

TEST_F(MessageBoxTest, InformationWithABitmapShowsTheCallersBitmap) {
    YBitmap bitmap;
    YContentData picture;
    ui.Then([&] {
        const YContentData& shown = static_cast<YStatic&>(ui.Get("messagebox_Image")).content->data;
        // The pointer is copied out while the box exists. Any other kind of image gives null, so
        // the comparison at the end fails for it.
        picture.SetBitmap(shown.imageKind == YContentData::kImageBitmap ? shown.imageValue.bitmap : nullptr);
    });
    ui.ThenClick("messagebox_Button1");
    YMessageBox::InformationWithBitmap(message, YString(), &bitmap, nullptr);
    // The box must show the very bitmap it was given, not a copy.
    EXPECT_EQ(&bitmap, picture.imageValue.bitmap);
}
