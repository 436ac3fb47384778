/*
 * Runs a small modal dialog and steers it with event-loop timers, because ShowModal does not
 * return to the test until something ends the loop. A test therefore arms ClickSoon first, adds
 * EndSoon if the click will not close the dialog by itself, and calls ShowModal last. The click
 * timer also stores a pixel of the check box just before posting the mouse events, so the colours
 * before and after the click can be compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// Widgets in a headless window of the Mac backend: clicks travel the real
// modal loop, and what the widgets paint ends up in the window's pixels.

using namespace YCarbon;
using Flag = YControl::Flag;

namespace {

constexpr YColor kRed = {255, 0, 0, 255};
constexpr YColor kGreen = {0, 255, 0, 255};

// Packs red into the highest byte and alpha into the lowest, to compare with Headless::PixelAt;
// kRed becomes 0xFF0000FF.
uint32 Rgba(const YColor& c) {
    return (uint32(c.red) << 24) | (uint32(c.green) << 16) | (uint32(c.blue) << 8) | c.alpha;
}

// A check box is green while on and red while off.
class CheckStyle : public ykit::TestStyle {
public:
    CheckStyle() {
        // The base class has already made a renderer, so that one is deleted before the pointer is
        // replaced.
        delete renderer_;
        renderer_ = new ykit::WindowRenderer();
    }
    void DrawBackground(YControl* control, YDrawer* drawer) override {
        // Draws check boxes only; the background of other controls is left unpainted.
        if (auto* box = dynamic_cast<YCheckBox*>(control))
            drawer->FillRectangle(0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1,
                                  box->GetState() == 1 ? kGreen : kRed, 3);
    }
};

class WidgetCarbonTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        // Starts the windows with this test's own style; the base SetUp is not called.
        StartWindows(new CheckStyle());
        dialog = new YWindow(nullptr, YString("dialog"), YString("dialog"), 0);
        // Together with the flag below this keeps the dialog at 200 x 100 instead of fitting it to
        // its contents.
        dialog->SetFlag(Flag::AutoDetectMinimalSize, false);
        dialog->SetFlag(Flag::KeepWindowSize, true);
        dialog->sizex = 200;
        dialog->sizey = 100;
        box = ykit::Overlay(new YCheckBox(dialog, YString("box"), nullptr, YStateLink()), 10, 10, 60, 20);
        cancel = ykit::Overlay(new YButton(dialog, YString("cancel"), kYButtonCancel), 100, 60, 60, 20);
    }
    void TearDown() override {
        // The dialog is deleted before the base class shuts the window system down.
        delete dialog;
        UiWindowTest::TearDown();
    }

    // A click at a point of the window's content, posted from inside the loop.
    void ClickSoon(std::function<YVector2DT<int32>()> where) {
        // Kept in a member because the timer callback is a plain function that receives nothing
        // but the fixture pointer. The point is computed when the timer fires, by which time the
        // dialog is on screen.
        clickAt = std::move(where);
        // An interval of 0 makes the timer fire once, here 0.05 seconds after the loop starts
        // running.
        InstallEventLoopTimer(
            0.05, 0,
            [](EventLoopTimerRef, void* data) {
                auto* self = static_cast<WidgetCarbonTest*>(data);
                const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(self->dialog);
                const YVector2DT<int32> p = self->clickAt();
                // Read before the mouse events are posted, so it still shows the box in its old
                // state.
                self->pixelBefore =
                    self->Pixel(self->box->windowOffset.x + 1, self->box->windowOffset.y + 1);
                Headless::PostMouse(kEventMouseDown, bounds.left + p.x, bounds.top + p.y);
                Headless::PostMouse(kEventMouseUp, bounds.left + p.x, bounds.top + p.y);
            },
            this, &timer);
    }
    // Ends the modal loop with 1 a while after the click.
    void EndSoon() {
        // Ten times the delay of the click timer, which leaves the loop time to handle the click
        // and repaint.
        InstallEventLoopTimer(
            0.5, 0,
            [](EventLoopTimerRef, void* data) { static_cast<WidgetCarbonTest*>(data)->dialog->EndModal(1); }, this,
            &endTimer);
    }
    uint32 Pixel(int32 x, int32 y) {
        return Headless::PixelAt(static_cast<WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(dialog)), x, y);
    }

    YWindow* dialog = nullptr;
    YCheckBox* box = nullptr;
    YButton* cancel = nullptr;
    EventLoopTimerRef timer = nullptr;
    EventLoopTimerRef endTimer = nullptr;
    std::function<YVector2DT<int32>()> clickAt;
    uint32 pixelBefore = 0;
};

}  // namespace

TEST_F(WidgetCarbonTest, AClickOnTheCancelButtonEndsTheModalLoopWithCancel) {
    ClickSoon([this] { return YVector2DT<int32>{cancel->windowOffset.x + 5, cancel->windowOffset.y + 5}; });
    // No EndSoon here: the button's own click has to end the loop and supply the result.
    EXPECT_EQ(YModalValue::Cancel, dialog->ShowModal(nullptr));
}

TEST_F(WidgetCarbonTest, AClickTogglesTheCheckBoxAndItsPixelsFollow) {
    ClickSoon([this] { return YVector2DT<int32>{box->windowOffset.x + 5, box->windowOffset.y + 5}; });
    EndSoon();
    // This 1 comes from EndModal in the end timer, not from the click; a click on the box leaves
    // the dialog open.
    EXPECT_EQ(1, dialog->ShowModal(nullptr));
    EXPECT_EQ(1, box->GetState());
    // Red before and green after means that the click changed the state and also caused a repaint.
    EXPECT_EQ(Rgba(kRed), pixelBefore);
    EXPECT_EQ(Rgba(kGreen), Pixel(box->windowOffset.x + 1, box->windowOffset.y + 1));
}
