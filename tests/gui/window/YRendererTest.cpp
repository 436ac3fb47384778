#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/YSynchronizationObject.h"
#include "core/YColor.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YRenderer_ToWindow.h"
#include "gui/window/YRenderer_YBitmap.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindows.h"
#include "tests/gui/window/YHeadlessWindowTest.h"

using Flag = YControl::Flag;

namespace {

using ykit::kBlack;
using ykit::kBlue;
using ykit::kGreen;
using ykit::kGrey;
using ykit::kRed;
using ykit::Rgba;

uint32 Rgba(const YBitmap& b, int32 x, int32 y) {
    const uint8* p = b.PixelAt(x, y);
    return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3];
}

std::string Text(const YRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Paints a square of its colour at (1, 1) of itself, 4 x 4, through the
// drawer it is given; keeps the drawer's state and clip for the test.
class Square : public YControl {
public:
    Square(YControl* parent, const char* id) : YControl(parent, YString(id)) {}
    void Paint(YDrawer* drawer) override {
        ++paints;
        states.push_back(drawer->GetDrawState());
        clips.push_back(Text(drawer->GetClipRect()));
        drawer->FillRectangle(1, 1, 4, 4, color, 3);
    }
    YColor color = kRed;
    int32 paints = 0;
    std::vector<uint8> states;
    std::vector<std::string> clips;
};

// A window system whose windows all share one back buffer of 200 x 100.
class BufferSystem : public ykit::TestWindowSystem {
public:
    BufferSystem() {
        screen.Resize(200, 100);
        screen.SetRect(0, 0, 199, 99, kGreen);
    }
    YDrawer* GetWindowDrawer(YControl*) override {
        drawer.SetClipRect({0, 0, 199, 99});
        return &drawer;
    }
    YBitmap screen;
    YDrawerToYBitmap drawer{&screen};
};

// A window (grey) with a panel (blue) at (10, 20), an empty group in the
// panel at (30, 5) and a square in the group at (2, 3), placed by hand.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = new ykit::TestStyle();
        system = new BufferSystem();
        windows = new YWindows(nullptr, style, system);
        YGlobalWindows = windows;
        window = new YControl(nullptr, YString("window"));
        window->windowLock = new YERWLock();
        window->ownerWindow = window;
        window->controltype = YControlType::Window;
        Place(window, nullptr, 0, 0, 200, 100);
        panel = Place(new YControl(window, YString("panel")), window, 10, 20, 100, 60);
        panel->controltype = YControlType::Panel;
        group = Place(new YControl(panel, YString("group")), panel, 30, 5, 50, 40);
        group->controltype = YControlType::Empty;
        square = Place(new Square(group, "square"), group, 2, 3, 10, 10);
        style->backgrounds.push_back({window, kGrey});
        style->backgrounds.push_back({panel, kBlue});
    }
    void TearDown() override {
        delete window;
        YGlobalWindows = nullptr;
        delete windows;
    }
    // Own size and visible rectangle; window offset summed from the parent.
    template <class C>
    C* Place(C* c, YControl* parent, int32 x, int32 y, int32 w, int32 h) {
        ykit::Overlay(c, x, y, w, h);
        c->ownerWindow = window;
        c->windowOffset = {parent != nullptr ? parent->windowOffset.x + x : 0,
                           parent != nullptr ? parent->windowOffset.y + y : 0};
        c->visibleRect = {0, 0, w - 1, h - 1};
        return c;
    }
    YRect Pending(const YControl* c) const { return c->pendingRect; }

    ykit::TestStyle* style = nullptr;
    BufferSystem* system = nullptr;
    YWindows* windows = nullptr;
    YControl* window = nullptr;
    YControl* panel = nullptr;
    YControl* group = nullptr;
    Square* square = nullptr;
};

const YRect kEmpty = {0, 0, -1, -1};

}  // namespace

