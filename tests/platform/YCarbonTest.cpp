#include <gtest/gtest.h>

#include <chrono>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/YCarbon.h"
#include "platform/YCarbonPasteboard.h"
#include "platform/YCarbonWindows.h"

using namespace YCarbon;

namespace {

class HeadlessTest : public ::testing::Test {
protected:
    // Reset on both sides: a test neither inherits state from code run earlier nor leaves windows
    // or timers behind that point at its dead local variables.
    void SetUp() override { Headless::Reset(); }
    void TearDown() override { Headless::Reset(); }
};

struct Log {
    std::vector<std::string> lines;
};

// The label in the pair decides the result. "pass" calls the next handler itself, "decline"
// returns eventNotHandledErr so that the dispatcher goes on, and any other label returns noErr,
// which ends the chain. The line is logged before passing on, so the log shows the order in which
// handlers were entered. The pair and the log must outlive the installed handler.
OSStatus Recorder(EventHandlerCallRef next, EventRef event, void* data) {
    auto* log = static_cast<std::pair<Log*, std::string>*>(data);
    log->first->lines.push_back(log->second + ":" + std::to_string(GetEventKind(event)));
    if (log->second == "pass") return CallNextEventHandler(next, event);
    if (log->second == "decline") return eventNotHandledErr;
    return noErr;
}

// Rect takes edges, not a size: MakeWindow(50, 50, 100, 100) asks for {50, 50, 150, 150}. The
// window comes back shown but not selected.
WindowRef MakeWindow(int32_t left, int32_t top, int32_t width, int32_t height) {
    WindowRef window = nullptr;
    EXPECT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, kWindowCompositingAttribute,
                                        Rect{left, top, left + width, top + height}, nullptr, &window));
    ShowWindow(window);
    return window;
}

}  // namespace

TEST_F(HeadlessTest, HandlersRunLastInstalledFirstAndPassOn) {
    WindowRef window = MakeWindow(0, 0, 10, 10);
    Log log;
    std::pair<Log*, std::string> first{&log, "first"}, pass{&log, "pass"}, decline{&log, "decline"};
    EventTypeSpec spec{kEventClassWindow, kEventWindowClose};
    InstallEventHandler(GetWindowEventTarget(window), Recorder, 1, &spec, &first, nullptr);
    InstallEventHandler(GetWindowEventTarget(window), Recorder, 1, &spec, &decline, nullptr);
    EventHandlerRef passRef = nullptr;
    InstallEventHandler(GetWindowEventTarget(window), Recorder, 1, &spec, &pass, &passRef);
    Headless::ClickCloseBox(window);
    EXPECT_EQ(1, Headless::DrainQueue());
    // 72 is the number of kEventWindowClose. "first" was installed first and so runs last; it is
    // reached only because both handlers before it let the event go on.
    EXPECT_EQ((std::vector<std::string>{"pass:72", "decline:72", "first:72"}), log.lines);

    log.lines.clear();
    RemoveEventHandler(passRef);
    Headless::PostWindowEvent(window, kEventWindowActivated);  // nobody registered this kind
    Headless::ClickCloseBox(window);
    Headless::DrainQueue();
    // The activation event leaves no line, since the handlers were registered for the close kind
    // alone, and the removed "pass" handler is no longer entered.
    EXPECT_EQ((std::vector<std::string>{"decline:72", "first:72"}), log.lines);
}

namespace {
struct TimerLog {
    std::vector<double> times;
    EventLoopTimerRef removeOnFire = nullptr;
};
}  // namespace

// Notes the virtual time of each firing. With removeOnFire set, the timer is removed from inside
// its own callback, so the loop has to cope with a timer that is gone when the callback returns.
static void TimerTick(EventLoopTimerRef timer, void* data) {
    auto* log = static_cast<TimerLog*>(data);
    log->times.push_back(Headless::Now());
    if (log->removeOnFire) RemoveEventLoopTimer(log->removeOnFire);
}

