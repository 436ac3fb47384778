#include <gtest/gtest.h>

#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YRenderer_ToWindow.h"
#include "gui/window/YRenderer_YBitmap.h"
#include "tests/gui/window/YHeadlessWindowTest.h"

// A laid-out control tree in a headless window of the Mac backend, painted
// through each renderer; the window's pixels are read back.

using YCarbon::Headless::DrainQueue;

namespace {

using ykit::kBlue;
using ykit::kGreen;
using ykit::kGrey;
using ykit::kRed;
using ykit::Rgba;

// Fills itself with its colour; counts its paints.
class Swatch : public YControl {
public:
    Swatch(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    void Paint(YDrawer* drawer) override {
        ++paints;
        drawer->FillRectangle(0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1, color, 3);
    }
    void Recolor(const YColor& c) {
        color = c;
        Invalidate();
    }
    YColor color = kRed;
    int32 paints = 0;
};

enum class Kind { ToWindow, ToBitmap };

// The headless window with a blue panel at (20, 10), 120 x 60; in it an
// empty group at (10, 10) holding a red swatch at (5, 5), 30 x 20. The
// swatch is at (35, 25) of the window.
class RendererWindowTest : public ykit::HeadlessWindowTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        auto* withStyle = new ykit::TestStyle();
        withStyle->ReplaceRenderer(GetParam() == Kind::ToWindow ? static_cast<YRenderer*>(new YRenderer_ToWindow(1))
                                                                : new YRenderer_YBitmap());
        Start(withStyle);
        window->controltype = YControlType::Window;
        panel = ykit::Overlay(new YControl(window, YString("panel")), 20, 10, 120, 60);
        panel->controltype = YControlType::Panel;
        group = ykit::Overlay(new YControl(panel, YString("group")), 10, 10, 60, 40);
        group->controltype = YControlType::Empty;
        swatch = ykit::Overlay(new Swatch(group, "swatch"), 5, 5, 30, 20);
        style->backgrounds.push_back({panel, kBlue});
        Show("Renderers");
    }

    YControl* panel = nullptr;
    YControl* group = nullptr;
    Swatch* swatch = nullptr;
};

}  // namespace

TEST_P(RendererWindowTest, TheTreeReachesTheWindowsPixels) {
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(Rgba(kGrey), Pixel(0, 0));
    EXPECT_EQ(Rgba(kGrey), Pixel(199, 99));
    EXPECT_EQ(Rgba(kBlue), Pixel(20, 10));
    EXPECT_EQ(Rgba(kBlue), Pixel(139, 69));
    EXPECT_EQ(Rgba(kGrey), Pixel(140, 70));
    // Through the empty group, which paints nothing of its own.
    EXPECT_EQ(Rgba(kBlue), Pixel(34, 24));
    EXPECT_EQ(Rgba(kRed), Pixel(35, 25));
    EXPECT_EQ(Rgba(kRed), Pixel(64, 44));
    EXPECT_EQ(Rgba(kBlue), Pixel(65, 45));
}

TEST_P(RendererWindowTest, AnInvalidatedControlIsPaintedAgainAndShown) {
    const int32 before = swatch->paints;
    swatch->Recolor(kGreen);
    DrainQueue();
    EXPECT_LT(before, swatch->paints);
    EXPECT_EQ(Rgba(kGreen), Pixel(35, 25));
    EXPECT_EQ(Rgba(kGreen), Pixel(64, 44));
    EXPECT_EQ(Rgba(kBlue), Pixel(34, 24));
    EXPECT_EQ(Rgba(kGrey), Pixel(5, 5));
    if (GetParam() == Kind::ToBitmap) {
        // The swatch's own buffer holds what it painted, over the panel's blue
        // where it did not paint.
        YBitmap* buffer = YRenderer_YBitmap::GetBuffer(swatch);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(30, buffer->width);
        EXPECT_EQ(20, buffer->height);
        const uint8* p = buffer->PixelAt(29, 19);
        EXPECT_EQ(0, p[0]);
        EXPECT_EQ(255, p[1]);
        EXPECT_EQ(nullptr, YRenderer_YBitmap::GetBuffer(group));
        // Hiding the swatch frees its buffer.
        swatch->SetVisible(false);
        EXPECT_EQ(nullptr, YRenderer_YBitmap::GetBuffer(swatch));
    }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, RendererWindowTest, ::testing::Values(Kind::ToWindow, Kind::ToBitmap),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::ToWindow ? std::string("ToWindow") : std::string("ToBitmap");
                         });
