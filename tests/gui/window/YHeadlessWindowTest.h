#pragma once

#include <gtest/gtest.h>

#include "app/YSynchronizationObject.h"
#include "core/YColor.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/gui/window/YWindowTestKit.h"

namespace ykit {

constexpr YColor kGrey = {128, 128, 128, 255};
constexpr YColor kRed = {255, 0, 0, 255};
constexpr YColor kGreen = {0, 255, 0, 255};
constexpr YColor kBlue = {0, 0, 255, 255};
constexpr YColor kBlack = {0, 0, 0, 255};

// A colour as the headless backend reads a window's pixel back.
inline uint32 Rgba(const YColor& c) {
    return (uint32(c.red) << 24) | (uint32(c.green) << 16) | (uint32(c.blue) << 8) | c.alpha;
}

// A window of 200 x 100 at (100, 50) on the screen of the headless Mac
// backend, painted through the style's renderer; grey under a test style.
class HeadlessWindowTest : public ::testing::Test {
protected:
    // The window manager with the style (owned by it from then on) and a
    // window that keeps its size and place; add controls, then Show.
    void Start(YStyle* withStyle) {
        YCarbon::Headless::Reset();
        style = dynamic_cast<TestStyle*>(withStyle);
        system = new YWindowSystemCarbon();
        windows = new YWindows(nullptr, withStyle, system);
        YGlobalWindows = windows;

        window = new YControl(nullptr, YString("window"));
        window->windowLock = new YERWLock();
        window->SetFlag(YControl::Flag::NativeWindow, true);
        window->SetFlag(YControl::Flag::KeepWindowSize, true);
        // Stays where it is created instead of being centred by its first layout.
        window->SetFlag(YControl::Flag::MoveToScreenCenter, false);
        window->sizex = 200;
        window->sizey = 100;
        windows->windows.Add(window);
        if (style != nullptr)
            style->backgrounds.push_back({window, kGrey});
    }
    void Show(const char* title) {
        system->CreateWindow(window, YString(title), nullptr, {100, 50}, {200, 100}, false);
        window->LayoutWindow();
        system->ShowWindow(window);
        native = static_cast<YCarbon::WindowRef>(system->GetNativeWindow(window));
        YCarbon::Headless::DrainQueue();
    }
    void TearDown() override {
        delete window;
        YGlobalWindows = nullptr;
        delete windows;
        YCarbon::Headless::Reset();
    }
    // The window's pixel at a point of its content.
    uint32 Pixel(int32 x, int32 y) { return YCarbon::Headless::PixelAt(native, x, y); }

    // Null when the style is not a test style.
    TestStyle* style = nullptr;
    YWindowSystemCarbon* system = nullptr;
    YWindows* windows = nullptr;
    YControl* window = nullptr;
    YCarbon::WindowRef native = nullptr;
};

}  // namespace ykit
