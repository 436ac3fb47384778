/*
 * Checks the window operations of the Carbon window system against the platform's own view of the
 * same window. CreateWindow stores a descriptor in the control's table, and later calls find the
 * native window through it. A control may also be created without a native window and attached to
 * a host window that the test owns, in which case the operations act on the control's view and
 * leave the host as it was. Most state is compared twice: as the platform reports it and as the
 * FakeControl was told. DestroyWindow ends the descriptor's life, so pointers to it must not be
 * used afterwards.
 */
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "tests/gui/window/YCarbonTestWindows.h"

using namespace YCarbon;
using namespace ycarbontest;
using Point = YWindowSystem::Point;

// Asks the platform directly instead of the window system under test. The platform's right and
// bottom lie one past the last pixel, while YRect includes it, so a window at 100, 50 of size 100
// by 80 has right 200 and bottom 130 and gives 100, 50, 199, 129.
static YRect Bounds(WindowRef window) {
    Rect r;
    GetWindowBounds(window, kWindowStructureRgn, &r);
    return YRect{r.left, r.top, r.right - 1, r.bottom - 1};
}

static bool Same(const YRect& a, const YRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowSystemTest, DescribesItself) {
    EXPECT_EQ(3u, system->GetCapabilities());
    EXPECT_EQ("Mac OS X native window-system", Std(system->GetDescription().name));
    EXPECT_EQ(3u, system->InputFlags());
    // The flags go from 3 to 2: the first argument controls bit 0 and the second bit 1.
    system->SetInputEnabled(false, true);
    EXPECT_EQ(2u, system->InputFlags());
    EXPECT_TRUE(system->IsGuiThread());
    // What the abstract class answers for a backend that lacks the operations.
    FakeControl f;
    YBitmap bitmap;
    // Naming the class in the call switches off virtual dispatch, so the base body runs although
    // the object is of a derived class.
    EXPECT_EQ(nullptr, system->YWindowSystem::GetNativeWindow(f.AsControl()));
    EXPECT_EQ(nullptr, system->YWindowSystem::GetNativeView(f.AsControl()));
    EXPECT_FALSE(system->YWindowSystem::CaptureWindow(f.AsControl(), &bitmap));
    EXPECT_FALSE(system->YWindowSystem::SetMousePosition(f.AsControl(), Point{1, 1}));
}

TEST_F(WindowSystemTest, CreateWindowMakesTheNativeWindowAndItsRecord) {
    FakeControl f;
    f.caption = "Caption";
    // The title holds the single byte E9, and the platform must get it as UTF-8, the two bytes C3
    // A9. The title passed here is separate from f.caption, which SetWindowTitle puts in its place
    // further down.
    system->CreateWindow(f.AsControl(), YString("Title \xE9"), nullptr, Point{100, 50}, Point{100, 80}, false);
    // The record sits at the tag's home slot, owned.
    EXPECT_EQ(YCarbonWindowDescriptor::kTag, f.table.Slot(7).key);
    EXPECT_EQ(2, f.table.Slot(7).kind);
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(f.AsControl(), d->control);
    WindowRef window = d->window;
    ASSERT_TRUE(IsValidWindowPtr(window));
    EXPECT_TRUE(Same(YRect{100, 50, 199, 129}, Bounds(window)));
    EXPECT_EQ("Title \xC3\xA9", GetWindowTitle(window));
    EXPECT_EQ(0x1208001Fu, GetWindowAttributes(window));
    // The descriptor can be reached both from the control's table and from the native window, and
    // both ways must give the same object.
    EXPECT_EQ(d, YCarbonWindowDescriptor::FromWindow(window));
    EXPECT_EQ(window, system->GetNativeWindow(f.AsControl()));
    EXPECT_EQ(d->view, system->GetNativeView(f.AsControl()));
    EXPECT_FALSE(system->IsWindowVisible(f.AsControl()));
    system->ShowWindow(f.AsControl());
    EXPECT_TRUE(system->IsWindowVisible(f.AsControl()));
    system->SetWindowTitle(f.AsControl());
    EXPECT_EQ("Caption", GetWindowTitle(window));
    system->HideWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowVisible(f.AsControl()));

    system->DestroyWindow(f.AsControl());
    EXPECT_FALSE(IsValidWindowPtr(window));
    // Key -1 marks the slot as free again, so a later lookup finds no descriptor for the control.
    EXPECT_EQ(-1, f.table.Slot(7).key);
    EXPECT_EQ(nullptr, system->FindDescriptor(f.AsControl()));
    system->DestroyWindow(f.AsControl());  // no record: ignored
    RunFor(0.1);                            // no repaint timer is left calling the freed record
}

