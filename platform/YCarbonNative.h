#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"

// A form of the layer over a real window system. The headless code keeps
// windows, views, handlers, timers and the queue; it calls the form where
// that state meets the screen. The headless form has none.
namespace YCarbon {

struct PasteboardStore;

// Virtual key codes of the letters a to z and the digits 0 to 9.
inline constexpr uint32_t kLetterCodes[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                              45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
inline constexpr uint32_t kDigitCodes[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

class NativeForm {
public:
    virtual ~NativeForm() = default;

    // Real seconds: the loop's clock in this form.
    virtual double Clock() = 0;
    // Any thread: ends a Wait.
    virtual void Wake() = 0;
    // Turns the input the window system has ready into queued events.
    virtual void Pump() = 0;
    // Until input arrives, Wake is called or the time-out (seconds; below
    // zero for none) passes.
    virtual void Wait(double seconds) = 0;

    virtual void WindowCreated(Window* window) = 0;
    virtual void WindowDisposed(Window* window) = 0;
    virtual void WindowShown(Window* window) = 0;
    virtual void WindowHidden(Window* window) = 0;
    virtual void WindowRaised(Window* window) = 0;
    virtual void WindowCollapsed(Window* window) = 0;
    virtual void WindowTitled(Window* window) = 0;
    virtual void WindowMoved(Window* window) = 0;
    // The window's pixels changed.
    virtual void Present(Window* window) = 0;
    virtual void CursorSet(int32_t cursor) = 0;
    virtual Rect WorkArea() = 0;

    // The process cleared the clipboard and owns it now.
    virtual void ClipboardClaimed() = 0;
    // Whether data of this size may go on the clipboard.
    virtual bool ClipboardFits(size_t bytes) = 0;
    // The clipboard while another client owns it: fills the store's items.
    virtual void ClipboardFetch(PasteboardStore& store) = 0;

    virtual void SynthesizeMouse(uint32_t kind, double x, double y, uint16_t button, uint32_t modifiers) = 0;
    virtual void SynthesizeWheel(double x, double y, int32_t delta, uint32_t modifiers) = 0;
    virtual void SynthesizeKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers) = 0;
    virtual void SynthesizeText(const std::u16string& text) = 0;
    virtual ScreenPicture CaptureScreen() = 0;
};

// The running form, or null (headless).
NativeForm* Native();
// The native form's window of a window (an X window id); 0 when none.
uintptr_t NativeWindowOf(Window* window);

// Starts the X11 form over the display of DISPLAY; throws FormError when
// this build lacks it or no display can be opened.
NativeForm* StartX11Form();
// Test hook: an X11 form started after this opens no input method and takes
// the characters from the keys' symbols, as it does where none opens.
void RefuseX11InputMethod();
// Test hook: the next window the X11 form creates gets this id, one that a
// closed window of the form's had and the server has freed, as a server
// may give a freed id again.
void GiveNextX11WindowId(uintptr_t id);

}  // namespace YCarbon
