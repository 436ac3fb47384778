#include <gtest/gtest.h>

#include "gui/window/YRenderer_ToWindow.h"
#include "gui/style/YSimpleStyle.h"
#include "io/YFileStream.h"
#include "tests/gui/style/YStyleFixture.h"
#include "tests/gui/window/YHeadlessWindowTest.h"

// The simple style as a window manager loads it: its renderer paints a
// window's controls into the headless window.

using namespace ystyletest;

namespace {

class CaptionlessStyle : public YSimpleStyle_ {
public:
    int32 GetCaptionHeight(int32, int32, bool) override { return 0; }
};

// The shown colour; the window ignores alpha.
uint32 Rgb(uint32 rgba) { return rgba & 0xFFFFFF00u; }
uint32 Rgb(const YColor& c) { return Rgb(ykit::Rgba(c)); }

// Each colour channel within one step (the outline's blend of an opaque
// colour is not exact).
bool Near(const YColor& c, uint32 rgba) {
    const uint32 want = ykit::Rgba(c);
    for (int32 shift = 8; shift < 32; shift += 8) {
        const int32 d = int32((want >> shift) & 0xFF) - int32((rgba >> shift) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

class SimpleStyleWindowTest : public ykit::HeadlessWindowTest {
protected:
    void SetUp() override {
        YStartFontEngine();
        PackSpec spec;
        spec.root["maincolor0"] = "3060C0FF";
        const std::string pack = ytest::TempDir() + "/pack.yrf";
        WritePack(spec, ytest::TempDir() + "/packfiles", pack);
        simple = new CaptionlessStyle();
        YFileStream file(Text(pack), 1);
        simple->LoadResources(file);
        file.Close();
        Start(simple);
        window->controltype = YControlType::Window;
        window->captiontype = YCaptionType::None;
        label = ykit::Overlay(new YControl(window, YString("label")), 20, 30, 40, 10);
        label->controltype = YControlType::Static;
        label->captiontype = YCaptionType::None;
        label->SetEnabled(false);
        Show("Simple");
    }
    void TearDown() override {
        ykit::HeadlessWindowTest::TearDown();
        YShutdownFontEngine();
    }

    CaptionlessStyle* simple = nullptr;
    YControl* label = nullptr;
};

}  // namespace

TEST_F(SimpleStyleWindowTest, TheWindowManagersSimpleStylePaintsThroughItsWindowRenderer) {
    auto* renderer = dynamic_cast<YRenderer_ToWindow*>(simple->GetRenderer(window));
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(windows, renderer->Owner());
    ASSERT_NE(nullptr, native);
    // The window's frame in the first grey, its inside in the light one, the
    // disabled label in the disabled one.
    EXPECT_TRUE(Near(simple->PaletteColor(0), Pixel(0, 0)));
    EXPECT_TRUE(Near(simple->PaletteColor(0), Pixel(199, 99)));
    EXPECT_NE(Rgb(Pixel(0, 0)), Rgb(Pixel(100, 50)));
    EXPECT_EQ(Rgb(simple->PaletteColor(3)), Rgb(Pixel(100, 50)));
    EXPECT_EQ(Rgb(simple->PaletteColor(5)), Rgb(Pixel(20, 30)));
    EXPECT_EQ(Rgb(simple->PaletteColor(5)), Rgb(Pixel(59, 39)));
    EXPECT_EQ(Rgb(simple->PaletteColor(3)), Rgb(Pixel(60, 40)));
}
