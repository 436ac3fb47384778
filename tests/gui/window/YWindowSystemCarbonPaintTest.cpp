/*
 * Checks how invalidated rectangles become pixels in a Carbon window. A test opens a FakeControl,
 * asks for a repaint through InvalidateRect, lets RunFor process the pending work, and compares
 * the descriptor's back buffer and the window's pixels with the control's colour. Requests from a
 * second thread wait in the descriptor as a pending flag and a dirty rectangle until RunFor or
 * RenderNow handles them, so anything to be seen pending must be read before those calls.
 * Rectangles include their right and bottom edges: a 100 by 80 buffer ends at 99, 79.
 */
#include <thread>

#include "gfx/bitmap/YBitmap.h"
#include "tests/gui/window/YCarbonTestWindows.h"

using namespace YCarbon;
using namespace ycarbontest;
using Point = YWindowSystem::Point;

namespace {

class PaintTest : public WindowSystemTest {
protected:
    // Paints the window once in colour A (1, 2, 3).
    WindowRef OpenPainted(FakeControl& f) {
        // The colour is set after opening and before the paint, so the whole window holds A. A
        // test that then changes the colour can tell repainted pixels from old ones.
        WindowRef window = Open(f);
        SetColor(f, 1, 2, 3);
        system->InvalidateRect(f.AsControl(), 0, 0, f.size.x, f.size.y, 1);
        RunFor(0.001);
        return window;
    }
    static void SetColor(FakeControl& f, uint8 r, uint8 g, uint8 b) {
        f.color[0] = r;
        f.color[1] = g;
        f.color[2] = b;
    }
    // Invalidates from another thread, as a worker would.
    void InvalidateElsewhere(FakeControl& f, std::vector<YRect> rects) {
        // The lambda captures by reference, which holds because the join below ends the thread
        // before f and rects go out of scope. The join also means that the caller can read the
        // descriptor straight afterwards with both requests recorded.
        std::thread worker([&] {
            for (const YRect& r : rects) system->InvalidateRect(f.AsControl(), r.left, r.top, r.right, r.bottom, 1);
        });
        worker.join();
    }
};

// Packed as red, green, blue, alpha, matching SetColor(1, 2, 3) and SetColor(9, 8, 7). The alpha
// byte is FF because the window's pixels read as opaque.
constexpr uint32 kA = 0x010203FF;
constexpr uint32 kB = 0x090807FF;

}  // namespace

TEST_F(PaintTest, TheFirstPaintSizesTheBackBufferAndShowsItInTheWindow) {
    FakeControl f;
    WindowRef window = Open(f);
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    EXPECT_EQ(nullptr, d->bitmap);
    // The request covers a small corner, yet the checks below expect a repaint up to 99, 79: a
    // buffer that has just been sized has no valid pixels, so all of it must be painted.
    system->InvalidateRect(f.AsControl(), 0, 0, 5, 5, 1);
    RunFor(0.001);
    EXPECT_EQ(1, f.paints);
    EXPECT_EQ(&d->backBuffer, d->bitmap);
    EXPECT_EQ(100, d->backBuffer.width);
    EXPECT_EQ(80, d->backBuffer.height);
    ASSERT_EQ(1u, f.repaintRequests.size());
    EXPECT_EQ(99, f.repaintRequests[0].right);
    EXPECT_EQ(79, f.repaintRequests[0].bottom);
    // The window shows the buffer everywhere, its alpha ignored.
    EXPECT_EQ(0x0A141EFFu, Headless::PixelAt(window, 0, 0));
    EXPECT_EQ(0x0A141EFFu, Headless::PixelAt(window, 99, 79));

    // The drawer handed out has its clip on the whole buffer.
    d->backBuffer.SetClipRect(YRect{1, 1, 2, 2});
    YDrawer* drawer = system->GetWindowDrawer(f.AsControl());
    EXPECT_EQ(static_cast<YDrawer*>(d), drawer);
    YRect clip = drawer->GetClipRect();
    EXPECT_EQ(0, clip.left);
    EXPECT_EQ(99, clip.right);
    EXPECT_EQ(79, clip.bottom);
}