TEST_F(HeadlessTest, TimersFireOnTheVirtualClockWhileTheLoopWaits) {
    TimerLog repeating, once;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(noErr, InstallEventLoopTimer(0.02, 0.02, TimerTick, &repeating, &timer));
    // An interval of 0 makes a timer that fires once.
    ASSERT_EQ(noErr, InstallEventLoopTimer(0.05, 0, TimerTick, &once, nullptr));
    EventRef event = nullptr;
    EXPECT_EQ(eventLoopTimedOutErr, ReceiveNextEvent(0.1, true, &event));
    EXPECT_DOUBLE_EQ(0.1, Headless::Now());
    // Firings at 0.02, 0.04, 0.06, 0.08 and 0.1: the fifth falls exactly on the end of the wait
    // and still counts.
    ASSERT_EQ(5u, repeating.times.size());
    EXPECT_DOUBLE_EQ(0.02, repeating.times[0]);
    EXPECT_DOUBLE_EQ(0.1, repeating.times[4]);
    EXPECT_EQ(std::vector<double>{0.05}, once.times);

    // A timer that removes itself while firing fires no more.
    repeating.removeOnFire = timer;
    EXPECT_EQ(eventLoopTimedOutErr, ReceiveNextEvent(0.1, true, &event));
    // The second wait runs from 0.1 to 0.2. The timer fires at 0.12, removes itself and leaves six
    // entries in all; removing it again is then refused with paramErr.
    EXPECT_EQ(6u, repeating.times.size());
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(timer));
}

TEST_F(HeadlessTest, AQueuedEventEndsTheWaitWithoutMovingTheClock) {
    EventRef posted = CreateEvent(FourCC("YLce"), 1, 0, kEventAttributeUserEvent);
    PostEventToQueue(posted, kEventPriorityStandard);
    // The queue holds its own reference, so the poster gives up its one at once. An event pulled
    // from the queue belongs to the receiver, who releases it below.
    ReleaseEvent(posted);
    EventRef event = nullptr;
    ASSERT_EQ(noErr, ReceiveNextEvent(kEventDurationForever, true, &event));
    EXPECT_EQ(FourCC("YLce"), GetEventClass(event));
    EXPECT_DOUBLE_EQ(0.0, Headless::Now());
    ReleaseEvent(event);
    EXPECT_EQ(0, Headless::QueuedEventCount());
}

TEST_F(HeadlessTest, GuardFailsAWaitThatNeverEnds) {
    TimerLog log;
    InstallEventLoopTimer(0.01, 0.01, TimerTick, &log, nullptr);
    // The first limit is in virtual seconds, the second in real ones; the checks below expect both
    // to have passed before the throw.
    Headless::SetLoopGuard(1.0, 0.05);
    EventRef event = nullptr;
    // It fails once the wait has lasted on both clocks: other threads work
    // in real time while the virtual clock races ahead.
    const auto realStart = std::chrono::steady_clock::now();
    EXPECT_THROW(ReceiveNextEvent(kEventDurationForever, true, &event), LoopGuardFailure);
    // Slightly under the limit of 1.0, leaving room of one 0.01 timer step.
    EXPECT_GE(Headless::Now(), 0.99);
    EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(50));

    // Without any timer nothing on this thread could end the wait.
    Headless::Reset();
    // No timer steps the virtual clock here, so the long first limit must not hold back the
    // failure.
    Headless::SetLoopGuard(600, 0.05);
    EXPECT_THROW(ReceiveNextEvent(kEventDurationForever, true, &event), LoopGuardFailure);
}

TEST_F(HeadlessTest, AnotherThreadWakesAWaitThatHasNoTimer) {
    std::thread poster([] {
        EventRef e = CreateEvent(FourCC("YLce"), 0, 0, kEventAttributeUserEvent);
        e->hasUserData = true;
        // The event carries its own address, so the receiver can tell that it got this very object
        // and not a copy. The address is only compared, never followed.
        e->userData = e;
        PostEventToQueue(e, kEventPriorityStandard);
        ReleaseEvent(e);
    });
    EventRef event = nullptr;
    // The post may come before or after this wait begins, and both orders must end it with the
    // event.
    ASSERT_EQ(noErr, ReceiveNextEvent(kEventDurationForever, true, &event));
    poster.join();
    EXPECT_EQ(event, event->userData);
    ReleaseEvent(event);
}

