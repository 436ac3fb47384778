/*
 * Joins the fakes into a working window manager and turns what the controls ask of them into text
 * lines that a test can compare. WindowTest::SetUp hands a TestStyle, which brings its own
 * TestRenderer, and a TestWindowSystem to a new YWindows and publishes that as YGlobalWindows;
 * TearDown undoes it. MakeWindow adds to that manager's list, so it needs SetUp to have run.
 * Rectangles include their right and bottom edges, so a width is right - left + 1.
 */
#include "YWindowTestKit.h"

#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

namespace ykit {

std::unique_ptr<YXmlItem> Xml(const std::string& text) {
    std::unique_ptr<YXmlItem> item(new YXmlItem());
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int32>(text.size()));
    // Back to the start, since the write leaves the position behind the text and Load reads from
    // where the stream stands.
    stream.Seek(0, 0);
    // A failed parse is recorded without leaving the function, so the caller still gets a non-null
    // item.
    EXPECT_TRUE(item->Load(stream)) << text;
    return item;
}

std::string Ascii(const YString& text) {
    std::string bytes;
    for (int32 i = 0; i < text.Length(); ++i)
        bytes += static_cast<char>(text.CharAt(i));
    return bytes;
}

std::string Name(const YControl* control) { return control == nullptr ? "(none)" : Ascii(control->id); }

// The request is recorded before the early return, so a rectangle that changes nothing still shows
// up in the list. One that lies inside the pending rectangle returns false and leaves the control
// alone. Otherwise the two are merged into their bounding box: pending 0,0,9,9 with 5,5,20,7 gives
// 0,0,20,9.
bool TestRenderer::InvalidateRect(YControl* control, const YRect* rect) {
    invalidated.push_back(Name(control) + " " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                          std::to_string(rect->right) + "," + std::to_string(rect->bottom));
    YRect& d = control->pendingRect;
    if (rect->left >= d.left && rect->top >= d.top && rect->right <= d.right && rect->bottom <= d.bottom)
        return false;
    if (d.IsEmpty())
        d = *rect;
    else if (!rect->IsEmpty())
        d = {std::min(d.left, rect->left), std::min(d.top, rect->top), std::max(d.right, rect->right),
             std::max(d.bottom, rect->bottom)};
    control->pendingFlag = 1;
    return true;
}

void TestRenderer::PaintControl(YControl* control, const YRect* rect) {
    painted.push_back(Name(control) + " " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                      std::to_string(rect->right) + "," + std::to_string(rect->bottom));
    // paintDrawer is null until a test sets one, so drawing code reached from here has to cope
    // with that, as TestStyle::DrawBackground does.
    control->PaintAll(paintDrawer);
}

void WindowRenderer::PaintControl(YControl* control, const YRect* rect) {
    YWindowSystem* system = YControl::GetWindowSystem();
    YDrawer* window = system != nullptr ? system->GetWindowDrawer(control->ownerWindow) : nullptr;
    // TestWindowSystem answers null here, so a test that wants pixels needs a window system with a
    // real drawer. Calls that stop here are not counted in paints.
    if (window == nullptr)
        return;
    ++paints;
    YDrawer drawer;
    drawer.target = window;
    drawer.originX = control->windowOffset.x;
    drawer.originY = control->windowOffset.y;
    drawer.width = control->DisplayedWidth();
    drawer.height = control->DisplayedHeight();
    // The clip is set on the window's drawer and so needs window coordinates: rectangle 0,0,4,4 of
    // a control at offset 10,20 becomes 10,20,14,24.
    window->SetClipRect({rect->left + drawer.originX, rect->top + drawer.originY, rect->right + drawer.originX,
                         rect->bottom + drawer.originY});
    control->PaintAll(&drawer);
}

void TestStyle::ComputeClientRects(YControl* control, YRect& clientRect, YRect& layoutRect) {
    // With a width of 100 and a border of 2 the client runs from 2 to 97, which is 96 pixels and
    // agrees with OuterToClient.
    clientRect = {border, border, control->DisplayedWidth() - 1 - border, control->DisplayedHeight() - 1 - border};
    layoutRect = clientRect;
}