TEST_F(PaintTest, TwoRequestsFromAWorkerWithinOneTickGiveOneRedrawOfTheirUnion) {
    FakeControl f;
    WindowRef window = OpenPainted(f);
    int32 paints = f.paints;
    SetColor(f, 9, 8, 7);
    // The union takes the smallest left and top and the largest right and bottom: min(10, 30) =
    // 10, min(10, 5) = 5, max(20, 40) = 40, max(20, 15) = 20.
    InvalidateElsewhere(f, {YRect{10, 10, 20, 20}, YRect{30, 5, 40, 15}});
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    EXPECT_EQ(1, d->repaintPending);
    EXPECT_EQ(10, d->dirtyRect.left);
    EXPECT_EQ(5, d->dirtyRect.top);
    EXPECT_EQ(40, d->dirtyRect.right);
    EXPECT_EQ(20, d->dirtyRect.bottom);
    RunFor(0.05);
    EXPECT_EQ(paints + 1, f.paints);
    EXPECT_EQ(0, d->repaintPending);
    // The points 10, 5 and 40, 20 lie in neither request but are corners of the union, so colour B
    // there shows that the union was redrawn. The points 9, 5 and 41, 21 lie just outside it and
    // keep A.
    EXPECT_EQ(kB, Headless::PixelAt(window, 10, 5));
    EXPECT_EQ(kB, Headless::PixelAt(window, 40, 20));
    EXPECT_EQ(kA, Headless::PixelAt(window, 9, 5));
    EXPECT_EQ(kA, Headless::PixelAt(window, 41, 21));
    EXPECT_EQ(kA, Headless::PixelAt(window, 50, 50));
}

TEST_F(PaintTest, AnEmptyRequestAfterAnotherLeavesThePendingRectangle) {
    FakeControl f;
    OpenPainted(f);
    // The second rectangle is reversed on both axes. The third is one column wide but has top 30
    // above bottom 2, so one reversed axis is enough to make it empty. Had they been merged in,
    // left would have dropped from 10 to 3.
    InvalidateElsewhere(f, {YRect{10, 10, 20, 20}, YRect{5, 5, 1, 1}, YRect{3, 30, 3, 2}});
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    EXPECT_EQ(10, d->dirtyRect.left);
    EXPECT_EQ(10, d->dirtyRect.top);
    EXPECT_EQ(20, d->dirtyRect.right);
    EXPECT_EQ(20, d->dirtyRect.bottom);

    // An empty first request is replaced by the next one.
    RunFor(0.05);
    InvalidateElsewhere(f, {YRect{5, 5, 1, 1}});
    EXPECT_TRUE(d->dirtyRect.IsEmpty());
    // No RunFor comes between the two requests, so this one meets the empty rectangle still
    // pending. A plain union would give left = min(5, 7) = 5 instead of 7.
    InvalidateElsewhere(f, {YRect{7, 8, 9, 10}});
    EXPECT_EQ(7, d->dirtyRect.left);
    EXPECT_EQ(10, d->dirtyRect.bottom);
}

TEST_F(PaintTest, AWindowResizedBetweenPaintsIsRepaintedWhole) {
    FakeControl f;
    WindowRef window = OpenPainted(f);
    SetColor(f, 9, 8, 7);
    system->SetWindowSize(f.AsControl(), Point{120, 90});
    // Forgets the requests recorded so far, so that entry 0 below belongs to the paint after the
    // resize.
    f.repaintRequests.clear();
    InvalidateElsewhere(f, {YRect{0, 0, 1, 1}});
    RunFor(0.05);
    ASSERT_FALSE(f.repaintRequests.empty());
    EXPECT_EQ(119, f.repaintRequests[0].right);
    EXPECT_EQ(89, f.repaintRequests[0].bottom);
    EXPECT_EQ(120, system->FindDescriptor(f.AsControl())->backBuffer.width);
    // The first point exists only at the new size and the second was already there at the old
    // size. Both lie far outside the requested corner, so B in both needs a full redraw.
    EXPECT_EQ(kB, Headless::PixelAt(window, 119, 89));
    EXPECT_EQ(kB, Headless::PixelAt(window, 60, 60));
}

TEST_F(PaintTest, RenderNowPaintsWhatIsPendingAtOnce) {
    FakeControl f;
    WindowRef window = OpenPainted(f);
    SetColor(f, 9, 8, 7);
    InvalidateElsewhere(f, {YRect{0, 0, 3, 3}});
    system->RenderNow(f.AsControl());
    EXPECT_EQ(0, system->FindDescriptor(f.AsControl())->repaintPending);
    // Pending work from elsewhere is shown whole.
    EXPECT_EQ(kB, Headless::PixelAt(window, 99, 79));
    // Counted after the first RenderNow, so that any paint by the second one would show.
    int32 paints = f.paints;
    system->RenderNow(f.AsControl());  // nothing pending: nothing drawn
    EXPECT_EQ(paints, f.paints);
}

