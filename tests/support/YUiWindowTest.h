#pragma once

#include <gtest/gtest.h>

#include "core/YTypes.h"
#include "tests/support/YUiDriver.h"

class YWindow;
class YWindows;

namespace ytest {

// A fresh global window manager with the default style over the headless
// Mac backend, and one window "w" (not yet shown) of 360 x 220 at (200, 150)
// that keeps its size; add controls, then Open. The font engine runs while
// the test does.
class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves and sizes the window.
    void Place(int32 x, int32 y, int32 width, int32 height);
    // Shows the window, activates it and lets it draw.
    void Open();

    YWindows* windows = nullptr;
    YWindow* window = nullptr;
    UiDriver ui;
};

}  // namespace ytest
