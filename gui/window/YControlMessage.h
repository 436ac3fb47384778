#pragma once

#include "core/YTypes.h"

class YControl;

// One piece of user input on its way through the control tree. Passed by
// pointer; the route may change it (button-up messages gain button bits).
struct YControlMessage {
    enum Kind : int32 {
        LeftDown = 0,
        RightDown = 1,
        MiddleDown = 2,
        LeftUp = 3,
        RightUp = 4,
        MiddleUp = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        Wheel = 10,
        MouseEnter = 11,
        MouseLeave = 12,
        KeyDown = 13,
        KeyUp = 14,
        Char = 15,
        FocusGained = 16,
        FocusLost = 17,
        Activate = 18,
        CollapsedChanged = 19,
        NotDisplayed = 20,
    };

    // Bits of flags.
    enum Flag : uint8 {
        LeftButton = 0x01,
        RightButton = 0x02,
        MiddleButton = 0x04,
        Command = 0x10,
        Option = 0x20,
        Shift = 0x40,
    };

    int32 kind = 0;
    // The pointer in the top-level window's content coordinates, also for keys.
    int32 x = 0;
    int32 y = 0;
    uint8 flags = 0;
    uint32 key = 0;
    uint16 character = 0;
    // 120 per notch, 1200 per notch with the option key.
    int32 wheelDelta = 0;
    uint8 active = 0;
    // Kind 18 for a click outside a modal window: the window clicked.
    YControl* sourceWindow = nullptr;
};