TEST_F(PaintTest, CaptureGivesTheBackBufferWithOpaqueAlpha) {
    FakeControl f;
    Open(f);
    // Nothing is invalidated and no RunFor is called here, so the buffer that is captured gets its
    // pixels, alpha 17 included, without the timer.
    f.color[3] = 17;
    YBitmap capture;
    ASSERT_TRUE(system->CaptureWindow(f.AsControl(), &capture));
    ASSERT_EQ(100, capture.width);
    ASSERT_EQ(80, capture.height);
    // Steps of 13 and 11 sample 7 rows and 10 columns, the last column being 99, instead of all
    // 8000 pixels.
    for (int32 y = 0; y < capture.height; y += 13)
        for (int32 x = 0; x < capture.width; x += 11) {
            EXPECT_EQ(10, capture.PixelAt(x, y)[0]);
            EXPECT_EQ(255, capture.PixelAt(x, y)[3]);
        }
    // The window's own buffer keeps what the controls painted.
    EXPECT_EQ(17, system->FindDescriptor(f.AsControl())->backBuffer.PixelAt(0, 0)[3]);
    EXPECT_FALSE(system->CaptureWindow(f.AsControl(), nullptr));
}

TEST_F(PaintTest, TheCollapsedSizeIsTheDisplayedSize) {
    FakeControl f;
    f.collapsed = true;
    f.collapsedSize = Point{100, 20};
    Open(f);
    // The request spans the full 80 rows, but the buffer gets 20, the height the control reports
    // while collapsed.
    system->InvalidateRect(f.AsControl(), 0, 0, 100, 80, 1);
    RunFor(0.001);
    EXPECT_EQ(20, system->FindDescriptor(f.AsControl())->backBuffer.height);
}

TEST_F(PaintTest, PaintingSwallowsExceptionsOfTheControls) {
    // Throws a YException at first and a plain int once kind is changed, so a handler for
    // YException alone would not be enough to pass.
    struct Throwing : TestWindowSystem {
        int32 kind = 0;
        void PaintControlTree(YControl*) override {
            if (kind == 0) throw YException(YString(), YString("paint"), 0);
            throw 5;
        }
    };
    // The fixture's system is replaced before any window is opened, so the window's record belongs
    // to the throwing one. The typed pointer is kept to reach kind later.
    delete system;
    auto* throwing = new Throwing;
    system = throwing;
    system->SetOwner(nullptr);
    FakeControl f;
    WindowRef window = Open(f);
    system->InvalidateRect(f.AsControl(), 0, 0, 10, 10, 1);
    RunFor(0.001);
    throwing->kind = 1;
    system->InvalidateRect(f.AsControl(), 0, 0, 10, 10, 1);
    RunFor(0.001);
    // The screen still gets the buffer (undefined pixels, but drawn).
    EXPECT_EQ(100, Headless::PixelsWidth(window));
}

TEST_F(PaintTest, ANonCompositingHostIsRedrawnByTheTimer) {
    WindowRef host = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, Rect{0, 0, 100, 80}, nullptr, &host));
    ShowWindow(host);
    FakeControl f;
    system->CreateWindow(f.AsControl(), "", nullptr, Point{0, 0}, f.size, true);
    system->AttachToHostWindow(f.AsControl(), host, nullptr);
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    EXPECT_EQ(0, d->compositing);
    // Handles the events left over from showing and attaching, so that they are not counted as
    // draws caused by the request.
    Headless::DrainQueue();
    int32 draws = Headless::DrawCount(host);
    system->InvalidateRect(f.AsControl(), 0, 0, 5, 5, 1);
    EXPECT_EQ(1, d->repaintPending);
    EXPECT_TRUE(d->dirtyRect.IsEmpty());  // only the flag is kept
    RunFor(0.05);
    // The number of draws is left open, so the checks ask for at least one more. The pixel at 50,
    // 40 is outside the 5 by 5 request, as the whole host content is redrawn.
    EXPECT_GT(Headless::DrawCount(host), draws);
    EXPECT_GE(f.paints, 1);
    EXPECT_EQ(0x0A141EFFu, Headless::PixelAt(host, 50, 40));
    system->DestroyWindow(f.AsControl());
    DisposeWindow(host);
}
