/*
 * Opens windows in the default look, captures them as bitmaps and checks the result by pixels and
 * by measured sizes. Widgets are created and put into their states first, then Open() shows the
 * window, and only then does CaptureWindow have something to copy. Save keeps each picture as a
 * PNG. The positions to sample come from the widgets' own offsets and sizes, not from the numbers
 * used to place them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YScroller.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

// A dialog of each widget kind in the default (textured) look, written as a
// picture below the test's folder for people to look at; with
// YLIB_SCREENS_DIR set (tools/screens.sh) the same picture goes there too.

namespace {

using TexturedScreensTest = ytest::UiWindowTest;

// Writes the picture to the test's folder in any case, and a second time under the same name only
// if the environment variable is set.
void Save(const YBitmap& picture, const std::string& name) {
    YWritePNGFile(picture, YString::FromText((ytest::TempDir() + "/" + name).c_str()));
    if (const char* screens = std::getenv("YLIB_SCREENS_DIR")) {
        // Creates the folder with any missing parents and does nothing if it exists already.
        std::filesystem::create_directories(screens);
        YWritePNGFile(picture, YString::FromText((std::string(screens) + "/" + name).c_str()));
    }
}

TEST_F(TexturedScreensTest, ADialogOfEveryWidgetKindIsDrawnOpaqueInTheTexturedLook) {
    // Ends the test at once if another style is active, since the picture and the colour check
    // below are about the built-in one.
    ASSERT_NE(nullptr, dynamic_cast<YBuiltinStyle*>(windows->defaultStyle));
    ykit::Overlay(new YButton(window, YString("ok"), kYButtonOk), 20, 20, 90, 26);
    auto* disabled = ykit::Overlay(new YButton(window, YString("cancel"), kYButtonCancel), 120, 20, 90, 26);
    // Disabled before the window opens, so the picture shows an enabled and a disabled button side
    // by side.
    disabled->SetEnabled(false);
    auto* on = ykit::Overlay(new YCheckBox(window, YString("on"), nullptr, YStateLink()), 20, 60, 120, 18);
    on->Toggle();
    ykit::Overlay(new YCheckBox(window, YString("off"), nullptr, YStateLink()), 150, 60, 120, 18);
    YCheckBoxGroup group;
    auto* radio1 = ykit::Overlay(new YCheckBox(window, YString("r1"), nullptr, YStateLink()), 20, 86, 120, 18);
    auto* radio2 = ykit::Overlay(new YCheckBox(window, YString("r2"), nullptr, YStateLink()), 150, 86, 120, 18);
    group.Add(radio1);
    group.Add(radio2);
    // Chooses radio1 within the group, so that the picture has one radio button of each state.
    YCheckBox::UpdateRadioGroup(&group, radio1);
    auto* bar = ykit::Overlay(new YProgressBar(window, YString("progress"), 0.0, 1.0), 20, 116, 250, 16);
    // 0.6 of a 250-pixel bar fills roughly the first 150 pixels. The colour samples further down
    // are taken 20 pixels from either end, one well inside the fill and one well inside the track.
    bar->SetPosition(0.6);
    ykit::Overlay(new YEdit(window, YString("edit"), YString("Some text")), 20, 144, 250, 22);
    ykit::Overlay(new YScrollBar(window, YString("bar"), 0, 0, 100, 20, 10, 1), 300, 20, 16, 160);
    Open();

    YBitmap picture;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
    Save(picture, "textured-widgets.png");
    int32 seeThrough = 0;
    // Byte 3 of a pixel is its alpha, and 255 is fully opaque. Counting all the others, instead of
    // stopping at the first, makes a failure show how much of the window is affected.
    for (int32 y = 0; y < picture.height; ++y)
        for (int32 x = 0; x < picture.width; ++x)
            seeThrough += picture.PixelAt(x, y)[3] != 255 ? 1 : 0;
    EXPECT_EQ(0, seeThrough);
    // The pressed-looking fill of the progress bar differs from its empty track.
    YControl& progress = ui.Get("w_progress");
    // Halfway down the bar, away from its upper and lower edges.
    const int32 y = progress.windowOffset.y + progress.sizey / 2;
    const uint8* filled = picture.PixelAt(progress.windowOffset.x + 20, y);
    const uint8* empty = picture.PixelAt(progress.windowOffset.x + progress.sizex - 20, y);
    // Byte 1, one of the colour components, must be more than 40 lower in the fill than in the
    // track. The cast to int32 keeps the subtraction signed.
    EXPECT_GT(int32(empty[1]) - int32(filled[1]), 40) << "the accent fill is darker than the track";
}

TEST_F(TexturedScreensTest, ScrollBarsAreAsThickAsTheLookMakesThemWhicheverWayTheyRun) {
    // A scroller with both bars over content larger than itself, and a
    // multi-line edit without wrapping, which shows both of its bars.
    auto* scroller = ykit::Overlay(new YScroller(window, YString("scroller"), YScroller::kHorizontalBar | YScroller::kVerticalBar,
                                                 YControlType::Panel),
                                   10, 10, 160, 120);
    // 400 x 300 of content in a 160 x 120 scroller overflows in both directions, so both bars are
    // needed.
    scroller->container->minclientsizex = 400;
    scroller->container->minclientsizey = 300;
    auto* edit = ykit::Overlay(new YMultiLineEdit(window, YString("edit"), YString("one\ntwo\nthree\nfour\nfive\nsix")),
                               190, 10, 150, 120);
    edit->SetFlag(YEdit::kWrapLines, false);
    Open();
    YBitmap picture;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
    Save(picture, "textured-scroll-bars.png");

    YStyle* look = windows->defaultStyle;
    const struct {
        const char* name;
        YScrollBar* bar;
    } bars[] = {{"scroller, vertical", scroller->verticalBar},
                {"scroller, horizontal", scroller->horizontalBar},
                {"edit, vertical", edit->VScrollBar},
                {"edit, horizontal", edit->HScrollBar}};
    // -1 means nothing measured yet. The first bar sets the value and the later ones are compared
    // with it.
    int32 thickness = -1;
    for (const auto& b : bars) {
        SCOPED_TRACE(b.name);
        // A bar that is not shown has no displayed size worth comparing, so the test stops here.
        ASSERT_TRUE(b.bar->HasFlag(YControl::Flag::Visible));
        int32 width = 0, height = 0;
        // Fills in both dimensions, but only the one across the bar is used below; the length
        // depends on the control around it.
        look->GetDefaultSize(b.bar, width, height);
        // Width and height swap roles with the direction: a vertical bar is measured across by its
        // width, a horizontal one by its height.
        const bool vertical = b.bar->controltype == YControlType::VScrollBar;
        const int32 across = vertical ? b.bar->DisplayedWidth() : b.bar->DisplayedHeight();
        const int32 along = vertical ? b.bar->DisplayedHeight() : b.bar->DisplayedWidth();
        // Across, the look's size for its kind of bar; along, the room the
        // control gives it.
        EXPECT_EQ(vertical ? width : height, across);
        // Guards against a bar laid out with its two dimensions exchanged, which would come out
        // thicker than it is long.
        EXPECT_GT(along, 3 * across);
        // One thickness for both directions.
        if (thickness < 0) thickness = across;
        EXPECT_EQ(thickness, across);
    }
}

}  // namespace