TEST_F(RendererTest, InvalidatedRectanglesGrowThePendingRectangle) {
    YRenderer_ToWindow renderer(0);
    struct Step {
        YRect rect;
        bool marked;
        YRect pending;
    };
    const Step steps[] = {
        {{5, 5, 10, 10}, true, {5, 5, 10, 10}},
        {{6, 6, 9, 9}, false, {5, 5, 10, 10}},
        {{20, 0, 30, 4}, true, {5, 0, 30, 10}},
        {{5, 0, 30, 10}, false, {5, 0, 30, 10}},
    };
    for (const Step& s : steps) {
        square->pendingFlag = 0;
        EXPECT_EQ(s.marked, renderer.InvalidateRect(square, &s.rect)) << Text(s.rect);
        EXPECT_EQ(Text(s.pending), Text(Pending(square)));
        EXPECT_EQ(s.marked ? 1 : 0, square->pendingFlag);
    }
    // Forward flag 0: only the control itself was marked.
    EXPECT_EQ(Text(kEmpty), Text(Pending(window)));
    EXPECT_EQ(Text(kEmpty), Text(Pending(panel)));
}

TEST_F(RendererTest, TheWindowRendererAlsoMarksTheWindowClippedToItsVisiblePart) {
    YRenderer_ToWindow renderer(1);
    const YRect r = {0, 0, 9, 9};
    EXPECT_TRUE(renderer.InvalidateRect(square, &r));
    // The square sits at (42, 28) of the window.
    EXPECT_EQ("42,28,51,37", Text(Pending(window)));
    EXPECT_EQ(Text(kEmpty), Text(Pending(panel)));

    window->visibleRect = {0, 0, 45, 30};
    const YRect more = {-5, -5, 12, 12};
    EXPECT_TRUE(renderer.InvalidateRect(square, &more));
    EXPECT_EQ("37,23,51,37", Text(Pending(window)));
    // Wholly outside the window's visible part: the window is left alone.
    window->visibleRect = {0, 0, 10, 10};
    window->pendingFlag = 0;
    const YRect outside = {20, 20, 30, 30};
    EXPECT_TRUE(renderer.InvalidateRect(square, &outside));
    EXPECT_EQ(0, window->pendingFlag);
}

TEST_F(RendererTest, TheBitmapRendererMarksTheBufferedAncestorOfAnEmptyControl) {
    YRenderer_YBitmap renderer;
    const YRect r = {0, 0, 9, 9};
    // A buffered control is marked alone.
    EXPECT_TRUE(renderer.InvalidateRect(square, &r));
    EXPECT_EQ(Text(kEmpty), Text(Pending(panel)));

    // The empty group's area goes to the panel, moved by the group's offset
    // and clipped to the panel's visible rectangle.
    panel->visibleRect = {0, 0, 59, 39};
    const YRect g = {10, 10, 40, 49};
    EXPECT_TRUE(renderer.InvalidateRect(group, &g));
    EXPECT_EQ("10,10,40,49", Text(Pending(group)));
    EXPECT_EQ("40,15,59,39", Text(Pending(panel)));
    EXPECT_EQ(Text(kEmpty), Text(Pending(window)));
    // Nothing new for the group: the panel is not marked again.
    panel->pendingRect = kEmpty;
    EXPECT_FALSE(renderer.InvalidateRect(group, &g));
    EXPECT_EQ(Text(kEmpty), Text(Pending(panel)));
}

TEST_F(RendererTest, EmptyControlsAreNotPaintedByEitherRenderer) {
    square->controltype = YControlType::Empty;
    const YRect r = {0, 0, 9, 9};
    YRenderer_ToWindow toWindow(1);
    YRenderer_YBitmap toBitmap;
    toWindow.PaintControl(square, &r);
    toBitmap.PaintControl(square, &r);
    toBitmap.PaintControl(group, &r);
    EXPECT_EQ(0, square->paints);
    EXPECT_EQ(nullptr, YRenderer_YBitmap::GetBuffer(square));
    EXPECT_EQ(nullptr, YRenderer_YBitmap::GetBuffer(group));
    EXPECT_EQ(Rgba(kGreen), Rgba(system->screen, 43, 29));
}

