/*
 * Exercises the framework's X11 windows, input, timers, modal loops, clipboard and file drops
 * against a live display. The fixture pairs the window system under test with a second X
 * connection, through which the tests read back server state and act as other clients. In most
 * tests input or a protocol message goes out, RunUntil dispatches the framework's events on the
 * test thread, and the FakeControl's recorded messages are then compared. Where a foreign client
 * has to answer while the framework waits or dispatches, its side runs in a worker thread, which
 * is joined before its results are checked. Key codes bound for typing belong to the server, so
 * the keyboard fixture unbinds them before the connection closes.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "gui/window/YControl.h"
#include "platform/YCarbonAutomation.h"
#include "platform/YCarbonNative.h"
#include "platform/YCarbonPasteboard.h"
#include "tests/gui/window/YCarbonTestWindows.h"

// Last: the X headers define short macros (None, Bool, Status).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// The X11 form of the window system on a real display (the test command
// starts one with xvfb-run). A second connection plays the other clients:
// it reads the screen, sends window-manager messages and trades the
// clipboard. Without a display every test skips.

using namespace YCarbon;
using namespace ycarbontest;
using Point = YWindowSystem::Point;
using Flag = TestWindowSystem::ControlFlag;
using Kind = YControlMessage::Kind;

namespace {

// The length comes from strlen, so the text ends at its first zero byte and no terminator is
// copied: "Gr\xC3\xBC\xC3\x9F" "e" fills seven bytes for five characters.
YString Utf8(const char* text) {
    YSharedBuffer bytes;
    bytes.Writable().Resize(int32(std::strlen(text)));
    std::memcpy(bytes.Writable().Data(), text, std::strlen(text));
    YString result;
    result.AssignUtf8(bytes);
    return result;
}

// Uses the steady clock, so a change of the wall clock can't shorten or stretch a time-out. Only
// differences between two calls have a meaning.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tells the requestor that its selection request was answered in the property it named.
void AnswerRequest(Display* display, const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    // A property other than None tells the requestor that the conversion worked, so the data must
    // already be stored there when this reply goes out.
    reply.xselection.property = r.property;
    reply.xselection.time = r.time;
    XSendEvent(display, r.requestor, False, NoEventMask, &reply);
    // XSendEvent only queues the reply; the flush sends it now, as the requestor may be blocked
    // waiting for it.
    XFlush(display);
}

// Owns both sides of each test. GoogleTest calls TearDown even after a skipped or failed SetUp, so
// both pointers start null and TearDown copes with either still being null.
class X11FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
        // Must precede the creation of the window system; the assertion on SelectedForm below
        // confirms that the choice took effect.
        setenv("YLIB_WS", "x11", 1);
        // The key tests run a second time as where no input method opens.
        if (WithoutInputMethod()) RefuseX11InputMethod();
        Headless::Reset();
        system = new TestWindowSystem;
        system->SetOwner(nullptr);
        ASSERT_EQ(Form::X11, SelectedForm());
        // A null name makes Xlib use DISPLAY, the variable checked above, so this connection
        // reaches the server the test was started for.
        other = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, other);
    }
    // Closing the connection also makes the server destroy the windows created on it, which is how
    // an OtherClient's window goes away. Deleting a null system does nothing.
    void TearDown() override {
        if (other) XCloseDisplay(other);
        delete system;
        Headless::Reset();
        // The environment belongs to the whole process, so the choice is removed before a later
        // test runs.
        unsetenv("YLIB_WS");
    }

    // A shown window of 100 x 80 at the position, painted in its colour.
    WindowRef Open(FakeControl& f, Point position = {120, 70}) {
        // Kept in the control so that a test can later turn window coordinates into screen
        // coordinates.
        f.position = position;
        system->CreateWindow(f.AsControl(), f.caption, nullptr, position, f.size, false);
        system->ShowWindow(f.AsControl());
        return static_cast<WindowRef>(system->GetNativeWindow(f.AsControl()));
    }
    // Opens a window ready for input. It returns only once the server shows the window or the wait
    // has timed out, and it drops the messages of opening, so a test sees just what its own input
    // causes. The check is an EXPECT because ASSERT can't be used in a function that returns a
    // value.
    WindowRef OpenActive(FakeControl& f) {
        WindowRef window = Open(f);
        f.flags.insert(int(Flag::WindowActive));
        SelectWindow(window);
        EXPECT_TRUE(RunUntil([&] { return Viewable(window); }));
        f.messages.clear();
        return window;
    }

    // Dispatches events until the condition holds; false after the time-out.
    bool RunUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const double end = Seconds() + seconds;
        // The condition is tested before the clock, so one that already holds dispatches nothing,
        // and one made true by the last event still counts.
        while (!done()) {
            if (Seconds() > end) return false;
            EventRef event = nullptr;
            // The short wait bounds how long a pass can sleep, so conditions that change without
            // an event here, such as a flag set by a worker or a state held by the server, are
            // looked at again about every 20 ms.
            if (ReceiveNextEvent(0.02, true, &event) == noErr) {
                EventHold hold(event);
                SendEventToEventTarget(event, GetEventDispatcherTarget());
            }
        }
        return true;
    }

    // The variable's presence decides, whatever its value.
    static bool WithoutInputMethod() { return std::getenv("YTEST_NO_INPUT_METHOD") != nullptr; }
    static ::Window XId(WindowRef window) { return ::Window(NativeWindowOf(window)); }

    // Asks the server over the second connection, so the answer is what the display really holds
    // and not what the framework believes.
    XWindowAttributes Attributes(WindowRef window) {
        XWindowAttributes a{};
        XGetWindowAttributes(other, XId(window), &a);
        return a;
    }
    // IsViewable needs the window and all its ancestors to be mapped, so it is stricter than
    // mapped alone.
    bool Viewable(WindowRef window) { return Attributes(window).map_state == IsViewable; }

    // The primary button pressed and released at (x, y) of the window at the
    // position, as the server would report them, stamped with the time.
    void PressAndRelease(WindowRef window, Point position, int x, int y, Time time) {
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.window = XId(window);
            e.xbutton.root = DefaultRootWindow(other);
            e.xbutton.time = time;
            e.xbutton.x = x;
            e.xbutton.y = y;
            // Root coordinates are the window's position plus the offset: (10, 20) in a window at
            // (120, 70) is (130, 90). This holds because the windows have no frame around them.
            e.xbutton.x_root = position.x + x;
            e.xbutton.y_root = position.y + y;
            // X reports the buttons as they were just before the event, so the press has none down
            // and the release still has the first one.
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.button = Button1;
            e.xbutton.same_screen = True;
            // With a mask the server delivers the event to the clients that selected that type on
            // the window. The time stamp stays the one given, which real input would not allow.
            XSendEvent(other, XId(window), False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        }
        XSync(other, False);
    }

    // Keeps the messages of the listed kinds in order of arrival, so a comparison checks both
    // their number and their sequence. List a kind once only, as a repeated one would count its
    // messages twice.
    std::vector<int32> Kinds(const FakeControl& f, std::initializer_list<int32> only) {
        std::vector<int32> kinds;
        for (const YControlMessage& m : f.messages)
            for (int32 k : only)
                if (m.kind == k) kinds.push_back(m.kind);
        return kinds;
    }

    // Created in SetUp and deleted in TearDown.
    TestWindowSystem* system = nullptr;
    // The second connection. Requests on it and on the framework's connection have no order
    // between them, hence the XSync calls before the framework is expected to see an effect.
    Display* other = nullptr;
};

// The keyboard's tests, also run with no input method.
class X11KeysTest : public X11FormTest {
protected:
    // The unbinding needs the connection, so it comes before the base class closes it.
    void TearDown() override {
        // A skipped test never opened the display.
        if (other) {
            // The key map is the server's and outlives this connection. Emptying the codes again
            // leaves them free for the next test, which would otherwise run out of empty ones
            // sooner.
            for (KeyCode code : bound) {
                KeySym none = NoSymbol;
                XChangeKeyboardMapping(other, code, 1, &none, 1);
            }
            XSync(other, False);
        }
        X11FormTest::TearDown();
    }

    // Presses and releases a key that gives the symbol, on a key code the
    // keyboard leaves empty.
    void Type(KeySym keysym) {
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(other, &low, &high);
        // The result is one flat table with perCode symbols for each code, so those of code c
        // start at (c - low) * perCode. With low 8 and 7 symbols for each code, code 10 has
        // entries 14 to 20.
        KeySym* map = XGetKeyboardMapping(other, KeyCode(low), high - low + 1, &perCode);
        ASSERT_NE(nullptr, map);
        KeyCode code = 0;
        // Takes the first code without any symbol. Codes bound by earlier calls are no longer
        // empty, so each call finds a fresh one. X key codes start at 8, which lets 0 mean that
        // none was found.
        for (int c = low; c <= high && code == 0; ++c)
            if (std::all_of(map + (c - low) * perCode, map + (c - low + 1) * perCode,
                            [](KeySym k) { return k == NoSymbol; }))
                code = KeyCode(c);
        XFree(map);
        // A failed ASSERT leaves only this function; the calling test goes on and then fails at
        // its own wait.
        ASSERT_NE(0, code);
        XChangeKeyboardMapping(other, code, 1, &keysym, 1);
        // Noted as soon as it is bound, so that TearDown empties it whatever happens next.
        bound.push_back(code);
        XSync(other, False);
        // The last argument is a delay in milliseconds; CurrentTime is 0, so the key goes down at
        // once.
        XTestFakeKeyEvent(other, code, True, CurrentTime);
        XTestFakeKeyEvent(other, code, False, CurrentTime);
        XSync(other, False);
    }

    // The typed characters in order of arrival, as code points: 0xE9 for an acute e. Keys that
    // type nothing leave no entry.
    std::vector<int32> Characters(const FakeControl& f) {
        std::vector<int32> characters;
        for (const YControlMessage& m : f.messages)
            if (m.kind == Kind::Char) characters.push_back(m.character);
        return characters;
    }

    // One entry for each symbol typed in the test.
    std::vector<KeyCode> bound;
};

}  // namespace

TEST_F(X11FormTest, AWindowIsMappedAtItsBoundsAndShowsItsBackBuffer) {
    FakeControl f;
    f.color[0] = 200;
    f.color[1] = 100;
    f.color[2] = 50;
    f.color[3] = 255;
    f.caption = Utf8("Gr\xC3\xBC\xC3\x9F" "e");
    WindowRef window = Open(f);
    // Asks for a paint of the whole client area; the wait below needs both the mapping and at
    // least one paint.
    system->InvalidateRect(f.AsControl(), 0, 0, 100, 80, 1);
    ASSERT_TRUE(RunUntil([&] { return Viewable(window) && f.paints > 0; }));
    // A condition that can't hold makes RunUntil dispatch for the full 0.1 seconds, here to give
    // the painted buffer time to reach the screen. Its false result is expected and ignored.
    RunUntil([] { return false; }, 0.1);

    ::Window child = 0;
    int x = 0, y = 0;
    // Translating the window's own origin to the root gives its place on the screen, whatever
    // window is its parent. The attributes would give a position relative to the parent.
    XTranslateCoordinates(other, XId(window), DefaultRootWindow(other), 0, 0, &x, &y, &child);
    const XWindowAttributes a = Attributes(window);
    EXPECT_EQ(120, x);
    EXPECT_EQ(70, y);
    EXPECT_EQ(100, a.width);
    EXPECT_EQ(80, a.height);

    XImage* image = XGetImage(other, XId(window), 0, 0, 100, 80, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, image);
    // Mismatches are counted, so a wrong picture gives one failure and not up to 8000.
    int wrong = 0;
    for (int py = 0; py < 80; ++py)
        for (int px = 0; px < 100; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py);
            // PixelAt has the alpha in the low byte, so the shift leaves the colour: 0xC86432FF
            // becomes 0xC86432.
            const uint32_t want = Headless::PixelAt(window, px, py) >> 8;
            // Rebuilds the same red, green, blue order from the image's masks. The shifts fit a
            // visual with eight bits a channel and red on top.
            const uint32_t got = uint32_t(((pixel & image->red_mask) >> 16) << 16 | ((pixel & image->green_mask) >> 8) << 8 |
                                          (pixel & image->blue_mask));
            if (got != want) ++wrong;
        }
    XDestroyImage(image);
    EXPECT_EQ(0xC86432FFu, Headless::PixelAt(window, 5, 5));  // the back buffer's colour
    EXPECT_EQ(0, wrong);

    // The title is the caption in UTF-8; the window asks for no decoration.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(other, XId(window), XInternAtom(other, "_NET_WM_NAME", False), 0, 64, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e", std::string(reinterpret_cast<char*>(data), count));
    XFree(data);
    XGetWindowProperty(other, XId(window), XInternAtom(other, "_MOTIF_WM_HINTS", False), 0, 5, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(5u, count);
    // Xlib returns items of format 32 as longs, whatever a long's size, hence the cast. The first
    // item, 2, marks the decorations field as set; the third is that field, and 0 asks for none.
    EXPECT_EQ(2, reinterpret_cast<long*>(data)[0]);
    EXPECT_EQ(0, reinterpret_cast<long*>(data)[2]);
    XFree(data);
}

// The click goes through the server at screen point (130, 90). With the window at (120, 70) the
// control must see it at (10, 20).
TEST_F(X11FormTest, AClickThroughXTestRaisesOneClick) {
    FakeControl f;
    OpenActive(f);
    SynthesizeMouse(kEventMouseDown, 130, 90);
    SynthesizeMouse(kEventMouseUp, 130, 90);
    ASSERT_TRUE(RunUntil([&] { return !Kinds(f, {Kind::LeftUp}).empty(); }));
    // Dispatches a little longer, so that a surplus message would arrive before the list is
    // compared.
    RunUntil([] { return false; }, 0.1);
    // Kinds that must not occur are listed too; one double click or other button among the
    // messages would break the equality.
    EXPECT_EQ((std::vector<int32>{Kind::LeftDown, Kind::LeftUp}),
              Kinds(f, {Kind::LeftDown, Kind::LeftUp, Kind::LeftDoubleClick, Kind::RightDown, Kind::MiddleDown}));
    for (const YControlMessage& m : f.messages)
        if (m.kind == Kind::LeftDown) {
            EXPECT_EQ(10, m.x);
            EXPECT_EQ(20, m.y);
        }
}

// Two presses of the primary button, stamped with the server times given,
// make a double click only close in time and place and in the same window:
// never in a new window opened where a closed one was clicked, even one that
// got the closed one's id.
TEST_F(X11FormTest, ASecondPressIsADoubleClickOnlySoonInTheSamePlaceOfTheSameWindow) {
    // Where the second press lands: in the window first clicked, in a new window at the same
    // position, or in such a window that is also given the closed one's X id.
    enum Second { kSameWindow, kNewWindow, kNewWindowWithTheClosedOnesId };
    const struct {
        const char* what;
        Second in;
        // How far the second press lies to the right of the first, in pixels.
        int dx;
        Time at, gap;  // of the first press, in the server's milliseconds
        // Whether the second press must count as a double click.
        bool twice;
    } cases[] = {
        {"soon, in the same place", kSameWindow, 0, 1000000, 100, true},
        {"four pixels away", kSameWindow, 4, 1000000, 100, true},
        {"five pixels away", kSameWindow, 5, 1000000, 100, false},
        {"after the double-click time", kSameWindow, 0, 1000000, 501, false},
        {"soon, after the server's clock wrapped", kSameWindow, 0, 0xFFFFFFC0, 100, true},
        {"soon, in a new window where a closed one was", kNewWindow, 0, 1000000, 100, false},
        {"soon, in a new window with the closed one's id", kNewWindowWithTheClosedOnesId, 0, 1000000, 100, false},
    };
    // The table brackets the limits: a shift of 4 pixels still makes a double click and 5 does
    // not, and 501 ms is too late. Each case uses new controls, so no messages carry over.
    for (const auto& c : cases) {
        FakeControl first, second;
        WindowRef window = OpenActive(first);
        PressAndRelease(window, first.position, 10, 20, c.at);
        ASSERT_TRUE(RunUntil([&] { return !Kinds(first, {Kind::LeftUp}).empty(); })) << c.what;
        FakeControl& target = c.in == kSameWindow ? first : second;
        if (c.in != kSameWindow) {
            // Read while the window still exists, since destroying it invalidates the reference.
            const ::Window closed = XId(window);
            system->DestroyWindow(first.AsControl());
            if (c.in == kNewWindowWithTheClosedOnesId) GiveNextX11WindowId(closed);
            window = OpenActive(second);
            // Checks both ways: the id must be reused in the last case and must differ in the
            // plain new-window case, or the case would not test what it says.
            EXPECT_EQ(c.in == kNewWindowWithTheClosedOnesId, XId(window) == closed) << c.what;
        }
        // Drops the first click's messages, so that the wait below can't be satisfied by the
        // earlier release.
        target.messages.clear();
        // Server time is 32 bits wide while Time may be 64, so the sum is cut to wrap as the
        // server's would: 0xFFFFFFC0 + 100 becomes 0x24, still 100 ms later modulo 2^32.
        PressAndRelease(window, target.position, 10 + c.dx, 20, (c.at + c.gap) & 0xFFFFFFFF);
        ASSERT_TRUE(RunUntil([&] { return !Kinds(target, {Kind::LeftUp}).empty(); })) << c.what;
        // The double-click message comes before the ordinary press it belongs to, and the press
        // and release are still reported.
        EXPECT_EQ(c.twice ? (std::vector<int32>{Kind::LeftDoubleClick, Kind::LeftDown, Kind::LeftUp})
                          : (std::vector<int32>{Kind::LeftDown, Kind::LeftUp}),
                  Kinds(target, {Kind::LeftDown, Kind::LeftUp, Kind::LeftDoubleClick}))
            << c.what;
        // In the new-window cases the first window is already gone, so each window is destroyed
        // once and the next case starts with none at this position.
        system->DestroyWindow(target.AsControl());
    }
}

TEST_F(X11KeysTest, TypedKeysGiveTheFrameworkCodes) {
    FakeControl f;
    OpenActive(f);
    // When X's focus follows the pointer, keys go to the window beneath it, so the pointer is
    // first put inside the window, which spans 120 to 220 by 70 to 150.
    SynthesizeMouse(kEventMouseMoved, 130, 90);
    const struct {
        uint32_t keyCode;
        uint8_t charCode;
    } keys[] = {{kVK_F1, 16}, {kVK_ANSI_KeypadEnter, 3}, {0, 'a'}, {kVK_ANSI_Keypad7, '7'}};
    for (const auto& k : keys) {
        SynthesizeKey(kEventRawKeyDown, k.keyCode, k.charCode);
        SynthesizeKey(kEventRawKeyUp, k.keyCode, k.charCode);
    }
    SynthesizeText(u"\u00E9");
    // Four keys from the table and the typed accented letter make five releases. The last one
    // shows that all the presses have been handled.
    ASSERT_TRUE(RunUntil([&] { return Kinds(f, {Kind::KeyUp}).size() == 5; }));
    std::vector<uint32> down;
    std::vector<int32> characters;
    for (const YControlMessage& m : f.messages) {
        if (m.kind == Kind::KeyDown) down.push_back(m.key);
        if (m.kind == Kind::Char) characters.push_back(m.character);
    }
    // The keypad gives its digits whatever Num Lock says.
    EXPECT_EQ((std::vector<uint32>{300, 13, 'A', 263, 65422}), down);
    // The key messages name the key, so 'a' appears there as 'A', while Char carries what was
    // typed. F1 and the keypad's Enter give a key message but no character.
    EXPECT_EQ((std::vector<int32>{'a', '7', 0xE9}), characters);
}

// The input method composes and converts what the keys' symbols alone do
// not; without one a dead key types nothing and the next key types itself.
TEST_F(X11KeysTest, TheInputMethodGivesTheCharactersTyped) {
    const struct {
        const char* what;
        // Typed in this order. 0x1000416 is X's form of a Unicode symbol: 0x1000000 plus the code
        // point 0x416.
        std::vector<KeySym> keys;
        std::vector<int32> withInputMethod;
        // An empty list means the keys type nothing at all.
        std::vector<int32> without;
    } cases[] = {
        {"dead acute, then e", {XK_dead_acute, XK_e}, {0xE9}, {'e'}},
        {"a symbol beyond Latin-1", {XK_EuroSign}, {0x20AC}, {}},
        {"a Unicode symbol", {0x1000416}, {0x416}, {0x416}},
    };
    for (const auto& c : cases) {
        FakeControl f;
        OpenActive(f);
        SynthesizeMouse(kEventMouseMoved, 130, 90);
        for (KeySym k : c.keys) Type(k);
        Type(XK_exclam);  // the end of the case
        // Messages come in order, so once the exclamation mark is last, each character typed
        // before it has been delivered. This also ends the wait in cases that type nothing else.
        ASSERT_TRUE(RunUntil([&] {
            const std::vector<int32> typed = Characters(f);
            return !typed.empty() && typed.back() == '!';
        })) << c.what;
        std::vector<int32> typed = Characters(f);
        // Removes the end mark, leaving just the characters of the case.
        typed.pop_back();
        EXPECT_EQ(WithoutInputMethod() ? c.without : c.withInputMethod, typed) << c.what;
        system->DestroyWindow(f.AsControl());
    }
}

// The input method keeps the dead grave and the 'a' to compose them. Their character still
// arrives, but only 'b' may give key messages; without an input method all three keys do.
TEST_F(X11KeysTest, KeysTheInputMethodTakesGiveNoKeyMessages) {
    FakeControl f;
    OpenActive(f);
    SynthesizeMouse(kEventMouseMoved, 130, 90);
    Type(XK_dead_grave);
    Type(XK_a);
    Type(XK_b);
    // Three releases are expected without an input method and one with it, the 'b'.
    ASSERT_TRUE(RunUntil([&] { return Kinds(f, {Kind::KeyUp}).size() == (WithoutInputMethod() ? 3u : 1u); }));
    // The key messages that must not come could only arrive late, so events are dispatched a
    // little longer before comparing.
    RunUntil([] { return false; }, 0.1);
    std::vector<uint32> keys;
    for (const YControlMessage& m : f.messages)
        if (m.kind == Kind::KeyDown || m.kind == Kind::KeyUp) keys.push_back(m.key);
    // Dead keys have no character byte.
    const std::vector<uint32> all{0, 0, 'A', 'A', 'B', 'B'}, onlyB{'B', 'B'};
    EXPECT_EQ(WithoutInputMethod() ? all : onlyB, keys);
    // The dead grave and 'a' compose to 0xE0; without composition the dead key types nothing and
    // the 'a' stands alone.
    const std::vector<int32> composed{0xE0, 'b'}, plain{'a', 'b'};
    EXPECT_EQ(WithoutInputMethod() ? plain : composed, Characters(f));
}

TEST_F(X11KeysTest, ControlIsCommandAndSuperMakesAPrimaryClickSecondary) {
    FakeControl f;
    OpenActive(f);
    SynthesizeMouse(kEventMouseMoved, 130, 90);
    SynthesizeKey(kEventRawKeyDown, 8, 'c', cmdKey);
    SynthesizeKey(kEventRawKeyUp, 8, 'c', cmdKey);
    ASSERT_TRUE(RunUntil([&] { return !Kinds(f, {Kind::KeyUp}).empty(); }));
    ASSERT_EQ(1u, Kinds(f, {Kind::KeyDown}).size());
    for (const YControlMessage& m : f.messages)
        if (m.kind == Kind::KeyDown) {
            EXPECT_EQ(uint32('C'), m.key);
            // Only this bit is compared; other flags may be set as well.
            EXPECT_EQ(0x10, m.flags & 0x10);
        }
    EXPECT_TRUE(Kinds(f, {Kind::Char}).empty());  // a shortcut types nothing

    // The second half waits for mouse messages and must not see those of the shortcut.
    f.messages.clear();
    SynthesizeMouse(kEventMouseDown, 130, 90, kEventMouseButtonPrimary, 1, controlKey);
    SynthesizeMouse(kEventMouseUp, 130, 90, kEventMouseButtonPrimary, 1, controlKey);
    // Waits for a release of either button, so that a click wrongly left as primary fails in the
    // comparison below and not by a time-out.
    ASSERT_TRUE(RunUntil([&] { return !Kinds(f, {Kind::LeftUp, Kind::RightUp}).empty(); }));
    EXPECT_EQ((std::vector<int32>{Kind::RightDown, Kind::RightUp}),
              Kinds(f, {Kind::LeftDown, Kind::LeftUp, Kind::RightDown, Kind::RightUp}));
    for (const YControlMessage& m : f.messages)
        if (m.kind == Kind::RightDown) {
            // The low three bits must be exactly 0x02, so neither of the other two may be set with
            // it.
            EXPECT_EQ(0x02, m.flags & 0x07);
        }
}

TEST_F(X11KeysTest, AHeldKeyRepeatsAsPressesWithoutReleases) {
    FakeControl f;
    OpenActive(f);
    SynthesizeMouse(kEventMouseMoved, 130, 90);
    // The server repeats a held key; a short delay keeps the test quick.
    unsigned int delay = 0, interval = 0;
    // The repeat rate is the server's and would outlast the test, so the old values are kept to be
    // put back.
    XkbGetAutoRepeatRate(other, XkbUseCoreKbd, &delay, &interval);
    // Repeats start after 20 ms and then come every 10 ms, so three presses need only a fraction
    // of a second.
    XkbSetAutoRepeatRate(other, XkbUseCoreKbd, 20, 10);
    XSync(other, False);
    SynthesizeKey(kEventRawKeyDown, 7, 'x');
    // Kept and asserted later: leaving the test here would leave the key held down and the
    // server's repeat rate changed.
    const bool repeated = RunUntil([&] { return Kinds(f, {Kind::KeyDown}).size() >= 3; });
    SynthesizeKey(kEventRawKeyUp, 7, 'x');
    XkbSetAutoRepeatRate(other, XkbUseCoreKbd, delay, interval);
    XSync(other, False);
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(RunUntil([&] { return !Kinds(f, {Kind::KeyUp}).empty(); }));
    // X may report each repeat as a release and a press. The control must see the presses alone,
    // with a single release at the very end.
    const std::vector<int32> kinds = Kinds(f, {Kind::KeyDown, Kind::KeyUp});
    EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), int32(Kind::KeyUp)));
    EXPECT_EQ(Kind::KeyUp, kinds.back());
}

TEST_F(X11FormTest, AnotherThreadEndsAModalLoopThatWaits) {
    Headless::Reset();  // no timer of the window system: only the wake can end the wait
    std::thread worker([] {
        // Gives the test thread time to enter its wait, so that the event has to wake it and is
        // not simply found in the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Headless::PostWindowEvent(nullptr, kEventWindowUpdate);
    });
    const double start = Seconds();
    EventRef event = nullptr;
    // Pulls the event out of the queue, which makes the caller its owner; it is released below.
    const OSStatus status = ReceiveNextEvent(5.0, true, &event);
    worker.join();
    EXPECT_EQ(noErr, status);
    ReleaseEvent(event);
    // The wait may last 5 seconds, so a result under 2 shows that the post ended it and not the
    // time-out.
    EXPECT_LT(Seconds() - start, 2.0);
}

TEST_F(X11FormTest, EndModalFromAnotherThreadEndsTheLoop) {
    FakeControl f;
    Open(f);
    // RunModal blocks the test thread, so only the worker can end it. The pause lets the loop
    // start first.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        system->EndModal(f.AsControl(), 6);
    });
    system->RunModal(f.AsControl());
    worker.join();
    // The value given to EndModal on the worker must arrive in the control unchanged.
    EXPECT_EQ(6, f.modalResult);
}

TEST_F(X11FormTest, AControlTimerTicksWhileTheLoopWaits) {
    FakeControl f;
    Open(f);
    // Set before the timer starts. The fifth tick ends the modal run, which would otherwise have
    // nothing to end it.
    f.onTimer = [&] {
        if (f.timerTicks == 5) system->EndModal(f.AsControl(), 1);
    };
    const double start = Seconds();
    system->SetTimer(f.AsControl(), 20);
    system->RunModal(f.AsControl());
    EXPECT_EQ(5, f.timerTicks);
    // Five ticks of 20 ms make 100 ms; the bound leaves a little slack for timer rounding. The
    // count above must be exactly 5, so no tick may follow the one that ended the run.
    EXPECT_GE(Seconds() - start, 0.09);
}

TEST_F(X11FormTest, TheWindowManagersDeleteMessageAsksTheWindowThenEndsItsModalRunWithTwo) {
    FakeControl f;
    WindowRef window = Open(f);
    f.flags.insert(int(Flag::WindowOpen));
    // Sends the close request as a window manager would: the protocol's atom in the first item and
    // a time in the second. With an empty mask the server delivers it to the client that created
    // the window.
    auto deleteMessage = [&] {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = XId(window);
        message.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(other, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(other, XId(window), False, NoEventMask, &message);
        XSync(other, False);
    };
    // No: the window and its run stay.
    f.canClose = false;
    deleteMessage();
    // Waits for the question itself, since a refusal changes nothing else that could be waited
    // for.
    ASSERT_TRUE(RunUntil([&] { return f.closeQuestions == 1; }));
    EXPECT_TRUE(f.endModalCalls.empty());
    EXPECT_EQ(0, f.modalResult);
    EXPECT_TRUE(Viewable(window));
    // Yes: the run ends with 2.
    f.canClose = true;
    // Sent before the modal run starts, so it stays queued until RunModal's own loop reads it and
    // ends.
    deleteMessage();
    system->RunModal(f.AsControl());
    // One question for each message, the refused one and the granted one.
    EXPECT_EQ(2, f.closeQuestions);
    EXPECT_EQ(2, f.modalResult);
}

TEST_F(X11FormTest, IconifyAndRestoreWithoutAWindowManager) {
    FakeControl f;
    WindowRef window = Open(f);
    ASSERT_TRUE(RunUntil([&] { return Viewable(window); }));
    system->MinimizeWindow(f.AsControl());
    // The framework must report the new state at once, while the server's view is awaited because
    // it changes on another connection.
    EXPECT_TRUE(system->IsWindowMinimized(f.AsControl()));
    // With no window manager to show an icon, a minimized window is simply unmapped.
    EXPECT_TRUE(RunUntil([&] { return Attributes(window).map_state == IsUnmapped; }));
    system->RestoreWindow(f.AsControl());
    EXPECT_FALSE(system->IsWindowMinimized(f.AsControl()));
    EXPECT_TRUE(RunUntil([&] { return Viewable(window); }));
}

namespace {

// Another client's side of the clipboard, on its own connection.
struct OtherClient {
    // Borrowed from the fixture. The struct has no destructor, so the window lasts until the
    // fixture closes this connection.
    Display* display;
    ::Window window;
    // The last of these names the property on this client's own window in which it asks owners to
    // leave their data.
    Atom clipboard, targets, utf8, property;

    explicit OtherClient(Display* d) : display(d) {
        // Never mapped; it serves only as an address for selection events and as the holder of the
        // property.
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        targets = XInternAtom(d, "TARGETS", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        property = XInternAtom(d, "OTHER_CLIENT", False);
    }

    // Reads one target of the clipboard; empty with ok false when refused.
    std::string Read(Atom target, bool& ok) {
        // The request only starts the exchange: the owner stores the data in the property and then
        // sends SelectionNotify. When the framework is the owner it answers from its event loop,
        // so Read has to run on a thread other than the one dispatching.
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent event;
        const double end = Seconds() + 5;
        // Takes only this window's SelectionNotify and leaves other events queued. Polling, unlike
        // a blocking read, allows the time-out.
        while (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            if (Seconds() > end) {
                ok = false;
                return std::string();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // An owner refuses by answering with None in place of the property.
        ok = event.xselection.property != None;
        if (!ok) return std::string();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length limit counts 32-bit units, so this reads up to 4 MiB. True deletes the
        // property once it is read to the end, so the next Read doesn't find old data.
        XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        std::string bytes;
        // Items of format 32 are taken as atoms, as in a TARGETS answer, and become names with a
        // space after each, for example "TARGETS UTF8_STRING ".
        if (format == 32) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(display, Atom(reinterpret_cast<long*>(data)[i]));
                bytes += std::string(name) + " ";
                XFree(name);
            }
        } else if (data) {
            bytes.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        return bytes;
    }
};

}  // namespace

TEST_F(X11FormTest, TextAndAColourFlavorGoToAnotherClient) {
    const YString colorFlavor = YString::FromText("com.ylib.color");
    YWindowSystemCarbon::SetClipboardText(Utf8("Gr\xC3\xBC\xC3\x9F" "e"));
    OtherClient client(other);
    // Polled by the test thread while the reader runs, hence atomic. The plain strings and flags
    // are read only after join.
    std::atomic<bool> done{false};
    std::string targets, text, missing;
    // missingOk starts true, so the refusal expected below has to be set by Read itself.
    bool targetsOk = false, textOk = false, missingOk = true;
    std::thread reader([&] {
        targets = client.Read(client.targets, targetsOk);
        text = client.Read(client.utf8, textOk);
        missing = client.Read(XInternAtom(other, "com.ylib.color", False), missingOk);
        done = true;
    });
    // Dispatching here is what lets the framework answer the reader. Should this time out, join
    // still returns, because each Read gives up after 5 seconds.
    RunUntil([&] { return done.load(); }, 10);
    reader.join();
    EXPECT_TRUE(targetsOk);
    EXPECT_EQ("TARGETS UTF8_STRING ", targets);
    EXPECT_TRUE(textOk);
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e", text);
    EXPECT_FALSE(missingOk);  // a flavor that is not there is refused

    YByteBuffer color;
    color.Resize(4);
    const uint8 rgba[4] = {0x12, 0x34, 0x56, 0xFF};
    std::memcpy(color.Data(), rgba, 4);
    YWindowSystemCarbon::SetClipboardData(colorFlavor, color);
    // Reset before the second reader starts, or the wait below would end at once without serving
    // it.
    done = false;
    std::string bytes;
    bool bytesOk = false;
    std::thread colorReader([&] {
        bytes = client.Read(XInternAtom(other, "com.ylib.color", False), bytesOk);
        done = true;
    });
    RunUntil([&] { return done.load(); }, 10);
    colorReader.join();
    EXPECT_TRUE(bytesOk);
    EXPECT_EQ(std::string("\x12\x34\x56\xFF", 4), bytes);
}

// Another client took the clipboard and our loop has not yet seen the
// clear it brought when we copy again: the late clear leaves the new copy
// ours.
TEST_F(X11FormTest, ACopyAfterAnotherClientsStaysOursWhenTheOldClearComesLate) {
    OtherClient client(other);
    YWindowSystemCarbon::SetClipboardText(Utf8("first"));
    // Taking the selection makes the server send the framework a clear, which stays queued because
    // the test dispatches no events here.
    XSetSelectionOwner(other, client.clipboard, client.window, CurrentTime);
    XSync(other, False);
    XSetSelectionOwner(other, client.clipboard, None, CurrentTime);
    XSync(other, False);
    YWindowSystemCarbon::SetClipboardText(Utf8("second"));
    std::atomic<bool> done{false};
    std::string text;
    bool textOk = false;
    std::thread reader([&] {
        text = client.Read(client.utf8, textOk);
        done = true;
    });
    // The first dispatching since the first copy, so the old clear and the reader's request are
    // both met here, after the second copy.
    RunUntil([&] { return done.load(); }, 10);
    reader.join();
    EXPECT_TRUE(textOk);
    EXPECT_EQ("second", text);
}

TEST_F(X11FormTest, TextAndAColourFlavorComeFromAnotherClient) {
    OtherClient client(other);
    const Atom color = XInternAtom(other, "com.ylib.color", False);
    // Ownership is settled at the server before the owner thread starts, so the framework's first
    // request already finds this client.
    XSetSelectionOwner(other, client.clipboard, client.window, CurrentTime);
    XSync(other, False);
    std::atomic<bool> stop{false};
    // The framework's getters wait on the test thread for their answer, so the other client has to
    // serve its requests from a thread of its own.
    std::thread owner([&] {
        while (!stop) {
            XEvent event;
            if (!XCheckTypedWindowEvent(other, client.window, SelectionRequest, &event)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const XSelectionRequestEvent& r = event.xselectionrequest;
            if (r.target == client.targets) {
                // Xlib takes data of format 32 as an array of longs, so the atoms are copied into
                // that type.
                const long atoms[3] = {long(client.targets), long(client.utf8), long(color)};
                XChangeProperty(other, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms), 3);
            } else if (r.target == client.utf8) {
                // Has a two-byte letter and a four-byte character beyond U+FFFF, ten bytes in all,
                // so the conversion must handle both.
                const char* text = "caf\xC3\xA9 \xF0\x9F\x8E\xB5";
                XChangeProperty(other, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
            } else {
                // Any target other than the two above gets these four bytes; the test asks for the
                // colour.
                const unsigned char rgba[4] = {1, 2, 3, 4};
                XChangeProperty(other, r.requestor, r.property, r.target, 8, PropModeReplace, rgba, 4);
            }
            // Sent last, since the requestor reads the property as soon as it sees this.
            AnswerRequest(other, r);
        }
    });
    const YString text = YWindowSystemCarbon::GetClipboardText();
    YByteBuffer bytes;
    YWindowSystemCarbon::GetClipboardData(YString::FromText("com.ylib.color"), bytes);
    // Stopped and joined before the checks: a failed ASSERT returns from the test, and destroying
    // a thread that is still joinable would end the program.
    stop = true;
    owner.join();
    EXPECT_EQ("caf\xC3\xA9 \xF0\x9F\x8E\xB5", Std(text));
    ASSERT_EQ(4, bytes.Size());
    EXPECT_EQ(0, std::memcmp(bytes.Data(), "\x01\x02\x03\x04", 4));
}

TEST_F(X11FormTest, ClipboardDataLargerThanOneRequestIsRefused) {
    YByteBuffer big;
    // XMaxRequestSize counts units of four bytes, so this is the largest request in bytes: 65535
    // units give 262140. As a request also needs its header, data of this size can't fit in one.
    big.Resize(int32(XMaxRequestSize(other) * 4));
    std::memset(big.Data(), 'x', size_t(big.Size()));
    try {
        YWindowSystemCarbon::SetClipboardData(Utf8("com.ylib.color"), big);
        // Reached only when nothing was thrown.
        FAIL() << "data beyond one request is refused";
    } catch (const YException& e) {
        EXPECT_EQ("Error copying data to clipboard.", Std(e.Message()));
    }
    // With no owner at all the clipboard reads as empty.
    XSetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False), None, CurrentTime);
    // The framework asks on its own connection, so the server must have dropped the owner before
    // the read below.
    XSync(other, False);
    try {
        YWindowSystemCarbon::GetClipboardText();
        FAIL() << "an empty clipboard is reported";
    } catch (const YException& e) {
        EXPECT_EQ("Clipboard is empty.", Std(e.Message()));
    }
}

TEST_F(X11FormTest, TheWheelButtonsTurnTheVerticalWheel) {
    FakeControl f;
    OpenActive(f);
    SynthesizeWheel(130, 90, 1);
    SynthesizeWheel(130, 90, -2);
    // Each notch is a message of its own: +1 gives one of 120 and -2 gives two of -120, three in
    // all.
    ASSERT_TRUE(RunUntil([&] { return Kinds(f, {Kind::Wheel}).size() == 3; }));
    std::vector<int32> deltas;
    for (const YControlMessage& m : f.messages)
        if (m.kind == Kind::Wheel) deltas.push_back(m.wheelDelta);
    EXPECT_EQ((std::vector<int32>{120, -120, -120}), deltas);
}

TEST_F(X11FormTest, TheWorkAreaIsTheWindowManagersElseTheRootWindow) {
    const Atom workArea = XInternAtom(other, "_NET_WORKAREA", False);
    const ::Window root = DefaultRootWindow(other);
    // Left, top, width and height, while the framework reports edges: the bottom is 30 + 400 = 430
    // and the right 0 + 600 = 600.
    const long area[4] = {0, 30, 600, 400};
    XChangeProperty(other, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(other, False);
    Rect bounds = GetAvailableWindowPositioningBounds();
    EXPECT_EQ(30, bounds.top);
    EXPECT_EQ(600, bounds.right);
    EXPECT_EQ(430, bounds.bottom);
    // Makes the framework fall back to the whole screen, and also takes the property off the root
    // window, where it would affect later tests.
    XDeleteProperty(other, root, workArea);
    XSync(other, False);
    bounds = GetAvailableWindowPositioningBounds();
    EXPECT_EQ(0, bounds.top);
    EXPECT_EQ(DisplayWidth(other, DefaultScreen(other)), bounds.right);
    EXPECT_EQ(DisplayHeight(other, DefaultScreen(other)), bounds.bottom);
}

TEST_F(X11FormTest, DraggingAFileOutIsRefusedWithItsStatus) {
    try {
        YWindowSystemCarbon::DragFile(Utf8("/tmp/some file"));
        FAIL() << "dragging out is not built in this form";
    } catch (const YException& e) {
        // The status stands directly before the text, with no separator.
        EXPECT_EQ("-4Cannot perform drag & drop.", Std(e.Message()));
    }
}

TEST_F(X11FormTest, AWindowMovedOrSizedByAnotherClientKeepsItsBoundsInStep) {
    FakeControl f;
    WindowRef window = Open(f);
    ASSERT_TRUE(RunUntil([&] { return Viewable(window); }));
    XMoveResizeWindow(other, XId(window), 300, 200, 150, 90);
    XSync(other, False);
    Rect bounds;
    // The framework learns of the move from an event, so its bounds follow only while events are
    // dispatched. The edges then come from the new origin and size: 300 + 150 = 450 and 200 + 90 =
    // 290.
    EXPECT_TRUE(RunUntil([&] {
        GetWindowBounds(window, kWindowStructureRgn, &bounds);
        return bounds.left == 300;
    }));
    EXPECT_EQ(200, bounds.top);
    EXPECT_EQ(450, bounds.right);
    EXPECT_EQ(290, bounds.bottom);
    // And the program's own moves still reach the display.
    SetWindowBounds(window, kWindowStructureRgn, Rect{40, 50, 140, 130});
    // Asks the server itself, so it proves that the move left the framework. The edges 40 and 140
    // make the width 100.
    EXPECT_TRUE(RunUntil([&] {
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(other, XId(window), DefaultRootWindow(other), 0, 0, &x, &y, &child);
        return x == 40 && y == 50 && Attributes(window).width == 100;
    }));
}

namespace {

// Another client dragging files onto the framework's windows, on its own
// connection: it speaks the drag-and-drop protocol between clients.
struct DropSource {
    // Borrowed from the fixture; the window is this struct's own.
    Display* display;
    ::Window window;
    Atom enter, position, status, leave, drop, finished, selection, typeList, copy, uriList;

    explicit DropSource(Display* d) : display(d) {
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        enter = XInternAtom(d, "XdndEnter", False);
        position = XInternAtom(d, "XdndPosition", False);
        status = XInternAtom(d, "XdndStatus", False);
        leave = XInternAtom(d, "XdndLeave", False);
        drop = XInternAtom(d, "XdndDrop", False);
        finished = XInternAtom(d, "XdndFinished", False);
        selection = XInternAtom(d, "XdndSelection", False);
        typeList = XInternAtom(d, "XdndTypeList", False);
        copy = XInternAtom(d, "XdndActionCopy", False);
        uriList = XInternAtom(d, "text/uri-list", False);
    }
    // The server also ends a selection whose owner window is destroyed, so one case's drag source
    // doesn't linger into the next.
    ~DropSource() { XDestroyWindow(display, window); }

    // The first item is always the source's window, which tells the target where to send its
    // answers.
    void Send(::Window to, Atom kind, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = kind;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &e);
        XFlush(display);
    }

    // Waits for a message of the kind, answering requests for the dragged
    // list meanwhile (never, when there is none); false after the time-out.
    bool Await(Atom kind, XClientMessageEvent& out, const std::string* list, bool& asked) {
        const double end = Seconds() + 5;
        for (;;) {
            XEvent e;
            // The check takes any client message off the queue, so one of another kind is dropped
            // here and the loop goes on.
            if (XCheckTypedWindowEvent(display, window, ClientMessage, &e) && e.xclient.message_type == kind) {
                out = e.xclient;
                return true;
            }
            if (XCheckTypedWindowEvent(display, window, SelectionRequest, &e)) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // Tells whether the latest request was for the dragged files; it keeps its old
                // value when no request comes.
                asked = r.selection == selection && r.target == uriList;
                // With no list the request is consumed but left unanswered, so the target has to
                // give up on its own and still finish the drop.
                if (list && asked) {
                    XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list->data()), int(list->size()));
                    AnswerRequest(display, r);
                }
                continue;
            }
            if (Seconds() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

}  // namespace

// Files dragged from another program go, as decoded paths, to the nearest
// accepting control above the one under the pointer; the target answers
// each position with its acceptance and ends every drop with its result.
TEST_F(X11FormTest, AnotherClientDropsFilesOnAWindow) {
    const std::string files =
        "file:///tmp/with%20space/%C3%A9t%C3%A9.wav\r\nhttps://example.org/x.wav\r\n# a comment\r\n"
        "file://localhost/tmp/100%25.txt\r\n";
    // Only the two file lines give paths: %20 becomes a space, %C3%A9 an accented e and %25 a
    // percent sign, and the localhost part is dropped. The web address and the comment give none.
    const std::vector<std::string> filePaths{"/tmp/with space/\xC3\xA9t\xC3\xA9.wav", "/tmp/100%.txt"};
    // A list beyond the size a drop may take.
    const std::string oversized = files + "#" + std::string(1100 * 1024, 'x') + "\r\n";
    const std::vector<std::string> uris{"text/uri-list"};
    // The file list comes fourth, beyond the three types the enter message can carry, so the
    // target finds it only by reading the type list from the source's window.
    const std::vector<std::string> fourTypes{"text/plain", "UTF8_STRING", "STRING", "text/uri-list"};
    const struct Case {
        const char* what;
        bool accepting;
        std::vector<std::string> types;
        const std::string* list;  // null: the source never hands it over
        // Whether the drop must end in success. It can be false for an accepted drag, when the
        // list fails to arrive or is too large.
        bool taken;
        std::vector<std::string> paths;
    } cases[] = {
        {"an accepting control", true, uris, &files, true, filePaths},
        {"types beyond three in the source's list", true, fourTypes, &files, true, filePaths},
        {"no accepting control", false, uris, &files, false, {}},
        {"no list of files offered", true, {"text/plain"}, &files, false, {}},
        {"a source that never hands the list over", true, uris, nullptr, false, {}},
        {"a list too large", true, uris, &oversized, false, {}},
    };
    for (const Case& c : cases) {
        // The leaf lies under the pointer but does not accept files; its parent, the panel, does
        // when the case says so. The drop must therefore climb one level and stop there.
        FakeControl window, panel, leaf;
        leaf.parent = &panel;
        panel.parent = &window;
        window.under = &leaf;
        if (c.accepting) panel.flags.insert(int(Flag::AcceptsDroppedFiles));
        WindowRef native = Open(window);
        ASSERT_TRUE(RunUntil([&] { return Viewable(native); })) << c.what;
        const ::Window target = XId(native);

        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(other, target, XInternAtom(other, "XdndAware", False), 0, 1, False, XA_ATOM, &type,
                           &format, &count, &after, &data);
        ASSERT_NE(nullptr, data) << c.what;
        // The protocol version the window announces, which sources look up before they send
        // anything.
        EXPECT_EQ(5, reinterpret_cast<long*>(data)[0]);
        XFree(data);

        DropSource source(other);
        std::vector<Atom> types;
        for (const std::string& t : c.types) types.push_back(XInternAtom(other, t.c_str(), False));
        const bool many = types.size() > 3;
        // The full list is written before the types are cut to three below, and before the enter
        // message that refers to it.
        if (many)
            XChangeProperty(other, source.window, source.typeList, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
        // Pads with None or cuts to the three places of the enter message.
        types.resize(3, None);
        XSetSelectionOwner(other, source.selection, source.window, CurrentTime);
        XSync(other, False);

        std::atomic<bool> done{false};
        bool statusSeen = false, finishedSeen = false, asked = false;
        XClientMessageEvent status{}, finished{};
        std::thread drag([&] {
            // The top byte holds protocol version 5 and bit 0 says that there are more than three
            // types: 0x05000001 with four, 0x05000000 otherwise.
            source.Send(target, source.enter, (5L << 24) | (many ? 1 : 0), long(types[0]), long(types[1]),
                        long(types[2]));
            // The pointer's place on the root, x in the high 16 bits and y in the low ones: (150,
            // 100) lies inside the window at (120, 70).
            source.Send(target, source.position, 0, (150L << 16) | 100, CurrentTime, long(source.copy));
            statusSeen = source.Await(source.status, status, c.list, asked);
            // Sent even after a refusal, so that the target's answer to an unwanted drop is tested
            // as well.
            source.Send(target, source.drop, 0, CurrentTime, 0, 0);
            finishedSeen = source.Await(source.finished, finished, c.list, asked);
            done = true;
        });
        // Longer than the two waits of 5 seconds in the thread, so the framework goes on
        // dispatching for as long as the source may need it.
        RunUntil([&] { return done.load(); }, 15);
        drag.join();

        ASSERT_TRUE(statusSeen) << c.what;
        EXPECT_EQ(long(target), status.data.l[0]) << c.what;
        // In the table the file list is the last type wherever it is offered, so looking at the
        // last one is enough.
        const bool accepted = c.accepting && c.types.back() == "text/uri-list";
        EXPECT_EQ(accepted, bool(status.data.l[1] & 1)) << c.what;
        EXPECT_EQ(accepted ? long(source.copy) : long(None), status.data.l[4]) << c.what;
        ASSERT_TRUE(finishedSeen) << c.what;
        EXPECT_EQ(long(target), finished.data.l[0]) << c.what;
        EXPECT_EQ(c.taken, bool(finished.data.l[1] & 1)) << c.what;
        EXPECT_EQ(c.taken ? long(source.copy) : long(None), finished.data.l[2]) << c.what;
        EXPECT_EQ(accepted, asked) << c.what;  // a refused drag's data is never asked for

        std::vector<std::vector<std::string>> dropped;
        for (const auto& list : panel.droppedFiles) {
            dropped.emplace_back();
            for (const YString& path : list) dropped.back().push_back(Std(path));
        }
        // A drop taken gives one entry holding all its paths; otherwise no drop at all may be
        // recorded, not even an empty one.
        const std::vector<std::vector<std::string>> want =
            c.taken ? std::vector<std::vector<std::string>>{c.paths} : std::vector<std::vector<std::string>>{};
        EXPECT_EQ(want, dropped) << c.what;
        EXPECT_TRUE(leaf.droppedFiles.empty() && window.droppedFiles.empty()) << c.what;
        system->DestroyWindow(window.AsControl());
    }
}