TEST_F(WindowSystemTest, RefusedWindowThrowsAndLeavesNoTimerBehind) {
    FakeControl f;
    // Affects the next creation alone, which is the one inside CreateWindow below.
    Headless::FailNextWindowCreation(memFullErr);
    try {
        system->CreateWindow(f.AsControl(), "", nullptr, Point{0, 0}, Point{10, 10}, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Cannot create main window.", Std(e.Message()));
        // The platform's error is not passed on: the exception carries code 0 and not memFullErr.
        EXPECT_EQ(0, e.Code());
    }
    // The record stays with the control, without a view or timer.
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(nullptr, d->view);
    EXPECT_EQ(nullptr, d->repaintTimer);
    // Gives a timer left behind the time to fire, which the null check on repaintTimer alone would
    // not reveal.
    RunFor(0.1);
}

TEST_F(WindowSystemTest, AWindowWithoutNativeWindowIsHostedUntilAttached) {
    FakeControl f;
    f.size = Point{40, 30};
    // The last argument asks for a descriptor without a native window, so until a host is attached
    // the calls below have no window to act on.
    system->CreateWindow(f.AsControl(), "", nullptr, Point{5, 5}, f.size, true);
    EXPECT_EQ(nullptr, system->GetNativeWindow(f.AsControl()));
    EXPECT_FALSE(system->IsWindowMinimized(f.AsControl()));
    system->ShowWindow(f.AsControl());
    system->MinimizeWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowMinimized(f.AsControl()));
    // The bounds of a hosted control start at 0, 0 whatever position it was given, here 5, 5. With
    // size 40 by 30 the inclusive right and bottom are 39 and 29.
    EXPECT_TRUE(Same(YRect{0, 0, 39, 29}, system->GetWindowBounds(f.AsControl())));
    // There is no window to move, but the control must still be told its new position.
    system->SetWindowPosition(f.AsControl(), Point{7, 8});
    EXPECT_EQ(7, f.position.x);

    // A compositing host: the view goes into the host's content view.
    WindowRef host = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{200, 200, 400, 400},
                                        nullptr, &host));
    ShowWindow(host);
    system->AttachToHostWindow(f.AsControl(), host, nullptr);
    YCarbonWindowDescriptor* d = system->FindDescriptor(f.AsControl());
    EXPECT_EQ(host, system->GetNativeWindow(f.AsControl()));
    EXPECT_EQ(HIViewGetContentView(host), HIViewGetSuperview(d->view));
    EXPECT_EQ(1, d->compositing);
    EXPECT_TRUE(IsAutomaticControlDragTrackingEnabledForWindow(host));

    // Input on the host reaches the control, in the view's coordinates.
    HIViewSetFrame(d->view, HIRect{10, 20, 40, 30});
    f.flags.insert(int(TestWindowSystem::ControlFlag::WindowActive));
    Headless::PostMouse(kEventMouseMoved, 215, 225);
    Headless::DrainQueue();
    ASSERT_EQ(1u, f.messages.size());
    EXPECT_EQ(YControlMessage::MouseMove, f.messages[0].kind);
    EXPECT_EQ(5, f.messages[0].x);
    EXPECT_EQ(5, f.messages[0].y);

    // Sizing a hosted window sizes its view where it stands; the host is left alone.
    f.caption = "mine";
    system->SetWindowTitle(f.AsControl());
    system->MaximizeWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowMaximized(f.AsControl()));
    system->SetWindowSize(f.AsControl(), Point{60, 70});
    HIRect frame;
    HIViewGetFrame(d->view, &frame);
    EXPECT_EQ(10.0, frame.x);
    EXPECT_EQ(60.0, frame.width);
    EXPECT_EQ(70.0, frame.height);
    EXPECT_TRUE(Same(YRect{0, 0, 59, 69}, system->GetWindowBounds(f.AsControl())));
    // The inclusive bounds give a width of 32 - 3 + 1 = 30 and a height of 23 - 4 + 1 = 20. The
    // view takes the size but stays at 10, 20, and the new position goes to the control alone.
    system->SetWindowBounds(f.AsControl(), YRect{3, 4, 32, 23});
    HIViewGetFrame(d->view, &frame);
    EXPECT_EQ(20.0, frame.y);
    EXPECT_EQ(30.0, frame.width);
    EXPECT_EQ(3, f.position.x);
    EXPECT_TRUE(Same(YRect{200, 200, 399, 399}, Bounds(host)));
    // The host was created without a title, so the caption "mine" would show here if
    // SetWindowTitle had reached it.
    EXPECT_EQ("", GetWindowTitle(host));

    // Detaching removes the view and the handler from the host.
    system->AttachToHostWindow(f.AsControl(), nullptr, nullptr);
    EXPECT_EQ(nullptr, d->view);
    EXPECT_EQ(nullptr, d->hostWindow);
    // This point is still inside the area where the view stood, so a handler left on the host
    // would add a second message.
    Headless::PostMouse(kEventMouseMoved, 216, 226);
    Headless::DrainQueue();
    EXPECT_EQ(1u, f.messages.size());
    DisposeWindow(host);
}