TEST_F(RendererTest, TheWindowRendererPaintsIntoTheBackBufferAtTheControlsPlace) {
    YRenderer_ToWindow renderer(1);
    const YRect whole = {0, 0, 9, 9};
    renderer.PaintControl(square, &whole);
    // The square's (1, 1)..(4, 4) is the window's (43, 29)..(46, 32).
    EXPECT_EQ(Rgba(kRed), Rgba(system->screen, 43, 29));
    EXPECT_EQ(Rgba(kRed), Rgba(system->screen, 46, 32));
    EXPECT_EQ(Rgba(kGreen), Rgba(system->screen, 47, 32));
    EXPECT_EQ(Rgba(kGreen), Rgba(system->screen, 42, 28));
    // The drawer is bound to the control: its state, its own clip.
    ASSERT_EQ(1u, square->states.size());
    EXPECT_EQ(square->GetDrawState(), square->states[0]);
    EXPECT_EQ("0,0,9,9", square->clips[0]);

    // Only the rectangle asked for is touched.
    square->color = kBlue;
    const YRect part = {3, 3, 9, 9};
    renderer.PaintControl(square, &part);
    EXPECT_EQ(Rgba(kRed), Rgba(system->screen, 44, 30));
    EXPECT_EQ(Rgba(kBlue), Rgba(system->screen, 45, 31));
    EXPECT_EQ("3,3,9,9", square->clips[1]);
}

TEST_F(RendererTest, TheBitmapRendererStartsFromBlackOrFromTheAncestorsPixels) {
    YRenderer_YBitmap renderer;
    const YRect all = {0, 0, 199, 99};
    // A window paints over an opaque black buffer the first time.
    const auto backgrounds = style->backgrounds;
    style->backgrounds.clear();
    renderer.PaintControl(window, &all);
    YBitmap* windowBuffer = YRenderer_YBitmap::GetBuffer(window);
    ASSERT_NE(nullptr, windowBuffer);
    EXPECT_EQ(200, windowBuffer->width);
    EXPECT_EQ(Rgba(kBlack), Rgba(*windowBuffer, 150, 90));
    EXPECT_EQ(Rgba(kBlack), Rgba(system->screen, 150, 90));

    // Then the panel over its ancestor's pixels, then the square through
    // the empty group down to the panel's.
    style->backgrounds = backgrounds;
    renderer.PaintControl(window, &all);
    const YRect panelPart = {0, 0, 59, 39};
    renderer.PaintControl(panel, &panelPart);
    YBitmap* panelBuffer = YRenderer_YBitmap::GetBuffer(panel);
    ASSERT_NE(nullptr, panelBuffer);
    // Outside the rectangle the new buffer is still black.
    EXPECT_EQ(Rgba(kBlack), Rgba(*panelBuffer, 60, 40));
    EXPECT_EQ(Rgba(kGrey), Rgba(*windowBuffer, 70, 60));
    EXPECT_EQ(Rgba(kBlue), Rgba(*panelBuffer, 59, 39));
    const YRect squarePart = {0, 0, 9, 9};
    renderer.PaintControl(square, &squarePart);
    YBitmap* squareBuffer = YRenderer_YBitmap::GetBuffer(square);
    ASSERT_NE(nullptr, squareBuffer);
    EXPECT_EQ(Rgba(kBlue), Rgba(*squareBuffer, 0, 0));
    EXPECT_EQ(Rgba(kRed), Rgba(*squareBuffer, 1, 1));
    // Each rectangle went on to the window's back buffer.
    EXPECT_EQ(Rgba(kGrey), Rgba(system->screen, 5, 5));
    EXPECT_EQ(Rgba(kBlue), Rgba(system->screen, 42, 28));
    EXPECT_EQ(Rgba(kRed), Rgba(system->screen, 43, 29));
    EXPECT_EQ(Rgba(kBlue), Rgba(system->screen, 69, 59));
    // The buffer's clip is the whole bitmap again.
    EXPECT_EQ("0,0,9,9", Text(squareBuffer->clip));
}

TEST_F(RendererTest, ATopLevelControlThatIsNotAWindowIsClearedBeforeEveryPaint) {
    YRenderer_YBitmap renderer;
    square->parent = nullptr;
    group->children.Clear();
    // Painted over black each time; with the flag off the buffer keeps what
    // it had.
    const YRect all = {0, 0, 9, 9};
    renderer.PaintControl(square, &all);
    YBitmap* buffer = YRenderer_YBitmap::GetBuffer(square);
    ASSERT_NE(nullptr, buffer);
    buffer->SetRect(0, 0, 9, 9, kGreen);
    renderer.PaintControl(square, &all);
    EXPECT_EQ(Rgba(kBlack), Rgba(*buffer, 0, 0));
    EXPECT_EQ(Rgba(kRed), Rgba(*buffer, 1, 1));

    renderer.clearFlag = 0;
    buffer->SetRect(0, 0, 9, 9, kGreen);
    renderer.PaintControl(square, &all);
    EXPECT_EQ(Rgba(kGreen), Rgba(*buffer, 0, 0));
    delete square;
}