// Asks the loop to stop while the loop is still dispatching the event that led here.
static OSStatus QuitOnClose(EventHandlerCallRef, EventRef, void*) {
    QuitApplicationEventLoop();
    return noErr;
}

TEST_F(HeadlessTest, QuitEndsTheApplicationLoop) {
    WindowRef window = MakeWindow(0, 0, 10, 10);
    EventTypeSpec spec{kEventClassWindow, kEventWindowClose};
    InstallEventHandler(GetWindowEventTarget(window), QuitOnClose, 1, &spec, nullptr, nullptr);
    Headless::ClickCloseBox(window);
    RunApplicationEventLoop();
    QuitApplicationEventLoop();  // outside the loop: forgotten
    // The handler is still installed, so a second close ends a second run in the same way.
    Headless::ClickCloseBox(window);
    RunApplicationEventLoop();
    // Nothing is compared: the result is that both runs returned.
    SUCCEED();
}

namespace {
struct MouseSeen {
    std::vector<std::pair<uint32_t, HIPoint>> events;
};
}  // namespace

// Keeps the position relative to the window that received the event, not the one on the screen.
static OSStatus SeeMouse(EventHandlerCallRef, EventRef event, void* data) {
    static_cast<MouseSeen*>(data)->events.emplace_back(GetEventKind(event), event->windowLocation);
    return noErr;
}

TEST_F(HeadlessTest, MouseEventsGoToTheWindowUnderThePointerUntilTheButtonIsUp) {
    WindowRef back = MakeWindow(0, 0, 100, 100);
    WindowRef front = MakeWindow(50, 50, 100, 100);
    // Puts this window in front, which decides who gets a press at a point inside both.
    SelectWindow(front);
    MouseSeen seenBack, seenFront;
    EventTypeSpec specs[] = {{kEventClassMouse, kEventMouseDown},
                             {kEventClassMouse, kEventMouseUp},
                             {kEventClassMouse, kEventMouseDragged}};
    InstallEventHandler(GetWindowEventTarget(back), SeeMouse, 3, specs, &seenBack, nullptr);
    InstallEventHandler(GetWindowEventTarget(front), SeeMouse, 3, specs, &seenFront, nullptr);
    Headless::PostMouse(kEventMouseDown, 60, 70);    // both contain it: the front one
    Headless::PostMouse(kEventMouseDragged, 10, 10); // still the front one: it took the press
    Headless::PostMouse(kEventMouseUp, 10, 10);
    Headless::PostMouse(kEventMouseDown, 10, 10);    // now the back one
    Headless::DrainQueue();
    ASSERT_EQ(3u, seenFront.events.size());
    // Screen point (60, 70) less the window's corner (50, 50) gives (10, 20). The release at (10,
    // 10) lies outside the window and gives 10 - 50 = -40, so positions are not clipped to the
    // window.
    EXPECT_EQ(10.0, seenFront.events[0].second.x);
    EXPECT_EQ(20.0, seenFront.events[0].second.y);
    EXPECT_EQ(-40.0, seenFront.events[2].second.x);
    ASSERT_EQ(1u, seenBack.events.size());
    // The last press was never released, so the first button still counts as down.
    EXPECT_EQ(1u, GetCurrentButtonState());
    HIPoint mouse;
    GetGlobalMouse(&mouse);
    EXPECT_EQ(10.0, mouse.x);
}

