#pragma once

#include <stdexcept>
#include <string>

#include "core/YString.h"
#include "core/YTypes.h"

class YControl;

// Driving the running program's windows from outside, as a user would: the
// script player and the tests' UI driver find controls by qualified id
// (GetQualifiedName: the ids from the window down, joined by "_"), give
// input through the window-system layer, read texts back and take
// pictures. Everything runs on the user-interface thread. Input is only
// given here: the running event loop delivers it.
namespace YWindowAutomation {

// A step that cannot run: no such control, a control not on the screen, an
// unknown key, a picture that cannot be written.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The control of the registered windows whose qualified id equals the given
// one without regard to case; null when none.
YControl* Find(const YString& qualifiedId);
// The same, or Failure "no control "<id>"".
YControl& Require(const YString& qualifiedId);
// The window's native window is on the screen.
bool IsWindowShown(YControl* window);

// A press and release of the left button at the middle of the control;
// Failure when it is not displayed.
void Click(YControl& control);
// At a point of the screen.
void ClickAt(int32 x, int32 y);
// A key press and release by name (the window-system layer's key table,
// modifiers as "cmd+", "option+", "shift+"); Failure for an unknown name.
void PressKey(const std::string& name);
// The text as typed characters, to the focused control.
void TypeText(const YString& text);

// What the control shows as text: an edit's text, a content control's
// content text, else the caption.
YString Text(YControl& control);

// A PNG picture: the window's back buffer rendered now (alpha 255), or,
// without a window, the whole screen as the window-system layer composes
// it. Failure when there is no picture or the file cannot be written.
void SavePng(YControl* window, const YString& path);

// The registered window that has the user focus; null when none.
YControl* ActiveWindow();

// Texts of scripts and tests are UTF-8.
YString FromUtf8(const std::string& text);
std::string ToUtf8(const YString& text);

}  // namespace YWindowAutomation

// Defined by the widgets: the text of a control whose text is not its
// content (an edit's); false for other controls.
bool YAutomationReadText(YControl* control, YString& text) __attribute__((weak));
