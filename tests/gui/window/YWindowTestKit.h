#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/YModule.h"
#include "core/YColor.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "tests/gui/style/YNeutralStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

// Fakes that stand in for a style, its renderer and the window system, so
// that the control base runs without a platform. Each records what the
// control base asked of it.
class YXmlItem;

namespace ykit {

std::string Name(const YControl* control);
// The text's characters as bytes (tests use plain ASCII).
std::string Ascii(const YString& text);
// The document of an XML text; a failed parse fails the test.
std::unique_ptr<YXmlItem> Xml(const std::string& text);

// Merges invalidated rectangles into the control's pending rectangle, as the
// renderers do.
class TestRenderer : public YRenderer {
public:
    void PrepareControl(YControl* control) override { prepared.push_back(control); }
    bool InvalidateRect(YControl* control, const YRect* rect) override;
    // Records the control and rectangle, then paints it with paintDrawer.
    void PaintControl(YControl* control, const YRect* rect) override;
    YDrawer* CreateDrawer(YControl*) override { return nullptr; }
    void DeleteDrawer(YControl*, YDrawer*) override {}
    void BitmapChanged(YBitmap*) override {}
    void ResizeBitmap(YBitmap*, int32, int32) override {}
    void HideControl(YControl* control) override { hidden.push_back(Name(control)); }
    void ReleaseControl(YControl* control) override { released.push_back(Name(control)); }

    std::vector<YControl*> prepared;
    std::vector<std::string> invalidated;
    std::vector<std::string> painted;
    YDrawer* paintDrawer = nullptr;
    std::vector<std::string> hidden;
    std::vector<std::string> released;
};

// Paints each control straight into its window's back buffer, at the
// control's place, clipped to the rectangle asked for.
class WindowRenderer : public TestRenderer {
public:
    void PaintControl(YControl* control, const YRect* rect) override;
    int32 paints = 0;
};

// Frames of border x border pixels around client and layout rectangles, no
// captions, a settable layout spacing and minimal client size.
class TestStyle : public ystyletest::NeutralDrawing<ystyletest::NeutralResources<YStyle>> {
public:
    TestStyle() { renderer_ = new TestRenderer(); }

    TestRenderer& Renderer() { return *static_cast<TestRenderer*>(renderer_); }
    // Paints through another renderer, which the style then owns.
    void ReplaceRenderer(YRenderer* renderer) {
        delete renderer_;
        renderer_ = renderer;
    }

    int32 GetMetric(int32 metric) override { return metric == YStdMetric::DefLayoutSpace ? layoutSpace : 0; }
    int32 ClientToOuter(YControl*, bool, int32 size) override { return size + 2 * border; }
    int32 OuterToClient(YControl*, bool, int32 size) override { return size - 2 * border; }
    void ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) override;
    bool IsInClientArea(YControl* control, int32 x, int32 y) override;
    bool IsInCaption(YControl*, int32, int32 y) override { return y < captionHeight; }
    void GetMinimalClientSize(YControl*, int32& width, int32& height) override {
        width = minimalClientWidth;
        height = minimalClientHeight;
    }
    void GetDefaultSize(YControl* control, int32& width, int32& height) override {
        width = control->sizex;
        height = control->sizey;
    }
    void GetCollapsedSize(YControl*, int32& width, int32& height) override {
        width = 0;
        height = collapsedHeight;
    }
    int32 ScaleX(int32 value) override { return value * scaleNumerator / scaleDenominator; }
    int32 ScaleY(int32 value) override { return value * scaleNumerator / scaleDenominator; }
    int32 GetOuterSize(YControl*, int32 clientWidth, int32 clientHeight, int32& width, int32& height,
                       int32) override {
        width = clientWidth + 2 * border;
        height = clientHeight + 2 * border;
        return height;
    }
    void PrepareControl(YControl* control) override { prepared.push_back(control); }
    void ReleaseControl(YControl* control) override { released.push_back(Name(control)); }
    // Counts the offers; answers styleOption.
    int32 GetStyleOption(YControl*, YControlMessage*) override {
        ++styleOffers;
        return styleOption;
    }
    // The colour's red byte is the index, green the draw state.
    YColor GetStdColor(int32 index, YControl*, uint32 drawState) override {
        return YColor{uint8(index), uint8(drawState), 0, 255};
    }
    YCursor* GetStdCursor(int32) override { return nullptr; }
    // Fills the control with its background colour when it has one.
    void DrawBackground(YControl* control, YDrawer* drawer) override;

    int32 styleOption = 0;
    int32 styleOffers = 0;
    // Background colours by control; controls without one draw nothing.
    std::vector<std::pair<YControl*, YColor>> backgrounds;
    std::vector<std::string> drawnBackgrounds;
    int32 border = 0;
    int32 layoutSpace = 0;
    int32 captionHeight = 0;
    int32 collapsedHeight = 20;
    int32 minimalClientWidth = 0;
    int32 minimalClientHeight = 0;
    int32 scaleNumerator = 1;
    int32 scaleDenominator = 1;
    std::vector<YControl*> prepared;
    std::vector<std::string> released;
};

