#include "gui/lists/YWindowMenu.h"

#include "core/YEnumNames.h"

YWindowMenu::YWindowMenu(const YString& id) : YWindow(nullptr, id, YString(), 1) {
    SetFlag(Flag::MoveToScreenCenter, false);
    SetFlag(Flag::AutoSaveState, false);
    // Losing the activation ends the popup like a click outside a menu.
    SetFlag(Flag::ModalClaimsClicks, true);
    SetFlag(Flag::ActivateOnAnyPointer, true);
    SetCaptionFlags(1);
    controltype = YControlType::Menu;
    SetCaptionType(0);
}
