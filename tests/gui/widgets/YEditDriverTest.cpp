/*
 * Works edits as a user would, by clicks and named keys, and then reads back their texts and
 * cursor fields. Each test places its controls, calls Open, and only then uses the driver, which
 * addresses a control by its id after "w_".
 */
#include <gtest/gtest.h>

#include "gui/widgets/YEdit.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// Edits in a window of the default style, typed into through the UI driver
// and the headless window system.

using EditDriverTest = ytest::UiWindowTest;

TEST_F(EditDriverTest, TypingEditingAndTheClipboardByKeys) {
    YEdit* name = ykit::Overlay(new YEdit(window, YString("name"), YString()), 20, 20, 200, 24);
    ykit::Overlay(new YEdit(window, YString("other"), YString()), 20, 60, 200, 24);
    name->SetMaxLength(8);
    Open();
    ui.Type("w_name", "Ada Lovelace");
    EXPECT_EQ("Ada Love", ui.Text("w_name"));  // the limit
    // Backspace leaves "Ada Lov", Left steps before the v and Delete removes it.
    ui.Key("Backspace");
    ui.Key("Left");
    ui.Key("Delete");
    EXPECT_EQ("Ada Lo", ui.Text("w_name"));
    ui.Key("cmd+a");
    ui.Key("cmd+c");
    ui.Click("w_other");
    ui.Key("cmd+v");
    // The second paste goes in after the first. Its twelve characters fit because the limit of 8
    // belongs to the other edit.
    ui.Key("cmd+v");
    EXPECT_EQ("Ada LoAda Lo", ui.Text("w_other"));
    EXPECT_EQ("Ada Lo", ui.Text("w_name"));
}

TEST_F(EditDriverTest, AReadOnlyMultiLineEditShowsALicenceButTakesNoTyping) {
    YMultiLineEdit* licence = ykit::Overlay(
        new YMultiLineEdit(window, YString("licence"), YString::FromText("First line\nSecond line\n\nEnd")), 20, 20,
        300, 120);
    licence->SetReadOnly(true);
    licence->SetWrapLines(true);
    Open();
    ui.Type("w_licence", "x");
    ui.Key("Return");
    EXPECT_EQ("First line\nSecond line\n\nEnd", ui.Text("w_licence"));
    EXPECT_EQ(4, licence->Lines.count);
    // The keys still move and select.
    ui.Key("cmd+a");
    EXPECT_EQ(0, licence->SelectionAnchor);
    // The lines start at 0, 11, 23 and 24, and the text is 27 long. Down from 0 therefore reaches
    // 11, and Shift+Down reaches the empty line at 23.
    EXPECT_EQ(27, licence->SelectionEnd);
    licence->SetCursorPosition(0);
    licence->ClearSelection();
    ui.Key("Down");
    ui.Key("shift+Down");
    EXPECT_EQ(23, licence->CursorPos);
    EXPECT_EQ(11, licence->SelectionAnchor);
    EXPECT_EQ(23, licence->SelectionEnd);
}
