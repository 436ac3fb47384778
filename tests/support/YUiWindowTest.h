#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/YTypes.h"
#include "tests/support/YUiDriver.h"

class YStyle;
class YWindow;
class YWindows;

namespace ytest {

// A fresh global window manager with the default style over the headless
// Mac backend, and one window "w" (not yet shown) of 360 x 220 at (200, 150)
// that keeps its size; add controls, then Open. The font engine runs while
// the test does.
//
// A fixture that needs another style or other windows makes them in a SetUp
// of its own with StartWindows and NewWindow; TearDown then ends the UI
// driver (its script's timer goes while the screen and the windows it acts
// on are still there), deletes the window in `window` (if any), the window
// manager and the headless screen.
class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh headless screen and global window manager with the style (null
    // for the default; the manager owns it).
    void StartWindows(YStyle* style);
    // A window (not yet shown) that keeps its size and stays where it is put.
    static YWindow* NewWindow(const char* id, const char* title, int32 x, int32 y, int32 width, int32 height);

    // Moves and sizes the window.
    void Place(int32 x, int32 y, int32 width, int32 height);
    // Shows the window, activates it and lets it draw.
    void Open();

    YWindows* windows = nullptr;
    YWindow* window = nullptr;

private:
    std::unique_ptr<UiDriver> driver_ = std::make_unique<UiDriver>();
    bool fontEngine_ = false;

protected:
    UiDriver& ui = *driver_;
};

}  // namespace ytest