TEST_F(HeadlessTest, SelectingAWindowDeactivatesThePreviousOne) {
    WindowRef a = MakeWindow(0, 0, 10, 10);
    WindowRef b = MakeWindow(0, 0, 10, 10);
    Log log;
    std::pair<Log*, std::string> la{&log, "a"}, lb{&log, "b"};
    EventTypeSpec specs[] = {{kEventClassWindow, kEventWindowActivated}, {kEventClassWindow, kEventWindowDeactivated}};
    InstallEventHandler(GetWindowEventTarget(a), Recorder, 2, specs, &la, nullptr);
    InstallEventHandler(GetWindowEventTarget(b), Recorder, 2, specs, &lb, nullptr);
    SelectWindow(a);
    SelectWindow(b);
    SelectWindow(b);
    // 5 is activation and 6 deactivation. The old window hears of its loss before the new one
    // hears of its gain, and selecting the active window again sends nothing. The queue is not
    // drained here, so the events arrive during SelectWindow itself.
    EXPECT_EQ((std::vector<std::string>{"a:5", "a:6", "b:5"}), log.lines);
    EXPECT_EQ(b, GetUserFocusWindow());
    // Hiding the focused window hands the focus back to the one still showing.
    HideWindow(b);
    EXPECT_EQ(a, GetUserFocusWindow());
}

// Draws a red 4 by 4 image over the whole view and counts the calls. It does not look at the
// marked rectangle, so any clipping seen in the window's pixels is done by the drawing side.
static OSStatus PaintRed(EventHandlerCallRef, EventRef event, void* data) {
    CGContextRef context = event->context;
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        // An odd alpha value on purpose: kCGImageAlphaNoneSkipLast says the fourth byte is to be
        // ignored, so the window should still show 255.
        pixels[i + 3] = 7;
    }
    // 8 bits for each component and 16 bytes a row, which is 4 pixels of 4 bytes with no padding.
    CGContextRef bitmap = CGBitmapContextCreate(pixels.data(), 4, 4, 8, 16, kCGImageAlphaNoneSkipLast);
    CGImageRef image = CGBitmapContextCreateImage(bitmap);
    HIViewDrawCGImage(context, HIRect{0, 0, 4, 4}, image);
    // Both objects come from Create calls, so this handler owns them and has to release them.
    CGImageRelease(image);
    CGContextRelease(bitmap);
    ++*static_cast<int*>(data);
    return noErr;
}

TEST_F(HeadlessTest, DirtyViewsAreDrawnIntoTheWindowPixelsByTheLoop) {
    HIViewRef view = nullptr;
    ASSERT_EQ(noErr, CreateUserPaneControl(nullptr, Rect{0, 0, 4, 4}, kControlSupportsEmbedding, &view));
    WindowRef window = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, Rect{100, 100, 104, 104}, view, &window));
    int draws = 0;
    EventTypeSpec spec{kEventClassControl, kEventControlDraw};
    InstallEventHandler(GetControlEventTarget(view), PaintRed, 1, &spec, &draws, nullptr);
    // Only the pixel at (1, 1) is marked. The mark has to survive while the window is hidden, for
    // the first draw after ShowWindow is limited to it.
    HIViewSetNeedsDisplayInRect(view, HIRect{1, 1, 1, 1}, true);
    Headless::DrainQueue();
    EXPECT_EQ(0, draws);  // hidden windows are not drawn
    ShowWindow(window);
    Headless::DrainQueue();
    EXPECT_EQ(1, draws);
    // Red, green, blue and alpha from the highest byte down.
    EXPECT_EQ(0xFF0000FFu, Headless::PixelAt(window, 1, 1));
    EXPECT_EQ(0u, Headless::PixelAt(window, 2, 2));  // outside the marked rectangle
    HIViewRender(view);  // nothing marked: nothing drawn
    EXPECT_EQ(1, draws);
    // Marks the whole view this time, and HIViewRender draws it at once without the loop. Pixel
    // (3, 3), outside the first mark, turns red.
    HIViewSetNeedsDisplay(view, true);
    HIViewRender(view);
    EXPECT_EQ(2, draws);
    EXPECT_EQ(0xFF0000FFu, Headless::PixelAt(window, 3, 3));

    // The pixels follow the window's size, keeping what fits.
    SetWindowBounds(window, kWindowStructureRgn, Rect{100, 100, 106, 102});
    // The new edges give 106 - 100 = 6 columns and 102 - 100 = 2 rows. Pixel (1, 1) is in both
    // sizes and keeps its red; column 5 is new and starts at zero.
    EXPECT_EQ(6, Headless::PixelsWidth(window));
    EXPECT_EQ(2, Headless::PixelsHeight(window));
    EXPECT_EQ(0xFF0000FFu, Headless::PixelAt(window, 1, 1));
    EXPECT_EQ(0u, Headless::PixelAt(window, 5, 1));
}