// Keeps each window's bounds; logs every call.
class TestWindowSystem : public YWindowSystem {
public:
    uint32 GetCapabilities() override { return capabilities; }
    void SetOwner(YWindows* newOwner) override { owner = newOwner; }
    YWindowSystemDescription GetDescription() override { return YWindowSystemDescription(); }
    YRect GetScreenWorkArea(Point p) override {
        workAreaAskedAt = p;
        return workArea;
    }
    void SetInputEnabled(bool, bool) override {}
    void CreateWindow(YControl*, const YString&, void*, Point, Point, bool) override {}
    void SetOwnerWindow(YControl*, YControl*, bool) override {}
    void AttachToHostWindow(YControl*, NativeWindow, NativeView) override {}
    void SetWindowTitle(YControl*) override {}
    void MaximizeWindow(YControl* window) override { Log("maximize " + Name(window)); }
    void RestoreWindow(YControl* window) override { Log("restore " + Name(window)); }
    void MinimizeWindow(YControl*) override {}
    bool IsWindowMaximized(YControl*) override { return maximized; }
    bool IsWindowMinimized(YControl*) override { return false; }
    void ShowWindow(YControl*) override {}
    void HideWindow(YControl*) override {}
    void ActivateWindow(YControl* window) override { Log("activate " + Name(window)); }
    YControl* GetActiveWindow() override { return active; }
    int32 ProcessPendingEvents(YControl*) override { return 0; }
    void RunModal(YControl*) override {}
    void EndModal(YControl* window, int32 result) override {
        Log("endmodal " + Name(window) + " " + std::to_string(result));
    }
    void Run() override {}
    void Quit() override {}
    YDrawer* GetWindowDrawer(YControl*) override { return nullptr; }
    void SetCursor(YControl* window, void*, int32 cursor) override {
        Log("cursor " + Name(window) + " " + std::to_string(cursor));
    }
    void GetGlobalMousePosition(Point* out) override { *out = {0, 0}; }
    void GetMousePosition(YControl*, Point* out) override { *out = mouse; }
    void TrackMouse(YControl* window, bool inside) override {
        Log(std::string(inside ? "track " : "untrack ") + Name(window));
    }
    uint32 GetMouseButtons() override { return buttons; }
    // Notes whether the window's lock is still there and held.
    void DestroyWindow(YControl* window) override;
    void OnWindowRelayout(YControl* window) override { Log("relayout " + Name(window)); }
    bool IsWindowVisible(YControl*) override { return false; }
    void SetWindowPosition(YControl* window, Point p) override;
    void SetWindowSize(YControl* window, Point s) override;
    void SetWindowBounds(YControl* window, const YRect& r) override;
    void SetWindowShape(YControl* window, const YAlphaMask&) override { Log("shape " + Name(window)); }
    YRect GetWindowBounds(YControl*) override { return bounds; }
    void RequestWake() override { ++wakes; }
    void DrawSizingFrame(YControl*, int32 x, int32 y, int32 w, int32 h, bool show) override;
    void InvalidateRect(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 flag) override;
    void RenderNow(YControl* window) override { Log("render " + Name(window)); }
    void SetMouseCapture(YControl* window, bool capture) override {
        Log(std::string(capture ? "capture " : "release ") + Name(window));
    }
    void SetTimer(YControl* control, int32 ms) override { Log("timer " + Name(control) + " " + std::to_string(ms)); }

    void Log(const std::string& line) { log.push_back(line); }
    // The lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;

    YWindows* owner = nullptr;
    YControl* active = nullptr;
    Point mouse = {0, 0};
    uint32 buttons = 0;
    uint32 capabilities = 3;
    YRect bounds = {0, 0, -1, -1};
    YRect workArea = {0, 0, 1023, 767};
    Point workAreaAskedAt = {0, 0};
    bool maximized = false;
    int32 wakes = 0;
    std::vector<std::string> log;
};

// Places c at (x, y) of its parent, outside every layout, with the size.
template <class C>
C* Overlay(C* c, int32 x, int32 y, int32 width, int32 height) {
    c->SetFlag(YControl::Flag::OverlayControl, true);
    c->posx = x;
    c->posy = y;
    c->sizex = width;
    c->sizey = height;
    return c;
}

// Every test gets a fresh global window manager with the fakes.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A control that became a window in the ways the control base relies on:
    // its own lock, in the window list, with a native window.
    YControl* MakeWindow(const char* id, int32 width, int32 height);
    // A child of the size without layout weights.
    YControl* Child(YControl* parent, const char* id, int32 width, int32 height);
    // The first layout of a window that keeps the size it was given.
    void Layout(YControl* window);

    TestStyle* style = nullptr;
    TestWindowSystem* system = nullptr;
    YWindows* windows = nullptr;
};

}  // namespace ykit
