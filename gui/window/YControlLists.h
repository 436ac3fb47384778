#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

class YControl;

// Operations over a list of controls, in list order; null entries are
// passed over.

// Asks every control of the list to redraw itself (YControl::Redraw).
void YRedrawControls(const YList<YControl*>& controls);
// Gives every control its position in the list (0, 1, 2, ...) as its first
// layout value, the horizontal ratio that a splitter reads as its column size.
void YNumberControls(const YList<YControl*>& controls);
// Sets the second layout value, the vertical ratio that a splitter reads as
// its row size, of every control of the list.
void YSetControlsSecondLayoutValue(const YList<YControl*>& controls, int32 value);