TEST_F(WindowSystemTest, DestroyingAHostedWindowLeavesTheHostWithoutItsHandlers) {
    FakeControl f;
    system->CreateWindow(f.AsControl(), "", nullptr, Point{0, 0}, f.size, true);
    WindowRef host = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, Rect{0, 0, 300, 300}, nullptr, &host));
    ShowWindow(host);
    system->AttachToHostWindow(f.AsControl(), host, nullptr);
    EXPECT_EQ(0, system->FindDescriptor(f.AsControl())->compositing);
    // The drop is tried once while the control is attached, to show that the host does accept it.
    // Without this the refusals after DestroyWindow would prove nothing.
    f.flags.insert(int(TestWindowSystem::ControlFlag::AcceptsDroppedFiles));
    EXPECT_EQ(kDragActionCopy, Headless::TrackDrop(host, 1, 1));
    system->DestroyWindow(f.AsControl());
    // Events and drops on the host no longer reach the freed record.
    Headless::PostMouse(kEventMouseDown, 10, 10);
    Headless::PostMouse(kEventMouseUp, 10, 10);
    Headless::DrainQueue();
    // A refused drop has to report an error, and the path must not turn up in droppedFiles.
    EXPECT_NE(noErr, Headless::Drop(host, 1, 1, {Headless::FileURLItem("/a")}));
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(host, 1, 1));
    EXPECT_TRUE(f.messages.empty());
    EXPECT_TRUE(f.droppedFiles.empty());
    DisposeWindow(host);
}

TEST_F(WindowSystemTest, AHostThatWentAwayFirstLeavesNothingToRelease) {
    FakeControl f;
    system->CreateWindow(f.AsControl(), "", nullptr, Point{0, 0}, f.size, true);
    WindowRef host = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{0, 0, 300, 300},
                                        nullptr, &host));
    system->AttachToHostWindow(f.AsControl(), host, nullptr);
    // The host goes first, while the control is still attached, and the platform takes the view
    // and the handlers down with it. DestroyWindow must then neither remove nor release them a
    // second time.
    DisposeWindow(host);
    system->DestroyWindow(f.AsControl());
    EXPECT_EQ(nullptr, system->FindDescriptor(f.AsControl()));
    // A repaint timer that outlived the descriptor would fire during this run.
    RunFor(0.05);
}