TEST_F(HeadlessTest, EventsForAWindowThatWentAwayAreDropped) {
    WindowRef window = MakeWindow(0, 0, 10, 10);
    Headless::ClickCloseBox(window);
    DisposeWindow(window);
    MakeWindow(0, 0, 10, 10);  // may reuse the memory
    // The dropped event still counts as taken from the queue. Since the new window may sit at the
    // old address, comparing pointers would not be enough to recognise a stale event.
    EXPECT_EQ(1, Headless::DrainQueue());
}

TEST_F(HeadlessTest, FailedWindowCreationIsScripted) {
    Headless::FailNextWindowCreation(memFullErr);
    // Starts as a non-null value that is never followed, so the check below proves that a failed
    // creation sets the result to null.
    WindowRef window = reinterpret_cast<WindowRef>(1);
    EXPECT_EQ(memFullErr, CreateCustomWindow(kDocumentWindowClass, 0, Rect{0, 0, 1, 1}, nullptr, &window));
    EXPECT_EQ(nullptr, window);
    // The scripted error is used up by one creation.
    EXPECT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, 0, Rect{0, 0, 1, 1}, nullptr, &window));
}

TEST_F(HeadlessTest, WindowPropertiesRoundTrip) {
    WindowRef window = MakeWindow(0, 0, 1, 1);
    void* record = &window;
    // The property's data is the pointer itself, so its address and size are passed, and what
    // comes back is compared as a pointer. A tag never set gives its own error.
    SetWindowProperty(window, 0, FourCC("ydes"), sizeof record, &record);
    void* back = nullptr;
    EXPECT_EQ(noErr, GetWindowProperty(window, 0, FourCC("ydes"), sizeof back, nullptr, &back));
    EXPECT_EQ(record, back);
    EXPECT_EQ(errWindowDoesNotHaveProperty, GetWindowProperty(window, 0, FourCC("none"), sizeof back, nullptr, &back));
}

// Takes the characters alone, without a terminating zero.
static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST_F(HeadlessTest, ClipboardHoldsWhatWasPutAndReportsOtherWriters) {
    PasteboardRef pb = nullptr;
    ASSERT_EQ(noErr, PasteboardCreate(kPasteboardClipboard, &pb));
    // Clearing makes this reference the owner, which putting data requires. Synchronize then
    // reports ownership and no change by others.
    ASSERT_EQ(noErr, PasteboardClear(pb));
    EXPECT_EQ(uint32_t(kPasteboardClientIsOwner), PasteboardSynchronize(pb));
    ASSERT_EQ(noErr, PasteboardPutItemFlavor(pb, 1, "public.utf16-plain-text", Bytes("ab"), 0));

    // A second reference to the same clipboard sees what was put through the first.
    PasteboardRef reader = nullptr;
    ASSERT_EQ(noErr, PasteboardCreate(kPasteboardClipboard, &reader));
    uint32_t count = 0;
    PasteboardGetItemCount(reader, &count);
    EXPECT_EQ(1u, count);
    PasteboardItemID item = 0;
    // Items are numbered from 1, so 0 is out of range.
    EXPECT_EQ(badPasteboardIndexErr, PasteboardGetItemIdentifier(reader, 0, &item));
    ASSERT_EQ(noErr, PasteboardGetItemIdentifier(reader, 1, &item));
    std::vector<uint8_t> data;
    ASSERT_EQ(noErr, PasteboardCopyItemFlavorData(reader, item, "public.utf16-plain-text", &data));
    EXPECT_EQ(Bytes("ab"), data);

    Headless::ExternalClipboardWrite({{"public.utf8-plain-text", Bytes("x")}});
    // After another program's write the flags say modified and no longer owner, so the next put is
    // refused until the clipboard is cleared again.
    EXPECT_EQ(uint32_t(kPasteboardModified), PasteboardSynchronize(pb));
    EXPECT_EQ(notPasteboardOwnerErr, PasteboardPutItemFlavor(pb, 1, "a.b", Bytes("x"), 0));
    PasteboardRelease(pb);
    PasteboardRelease(reader);
    EXPECT_EQ(0, Headless::LivePasteboardReferences());
}

