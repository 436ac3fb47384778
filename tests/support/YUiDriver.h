#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/YVector2D.h"

class YControl;

// Drives a test's windows as a user would, through input posted to the
// headless window system. Needs the global window manager over the Mac
// backend (YWindowSystemCarbon). Controls are named by qualified id: the
// ids from the window down to the control joined by "_" (GetQualifiedName),
// compared without regard to case; texts are UTF-8.
//
// Two ways to act:
// - At once, while the test holds the thread: Click, Type, Key and
//   WaitForWindow give the input and run the loop until it is handled.
// - Later, while the test waits in a modal loop (ShowModal): the Then...
//   steps are queued and the running loop plays them, one per tick, in
//   order. A step that cannot run fails the test and ends every open modal
//   run with -1, so that the test goes on.
//
//   ytest::UiDriver ui;
//   ui.ThenType("dialog_name", "Ada").ThenKey("Return");
//   EXPECT_EQ(1, dialog->ShowModal(nullptr));

namespace ytest {

class UiDriver {
public:
    UiDriver();
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Null when no registered window has the control.
    YControl* Find(const std::string& qualifiedId) const;
    // Throws YWindowAutomation::Failure when there is none.
    YControl& Get(const std::string& qualifiedId) const;
    // The content's text of a content control, else the caption.
    std::string Text(const std::string& qualifiedId) const;
    // A window of that id is on the screen.
    bool IsOpen(const std::string& windowId) const;

    // --- At once --------------------------------------------------------------
    // A left click in the middle of the control (it must be on the screen).
    void Click(const std::string& qualifiedId);
    // A left click at a point of the screen.
    void ClickAt(int x, int y);
    // Clicks the control, then types the text into it.
    void Type(const std::string& qualifiedId, const std::string& text);
    // A key by name ("Return", "Escape", "Tab", "shift+Tab", "F1", "cmd+a").
    void Key(const std::string& name);
    // The wheel over the control, in notches (positive up).
    void Wheel(const std::string& qualifiedId, int notches);
    // The mouse moved to a point of the control (its own coordinates) with
    // no button held.
    void Hover(const std::string& qualifiedId, int x, int y);
    // The left button pressed, the mouse moved with it held, and the
    // button released, each at a point of the control.
    void Press(const std::string& qualifiedId, int x, int y);
    void DragTo(const std::string& qualifiedId, int x, int y);
    void Release(const std::string& qualifiedId, int x, int y);
    // Runs the loop on the virtual clock until the window is open (or
    // closed, with open false); false when that takes over seconds.
    bool WaitForWindow(const std::string& windowId, bool open = true, double seconds = 10);
    // Dispatches what is queued, runs the window manager's queue and draws.
    void Settle();

    // --- Later, from the running loop ------------------------------------------
    UiDriver& Then(std::function<void()> step);
    UiDriver& ThenClick(const std::string& qualifiedId);
    UiDriver& ThenType(const std::string& qualifiedId, const std::string& text);
    UiDriver& ThenKey(const std::string& name);
    UiDriver& ThenWaitForWindow(const std::string& windowId, bool open = true);
    // Every queued step has run.
    bool Done() const;

private:
    struct Player;
    // A point of the control on the screen; Failure when it is not shown.
    YVector2DT<int32> ScreenPoint(const std::string& qualifiedId, int x, int y) const;
    // A mouse event of the kind at a point of the control, then Settle.
    void Mouse(uint32_t kind, const std::string& qualifiedId, int x, int y);
    Player* player_;
};

}  // namespace ytest
