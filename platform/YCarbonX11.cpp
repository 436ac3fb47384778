// The X11 form of the toolbox layer: the headless code keeps windows, views,
// handlers and timers; this form shows the windows on an X display, turns
// the display's input into queued events and holds the clipboard.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/YCarbonNative.h"
#include "platform/YCarbonWorld.h"
#include "platform/YPersonsRun.h"
#include "platform/YRootRights.h"
#include "platform/YSystemFolders.h"

using XWindow = ::Window;

namespace YCarbon {

namespace {

// The flavor name under which text sits in a pasteboard. On the display the same text is the
// UTF8_STRING target: ClipboardFetch converts it to UTF-16 on the way in and Serve converts it to
// UTF-8 on the way out.
constexpr const char* kTextFlavor = "public.utf16-plain-text";
// Key sends this code when a key is neither in kKeys nor a letter or digit by its base symbol. The
// character byte and the text event then carry what was typed.
constexpr uint32_t kUnknownVirtualKey = 127;
// Measured between two presses by the X server's clock, with exactly 500 still counting as a
// double click.
constexpr uint32_t kDoubleClickMilliseconds = 500;
// The deadline of one Convert call, during which the calling thread is blocked. Each flavor of a
// fetch is a conversion with its own deadline.
constexpr double kClipboardWaitSeconds = 1.0;
// The drag-and-drop protocol versions taken; windows announce the newest.
constexpr long kOldestDropVersion = 3, kNewestDropVersion = 5;
// The most a dropped list of files may take (longs of a property).
constexpr long kDropListLongs = 1 << 18;
// Types read from a drag source's list of them, at most.
constexpr long kDropTypesRead = 64;

// Keys with a virtual key code and character byte of their own, as the
// headless key table gives them.
struct KeyRow {
    KeySym keysym;
    uint32_t keyCode;
    uint8_t charCode;
};
// Searched from the top in both directions: Key looks up a row by keysym, SynthesizeKey by key
// code. Code 48 stands in two rows, so the search by code skips XK_ISO_Left_Tab and types Tab. The
// function keys share character 16 and can only be told apart by their code.
constexpr KeyRow kKeys[] = {
    {XK_Return, kVK_Return, 13},       {XK_KP_Enter, kVK_ANSI_KeypadEnter, 3},
    {XK_Escape, kVK_Escape, 27},       {XK_Tab, 48, 9},
    {XK_ISO_Left_Tab, 48, 9},          {XK_space, kVK_Space, 32},
    {XK_Left, 123, 28},                {XK_Right, 124, 29},
    {XK_Up, 126, 30},                  {XK_Down, 125, 31},
    {XK_Page_Up, 116, 11},             {XK_Page_Down, 121, 12},
    {XK_Home, 115, 1},                 {XK_End, 119, 4},
    {XK_BackSpace, 51, 127},           {XK_Delete, 117, 8},
    {XK_F1, kVK_F1, 16},               {XK_F2, kVK_F2, 16},
    {XK_F3, kVK_F3, 16},               {XK_F4, kVK_F4, 16},
    {XK_F5, kVK_F5, 16},               {XK_F6, kVK_F6, 16},
    {XK_F7, kVK_F7, 16},               {XK_F8, kVK_F8, 16},
    {XK_F9, kVK_F9, 16},               {XK_F10, kVK_F10, 16},
    {XK_F11, kVK_F11, 16},             {XK_F12, kVK_F12, 16},
    {XK_F13, kVK_F13, 16},             {XK_KP_0, kVK_ANSI_Keypad0, '0'},
    {XK_KP_1, 83, '1'},                {XK_KP_2, 84, '2'},
    {XK_KP_3, 85, '3'},                {XK_KP_4, 86, '4'},
    {XK_KP_5, 87, '5'},                {XK_KP_6, 88, '6'},
    {XK_KP_7, 89, '7'},                {XK_KP_8, 91, '8'},
    {XK_KP_9, 92, '9'},                {XK_KP_Subtract, kVK_ANSI_KeypadMinus, '-'},
    {XK_KP_Add, kVK_ANSI_KeypadPlus, '+'}, {XK_KP_Decimal, kVK_ANSI_KeypadDecimal, '.'},
    {XK_KP_Multiply, kVK_ANSI_KeypadMultiply, '*'}, {XK_KP_Divide, 75, '/'},
    {XK_Clear, kVK_ANSI_KeypadClear, 27},
};

// Key drops these keysyms without an event, so a modifier reaches the framework only as a bit in
// the modifier word of other events.
bool IsModifierKeysym(KeySym keysym) {
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
           keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

// The character a keysym types; 0 for none.
char32_t KeysymCharacter(KeySym keysym) {
    // In these two ranges a keysym has the same number as its Latin-1 character.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return char32_t(keysym);
    // Other characters are their code point plus 0x01000000, so 0x010020AC is U+20AC. Keysyms
    // outside these forms, such as the older national sets, give 0 here and type text only through
    // an input method.
    if ((keysym & 0xFF000000) == 0x01000000) return char32_t(keysym & 0x00FFFFFF);
    return 0;
}

// The reverse of KeysymCharacter: 'a' stays 0x61, U+20AC becomes 0x010020AC. TypeCharacter uses it
// to find or bind a key.
KeySym CharacterKeysym(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return KeySym(c);
    return KeySym(0x01000000 | c);
}

// Control is command, Alt option, Super the Mac control key; AltGr none.
uint32_t ModifierWord(unsigned int state) {
    // PressModifiers maps the same pairs the other way, so a synthesized cmdKey is pressed as
    // Control and read back here as cmdKey. The two tables must be changed together.
    uint32_t word = 0;
    if (state & ControlMask) word |= cmdKey;
    if (state & Mod1Mask) word |= optionKey;
    if (state & ShiftMask) word |= shiftKey;
    if (state & Mod4Mask) word |= controlKey;
    if (state & LockMask) word |= alphaLock;
    return word;
}

// Expects a code point of at most 0x10FFFF that is no surrogate, which its caller ensures. For
// example U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 in host order to UTF-8, up to the first zero unit (the
// framework's terminator); a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Counts whole units; an odd last byte is ignored.
    size_t n = bytes.size() / 2;
    // Copies the unit out because a vector of bytes promises no alignment for 16-bit reads.
    auto unit = [&](size_t i) {
        char16_t u;
        std::memcpy(&u, &bytes[i * 2], 2);
        return u;
    };
    for (size_t i = 0; i < n; ++i) {
        char32_t c = unit(i);
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200, which is U+1F600. The low half is consumed with it.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// UTF-8 to characters; a malformed sequence becomes U+FFFD.
std::u32string Utf8ToCharacters(const std::string& text) {
    std::u32string characters;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // The number of continuation bytes that the lead byte announces; -1 for a byte that cannot
        // start a sequence, such as a stray continuation byte.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool good = extra >= 0;
        for (int k = 1; good && k <= extra; ++k) {
            if (i + size_t(k) >= text.size() || (uint8_t(text[i + k]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
        }
        // The smallest character that needs each length. A longer form than needed is refused: C0
        // 80 decodes to 0, which is below 0x80.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // The test of good has to come first, because extra may be -1 and would then index before
        // kMin.
        if (!good || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            characters.push_back(0xFFFD);
            // Moves on by one byte only, so the next byte is tried as a lead of its own. E2 82 41
            // thus gives U+FFFD for E2, U+FFFD for 82 and then 'A', and no good character after a
            // broken sequence is lost.
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        characters.push_back(c);
    }
    return characters;
}

// UTF-8 to UTF-16 in host order.
std::vector<uint8_t> Utf8ToUtf16(const std::string& text) {
    std::u16string units;
    for (char32_t c : Utf8ToCharacters(text)) {
        if (c >= 0x10000) {
            // What is left after the subtraction has 20 bits: the upper ten go into the high
            // surrogate, the lower ten into the low one.
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(char16_t(c));
        }
    }
    std::vector<uint8_t> out(units.size() * 2);
    // The result has no terminating zero unit. The copy is skipped for empty text, where the
    // vectors' data pointers may be null.
    if (!units.empty()) std::memcpy(out.data(), units.data(), out.size());
    return out;
}

// Turns pixels of the visual into red, green, blue and back.
struct PixelFormat {
    // Index 0 is red, 1 green, 2 blue. Each channel's mask is split into its lowest bit position
    // and its width, which assumes that the bits of a mask are contiguous.
    unsigned long masks[3] = {0, 0, 0};
    int shifts[3] = {0, 0, 0};
    int bits[3] = {0, 0, 0};

    void Set(const Visual* visual) {
        const unsigned long m[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
        for (int i = 0; i < 3; ++i) {
            masks[i] = m[i];
            shifts[i] = 0;
            bits[i] = 0;
            unsigned long v = m[i];
            // For a mask of 0xF800 this loop counts a shift of 11 and the next one a width of 5. A
            // mask of zero ends both loops at once and leaves the width 0.
            while (v && !(v & 1)) {
                v >>= 1;
                ++shifts[i];
            }
            while (v & 1) {
                v >>= 1;
                ++bits[i];
            }
        }
    }
    unsigned long Pixel(const uint8_t* rgb) const {
        unsigned long pixel = 0;
        for (int i = 0; i < 3; ++i) {
            // Channels narrower than 8 bits keep the upper bits of the byte: with 5 bits at shift
            // 11, 200 becomes 200 >> 3 = 25 and lands in the pixel as 25 << 11 = 0xC800.
            unsigned long c = bits[i] >= 8 ? (unsigned long)rgb[i] << (bits[i] - 8) : rgb[i] >> (8 - bits[i]);
            pixel |= (c << shifts[i]) & masks[i];
        }
        return pixel;
    }
    void Rgb(unsigned long pixel, uint8_t* out) const {
        for (int i = 0; i < 3; ++i) {
            unsigned long c = (pixel & masks[i]) >> shifts[i];
            // Narrow channels are scaled so that their largest value becomes 255: of 5 bits, 31
            // gives 255 and 25 gives 25 * 255 / 31 = 205. A width of 0 is answered with 0, as the
            // scale would divide by zero.
            out[i] = uint8_t(bits[i] >= 8 ? c >> (bits[i] - 8) : (bits[i] > 0 ? c * 255 / ((1ul << bits[i]) - 1) : 0));
        }
    }
};

// Xlib's default handler ends the process on a protocol error. Such errors are ordinary here, for
// instance when another client's window is gone before Serve or SendDropMessage writes to it.
// Since nothing is reported, callers have to judge by return values.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Read once, in OpenInputMethod during the form's construction, so setting it later has no effect
// on a form that already runs.
bool inputMethodRefused = false;

// The id that the test hook gives the next window, or None.
XID givenWindowId = None;
// Stands in for Xlib's id allocator during one XCreateWindow call. It clears the given id as it
// hands it out, so that one setting serves one window.
XID TakeGivenWindowId(Display*) {
    const XID id = givenWindowId;
    givenWindowId = None;
    return id;
}

// Connects the headless state to two X connections. The event loop's side uses dpy_: the window
// calls mirror changes to the server, and Pump turns server events into framework events or
// answers them at once. Synthesized input and screen captures use input_ under inputMutex_, so
// they can come from any thread while the loop uses dpy_. The synthesized input comes back through
// dpy_ like a user's.
class X11Form : public NativeForm {
public:
    X11Form(Display* display, Display* input) : dpy_(display), input_(input) {
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        visual_ = DefaultVisual(dpy_, screen_);
        depth_ = DefaultDepth(dpy_, screen_);
        format_.Set(visual_);
        gc_ = XCreateGC(dpy_, root_, 0, nullptr);
        // Non-blocking, so neither the write in Wake nor the read in Wait can hang.
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        start_ = std::chrono::steady_clock::now();
        // Holds for the whole process, so errors on the second connection are ignored as well.
        XSetErrorHandler(IgnoreErrors);
        Bool supported = False;
        // With this a held key repeats as presses without releases in between. Key depends on it
        // to tell a repeat from a new press by looking in keysDown_.
        XkbSetDetectableAutoRepeat(dpy_, True, &supported);
        // The atoms have to exist before the code below and before the first window, both of which
        // use them.
        for (auto& [name, atom] : atomNames_) *atom = XInternAtom(dpy_, name, False);
        OpenInputMethod();
        // Is not mapped. It owns the CLIPBOARD selection for this process and receives the answers
        // that Convert asks for.
        clipboardWindow_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(dpy_, clipboardWindow_, PropertyChangeMask);
        // Without a window manager iconifying is left to this form.
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A window manager that follows the convention puts the id of one window into this
        // property of the root. It is looked up only here, so a window manager started later does
        // not change the answer.
        haveWindowManager_ = XGetWindowProperty(dpy_, root_, netSupportingCheck_, 0, 1, False, XA_WINDOW, &type,
                                                &format, &count, &after, &data) == Success &&
                             count == 1;
        if (data) XFree(data);
        XFlush(dpy_);
    }

    double Clock() override {
        // Seconds since the form was made, from a clock that changes to the system time do not
        // move.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    void Wake() override {
        const uint64_t one = 1;
        // Adds one to the eventfd's counter, which ends the poll in Wait. Several wakes before the
        // next read merge into one. The result needs no check: a write fails on a full counter,
        // and then the descriptor is readable already.
        ssize_t written = write(wakeFd_, &one, sizeof one);
        (void)written;
    }

    // Runs until no event is left, including those that arrive meanwhile. User input is posted to
    // the framework's queue, while exposures, size changes, drags and clipboard requests are dealt
    // with directly in Translate.
    void Pump() override {
        XFlush(dpy_);
        while (XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            // The input method takes the keys of a sequence it composes.
            if (XFilterEvent(&event, None)) continue;
            Translate(event);
        }
    }

    void Wait(double seconds) override {
        XFlush(dpy_);
        // Events that Xlib has already read lie in its own queue and no longer make the socket
        // readable, so poll would sleep over them.
        if (XPending(dpy_) > 0) return;
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // A negative time waits without limit. Others are rounded up: 0.0004 seconds become 1
        // millisecond, where rounding down to 0 would keep the loop spinning until the timer is
        // due.
        int timeout = seconds < 0 ? -1 : int(std::ceil(seconds * 1000.0));
        if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
            // Reading sets the counter back to zero; otherwise the next Wait would return at once.
            uint64_t count = 0;
            ssize_t got = read(wakeFd_, &count, sizeof count);
            (void)got;
        }
    }

    // --- Windows -----------------------------------------------------------------

    void WindowCreated(Window* window) override {
        // The order below matters: nativeId has to be set before the hints and the title, whose
        // functions read it, and the window must be in windows_ before its first event is
        // translated.
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(dpy_, screen_);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
        const Rect& b = window->bounds;
        // Xlib takes the new window's id from the display's allocator.
        const auto display = reinterpret_cast<_XPrivDisplay>(dpy_);
        const auto allocate = display->resource_alloc;
        // The allocator is replaced only around this one call and restored right after it, so
        // other X resources keep getting ordinary ids.
        if (givenWindowId != None) display->resource_alloc = TakeGivenWindowId;
        // X refuses a width or height of zero, so an empty window is made one pixel large.
        // Configured makes the same allowance.
        XWindow xw = XCreateWindow(dpy_, root_, b.left, b.top, unsigned(std::max(1, b.right - b.left)),
                                   unsigned(std::max(1, b.bottom - b.top)), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        display->resource_alloc = allocate;
        window->nativeId = xw;
        windows_[xw] = window;
        CreateInputContext(xw, attributes.event_mask);
        // With this protocol the window manager asks for a close by a message, which Translate
        // posts as a close event, instead of cutting the connection.
        XSetWMProtocols(dpy_, xw, &wmDeleteWindow_, 1);
        // Other clients may drop files here.
        const long version = kNewestDropVersion;
        // Xlib takes 32-bit property data as an array of long, also where long has 64 bits; hence
        // the type of version and of the hints below.
        XChangeProperty(dpy_, xw, dndAware_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        // Undecorated: the framework draws every pixel of its windows.
        const long hints[5] = {2, 0, 0, 0, 0};
        // The first word says which fields count, here the one for decorations, and the zero in
        // that field asks for none.
        XChangeProperty(dpy_, xw, motifHints_, motifHints_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
        SetPositionHints(window);
        // CursorSet reaches only the windows that exist when it is called, so a new one takes over
        // the current cursor here.
        if (cursor_ != None) XDefineCursor(dpy_, xw, cursor_);
        WindowTitled(window);
    }

    // Removes the window from every table first, so that events still on their way find nothing in
    // Find. A second call ends at the test of nativeId, which is zeroed below.
    void WindowDisposed(Window* window) override {
        XWindow xw = XWindow(window->nativeId);
        if (xw == None) return;
        windows_.erase(xw);
        mapped_.erase(xw);
        // A later window may get its id.
        if (xw == lastClickWindow_) clickCount_ = 0;
        auto ic = inputContexts_.find(xw);
        if (ic != inputContexts_.end()) {
            // When the input method itself has gone, its contexts are gone too and must not be
            // destroyed again.
            if (inputMethod_) XDestroyIC(ic->second);
            inputContexts_.erase(ic);
        }
        XDestroyWindow(dpy_, xw);
        window->nativeId = 0;
        XFlush(dpy_);
    }

    void WindowShown(Window* window) override {
        // A collapsed window is mapped later, when WindowCollapsed expands it.
        if (window->collapsed) return;
        XMapRaised(dpy_, XWindow(window->nativeId));
        // Draw counts start at 0, so -1 equals none of them and marks the content as not yet shown
        // on the newly mapped window.
        window->presentedDrawCount = -1;
        XFlush(dpy_);
    }

    void WindowHidden(Window* window) override {
        // Also tells the window manager that the window is withdrawn, which a plain unmap would
        // not do for one that is iconified.
        XWithdrawWindow(dpy_, XWindow(window->nativeId), screen_);
        XFlush(dpy_);
    }

    void WindowRaised(Window* window) override {
        XWindow xw = XWindow(window->nativeId);
        XRaiseWindow(dpy_, xw);
        // X refuses the focus to a window that is not viewable. For a window whose mapping is
        // still under way, the MapNotify case of Translate sets the focus later.
        if (mapped_.count(xw)) XSetInputFocus(dpy_, xw, RevertToParent, CurrentTime);
        XFlush(dpy_);
    }

    void WindowCollapsed(Window* window) override {
        XWindow xw = XWindow(window->nativeId);
        // A hidden window has nothing to iconify; WindowShown looks at the collapsed flag when it
        // is shown.
        if (!window->visible) return;
        if (window->collapsed) {
            XIconifyWindow(dpy_, xw, screen_);
            // XIconifyWindow only asks the window manager, so without one the window would stay on
            // the screen.
            if (!haveWindowManager_) XUnmapWindow(dpy_, xw);
        } else {
            XMapRaised(dpy_, xw);
            window->presentedDrawCount = -1;
        }
        XFlush(dpy_);
    }

    void WindowTitled(Window* window) override {
        XWindow xw = XWindow(window->nativeId);
        const auto* text = reinterpret_cast<const unsigned char*>(window->title.data());
        const int length = int(window->title.size());
        XChangeProperty(dpy_, xw, netWmName_, utf8String_, 8, PropModeReplace, text, length);
        XChangeProperty(dpy_, xw, XA_WM_NAME, utf8String_, 8, PropModeReplace, text, length);
        XFlush(dpy_);
    }

    void WindowMoved(Window* window) override {
        // The new bounds came from the server through Configured. Sending them back could start a
        // chain of moves between this form and a window manager that adjusts them.
        if (followingServer_) return;
        XWindow xw = XWindow(window->nativeId);
        const Rect& b = window->bounds;
        SetPositionHints(window);
        XMoveResizeWindow(dpy_, xw, b.left, b.top, unsigned(std::max(1, b.right - b.left)),
                          unsigned(std::max(1, b.bottom - b.top)));
        XFlush(dpy_);
    }

    void Present(Window* window) override {
        XWindow xw = XWindow(window->nativeId);
        const int width = window->pixelsWidth, height = window->pixelsHeight;
        // An unmapped window keeps no pixels, so drawing waits for its MapNotify, which presents
        // the whole content.
        if (xw == None || width <= 0 || height <= 0 || !mapped_.count(xw)) return;
        // Created without data so that Xlib works out the bytes per line, from which the buffer
        // below is sized.
        XImage* image = XCreateImage(dpy_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(width),
                                     unsigned(height), 32, 0);
        if (!image) return;
        std::vector<char> data(size_t(image->bytes_per_line) * size_t(height));
        image->data = data.data();
        // With 32 bits per pixel whole words are stored directly, which spares a call of XPutPixel
        // for each pixel. The fourth byte of the source, alpha, is not used.
        const bool direct = image->bits_per_pixel == 32;
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = &window->pixels[size_t(y) * size_t(width) * 4];
            uint32_t* row = reinterpret_cast<uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x = 0; x < width; ++x, from += 4) {
                if (direct)
                    row[x] = uint32_t(format_.Pixel(from));
                else
                    XPutPixel(image, x, y, format_.Pixel(from));
            }
        }
        // The words were stored in the host's order, so the image has to say so; XPutImage swaps
        // them if the server's order differs.
        if (direct) image->byte_order = HostByteOrder();
        XPutImage(dpy_, xw, gc_, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
        // The vector owns the pixels. XDestroyImage would otherwise free them itself.
        image->data = nullptr;
        XDestroyImage(image);
        XFlush(dpy_);
    }

    void CursorSet(int32_t cursor) override {
        unsigned int shape = XC_left_ptr;
        switch (cursor) {
            case kThemeIBeamCursor: shape = XC_xterm; break;
            case kThemeCrossCursor: shape = XC_crosshair; break;
            case kThemeWatchCursor: shape = XC_watch; break;
            case kThemePointingHandCursor: shape = XC_hand2; break;
            case kThemeNotAllowedCursor: shape = XC_X_cursor; break;
            case kThemeResizeLeftRightCursor: shape = XC_sb_h_double_arrow; break;
            case kThemeResizeUpDownCursor: shape = XC_sb_v_double_arrow; break;
            default: break;
        }
        // Each shape is created once and kept in cursors_, so equal shapes give the same cursor
        // and the comparison below can skip an unchanged one.
        auto it = cursors_.find(shape);
        if (it == cursors_.end()) it = cursors_.emplace(shape, XCreateFontCursor(dpy_, shape)).first;
        if (cursor_ == it->second) return;
        cursor_ = it->second;
        for (const auto& entry : windows_) XDefineCursor(dpy_, entry.first, cursor_);
        XFlush(dpy_);
    }

    Rect WorkArea() override {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The whole screen is the answer when the window manager publishes no usable work area.
        Rect area{0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
        // The property lists four numbers per desktop; the first four, for the first desktop, are
        // read.
        if (XGetWindowProperty(dpy_, root_, netWorkArea_, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32 && count >= 4) {
            const long* v = reinterpret_cast<const long*>(data);
            // The property gives a position and a size, Rect wants edges: 0, 24, 1920, 1056
            // becomes left 0, top 24, right 1920, bottom 1080. An empty size is ignored.
            if (v[2] > 0 && v[3] > 0) area = Rect{int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2]), int32_t(v[1] + v[3])};
        }
        if (data) XFree(data);
        return area;
    }

    // --- Clipboard ------------------------------------------------------------------

    void ClipboardClaimed() override {
        // Only the ownership goes to the server. The contents stay in the world's clipboard store,
        // and Serve hands them out when another client asks.
        XSetSelectionOwner(dpy_, clipboard_, clipboardWindow_, CurrentTime);
        // Ours at the server before the copy returns: a paste that another
        // client asks for next gets this copy, not the owner before it.
        XSync(dpy_, False);
    }

    bool ClipboardFits(size_t bytes) override {
        // Text may grow by half from UTF-16 to UTF-8; no INCR transfers.
        const size_t limit = size_t(XMaxRequestSize(dpy_)) * 4 - 1024;
        // The maximum request size is given in units of four bytes, and 1024 bytes are left for
        // the request itself. With 65535 units the limit is 261116, so 174077 bytes still fit
        // (174077 + 87038 = 261115) and 174078 do not.
        return bytes + bytes / 2 <= limit;
    }

    void ClipboardFetch(PasteboardStore& store) override {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> flavors;
        XWindow owner = XGetSelectionOwner(dpy_, clipboard_);
        // Asking our own window would run into the time limit: the answer comes from Serve, which
        // Pump calls, and Pump does not run while Convert waits.
        if (owner != None && owner != clipboardWindow_) {
            std::vector<uint8_t> targets;
            Atom type = None;
            // The owner first lists the targets it offers. Convert has already repacked them as
            // Atom values, so the bytes can be copied as they are.
            if (Convert(targets_, targets, type) && type == XA_ATOM) {
                std::vector<Atom> atoms(targets.size() / sizeof(Atom));
                if (!atoms.empty()) std::memcpy(atoms.data(), targets.data(), atoms.size() * sizeof(Atom));
                for (Atom atom : atoms) {
                    std::string flavor;
                    if (atom == utf8String_) {
                        flavor = kTextFlavor;
                    } else {
                        char* name = XGetAtomName(dpy_, atom);
                        // A dot in the name marks a flavor name, as in "public.html", and passes
                        // over targets such as STRING or TIMESTAMP. The text flavor under its own
                        // name is skipped because UTF8_STRING brings the text.
                        if (name && std::strchr(name, '.') && std::strcmp(name, kTextFlavor) != 0) flavor = name;
                        if (name) XFree(name);
                    }
                    std::vector<uint8_t> bytes;
                    // A flavor that the owner fails to deliver is left out; the others are still
                    // taken.
                    if (flavor.empty() || !Convert(atom, bytes, type)) continue;
                    if (atom == utf8String_) bytes = Utf8ToUtf16(std::string(bytes.begin(), bytes.end()));
                    flavors.emplace_back(flavor, std::move(bytes));
                }
            }
        }
        std::vector<PasteboardItem> items;
        // Whatever the display offers becomes a single item with id 1. With no flavors there is no
        // item, and the store is emptied below.
        if (!flavors.empty()) items.push_back(PasteboardItem{1, std::move(flavors)});
        // The change count may rise only when the contents differ, or each look at an unchanged
        // clipboard would count as a new copy. Flavors are compared with their order and bytes,
        // not the item ids.
        bool same = items.size() == store.items.size();
        for (size_t i = 0; same && i < items.size(); ++i) same = items[i].flavors == store.items[i].flavors;
        if (!same) {
            store.items = std::move(items);
            ++store.changeCount;
        }
    }

    // --- Input as if the user gave it ----------------------------------------------

    void SynthesizeMouse(uint32_t kind, double x, double y, uint16_t button, uint32_t modifiers) override {
        // Held until the sync at the end, so that a press and its modifiers are not mixed with
        // input from another thread.
        std::lock_guard<std::mutex> lock(inputMutex_);
        // The pointer is moved for clicks as well, since X delivers a button event to wherever the
        // pointer is.
        XTestFakeMotionEvent(input_, screen_, int(std::lround(x)), int(std::lround(y)), CurrentTime);
        if (kind == kEventMouseDown || kind == kEventMouseUp) {
            // X numbers the buttons 1 left, 2 middle, 3 right.
            const unsigned int xButton = button == kEventMouseButtonSecondary ? 3 : button == kEventMouseButtonTertiary ? 2 : 1;
            // The modifiers are held only around the button event itself, so a press with Shift
            // leaves no Shift key down until the release.
            PressModifiers(modifiers, true);
            XTestFakeButtonEvent(input_, xButton, kind == kEventMouseDown, CurrentTime);
            PressModifiers(modifiers, false);
        }
        XSync(input_, False);
    }

    void SynthesizeWheel(double x, double y, int32_t delta, uint32_t modifiers) override {
        std::lock_guard<std::mutex> lock(inputMutex_);
        XTestFakeMotionEvent(input_, screen_, int(std::lround(x)), int(std::lround(y)), CurrentTime);
        PressModifiers(modifiers, true);
        // X has no wheel amount: each step is one click of button 4 (positive) or 5. A delta of -3
        // is three clicks of button 5, which Button turns into three events of -1.
        for (int32_t i = 0; i < std::abs(delta); ++i) {
            XTestFakeButtonEvent(input_, delta > 0 ? 4 : 5, True, CurrentTime);
            XTestFakeButtonEvent(input_, delta > 0 ? 4 : 5, False, CurrentTime);
        }
        PressModifiers(modifiers, false);
        XSync(input_, False);
    }

    // Finds the X key in three steps: a row of kKeys with this code, then the character, then the
    // letter whose virtual key code it is. If none of them gives a keysym, or the keyboard has no
    // key for it, nothing is sent.
    void SynthesizeKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers) override {
        KeySym keysym = NoSymbol;
        for (const KeyRow& row : kKeys)
            if (row.keyCode == keyCode && row.keysym != XK_ISO_Left_Tab) {
                keysym = row.keysym;
                break;
            }
        if (keysym == NoSymbol) {
            const char c = char(charCode);
            // The key is looked up by its unshifted symbol; a capital letter needs shiftKey in the
            // modifiers to come out as one.
            if (c >= 'A' && c <= 'Z')
                keysym = KeySym(c - 'A' + 'a');
            else if (charCode >= 0x20 && charCode < 0x7F)
                keysym = KeySym(charCode);
            // Reached when the character is not printable, as with a control character, and only
            // the key code tells the letter.
            for (int i = 0; keysym == NoSymbol && i < 26; ++i)
                if (kLetterCodes[i] == keyCode) keysym = KeySym('a' + i);
        }
        if (keysym == NoSymbol) return;
        std::lock_guard<std::mutex> lock(inputMutex_);
        const KeyCode code = XKeysymToKeycode(input_, keysym);
        if (code == 0) return;
        PressModifiers(modifiers, true);
        // A key down and a repeat are both sent as presses; the Key method decides which it is by
        // whether the key is still held.
        XTestFakeKeyEvent(input_, code, kind != kEventRawKeyUp, CurrentTime);
        PressModifiers(modifiers, false);
        XSync(input_, False);
    }

    void SynthesizeText(const std::u16string& text) override {
        std::lock_guard<std::mutex> lock(inputMutex_);
        for (size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // A surrogate pair is one character and must be typed by one key, so both halves are
            // joined before TypeCharacter sees them.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            TypeCharacter(c);
        }
        XSync(input_, False);
    }

    ScreenPicture CaptureScreen() override {
        std::lock_guard<std::mutex> lock(inputMutex_);
        ScreenPicture picture;
        const int width = DisplayWidth(input_, screen_), height = DisplayHeight(input_, screen_);
        // Reads the root window, so the picture holds what the display shows, other programs'
        // windows included. If the read fails, the picture is returned as it was constructed.
        XImage* image = XGetImage(input_, RootWindow(input_, screen_), 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (!image) return picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* to = &picture.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // XGetPixel minds the image's own depth and byte order, and format_ is only read
                // after construction, so this works beside the event loop's thread.
                format_.Rgb(XGetPixel(image, x, y), to);
                to[3] = 255;
            }
        XDestroyImage(image);
        return picture;
    }

private:
    static int HostByteOrder() {
        const uint16_t probe = 1;
        // The number 1 has its set bit in the first byte only on a little-endian machine.
        return *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
    }

    void SetPositionHints(Window* window) {
        XSizeHints hints{};
        // Marked as the user's own choice as well as the program's, because window managers tend
        // to place windows themselves when only the program asks.
        hints.flags = USPosition | PPosition | USSize | PSize;
        hints.x = window->bounds.left;
        hints.y = window->bounds.top;
        hints.width = std::max(1, window->bounds.right - window->bounds.left);
        hints.height = std::max(1, window->bounds.bottom - window->bounds.top);
        XSetWMNormalHints(dpy_, XWindow(window->nativeId), &hints);
    }

    // Null for an unknown window and for one already disposed of. Events can arrive after their
    // window has gone, so each use of a window from an event begins here.
    Window* Find(XWindow xw) {
        auto it = windows_.find(xw);
        return it != windows_.end() && IsValidWindowPtr(it->second) ? it->second : nullptr;
    }

    // Gives up the caller's reference, so the event must not be touched after this call. All its
    // fields have to be filled in before.
    static void Post(Event* event) {
        PostEventToQueue(event, kEventPriorityStandard);
        ReleaseEvent(event);
    }

    // Takes x and y relative to the window. The event returned belongs to the caller, who
    // completes it and passes it to Post.
    Event* MouseEvent(uint32_t kind, Window* window, int x, int y, unsigned int state) {
        Event* e = CreateEvent(kEventClassMouse, kind, GetCurrentEventTime(), kEventAttributeNone);
        e->window = window;
        e->hasLocation = true;
        // In the framework's coordinates, whatever a window manager did.
        e->globalLocation = HIPoint{double(window->bounds.left + x), double(window->bounds.top + y)};
        e->modifiers = ModifierWord(state);
        return e;
    }

    void Translate(XEvent& event) {
        switch (event.type) {
            case Expose:
                // Exposures come in series and the count says how many follow. Present draws the
                // whole window, so only the last one needs an answer.
                if (event.xexpose.count == 0)
                    if (Window* window = Find(event.xexpose.window)) Present(window);
                return;
            case MapNotify:
                if (Window* window = Find(event.xmap.window)) {
                    mapped_.insert(event.xmap.window);
                    // Makes up for the focus that WindowRaised could not set while the window was
                    // unmapped.
                    if (TheWorld().focus == window)
                        XSetInputFocus(dpy_, event.xmap.window, RevertToParent, CurrentTime);
                    Present(window);
                }
                return;
            case UnmapNotify:
                mapped_.erase(event.xunmap.window);
                return;
            case ConfigureNotify:
                return Configured(event.xconfigure);
            case MappingNotify:
                // Renews Xlib's copy of the keyboard map. Without it, characters for which
                // BindSpareKey has just bound a key would be looked up in the old map.
                XRefreshKeyboardMapping(&event.xmapping);
                return;
            case ClientMessage:
                if (Atom(event.xclient.data.l[0]) == wmDeleteWindow_ &&
                    event.xclient.message_type == wmProtocols_)
                    if (Window* window = Find(event.xclient.window)) Headless::PostWindowEvent(window, kEventWindowClose);
                if (event.xclient.format == 32) DropMessage(event.xclient);
                return;
            case ButtonPress:
            case ButtonRelease:
                return Button(event.xbutton);
            case MotionNotify:
                if (Window* window = Find(event.xmotion.window)) {
                    // A move with any of the first three buttons held is a drag; the wheel's
                    // buttons do not count.
                    const bool held = event.xmotion.state & (Button1Mask | Button2Mask | Button3Mask);
                    Post(MouseEvent(held ? kEventMouseDragged : kEventMouseMoved, window, event.xmotion.x,
                                    event.xmotion.y, event.xmotion.state));
                }
                return;
            case KeyPress:
            case KeyRelease:
                return Key(event.xkey);
            case FocusIn:
            case FocusOut:
                if (XIC ic = InputContextOf(event.xfocus.window))
                    event.type == FocusIn ? XSetICFocus(ic) : XUnsetICFocus(ic);
                return;
            case SelectionRequest:
                return Serve(event.xselectionrequest);
            case SelectionClear:
                // A clear queued before a later claim of ours is stale: the
                // server names the owner now.
                if (event.xselectionclear.selection == clipboard_ &&
                    XGetSelectionOwner(dpy_, clipboard_) != clipboardWindow_) {
                    // Another client has copied something. The raised change count tells
                    // pasteboards that what they last saw is out of date.
                    PasteboardStore& store = TheWorld().clipboard;
                    if (store.ownedByUs) {
                        store.ownedByUs = false;
                        ++store.changeCount;
                    }
                }
                return;
            default:
                return;
        }
    }

    // A window manager placed or sized the window: the framework follows.
    void Configured(const XConfigureEvent& xc) {
        Window* window = Find(xc.window);
        if (!window || xc.width <= 0 || xc.height <= 0) return;
        int x = xc.x, y = xc.y;
        // A window manager's own message carries root coordinates already. One from the server is
        // relative to the parent, so the position is asked for.
        if (!xc.send_event) {
            // Relative to a frame the window manager put around it.
            XWindow child = None;
            XTranslateCoordinates(dpy_, xc.window, root_, 0, 0, &x, &y, &child);
        }
        const Rect& now = window->bounds;
        // The X window is at least one pixel wide and high.
        const int width = std::max(1, now.right - now.left), height = std::max(1, now.bottom - now.top);
        // The server also confirms moves that this form asked for; these match the bounds and end
        // here. An empty window matches through its one-pixel minimum, instead of growing to one
        // pixel.
        if (x == now.left && y == now.top && xc.width == width && xc.height == height) return;
        const Rect bounds{x, y, x + xc.width, y + xc.height};
        // Set only during this call, so that WindowMoved does not send the same bounds back to the
        // server.
        followingServer_ = true;
        SetWindowBounds(window, kWindowStructureRgn, bounds);
        followingServer_ = false;
    }

    void Button(const XButtonEvent& xb) {
        Window* window = Find(xb.window);
        if (!window) return;
        if (xb.button >= 4 && xb.button <= 7) {
            // A wheel step is a press followed by a release; only the press counts, or each step
            // would scroll twice.
            if (xb.type != ButtonPress) return;
            Event* e = MouseEvent(kEventMouseWheelMoved, window, xb.x, xb.y, xb.state);
            // Buttons 4 and 5 are the vertical wheel, 6 and 7 the horizontal one. The first of
            // each pair gives +1, the second -1.
            e->wheelAxis = xb.button <= 5 ? kEventMouseWheelAxisY : kEventMouseWheelAxisX;
            e->wheelDelta = (xb.button == 4 || xb.button == 6) ? 1 : -1;
            return Post(e);
        }
        // A control-click is the secondary button, as the Mac gives it.
        const uint16_t button = xb.button == 3 || (xb.button == 1 && (xb.state & Mod4Mask)) ? kEventMouseButtonSecondary
                                : xb.button == 2                                         ? kEventMouseButtonTertiary
                                                                                         : kEventMouseButtonPrimary;
        Event* e = MouseEvent(xb.type == ButtonPress ? kEventMouseDown : kEventMouseUp, window, xb.x, xb.y, xb.state);
        e->button = button;
        if (xb.type == ButtonPress) {
            // Timed by the server, when the user pressed, however late the
            // loop reads the presses; its 32-bit clock may wrap between them.
            // A press in another window, even one opened where a closed one
            // was pressed, starts a new count.
            const bool again = clickCount_ > 0 && button == lastButton_ && xb.window == lastClickWindow_ &&
                               uint32_t(xb.time - lastClickTime_) <= kDoubleClickMilliseconds &&
                               std::abs(xb.x_root - lastClickX_) <= 4 && std::abs(xb.y_root - lastClickY_) <= 4;
            // Each press is compared with the one before it, not with the first, so a quick third
            // press counts 3. A press 501 milliseconds later or 5 pixels away counts 1 again.
            clickCount_ = again ? clickCount_ + 1 : 1;
            lastButton_ = button;
            lastClickWindow_ = xb.window;
            lastClickTime_ = xb.time;
            lastClickX_ = xb.x_root;
            lastClickY_ = xb.y_root;
        }
        // A release carries the count of the latest press, so both ends of a double click say 2.
        e->clickCount = uint32_t(clickCount_);
        Post(e);
    }

    void Key(XKeyEvent& xk) {
        // Without Control, Alt and Super: the character of a command key is
        // its own. Shift, locks, AltGr and the layout group stay.
        XKeyEvent plain = xk;
        // Thus Control-C is looked up as 'c' and not as control character 3. The events posted
        // below still get their modifiers from the full state in xk.
        plain.state &= ShiftMask | LockMask | Mod2Mask | Mod5Mask | 0x6000u;
        std::u32string typed;
        // The input method is asked for presses only, as Xutf8LookupString is not defined for
        // releases.
        const bool fromInputMethod = xk.type == KeyPress && LookupTyped(plain, typed);
        if (xk.keycode == 0) {
            // Text the input method composed or committed: no key of its own.
            PostText(typed, xk.state, true);
            return;
        }
        char buffer[16];
        KeySym keysym = NoSymbol;
        XLookupString(&plain, buffer, sizeof buffer, &keysym, nullptr);
        if (keysym == NoSymbol || IsModifierKeysym(keysym)) return;
        // The Mac keypad has no Num Lock: its keys are always digits.
        if (IsKeypadKey(keysym) && (keysym < XK_KP_0 || keysym > XK_KP_9)) {
            // Without Num Lock the 7 of the keypad gives XK_KP_Home, while its second symbol is
            // XK_KP_7; the key then gets code 89 and character '7'. Keys such as plus or Enter
            // have no digit there and keep their keysym.
            const KeySym digit = XkbKeycodeToKeysym(dpy_, KeyCode(xk.keycode), 0, 1);
            if ((digit >= XK_KP_0 && digit <= XK_KP_9) || digit == XK_KP_Decimal) keysym = digit;
        }
        uint32_t keyCode = kUnknownVirtualKey;
        uint8_t charCode = 0;
        bool named = false;
        for (const KeyRow& row : kKeys)
            if (row.keysym == keysym) {
                keyCode = row.keyCode;
                charCode = row.charCode;
                named = true;
                break;
            }
        // Of the named keys only the keypad's type characters.
        const char32_t character = !named ? KeysymCharacter(keysym) : charCode > 32 && charCode < 127 ? charCode : 0;
        if (!named) {
            // The first symbol of the key without Shift decides the key code, so 'a' and 'A' share
            // one. A key whose other layout group types another script keeps its Latin letter's
            // code too.
            const KeySym base = XLookupKeysym(&xk, 0);
            if (base >= 'a' && base <= 'z') keyCode = kLetterCodes[base - 'a'];
            else if (base >= '0' && base <= '9') keyCode = kDigitCodes[base - '0'];
            // A single character from the input method goes before the key's own. With none or
            // several, the byte comes from the key's symbol.
            charCode = CharacterByte(!fromInputMethod || typed.size() != 1 ? character : typed[0]);
        }
        uint32_t kind = kEventRawKeyUp;
        if (xk.type == KeyPress) {
            // The insertion succeeds only if the key was not held already, so the first press is a
            // key down and each further one before the release a repeat.
            kind = keysDown_.insert(xk.keycode).second ? kEventRawKeyDown : kEventRawKeyRepeat;
        } else if (keysDown_.erase(xk.keycode) == 0) {
            return;  // its press went to the input method or to another program
        }
        Event* e = CreateEvent(kEventClassKeyboard, kind, GetCurrentEventTime(), kEventAttributeNone);
        e->keyCode = keyCode;
        e->charCode = charCode;
        e->modifiers = ModifierWord(xk.state);
        // The key event goes into the queue before the text it types, and repeats type text again.
        Post(e);
        if (kind == kEventRawKeyUp) return;
        // Named keys pass by the input method's text: for them character is set only on the
        // keypad, so Return or Tab sends no text event.
        if (fromInputMethod && !named)
            PostText(typed, xk.state, false);
        else if (character != 0)
            PostText(std::u32string(1, character), xk.state, false);
    }

    // A text event per character. Space reaches the framework through its
    // key event, unless no key gave it.
    void PostText(const std::u32string& characters, unsigned int state, bool withSpace) {
        for (char32_t c : characters) {
            // Control characters and delete are not text; their keys are told by key events alone.
            if (c < 32 || c == 127 || (c == 32 && !withSpace)) continue;
            Event* text = CreateEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, GetCurrentEventTime(),
                                      kEventAttributeNone);
            if (c >= 0x10000) {
                // Above U+FFFF one event carries both halves: U+1F600 is sent as D83D DE00.
                text->text.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                text->text.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                text->text.push_back(char16_t(c));
            }
            text->modifiers = ModifierWord(state);
            Post(text);
        }
    }

    // --- Input method ----------------------------------------------------------------

    // The one XMODIFIERS names, else the built-in one that composes; without
    // either the characters come from the keys' symbols.
    void OpenInputMethod() {
        if (inputMethodRefused) return;
        for (const char* modifiers : {"", "@im=none"}) {
            // Has to come before XOpenIM, which picks the input method by the modifiers in force.
            if (!XSetLocaleModifiers(modifiers)) continue;
            XIM im = XOpenIM(dpy_, nullptr, nullptr, nullptr);
            if (!im) continue;
            XIMStyles* styles = nullptr;
            bool plain = false;
            // XGetIMValues returns null when it succeeds.
            if (!XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) && styles) {
                // Only the style in which the client draws neither the composed text nor a status
                // is used, since this form has no code to draw them.
                for (unsigned short i = 0; i < styles->count_styles; ++i)
                    if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) plain = true;
                XFree(styles);
            }
            if (!plain) {
                XCloseIM(im);
                continue;
            }
            XIMCallback destroyed{reinterpret_cast<XPointer>(this), &X11Form::InputMethodGone};
            // An input method can be a separate program that ends before this one. The callback
            // then makes the form drop it, and typing goes on from the keys' symbols.
            XSetIMValues(im, XNDestroyCallback, &destroyed, nullptr);
            inputMethod_ = im;
            return;
        }
    }

    static void InputMethodGone(XIM, XPointer self, XPointer) {
        // Its contexts went with it.
        auto* form = reinterpret_cast<X11Form*>(self);
        // With this null, windows made later get no input context, and WindowDisposed destroys
        // none.
        form->inputMethod_ = nullptr;
        form->inputContexts_.clear();
    }

    void CreateInputContext(XWindow xw, long eventMask) {
        if (!inputMethod_) return;
        XIC ic = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xw,
                           XNFocusWindow, xw, nullptr);
        if (!ic) return;
        inputContexts_[xw] = ic;
        // The input method may need events that the window did not ask for. XSelectInput replaces
        // the mask, so the window's own events are passed along with them.
        long wanted = 0;
        if (!XGetICValues(ic, XNFilterEvents, &wanted, nullptr) && (wanted & ~eventMask))
            XSelectInput(dpy_, xw, eventMask | wanted);
    }

    XIC InputContextOf(XWindow xw) {
        auto it = inputContexts_.find(xw);
        return it != inputContexts_.end() ? it->second : nullptr;
    }

    // The characters the input method gives for a key press; false when the
    // window has no input context.
    bool LookupTyped(XKeyEvent& press, std::u32string& out) {
        XIC ic = InputContextOf(press.window);
        if (!ic) return false;
        std::vector<char> buffer(64);
        KeySym keysym = NoSymbol;
        Status status = 0;
        int length = Xutf8LookupString(ic, &press, buffer.data(), int(buffer.size()), &keysym, &status);
        // On overflow the call returns the length it needs and no text, so it is repeated with a
        // buffer of that size.
        if (status == XBufferOverflow) {
            buffer.resize(size_t(length) + 1);
            length = Xutf8LookupString(ic, &press, buffer.data(), int(buffer.size()), &keysym, &status);
        }
        out.clear();
        if (status == XLookupChars || status == XLookupBoth)
            out = Utf8ToCharacters(std::string(buffer.data(), size_t(std::max(0, length))));
        // True even when no characters came, as with a key that only starts a sequence. Key then
        // posts no text, where false would make it fall back on the key's symbol.
        return true;
    }

    // Waits up to a second for the selection's owner to answer a request;
    // an answer of more than maxLongs is refused.
    bool Convert(Atom target, std::vector<uint8_t>& out, Atom& type, Atom selection = None, Time time = CurrentTime,
                 long maxLongs = 0x7FFFFFFF / 4) {
        // Removes what an earlier transfer may have left, so that old data is not taken for this
        // answer.
        XDeleteProperty(dpy_, clipboardWindow_, transfer_);
        XConvertSelection(dpy_, selection != None ? selection : clipboard_, target, transfer_, clipboardWindow_, time);
        XFlush(dpy_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kClipboardWaitSeconds);
        XEvent event;
        for (;;) {
            // Takes only the answer out of the queue. Other events stay there in order for Pump.
            if (XCheckTypedWindowEvent(dpy_, clipboardWindow_, SelectionNotify, &event)) break;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return false;
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            // The extra millisecond covers the fraction lost in the cast; otherwise the last part
            // of a millisecond would be polled with a time of 0 again and again.
            poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
            // Reads what has arrived into Xlib's queue, where the next round looks for the answer.
            XEventsQueued(dpy_, QueuedAfterReading);
        }
        // The owner refuses a target by answering without a property.
        if (event.xselection.property == None) return false;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so kDropListLongs, 262144, allows 1 MiB. A rest in after
        // means that the data was longer, and an INCR answer only announces a transfer in pieces;
        // both count as failure. A property read to its end is deleted, which tells the owner that
        // it was received.
        bool ok = XGetWindowProperty(dpy_, clipboardWindow_, transfer_, 0, maxLongs, True, AnyPropertyType, &actual,
                                     &format, &count, &after, &data) == Success &&
                  actual != incr_ && actual != None && after == 0;
        if (ok) {
            // Format 32 comes as longs on the client side.
            const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
            out.assign(data, data + count * unit);
            if (format == 32 && actual == XA_ATOM) {
                // Atoms arrive as an array of long; they are repacked as Atom, so that the caller
                // can split the bytes by sizeof(Atom).
                std::vector<uint8_t> atoms(count * sizeof(Atom));
                for (unsigned long i = 0; i < count; ++i) {
                    const Atom a = Atom(reinterpret_cast<const long*>(data)[i]);
                    std::memcpy(&atoms[i * sizeof(Atom)], &a, sizeof(Atom));
                }
                out = std::move(atoms);
            }
            type = actual;
        }
        if (data) XFree(data);
        return ok;
    }

    // --- Files dropped by other clients ---------------------------------------------

    void DropMessage(const XClientMessageEvent& message) {
        const Atom kind = message.message_type;
        const XWindow source = XWindow(message.data.l[0]);
        if (kind == dndEnter_) {
            // Entering always starts afresh. If the checks below refuse the drag, its source stays
            // None and later messages do not match it.
            drag_ = IncomingDrag{};
            Window* window = Find(message.window);
            // The highest byte of the word is the version: 0x05000001 is version 5, with the
            // lowest bit set for OffersFiles.
            const long version = (message.data.l[1] >> 24) & 0xFF;
            if (!window || source == None || version < kOldestDropVersion || version > kNewestDropVersion) return;
            drag_.source = source;
            drag_.target = message.window;
            drag_.offersFiles = OffersFiles(message);
            return;
        }
        if (kind != dndPosition_ && kind != dndLeave_ && kind != dndDrop_) return;
        // Messages of a drag that was not entered here are answered, if at all, with a refusal.
        const bool current = source != None && source == drag_.source && message.window == drag_.target;
        if (kind == dndLeave_) {
            if (current) drag_ = IncomingDrag{};
            return;
        }
        Window* window = current ? Find(drag_.target) : nullptr;
        if (kind == dndPosition_) {
            // The status sent below has bit 0 for accepted and bit 1 for a wish to get further
            // positions, hence 3 or 2.
            bool accepted = false;
            if (window) {
                // The root position is packed into one word, x in the upper 16 bits. The casts
                // through int16_t keep negative values: 0xFFF60014 is x -10, y 20.
                drag_.x = int(int16_t(uint16_t((unsigned long)message.data.l[2] >> 16)));
                drag_.y = int(int16_t(uint16_t((unsigned long)message.data.l[2] & 0xFFFF)));
                accepted = drag_.accepted =
                    drag_.offersFiles && Headless::TrackDrop(window, drag_.x - window->bounds.left,
                                                             drag_.y - window->bounds.top) != kDragActionNothing;
            }
            // Positions keep coming: each control under the pointer decides anew.
            SendDropMessage(source, message.window, dndStatus_, accepted ? 3 : 2, 0, 0,
                            accepted ? long(dndActionCopy_) : long(None));
            return;
        }
        // The drop. The drag ends here, whatever the controls do with it.
        const IncomingDrag dropped = drag_;
        // Cleared before the list is fetched, which can take up to a second, and before the
        // controls' code runs. From here on only the copy counts.
        if (current) drag_ = IncomingDrag{};
        bool taken = false;
        // The answer to the last position decides: a drop without an accepted position is refused
        // without asking for the data.
        if (window && dropped.accepted) {
            std::vector<uint8_t> bytes;
            Atom type = None;
            // Asks for the drag's own selection with the time that the drop message names, not for
            // the clipboard.
            if (Convert(uriList_, bytes, type, dndSelection_, Time((unsigned long)message.data.l[2]), kDropListLongs)) {
                char host[HOST_NAME_MAX + 1] = {};
                // The array starts zeroed and its last byte is not offered, so even a cut name
                // ends with a zero.
                if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
                std::vector<Headless::DropItem> items;
                for (const std::string& path : FilePathsOfUriList(std::string(bytes.begin(), bytes.end()), host))
                    items.push_back(Headless::FileURLItem(path));
                // The window may have gone or been blocked while the list was
                // awaited; the drag's items are counted in 16 bits.
                window = Find(dropped.target);
                if (window && !items.empty() && items.size() <= 0xFFFF) {
                    const double x = dropped.x - window->bounds.left, y = dropped.y - window->bounds.top;
                    // The controls are asked once more at the drop position, because what they
                    // answered earlier may no longer hold.
                    taken = Headless::TrackDrop(window, x, y) != kDragActionNothing &&
                            Headless::Drop(window, x, y, items) == noErr;
                }
            }
        }
        // Sent after a refused or failed drop too, so that the source can end its side of the
        // drag.
        SendDropMessage(source, message.window, dndFinished_, taken ? 1 : 0, taken ? long(dndActionCopy_) : long(None),
                        0, 0);
    }

    // Whether the entering drag offers a list of URIs, among the three types
    // of the message or in the source's longer list.
    bool OffersFiles(const XClientMessageEvent& enter) {
        // A clear lowest bit says that the three words of the message hold all the types; unused
        // ones are None and do not match.
        if (!(enter.data.l[1] & 1)) {
            for (int i = 2; i < 5; ++i)
                if (Atom(enter.data.l[i]) == uriList_) return true;
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        // With more than three types the source keeps the list in a property of its window. A URI
        // list after the first 64 entries is not noticed.
        if (XGetWindowProperty(dpy_, XWindow(enter.data.l[0]), dndTypeList_, 0, kDropTypesRead, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data && type == XA_ATOM && format == 32) {
            const long* atoms = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (Atom(atoms[i]) == uriList_) found = true;
        }
        if (data) XFree(data);
        return found;
    }

    void SendDropMessage(XWindow to, XWindow from, Atom kind, long l1, long l2, long l3, long l4) {
        if (to == None) return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = dpy_;
        event.xclient.window = to;
        event.xclient.message_type = kind;
        event.xclient.format = 32;
        // In each message of this protocol the first word names the sender's window; the other
        // four depend on the kind.
        event.xclient.data.l[0] = long(from);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        // With no event mask the server delivers the message to the client that created the
        // window, whatever events that client selected.
        XSendEvent(dpy_, to, False, NoEventMask, &event);
        XFlush(dpy_);
    }

    void Serve(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None means refusal, and it stays unless one of the branches below has written the data.
        reply.property = None;
        // Older clients may name no property; the convention is then to use the target's name for
        // it.
        const Atom property = request.property != None ? request.property : request.target;
        const PasteboardStore& store = TheWorld().clipboard;
        if (request.selection == clipboard_ && store.ownedByUs && !store.items.empty()) {
            // Only the first item is offered, since a selection has no notion of several items.
            const auto& flavors = store.items.front().flavors;
            if (request.target == targets_) {
                // The list begins with TARGETS itself. The names are interned with creation
                // allowed, because the requestor can ask for a flavor only by an existing atom.
                std::vector<long> atoms{long(targets_)};
                for (const auto& f : flavors) {
                    if (f.first == kTextFlavor)
                        atoms.push_back(long(utf8String_));
                    else
                        atoms.push_back(long(XInternAtom(dpy_, f.first.c_str(), False)));
                }
                XChangeProperty(dpy_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
                reply.property = property;
            } else {
                // Here names are only looked up: a target that was requested is an existing atom,
                // so a name without one cannot match.
                for (const auto& f : flavors) {
                    const bool text = f.first == kTextFlavor;
                    if (text ? request.target != utf8String_
                             : request.target != XInternAtom(dpy_, f.first.c_str(), True))
                        continue;
                    const std::string bytes = text ? Utf16ToUtf8(f.second) : std::string(f.second.begin(), f.second.end());
                    // The data has to be in place before the reply is sent, because the requestor
                    // reads the property as soon as the reply arrives.
                    XChangeProperty(dpy_, request.requestor, property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
                    reply.property = property;
                    break;
                }
            }
        }
        XEvent out;
        out.xselection = reply;
        XSendEvent(dpy_, request.requestor, False, NoEventMask, &out);
        XFlush(dpy_);
    }

    // Needs inputMutex_ held by the caller, who also calls it a second time with down false to let
    // the same keys go. Caps lock is not pressed.
    void PressModifiers(uint32_t modifiers, bool down) {
        static const struct {
            uint32_t bit;
            KeySym keysym;
        } kModifierKeys[] = {{cmdKey, XK_Control_L}, {optionKey, XK_Alt_L}, {shiftKey, XK_Shift_L}, {controlKey, XK_Super_L}};
        for (const auto& m : kModifierKeys) {
            if (!(modifiers & m.bit)) continue;
            const KeyCode code = XKeysymToKeycode(input_, m.keysym);
            if (code != 0) XTestFakeKeyEvent(input_, code, down, CurrentTime);
        }
    }

    // Types a character through a key that gives it, binding a spare key
    // code to it when no key does (the binding stays: input already queued
    // may still need it).
    void TypeCharacter(char32_t c) {
        const KeySym keysym = CharacterKeysym(c);
        KeyCode code = XKeysymToKeycode(input_, keysym);
        bool shift = false;
        if (code != 0) {
            // The key counts only if the symbol is its plain or its shifted one in the first
            // layout group. A symbol that needs AltGr or another group is treated as if no key had
            // it.
            if (XkbKeycodeToKeysym(input_, code, 0, 0) != keysym) {
                if (XkbKeycodeToKeysym(input_, code, 0, 1) == keysym)
                    shift = true;
                else
                    code = 0;
            }
        }
        if (code == 0) code = BindSpareKey(keysym);
        // No key code was free, so the character is left out.
        if (code == 0) return;
        const KeyCode shiftCode = XKeysymToKeycode(input_, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(input_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(input_, code, True, CurrentTime);
        XTestFakeKeyEvent(input_, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(input_, shiftCode, False, CurrentTime);
    }

    KeyCode BindSpareKey(KeySym keysym) {
        auto known = spareKeys_.find(keysym);
        // A character bound earlier uses its key again, so a long text needs only one spare key
        // per different character.
        if (known != spareKeys_.end()) return known->second;
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(input_, &low, &high);
        KeySym* map = XGetKeyboardMapping(input_, KeyCode(low), high - low + 1, &perCode);
        if (!map) return 0;
        KeyCode spare = 0;
        // Goes down from the highest key code. A key is spare if all its symbols are empty and it
        // was not given out here before.
        for (int code = high; code >= low && spare == 0; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                if (map[(code - low) * perCode + i] != NoSymbol) empty = false;
            bool taken = false;
            for (const auto& entry : spareKeys_)
                if (entry.second == code) taken = true;
            if (empty && !taken) spare = KeyCode(code);
        }
        XFree(map);
        if (spare == 0) return 0;
        // The same symbol with and without Shift, so the state of a held Shift key does not change
        // what is typed.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(input_, spare, 2, both, 1);
        XSync(input_, False);
        spareKeys_[keysym] = spare;
        return spare;
    }

    Display* dpy_;
    Display* input_;  // XTest and screen reads, from whichever thread
    // Guards input_ and spareKeys_, which calls from several threads may share.
    std::mutex inputMutex_;
    int screen_ = 0;
    XWindow root_ = None;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    PixelFormat format_;
    GC gc_ = nullptr;
    int wakeFd_ = -1;
    std::chrono::steady_clock::time_point start_;
    bool haveWindowManager_ = false;
    bool followingServer_ = false;
    XWindow clipboardWindow_ = None;
    // The way back from an X window to the framework's window; nativeId is the way there. Both are
    // set in WindowCreated and cleared in WindowDisposed.
    std::map<XWindow, Window*> windows_;
    // Follows the server's MapNotify and UnmapNotify, not the requests sent, because drawing and
    // focus depend on what the server has done already.
    std::set<XWindow> mapped_;
    // X key codes of the keys whose press was posted and whose release has not come yet.
    std::set<unsigned int> keysDown_;
    std::map<unsigned int, Cursor> cursors_;
    Cursor cursor_ = None;
    std::map<KeySym, KeyCode> spareKeys_;
    XIM inputMethod_ = nullptr;
    std::map<XWindow, XIC> inputContexts_;
    uint16_t lastButton_ = 0;
    XWindow lastClickWindow_ = None;
    Time lastClickTime_ = 0;
    int lastClickX_ = 0, lastClickY_ = 0, clickCount_ = 0;
    // The drag from another client over one of the windows, if any.
    struct IncomingDrag {
        XWindow source = None;
        XWindow target = None;
        bool offersFiles = false;
        // The answer to the latest position, which the drop relies on.
        bool accepted = false;
        int x = 0, y = 0;  // root coordinates of the last position
    };
    IncomingDrag drag_;

    Atom wmProtocols_ = None, wmDeleteWindow_ = None, motifHints_ = None, netWmName_ = None, utf8String_ = None;
    Atom clipboard_ = None, targets_ = None, transfer_ = None, incr_ = None, netWorkArea_ = None;
    Atom netSupportingCheck_ = None;
    Atom dndAware_ = None, dndEnter_ = None, dndPosition_ = None, dndStatus_ = None, dndLeave_ = None;
    Atom dndDrop_ = None, dndFinished_ = None, dndSelection_ = None, dndTypeList_ = None, dndActionCopy_ = None;
    Atom uriList_ = None;
    // Points into this very object and is filled before the constructor's body reads it. The size
    // has to equal the number of rows: a larger one would leave null entries for the constructor
    // to follow.
    const std::pair<const char*, Atom*> atomNames_[22] = {
        {"XdndAware", &dndAware_},       {"XdndEnter", &dndEnter_},         {"XdndPosition", &dndPosition_},
        {"XdndStatus", &dndStatus_},     {"XdndLeave", &dndLeave_},         {"XdndDrop", &dndDrop_},
        {"XdndFinished", &dndFinished_}, {"XdndSelection", &dndSelection_}, {"XdndTypeList", &dndTypeList_},
        {"XdndActionCopy", &dndActionCopy_}, {"text/uri-list", &uriList_},
        {"WM_PROTOCOLS", &wmProtocols_}, {"WM_DELETE_WINDOW", &wmDeleteWindow_}, {"_MOTIF_WM_HINTS", &motifHints_},
        {"_NET_WM_NAME", &netWmName_},   {"UTF8_STRING", &utf8String_},         {"CLIPBOARD", &clipboard_},
        {"TARGETS", &targets_},          {"YLIB_CLIPBOARD", &transfer_},        {"INCR", &incr_},
        {"_NET_WORKAREA", &netWorkArea_}, {"_NET_SUPPORTING_WM_CHECK", &netSupportingCheck_},
    };
};

}  // namespace

// Has to be called before StartX11Form, because the form opens its input method while it is
// constructed.
void RefuseX11InputMethod() { inputMethodRefused = true; }

// Applies to the next window created and is used up by it. The id must be one that the server
// accepts from this connection.
void GiveNextX11WindowId(uintptr_t id) { givenWindowId = XID(id); }

// The display's resources (RESOURCE_MANAGER) are whoever set them last
// among its clients, and the X libraries open the files they name (the
// cursor library its theme's, anywhere a "../" leads). A process with
// administrator rights starts with an empty resource database instead, so
// that nothing reads the display's or a home's: its cursors come from the
// cursor library's own places or the cursor font.
static void TakeNoResources(Display* display) {
    // Done right after the display is opened, before the form creates cursors or opens an input
    // method, as those may look up resources.
    XrmInitialize();
    XrmSetDatabase(display, XrmGetStringDatabase(""));
}

// With the rights of the person a run with administrator rights was
// started for: the display's authority file (XAUTHORITY) is theirs to name,
// and a file they may not read must not reach the display they name. A run
// that took a person's session names the session's authority file (or the
// one in the home "~" means) to the library only while it opens the
// display: the process's own environment stays without it.
static Display* OpenDisplay(const char* name) {
    // Asked before the person's rights are taken on.
    const bool administrator = YPlatform::HasRootRights();
    Display* display = nullptr;
    {
        // The rights last to the end of this block, so the authority file is read within it. If
        // they cannot be taken on, no display is opened.
        const YPlatform::InvokingPersonsRights rights;
        if (rights.Error() != 0) return nullptr;
        if (!YPlatform::TookSession()) {
            display = XOpenDisplay(name);
        } else {
            const char* given = YPlatform::SessionValue("XAUTHORITY");
            const std::string authority = given != nullptr && *given != 0 ? std::string(given)
                                                                            : YPlatform::HomeFolder() + "/.Xauthority";
            // Changes the environment of the whole process for the length of the call; the library
            // offers no parameter for the file.
            setenv("XAUTHORITY", authority.c_str(), 1);
            display = XOpenDisplay(name);
            unsetenv("XAUTHORITY");
        }
    }
    if (display != nullptr && administrator) TakeNoResources(display);
    return display;
}

// Opens both connections before it makes the form and throws FormError if either fails, after
// closing what was already open. DISPLAY is read through the session's values, which also give the
// name in the message.
NativeForm* StartX11Form() {
    Display* display = OpenDisplay(YPlatform::SessionValue("DISPLAY"));
    if (!display) {
        const char* name = YPlatform::SessionValue("DISPLAY");
        throw FormError(std::string("YLIB_WS=x11: cannot open the display \"") + (name ? name : "") + "\"");
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Uses the name that the first connection resolved, so both reach the same display even when
    // no name was given.
    Display* input = OpenDisplay(DisplayString(display));
    // XTest is required and not optional, since all synthesized input goes through it.
    if (!input || !XTestQueryExtension(input, &event, &error, &major, &minor)) {
        if (input) XCloseDisplay(input);
        XCloseDisplay(display);
        throw FormError("YLIB_WS=x11: the display has no XTest extension");
    }
    // Lives as long as the process, like the world it serves.
    return new X11Form(display, input);
}

}  // namespace YCarbon