// Conformance runs from the special type to the general one and not back, and passes over several
// steps. A type outside the public tree conforms to itself, whatever its case, but not to
// public.data.
TEST_F(HeadlessTest, TypeConformance) {
    struct Case {
        const char* type;
        const char* to;
        bool conforms;
    } cases[] = {
        {"public.utf16-plain-text", "public.utf16-plain-text", true},
        {"public.utf16-plain-text", "public.plain-text", true},
        {"public.utf16-plain-text", "public.data", true},
        {"public.plain-text", "public.utf16-plain-text", false},
        {"Sorvanta Color", "sorvanta color", true},
        {"Sorvanta Color", "public.data", false},
        {"public.file-url", "public.url", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.conforms, UTTypeConformsTo(c.type, c.to)) << c.type << " " << c.to;
}

namespace {
struct DropSeen {
    std::vector<std::string> paths;
};
}  // namespace

// Reads only the first flavor of each item, asking for its size before making the buffer. File
// URLs and HFS records become paths; any other flavor is read but adds nothing. Items and flavors
// are both numbered from 1.
static OSStatus Receive(WindowRef, void* refCon, DragRef drag) {
    auto* seen = static_cast<DropSeen*>(refCon);
    uint16_t count = 0;
    CountDragItems(drag, &count);
    for (uint16_t i = 1; i <= count; ++i) {
        DragItemRef item;
        GetDragItemReferenceNumber(drag, i, &item);
        FlavorType type;
        GetFlavorType(drag, item, 1, &type);
        int32_t size = 0;
        GetFlavorDataSize(drag, item, type, &size);
        std::vector<uint8_t> data(static_cast<size_t>(size));
        GetFlavorData(drag, item, type, data.data(), &size, 0);
        char path[1024];
        if (type == typeFileURL && CFURLGetFileSystemRepresentation(data, path, sizeof path))
            seen->paths.push_back(path);
        if (type == kDragFlavorTypeHFS) {
            HFSFlavor flavor;
            // Copied into a real HFSFlavor, as the data arrives as plain bytes.
            std::memcpy(&flavor, data.data(), sizeof flavor);
            if (FSRefMakePathFromHFSFlavor(flavor, path, sizeof path) == noErr) seen->paths.push_back(path);
        }
    }
    return noErr;
}

TEST_F(HeadlessTest, DropsReachTheReceiveHandlerWithTheirPaths) {
    WindowRef window = MakeWindow(10, 10, 50, 50);
    DropSeen seen;
    ASSERT_EQ(noErr, InstallReceiveHandler(Receive, window, &seen));
    // The position is relative to the window: x is 10 + 5 = 15 on the screen. The percent sign in
    // the first name must survive being written as a URL and read back, and the text item must
    // give no path.
    EXPECT_EQ(noErr, Headless::Drop(window, 5, 6,
                                    {Headless::FileURLItem("/tmp/a b%.txt"), Headless::HFSItem("/tmp/c"),
                                     Headless::DropItem{FourCC("TEXT"), Bytes("x")}}));
    EXPECT_EQ((std::vector<std::string>{"/tmp/a b%.txt", "/tmp/c"}), seen.paths);
    HIPoint mouse;
    GetGlobalMouse(&mouse);
    EXPECT_EQ(15.0, mouse.x);
}

// A list of URIs as another program offers it: local files only, in order.
TEST_F(HeadlessTest, AUriListGivesItsLocalFilesInOrder) {
    const std::string longName = "file:///" + std::string(1100, 'n');
    // The second argument of FilePathsOfUriList is this machine's name: a host counts as local
    // when empty, "localhost" or that name, in any case. Escapes are decoded once, so
    // "100%25%2Fdone" becomes "100%/done". A bad, overlong or foreign entry is skipped without
    // losing the entries after it.
    const struct Case {
        std::string list;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///tmp/a%20b/c.txt\r\nfile:///tmp/second\r\n", {"/tmp/a b/c.txt", "/tmp/second"}},
        {"file:///caf%C3%A9/100%25%2Fdone", {"/caf\xC3\xA9/100%/done"}},
        {"file://localhost/etc/x\nfile://LocalHost/etc/y", {"/etc/x", "/etc/y"}},
        {"file://builder/home/u/f\nfile://BUILDER/home/u/g", {"/home/u/f", "/home/u/g"}},
        {"file://elsewhere/home/u/f", {}},
        {"FILE:///upper\nfile:/one/slash", {"/upper", "/one/slash"}},
        {"# a comment\r\n\r\nhttp://example.org/x\r\nfile:///kept\r\n", {"/kept"}},
        {"file:///folder/", {"/folder"}},
        {"file:///bad%2\nfile:///bad%zz\nfile:///nul%00x\nfile://hostonly\nfile:relative\nfile:", {}},
        {longName + "\nfile:///after", {"/after"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.paths, FilePathsOfUriList(c.list, "builder")) << c.list;
}

namespace {
struct Tracking {
    DragActions answer = kDragActionNothing;
    std::vector<HIPoint> seenAt;
};
// Gives its answer to every message but records the pointer only for kDragTrackingInWindow, so
// entering or leaving adds no position.
OSStatus Track(DragTrackingMessage message, WindowRef, void* refCon, DragRef drag) {
    auto* t = static_cast<Tracking*>(refCon);
    HIPoint mouse;
    GetGlobalMouse(&mouse);
    if (message == kDragTrackingInWindow) t->seenAt.push_back(mouse);
    return SetDragDropAction(drag, t->answer);
}
}  // namespace

TEST_F(HeadlessTest, ADragHeldOverAWindowTakesTheActionItsTrackingHandlerChooses) {
    WindowRef window = MakeWindow(10, 10, 50, 50);
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(window, 1, 1));  // nobody tracks
    Tracking tracking;
    ASSERT_EQ(noErr, InstallTrackingHandler(Track, window, &tracking));
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(window, 5, 6));
    tracking.answer = kDragActionCopy;
    EXPECT_EQ(kDragActionCopy, Headless::TrackDrop(window, 7, 8));
    // Each TrackDrop gives one position. The second is (10 + 7, 10 + 8) on the screen.
    ASSERT_EQ(2u, tracking.seenAt.size());
    EXPECT_EQ(17.0, tracking.seenAt[1].x);
    EXPECT_EQ(18.0, tracking.seenAt[1].y);
    ASSERT_EQ(noErr, RemoveTrackingHandler(Track, window));
    EXPECT_EQ(paramErr, RemoveTrackingHandler(Track, window));
    // With the handler gone, the action falls back to nothing and the earlier copy answer is not
    // remembered.
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(window, 7, 8));
}

TEST_F(HeadlessTest, FileURLsOtherThanLocalFilesAreRefused) {
    // Small on purpose: "/a" fits with its terminating zero, while "/abcdefgh" needs 10 bytes and
    // must be refused, not cut short. An unfinished escape and an escaped zero byte are refused
    // too.
    char path[8];
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"file:///a", true},      {"file://localhost/a", true}, {"http://x/a", false},
                 {"file:///a%2", false},   {"file:///a%00", false},      {"file:///abcdefgh", false}};
    for (const Case& c : cases) {
        std::string u = c.url;
        EXPECT_EQ(c.ok, CFURLGetFileSystemRepresentation(std::vector<uint8_t>(u.begin(), u.end()), path, sizeof path))
            << c.url;
    }
}