bool TestStyle::IsInClientArea(YControl* control, int32 x, int32 y) {
    const YRect& v = control->visibleRect;
    // Tests against the visible rectangle, not the client rectangle computed above; points on all
    // four edges count as inside.
    return x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
}

void TestStyle::DrawBackground(YControl* control, YDrawer* drawer) {
    // Noted even when there is no colour for the control or no drawer, so a test can check the
    // call without any pixels.
    drawnBackgrounds.push_back(Name(control));
    for (const auto& entry : backgrounds) {
        if (entry.first == control && drawer != nullptr)
            drawer->FillRectangle(0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1, entry.second, 3);
    }
}

void TestWindowSystem::SetWindowPosition(YControl* window, Point p) {
    Log("position " + Name(window) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    window->posx = p.x;
    window->posy = p.y;
}

void TestWindowSystem::SetWindowSize(YControl* window, Point s) {
    Log("size " + Name(window) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
    window->SetSize(s.x, s.y);
}

void TestWindowSystem::SetWindowBounds(YControl* window, const YRect& r) {
    Log("bounds " + Name(window) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
        std::to_string(r.right) + "," + std::to_string(r.bottom));
    window->posx = r.left;
    window->posy = r.top;
    // Both edges belong to the window: left 0 and right 99 make a width of 100.
    window->SetSize(r.right - r.left + 1, r.bottom - r.top + 1);
}

void TestWindowSystem::DestroyWindow(YControl* window) {
    YERWLock* lock = window->windowLock;
    // The lock is read while the window still exists. A missing lock and one that is not held both
    // log as unlocked.
    Log("destroy " + Name(window) + (lock != nullptr && lock->OwnExclusive() > 0 ? " locked" : " unlocked"));
}

void TestWindowSystem::DrawSizingFrame(YControl*, int32 x, int32 y, int32 w, int32 h, bool show) {
    Log(std::string(show ? "frame " : "erase ") + std::to_string(x) + "," + std::to_string(y) + "," +
        std::to_string(w) + "," + std::to_string(h));
}

void TestWindowSystem::InvalidateRect(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 flag) {
    Log("invalidate " + Name(window) + " " + std::to_string(x1) + "," + std::to_string(y1) + "," +
        std::to_string(x2) + "," + std::to_string(y2) + " " + std::to_string(flag));
}

std::vector<std::string> TestWindowSystem::Lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // An empty prefix matches each line; the order of the log is kept.
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

void WindowTest::SetUp() {
    style = new TestStyle();
    system = new TestWindowSystem();
    windows = new YWindows(nullptr, style, system);
    YGlobalWindows = windows;
}

void WindowTest::TearDown() {
    // The global goes first, so nothing finds the manager through it during the deletion. The
    // manager deletes the style and the window system itself.
    YGlobalWindows = nullptr;
    delete windows;
}

YControl* WindowTest::MakeWindow(const char* id, int32 width, int32 height) {
    YControl* window = new YControl(nullptr, YString(id));
    window->windowLock = new YERWLock();
    window->SetFlag(YControl::Flag::NativeWindow, true);
    // Written straight to the fields, so SetSize does not run before the test has set up its
    // children.
    window->sizex = width;
    window->sizey = height;
    windows->windows.Add(window);
    return window;
}

YControl* WindowTest::Child(YControl* parent, const char* id, int32 width, int32 height) {
    YControl* c = new YControl(parent, YString(id));
    c->sizex = width;
    c->sizey = height;
    c->layoutratiox = 0;
    c->layoutratioy = 0;
    return c;
}

void WindowTest::Layout(YControl* window) {
    // Must be set before the layout, which could otherwise replace the size the test chose.
    window->SetFlag(YControl::Flag::KeepWindowSize, true);
    window->LayoutWindow();
}

}  // namespace ykit
