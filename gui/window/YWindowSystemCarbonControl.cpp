/*
 * Connects the window backend to the real controls: each protected operation of the window system
 * becomes a field access or a call on YControl or its window helpers. The backend goes through
 * these virtual operations instead of touching controls itself, so a subclass can replace them one
 * by one. They keep no state of their own and do not check the control for null, so callers must
 * pass a live one.
 */
#include "gui/window/YControl.h"
#include "gui/window/YControlWindowLinks.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"

// What the backend reads of a control and asks of it, on YControl.

using Flag = YControl::Flag;

YEventProcessor* YWindowSystemCarbon::OwnerQueue() { return owner_; }

// Returns the control's own table, not a copy: CreateWindow attaches its descriptor there and
// DestroyWindow clears the slot.
YAttachmentTable<16>& YWindowSystemCarbon::ExtensionTable(YControl* control) { return control->extensions; }

YWindowSystem::Point YWindowSystemCarbon::ControlPosition(YControl* control) {
    return {control->posx, control->posy};
}

// Writes the fields directly, without a message or a layout, unlike ResizeControl, which goes
// through SetSize.
void YWindowSystemCarbon::StoreControlPosition(YControl* control, Point position) {
    control->posx = position.x;
    control->posy = position.y;
}

YWindowSystem::Point YWindowSystemCarbon::ControlSize(YControl* control) { return {control->sizex, control->sizey}; }

YWindowSystem::Point YWindowSystemCarbon::DisplayedSize(YControl* control) {
    return {control->DisplayedWidth(), control->DisplayedHeight()};
}

void YWindowSystemCarbon::ResizeControl(YControl* control, Point size) { control->SetSize(size.x, size.y); }

YString YWindowSystemCarbon::CaptionText(YControl* control) { return control->captionText; }

// A reference, so the caller can set the result as well as read it.
int32& YWindowSystemCarbon::ModalResult(YControl* window) { return window->modalResult; }

bool YWindowSystemCarbon::SendControlMessage(YControl* window, YControlMessage& message) {
    return window->SendMessage(&message) != 0;
}

void YWindowSystemCarbon::ControlTimer(YControl* control) { control->OnTimer(); }

YERWLock* YWindowSystemCarbon::WindowLock(YControl* window) { return window->GetWindowLock(); }

YControl* YWindowSystemCarbon::BlockingModalWindow(YControl* window) { return YFindOpenModalWindow(window); }

YControl* YWindowSystemCarbon::DeepestChildAt(YControl* window, int32 x, int32 y) {
    return window->DeepestChildAt(x, y);
}

YControl* YWindowSystemCarbon::ParentOf(YControl* control) { return control->parent; }

bool YWindowSystemCarbon::HasControlFlag(YControl* control, ControlFlag flag) {
    // There is no default case, so a compiler that checks enum switches can point out a flag added
    // without a mapping.
    switch (flag) {
        case ControlFlag::WindowOpen: return control->HasFlag(Flag::WindowOpen);
        case ControlFlag::WindowActive: return control->HasFlag(Flag::WindowActive);
        case ControlFlag::ActivateOnAnyPointer: return control->HasFlag(Flag::ActivateOnAnyPointer);
        case ControlFlag::InactiveInput: return control->HasFlag(Flag::InactiveInput);
        case ControlFlag::ModalClaimsClicks: return control->HasFlag(Flag::ModalClaimsClicks);
        case ControlFlag::AcceptsDroppedFiles: return control->HasFlag(Flag::AcceptsDroppedFiles);
    }
    return false;
}

void YWindowSystemCarbon::ActivateControlWindow(YControl* window) { YActivateControlWindow(window); }

void YWindowSystemCarbon::RefreshControlCursor(YControl* window) { window->RefreshCursor(); }

void YWindowSystemCarbon::EndControlModal(YControl* window, int32 result) { YEndControlModal(window, result); }

bool YWindowSystemCarbon::ControlCanClose(YControl* window) { return window->CanClose(); }

bool YWindowSystemCarbon::OfferDroppedFiles(YControl* control, const YList<YString>& paths) {
    // The list travels as an integer holding its address. It belongs to the caller, here the drop
    // receiver's local variable, so the control must copy what it wants to keep before returning.
    return control->HandleChildRequest(reinterpret_cast<intptr_t>(&paths));
}

void YWindowSystemCarbon::RequestControlRepaint(YControl* window, const YRect& rect) { window->RequestRepaint(rect); }

void YWindowSystemCarbon::PaintControlTree(YControl* window) { window->PaintWindowTree(); }

void YWindowSystemCarbon::InvalidateAndRender(YControl* window) {
    // Marking comes first, so that the render that follows has the whole window to paint.
    window->Invalidate();
    window->RenderWindowNow();
}
