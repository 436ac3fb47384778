/*
 * Checks what YDrawerUsingStyle adds to the drawer it is built on: a style and a draw state fixed
 * at construction, and queries for fonts, colours, metrics and scaling that go to that style. The
 * style is the one of the control's window or, failing that, the window manager's default; with
 * neither, construction throws. QueryStyle gives answers that can be traced back to the question,
 * and StateControl supplies a chosen state or an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindows.h"
#include "tests/gui/window/YWindowTestKit.h"

namespace {

// Answers the drawer's queries with what it was asked, so a test sees which
// index, control and state reached the style.
class QueryStyle : public ykit::TestStyle {
public:
    // A null font is enough here, since the tests look only at the recorded request.
    YFont* GetStdFont(int32 index, YControl* control, uint32 state) override {
        fontAsks.push_back({index, control, state});
        return nullptr;
    }
    // Adding 0x40 makes an answer recognisable: metric 3 gives 0x43. The value for AlphaEnabled is
    // wider than a byte, so a test can see it being narrowed.
    int32 GetMetric(int32 metric) override { return metric == YStdMetric::AlphaEnabled ? 0x1C8 : 0x40 + metric; }
    // A factor of 1.25, truncated toward zero.
    int32 ScaleX(int32 value) override { return value * 5 / 4; }
    // Another factor than in ScaleX, so swapped axes would show: 10 becomes 12 across and 15 down.
    int32 ScaleY(int32 value) override { return value * 3 / 2; }
    uint8 GetContentRendering(YControl*) override { return 77; }

    struct Ask {
        int32 index;
        YControl* control;
        uint32 state;
    };
    std::vector<Ask> fontAsks;
};

// A control whose draw state the test chooses.
class StateControl : public YControl {
public:
    StateControl(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    // Throwing from here lets a test make the drawer's constructor fail, as that is where the
    // state is read.
    uint32 GetDrawState() override {
        if (throwOnState)
            throw YException(YString(), YString("no state"), 0);
        return state;
    }
    uint32 state = 5;
    bool throwOnState = false;
};

class DrawerUsingStyleTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        ykit::WindowTest::SetUp();
        own = new QueryStyle();
        window = MakeWindow("window", 100, 80);
        control = new StateControl(window, "control");
    }
    // The window goes first and takes control with it. Its style may still point to own, so own
    // has to outlive it.
    void TearDown() override {
        delete window;
        delete own;
        ykit::WindowTest::TearDown();
    }

    QueryStyle* own = nullptr;
    YControl* window = nullptr;
    StateControl* control = nullptr;
};

}  // namespace

TEST_F(DrawerUsingStyleTest, BuiltForAControlItTakesItsWindowsStyleAndStateAndTheTextShadow) {
    // The style is set on the window and not on the control, so the drawer has to go through the
    // control's window to find it.
    window->style = own;
    control->font = YStdFont::Small;
    YDrawerUsingStyle<YDrawer> drawer(control);
    EXPECT_EQ(own, drawer.Style());
    EXPECT_EQ(control, drawer.Control());
    EXPECT_EQ(5, drawer.GetDrawState());
    EXPECT_EQ(77, drawer.textShadowAlpha);
    EXPECT_EQ(nullptr, drawer.target);
    EXPECT_EQ(0, drawer.originX);
    EXPECT_EQ(0, drawer.width);

    // -1 is the control's own font, in the state read at construction.
    drawer.GetStdFont(-1);
    // Another negative index reaches the style unchanged, so being negative is not what selects
    // the control's font.
    drawer.GetStdFont(-2);
    ASSERT_EQ(2u, own->fontAsks.size());
    EXPECT_EQ(YStdFont::Small, own->fontAsks[0].index);
    EXPECT_EQ(control, own->fontAsks[0].control);
    EXPECT_EQ(5u, own->fontAsks[0].state);
    EXPECT_EQ(-2, own->fontAsks[1].index);
}

TEST_F(DrawerUsingStyleTest, WithoutAWindowStyleTheWindowManagersDefaultStyleAnswers) {
    control->SetFlag(YControl::Flag::UseContentRendering, false);
    // The window has no style in this test, so the fixture's own default is expected and
    // QueryStyle is never asked.
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(control);
    EXPECT_EQ(style, drawer.Style());
    // The flag is clear: no shadow, whatever the style would give.
    EXPECT_EQ(0, drawer.textShadowAlpha);
    EXPECT_EQ(nullptr, drawer.bitmap);
    EXPECT_EQ(0, drawer.windowFlag);
}

TEST_F(DrawerUsingStyleTest, QueriesGoToTheStyleInTheDrawersState) {
    window->style = own;
    YDrawerUsingStyle<YDrawer> drawer(control);
    // The test style's colour: red byte the index, green the state.
    drawer.SetDrawState(9);
    // The state set by hand replaces the 5 read from the control at construction, and the colour
    // query below carries it.
    EXPECT_EQ(9, drawer.GetDrawState());
    const YColor c = drawer.GetStdColor(YStdColor::Highlight);
    EXPECT_EQ(YStdColor::Highlight, c.red);
    EXPECT_EQ(9, c.green);
    EXPECT_EQ(0x40 + 3, drawer.GetStdValue(3));

    struct Case {
        uint8 state;
        uint8 alpha;
    };
    // Enabled: the low byte of "alphaenabled" (0x1C8); disabled: "alphadisabled".
    for (const Case& k : {Case{1, 0xC8}, Case{9, 0xC8}, Case{0, 0x40 + YStdMetric::AlphaDisabled},
                          Case{8, 0x40 + YStdMetric::AlphaDisabled}}) {
        // States 1 and 9 have the lowest bit set, 0 and 8 do not. That bit alone picks the metric;
        // the 8 makes no difference.
        drawer.SetDrawState(k.state);
        EXPECT_EQ(k.alpha, drawer.GetControlAlpha()) << int(k.state);
    }
    // 10 * 5 / 4 is 12.5 and gives 12, while -10 gives -12 and not -13: the drawer passes on the
    // style's rounding.
    EXPECT_EQ(12, drawer.ResizeX(10));
    EXPECT_EQ(-12, drawer.ResizeX(-10));
    EXPECT_EQ(15, drawer.ResizeY(10));
}

TEST_F(DrawerUsingStyleTest, ADrawerMadeWithoutAControlHasTheDefaultStyleAndNoState) {
    YDrawerUsingStyle<YDrawer> drawer(nullptr);
    EXPECT_EQ(style, drawer.Style());
    EXPECT_EQ(nullptr, drawer.Control());
    EXPECT_EQ(0, drawer.GetDrawState());
    EXPECT_EQ(0, drawer.textShadowAlpha);
}

TEST_F(DrawerUsingStyleTest, ADrawerWithoutAControlUsesTheNormalFont) {
    // Style and state are given directly. With no control to take a font from, -1 falls back to
    // the normal font, and the query carries a null control and state 1.
    YDrawerUsingStyle<YDrawer> drawer(nullptr, own, 1);
    drawer.GetStdFont(-1);
    ASSERT_EQ(1u, own->fontAsks.size());
    EXPECT_EQ(YStdFont::Normal, own->fontAsks[0].index);
    EXPECT_EQ(nullptr, own->fontAsks[0].control);
    EXPECT_EQ(1u, own->fontAsks[0].state);
}

TEST_F(DrawerUsingStyleTest, DrawingGoesThroughTheBaseDrawer) {
    window->style = own;
    YBitmap pixels;
    pixels.Resize(8, 8);
    YDrawerToYBitmap surface(&pixels);
    YDrawerUsingStyle<YDrawer> drawer(control);
    drawer.target = &surface;
    drawer.originX = 2;
    drawer.originY = 3;
    const YColor red = {255, 0, 0, 255};
    // The origin moves local 0, 0 to pixel 2, 3 of the surface, where the red byte is then read.
    drawer.FillRectangle(0, 0, 0, 0, red, 3);
    EXPECT_EQ(255, pixels.PixelAt(2, 3)[0]);
    // The drawer's width was never set, so it reports what the surface leaves to the right of the
    // origin: 8 - 2 = 6.
    EXPECT_EQ(6, drawer.GetWidth());
    // Destroying the drawer leaves the surface and the control alone.
}

TEST_F(DrawerUsingStyleTest, AFailingStateOrAMissingStyleReachesTheCreator) {
    control->throwOnState = true;
    // The exception comes out of the constructor itself, so no drawer exists afterwards.
    EXPECT_THROW(YDrawerUsingStyle<YDrawer>{control}, YException);
    control->throwOnState = false;

    YControl loose(nullptr, YString("loose"));
    // Removes the second source of a style; loose, having no parent, lacks the first. The test now
    // depends on the global being put back.
    YGlobalWindows = nullptr;
    try {
        YDrawerUsingStyle<YDrawer> drawer(&loose);
        ADD_FAILURE() << "a drawer without a style";
    } catch (const YException& e) {
        EXPECT_EQ("The control has no style to draw with.", ykit::Ascii(e.Message()));
    }
    // Restored before loose is destroyed and before TearDown deletes the window.
    YGlobalWindows = windows;
}