TEST_F(WindowSystemTest, PositionSizeAndBoundsMoveTheWindowAndTellTheControl) {
    FakeControl f;
    WindowRef window = Open(f);
    system->SetWindowPosition(f.AsControl(), Point{10, 20});
    // Moving keeps the size: 10 + 100 - 1 = 109 and 20 + 80 - 1 = 99.
    EXPECT_TRUE(Same(YRect{10, 20, 109, 99}, Bounds(window)));
    EXPECT_EQ(10, f.position.x);
    system->SetWindowSize(f.AsControl(), Point{50, 60});
    // Resizing keeps the corner: 10 + 50 - 1 = 59 and 20 + 60 - 1 = 79.
    EXPECT_TRUE(Same(YRect{10, 20, 59, 79}, Bounds(window)));
    EXPECT_EQ(50, f.size.x);
    EXPECT_EQ(60, f.size.y);
    system->SetWindowBounds(f.AsControl(), YRect{1, 2, 30, 40});
    EXPECT_TRUE(Same(YRect{1, 2, 30, 40}, Bounds(window)));
    EXPECT_TRUE(Same(YRect{1, 2, 30, 40}, system->GetWindowBounds(f.AsControl())));
    EXPECT_EQ(1, f.position.x);
    EXPECT_EQ(2, f.position.y);
    // Both edges count, so the width is 30 - 1 + 1 = 30 and the height is 40 - 2 + 1 = 39.
    EXPECT_EQ(30, f.size.x);
    EXPECT_EQ(39, f.size.y);
}

TEST_F(WindowSystemTest, MaximizeTwiceThenRestoreGivesTheFirstBoundsBack) {
    Headless::SetScreen(Rect{0, 22, 1000, 700});
    FakeControl f;
    Open(f);
    // The X11 form has the display's work area instead.
    const YRect area = system->GetScreenWorkArea(Point{5000, 5000});
    // The point 5000, 5000 lies off the screen and still yields this screen's area. The screen's
    // exclusive edges 1000 and 700 become 999 and 699.
    if (Native() == nullptr) {
        EXPECT_TRUE(Same(YRect{0, 22, 999, 699}, area));
    }
    system->MaximizeWindow(f.AsControl());
    EXPECT_TRUE(system->IsWindowMaximized(f.AsControl()));
    EXPECT_TRUE(Same(area, system->GetWindowBounds(f.AsControl())));
    // Setting bounds by hand does not end the maximized state, so the call that follows has to
    // leave these bounds alone.
    system->SetWindowBounds(f.AsControl(), YRect{5, 30, 500, 600});
    system->MaximizeWindow(f.AsControl());  // maximized already: nothing
    EXPECT_TRUE(Same(YRect{5, 30, 500, 600}, system->GetWindowBounds(f.AsControl())));
    // The bounds to return to are those saved by the first MaximizeWindow. If the second call had
    // saved again, this would give 5, 30, 500, 600 instead of the bounds from Open.
    system->RestoreWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowMaximized(f.AsControl()));
    EXPECT_TRUE(Same(YRect{100, 50, 199, 129}, system->GetWindowBounds(f.AsControl())));
    EXPECT_EQ(100, f.size.x);
}

TEST_F(WindowSystemTest, RestoringAMinimizedMaximizedWindowOnlyUncollapsesIt) {
    FakeControl f;
    WindowRef window = Open(f);
    system->MaximizeWindow(f.AsControl());
    YRect maximized = system->GetWindowBounds(f.AsControl());
    system->MinimizeWindow(f.AsControl());
    EXPECT_TRUE(system->IsWindowMinimized(f.AsControl()));
    EXPECT_TRUE(IsWindowCollapsed(window));
    // Minimized is dealt with before maximized: the window is uncollapsed and its bounds stay as
    // they were, but both states end. That is why the second RestoreWindow below finds nothing to
    // undo and does not bring the bounds from before maximizing back.
    system->RestoreWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowMinimized(f.AsControl()));
    EXPECT_FALSE(system->IsWindowMaximized(f.AsControl()));
    EXPECT_TRUE(Same(maximized, system->GetWindowBounds(f.AsControl())));
    system->RestoreWindow(f.AsControl());  // neither: nothing
    EXPECT_TRUE(Same(maximized, system->GetWindowBounds(f.AsControl())));
}

