#pragma once

#include "core/YTypes.h"

class YControl;

// What the input layer and the platform backend need of the links between
// top-level windows.

// The open, displayed child window (at any depth, depth first in list order)
// of the nearest window up the parent-window chain that is open; null when
// none blocks the control's window.
YControl* YFindOpenModalWindow(YControl* control);
// Asks the window system to activate the blocking modal window's owner
// window when there is one, else the control's own window.
void YActivateControlWindow(YControl* control);
// Ends the window's modal run with the result; only while it is open.
void YEndControlModal(YControl* window, int32 result);
