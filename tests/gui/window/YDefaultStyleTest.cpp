/*
 * Runs the built-in style from window creation down to pixels on the headless window system, then
 * the help viewer, then a start that must fail. The fixture places a window, AddText adds static
 * text to it, and Open follows once the controls exist. Drawing is judged by counting dark pixels
 * in the native window, which avoids depending on exact letter shapes. The help hook and the
 * YLIB_WS variable are shared by the whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "core/YException.h"
#include "gfx/bitmap/YFont.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/window/YControlContent.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/support/YUiWindowTest.h"

// A program opens windows without making a style: the window manager takes
// the default style; F1 shows help in the plain viewer.

using Flag = YControl::Flag;

namespace {

class DefaultStyleTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        Place(100, 100, 260, 140);
    }
    YControlContent* AddText(const char* id, const char* text, int32 x, int32 y) {
        // Create hands out a reference that Release gives back once the control has been built on
        // the content. The text stays usable through the control afterwards.
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetText(YString::FromText(text));
        auto* c = ykit::Overlay(new YControlContent(window, YString(id), content), x, y, 150, 24);
        YSharedContent::Release(content);
        c->controltype = YControlType::Static;
        return c;
    }
    int DarkPixels(YControl* c) { return DarkPixelsOf(c); }
    // Pixels darker than mid grey inside the control's rectangle.
    static int DarkPixelsOf(YControl* c) {
        // Pixels are read from the native window, so windowOffset, the control's place within its
        // window, gives the start of the scan.
        auto* native =
            static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(c->ownerWindow));
        int dark = 0;
        for (int32 y = c->windowOffset.y; y < c->windowOffset.y + c->sizey; ++y)
            for (int32 x = c->windowOffset.x; x < c->windowOffset.x + c->sizex; ++x) {
                const uint32 p = YCarbon::Headless::PixelAt(native, x, y);
                // Adds the three upper bytes of the pixel, leaves out the lowest, and compares
                // with 288. Grey 90 sums to 270 and counts as dark; grey 100 sums to 300 and does
                // not.
                if (((p >> 24) & 0xFF) + ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) < 3 * 96)
                    ++dark;
            }
        return dark;
    }

};

}  // namespace

TEST_F(DefaultStyleTest, AWindowOpensWithoutACallersStyleAndDrawsText) {
    ASSERT_NE(nullptr, dynamic_cast<YBuiltinStyle*>(windows->defaultStyle));
    EXPECT_EQ(0, windows->styleName.Length()) << "no repository is installed";
    EXPECT_GT(windows->defaultStyle->GetStdFont(YStdFont::Normal, nullptr, 0)->Height(), 1.0);
    YControl* text = AddText("text", "Hello, world", 20, 20);
    YControl* empty = AddText("empty", "", 20, 60);
    Open();
    EXPECT_GT(DarkPixels(text), 20) << "the letters";
    // The empty control is the baseline: with no dark pixels of its own, those counted above must
    // come from the letters and not from background or frame.
    EXPECT_EQ(0, DarkPixels(empty));
    EXPECT_EQ("Hello, world", ui.Text("w_text"));
}

TEST_F(DefaultStyleTest, F1ShowsTheComposedHelpInThePlainViewer) {
    YControl* text = AddText("text", "Volume", 20, 20);
    text->helpText = YString("Sets how loud it plays.");
    Open();
    const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
    // Global coordinates: the window's corner plus the control's offset plus 5, which falls inside
    // the 150 by 24 text.
    YCarbon::Headless::SetGlobalMouse(bounds.left + text->windowOffset.x + 5, bounds.top + text->windowOffset.y + 5);

    // The viewer is the real one; the hook around it notes what it got.
    static YSharedContent* given = nullptr;
    // A static keeps its value when the test is repeated in one process, so it is cleared first.
    // Being static also lets the hook write to it without a capture.
    given = nullptr;
    YShowHelpWindow = [](YSharedContent* content, YControl* owner, const YString& title) {
        given = content;
        YShowPlainHelpWindow(content, owner, title);
    };
    bool markupShown = false;
    int dark = 0;
    // The steps are lined up before F1 is sent. What they find is carried out in markupShown and
    // dark, because the viewer no longer exists when the final checks run.
    ui.ThenWaitForWindow("help").Then([&] {
        auto* viewer = dynamic_cast<YControlContent*>(ui.Find("help_text"));
        ASSERT_NE(nullptr, viewer);
        YSharedContent* shown = viewer->GetContent();
        markupShown = shown == given && (shown->data.flags & YContentData::kMarkup) != 0 &&
                      shown->data.document != nullptr;
        // GetContent gave a reference too, and it is returned only after the last read through
        // shown.
        YSharedContent::Release(shown);
        dark = DarkPixelsOf(viewer);
    });
    ui.ThenKey("Escape");
    ui.Key("F1");
    // Without this, later tests would go on calling the lambda above.
    YShowHelpWindow = &YShowPlainHelpWindow;
    EXPECT_TRUE(ui.Done());
    EXPECT_TRUE(markupShown) << "the composed document, as markup";
    EXPECT_GT(dark, 20) << "its text is drawn";
    EXPECT_FALSE(ui.IsOpen("help"));
    EXPECT_EQ(nullptr, ui.Find("help")) << "the viewer is gone";
    EXPECT_TRUE(ui.IsOpen("w"));
}

TEST(WindowSystemFormTest, AnUnknownFormIsAClearErrorAtStartUp) {
    // The form this run chose stays for the tests after this one.
    const char* chosen = std::getenv("YLIB_WS");
    // Copied at once, because setenv may invalidate the string that getenv returned.
    const std::string before = chosen != nullptr ? chosen : "";
    setenv("YLIB_WS", "bogus", 1);
    // A failed start leaves the style to its maker.
    std::unique_ptr<ykit::TestStyle> style(new ykit::TestStyle());
    try {
        YWindows windows(nullptr, style.get(), nullptr);
        ADD_FAILURE() << "expected the refusal";
    } catch (const YException& e) {
        // The whole message is compared, including the list of known forms, so adding a form means
        // changing this text.
        EXPECT_EQ("YLIB_WS=bogus: unknown window-system form (known: headless, x11)", ykit::Ascii(e.Message()));
    }
    // A variable that was absent is removed again and not set to an empty string, which getenv
    // would report as present.
    if (chosen != nullptr)
        setenv("YLIB_WS", before.c_str(), 1);
    else
        unsetenv("YLIB_WS");
    YCarbon::Headless::Reset();
}