TEST_F(RendererTest, HidingOrReleasingFreesTheBufferAndTheNextPaintMakesANewOne) {
    YRenderer_YBitmap renderer;
    const YRect all = {0, 0, 99, 59};
    for (int32 round = 0; round < 2; ++round) {
        renderer.PaintControl(panel, &all);
        ASSERT_NE(nullptr, YRenderer_YBitmap::GetBuffer(panel));
        EXPECT_GE(panel->extensions.Find(YRenderer_YBitmap::kBufferKey), 0);
        if (round == 0)
            renderer.HideControl(panel);
        else
            renderer.ReleaseControl(panel);
        EXPECT_EQ(nullptr, YRenderer_YBitmap::GetBuffer(panel));
        EXPECT_EQ(-1, panel->extensions.Find(YRenderer_YBitmap::kBufferKey));
    }
    // Freeing twice is harmless.
    renderer.ReleaseControl(panel);
}

TEST_F(RendererTest, TheBufferKeyIsTheFourCharactersInMemoryOrder) {
    const int32 key = YRenderer_YBitmap::kBufferKey;
    EXPECT_EQ(0, std::memcmp(&key, "YBCP", 4));
}

TEST_F(RendererTest, DrawersForMeasuringAreBoundAndGivenBack) {
    YRenderer_ToWindow toWindow(1);
    YRenderer_YBitmap toBitmap;
    for (YRenderer* r : {static_cast<YRenderer*>(&toWindow), static_cast<YRenderer*>(&toBitmap)}) {
        YDrawer* drawer = r->CreateDrawer(square);
        ASSERT_NE(nullptr, drawer);
        EXPECT_EQ(nullptr, drawer->target);
        EXPECT_EQ(uint8(square->GetDrawState()), drawer->GetDrawState());
        // The test style's colour carries the state in green.
        EXPECT_EQ(uint8(square->GetDrawState()), drawer->GetStdColor(YStdColor::Text).green);
        r->DeleteDrawer(square, drawer);
        r->DeleteDrawer(square, nullptr);
    }
    std::unique_ptr<YDrawer> bitmapDrawer(toBitmap.CreateDrawer(square));
    std::unique_ptr<YDrawer> windowDrawer(toWindow.CreateDrawer(square));
    EXPECT_NE(nullptr, dynamic_cast<YDrawerUsingStyle<YDrawerToYBitmap>*>(bitmapDrawer.get()));
    EXPECT_NE(nullptr, dynamic_cast<YDrawerUsingStyle<YDrawer>*>(windowDrawer.get()));
}

TEST_F(RendererTest, BothRenderersResizeABitmap) {
    YBitmap b;
    YRenderer_ToWindow toWindow(1);
    YRenderer_YBitmap toBitmap;
    toWindow.ResizeBitmap(&b, 6, 4);
    EXPECT_EQ(6, b.width);
    toBitmap.ResizeBitmap(&b, 3, 2);
    EXPECT_EQ(3, b.width);
}

TEST_F(RendererTest, ABufferThatChangesSizeStartsBlackAgainAndOneThatKeepsItKeepsItsPixels) {
    YRenderer_YBitmap renderer;
    const YRect all = {0, 0, 199, 99};
    renderer.PaintControl(window, &all);
    YBitmap* buffer = YRenderer_YBitmap::GetBuffer(window);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(Rgba(kGrey), Rgba(*buffer, 0, 0));

    // The window paints nothing now: what it does not paint shows through.
    style->backgrounds.clear();
    renderer.PaintControl(window, &all);
    EXPECT_EQ(Rgba(kGrey), Rgba(*buffer, 0, 0));

    window->sizex = 220;
    window->sizey = 90;
    const YRect larger = {0, 0, 219, 89};
    renderer.PaintControl(window, &larger);
    ASSERT_EQ(buffer, YRenderer_YBitmap::GetBuffer(window));
    EXPECT_EQ(220, buffer->width);
    for (int32 x : {0, 100, 219})
        EXPECT_EQ(Rgba(kBlack), Rgba(*buffer, x, 89)) << x;
    EXPECT_EQ(Rgba(kBlack), Rgba(*buffer, 0, 0));
}