TEST_F(WindowSystemTest, StandardCursorsMapToThemeCursors) {
    // Pairs a cursor number with the theme cursor expected for it. Numbers 10 and 12 share one
    // cursor, and 6, 9, 13, 14 and -1 fall back to the arrow, as 0 does.
    struct Case {
        int32 id;
        int32 theme;
    } cases[] = {{0, kThemeArrowCursor},           {1, kThemeWatchCursor},
                 {2, kThemeCrossCursor},           {3, kThemeIBeamCursor},
                 {4, kThemePointingHandCursor},    {5, kThemeNotAllowedCursor},
                 {6, kThemeArrowCursor},           {9, kThemeArrowCursor},
                 {10, kThemeResizeLeftRightCursor}, {11, kThemeResizeUpDownCursor},
                 {12, kThemeResizeLeftRightCursor}, {13, kThemeArrowCursor},
                 {14, kThemeArrowCursor},          {-1, kThemeArrowCursor}};
    FakeControl f;
    Open(f);
    for (const Case& c : cases) {
        // Resets to a value that no row expects, so that a row with the same cursor as the one
        // before it, such as 14 after 13, passes only if SetCursor really set it.
        SetThemeCursor(-100);
        system->SetCursor(f.AsControl(), nullptr, c.id);
        EXPECT_EQ(c.theme, Headless::CurrentThemeCursor()) << c.id;
    }
}

TEST_F(WindowSystemTest, PointerPositionsInWindowAndScreen) {
    FakeControl f;
    Open(f, Point{100, 50});
    // The window's corner is at 100, 50, so 110.7, 60.2 is at 10.7, 10.2 and gives 10, 10. An
    // offset of 10000 is still reported, whereas 10001 in either direction makes both coordinates
    // 0, even though y alone would be 20.
    struct Case {
        double x, y;
        Point expected;
    } cases[] = {
        {110.7, 60.2, {10, 60 - 50}},
        {99.5, 49.5, {0, 0}},  // truncated towards zero: -0.5 is 0
        {98.5, 40, {-1, -10}},
        {100 + 10000, 70, {10000, 20}},
        {100 + 10001, 70, {0, 0}},
        {100 - 10001, 70, {0, 0}},
    };
    for (const Case& c : cases) {
        Headless::SetGlobalMouse(c.x, c.y);
        // Starts from a value no row expects, so that an expected 0, 0 must have been written by
        // the call.
        Point p{-7, -7};
        system->GetMousePosition(f.AsControl(), &p);
        EXPECT_EQ(c.expected.x, p.x) << c.x;
        EXPECT_EQ(c.expected.y, p.y) << c.x;
    }
    Headless::SetGlobalMouse(12.9, -3.9);
    Point global;
    system->GetGlobalMousePosition(&global);
    EXPECT_EQ(12, global.x);
    // Truncation goes towards zero here as well: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(-3, global.y);
    EXPECT_FALSE(system->SetMousePosition(f.AsControl(), Point{1, 1}));
}

TEST_F(WindowSystemTest, ActivationRaisesTheWindowAndTellsTheControl) {
    FakeControl a, b;
    Open(a);
    Open(b);
    system->ActivateWindow(a.AsControl());
    EXPECT_TRUE(Headless::IsFrontProcess());
    EXPECT_EQ(a.AsControl(), system->GetActiveWindow());
    // Exactly one message is expected: activation reaches the control during the call, without
    // running the event loop, and must not be reported twice.
    ASSERT_EQ(1u, a.messages.size());
    EXPECT_EQ(YControlMessage::Activate, a.messages[0].kind);
    EXPECT_EQ(1, a.messages[0].active);
    EXPECT_EQ(nullptr, a.messages[0].sourceWindow);

    // The window that loses the focus hears of it from the platform.
    system->ActivateWindow(b.AsControl());
    // Nothing was called on a here; its second message, with active 0, comes from b taking the
    // focus.
    ASSERT_EQ(2u, a.messages.size());
    EXPECT_EQ(YControlMessage::Activate, a.messages[1].kind);
    EXPECT_EQ(0, a.messages[1].active);
    EXPECT_EQ(b.AsControl(), system->GetActiveWindow());

    // A foreign window is not one of ours.
    WindowRef foreign = nullptr;
    // Created directly through the platform, so it has no descriptor. GetActiveWindow therefore
    // has no control to return for it, even though it is selected.
    CreateCustomWindow(kDocumentWindowClass, 0, Rect{0, 0, 5, 5}, nullptr, &foreign);
    ShowWindow(foreign);
    SelectWindow(foreign);
    EXPECT_EQ(nullptr, system->GetActiveWindow());
}
