/*
 * Applies one simple action to each control of a list; the two setters only store a value and
 * request no redraw.
 */
#include "gui/window/YControlLists.h"

#include "gui/window/YControl.h"

void YRedrawControls(const YList<YControl*>& controls) {
    for (int32 i = 0; i < controls.count; ++i)
        if (YControl* control = controls.items[i])
            control->Redraw();
}

// Null entries still use up a number: {A, null, B} gives A 0 and B 2.
void YNumberControls(const YList<YControl*>& controls) {
    for (int32 i = 0; i < controls.count; ++i)
        if (YControl* control = controls.items[i])
            control->layoutratiox = i;
}

void YSetControlsSecondLayoutValue(const YList<YControl*>& controls, int32 value) {
    for (int32 i = 0; i < controls.count; ++i)
        if (YControl* control = controls.items[i])
            control->layoutratioy = value;
}
