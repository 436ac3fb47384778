/*
 * Checks that a menu is set up as a captionless window of its own, and that losing the activation
 * ends its modal run with the result 2.
 */
#include <gtest/gtest.h>

#include "core/YEnumNames.h"
#include "gui/lists/YWindowMenu.h"
#include "gui/window/YControlMessage.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using WindowMenuTest = ytest::UiWindowTest;
using Flag = YControl::Flag;

TEST_F(WindowMenuTest, APopupWindowWithoutCaptionThatActivatesOnAnyPointer) {
    YWindowMenu menu(YString("popup"));
    EXPECT_EQ(YControlType::Menu, menu.controltype);
    EXPECT_EQ(YCaptionType::None, menu.captiontype);
    EXPECT_EQ(1, menu.captionFlags);
    EXPECT_FALSE(menu.HasFlag(Flag::MoveToScreenCenter));
    EXPECT_FALSE(menu.HasFlag(Flag::AutoSaveState));
    EXPECT_TRUE(menu.HasFlag(Flag::ActivateOnAnyPointer));
    EXPECT_TRUE(menu.IsWindow());
    EXPECT_EQ(&menu, menu.ownerWindow);
}

TEST_F(WindowMenuTest, LosingTheActivationEndsTheModalRunWithTwo) {
    YWindowMenu menu(YString("popup"));
    // Handed over before ShowModal, which does not return until the run has ended, so the message
    // has to be sent from inside the run.
    ui.Then([&menu] {
        YControlMessage lost;
        lost.kind = YControlMessage::Activate;
        lost.active = 0;
        menu.OnMessage(&lost);
    });
    EXPECT_EQ(2, menu.ShowModal(nullptr));
}

}  // namespace
