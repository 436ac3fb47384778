/*
 * Captures a window with the gradient header and counts light and dark pixels inside the title's
 * rectangle, to show that the letters stand out from their strip.
 */
#include <gtest/gtest.h>

#include "gfx/bitmap/YBitmap.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "setup/app/YSetupWindowParts.h"
#include "tests/support/YUiWindowTest.h"

// The dark header of the update and uninstall windows, in the default look.

namespace {

using SetupHeaderTest = ytest::UiWindowTest;

TEST_F(SetupHeaderTest, TheHeaderTitleIsLightOnTheDarkStrip) {
    window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
    YSetupAddGradientHeader(window, YString("Product uninstaller"));
    Open();
    YBitmap picture;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
    const YControl& title = ui.Get("w_gradient_image");
    int32 light = 0;
    int32 dark = 0;
    for (int32 y = title.windowOffset.y; y < title.windowOffset.y + title.sizey; ++y) {
        for (int32 x = title.windowOffset.x; x < title.windowOffset.x + title.sizex; ++x) {
            const uint8* p = picture.PixelAt(x, y);
            // The plain mean of three channels, so their order in memory does not matter. Values
            // from 70 to 180 count as neither light nor dark, such as the blended edges of
            // letters.
            const int32 grey = (p[0] + p[1] + p[2]) / 3;
            light += grey > 180 ? 1 : 0;
            dark += grey < 70 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 40) << "the title's letters";
    EXPECT_GT(dark, light) << "on the dark strip";
}

}  // namespace
