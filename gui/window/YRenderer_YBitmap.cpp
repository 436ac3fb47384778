/*
 * Paints through one buffer per control. PaintControl finds or makes the buffer, fits it to the
 * paint size, lays a backdrop into the damaged rectangle, lets the control draw over it and copies
 * the result to the window's drawer. Controls of the empty type have no buffer, so their damage
 * goes to the nearest ancestor that can have one. The backdrop of a child comes from that
 * ancestor's buffer, so parents have to be painted first. The buffer hangs in the control's
 * extensions under kBufferKey until the control is hidden or released.
 */
#include "gui/window/YRenderer_YBitmap.h"

#include <algorithm>

#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

namespace {

constexpr YColor kOpaqueBlack = {0, 0, 0, 255};

bool IsEmptyType(const YControl* control) { return control->controltype == YControlType::Empty; }

// The nearest ancestor that has a buffer, with the offset of the control in
// it; null when there is none.
YControl* BufferedAncestor(const YControl* control, int32& dx, int32& dy) {
    dx = control->GetWindowX();
    dy = control->GetWindowY();
    // Empty ancestors are stepped over and their offsets added. A control at 5 in an empty parent
    // at 10 gets dx 15 in a buffered grandparent. On a null result the offsets are of no use.
    for (YControl* a = control->parent; a != nullptr; a = a->parent) {
        if (!IsEmptyType(a))
            return a;
        dx += a->GetWindowX();
        dy += a->GetWindowY();
    }
    return nullptr;
}

}  // namespace

YRenderer_YBitmap::YRenderer_YBitmap() : drawerFlag(0), clearFlag(1) {}

void YRenderer_YBitmap::PrepareControl(YControl*) {}

bool YRenderer_YBitmap::InvalidateRect(YControl* control, const YRect* rect) {
    if (!MergeInvalidRect(control, *rect))
        return false;
    if (!IsEmptyType(control))
        return true;
    // An empty control has no pixels of its own: its area is repainted in
    // the ancestor that holds them.
    int32 dx, dy;
    if (YControl* a = BufferedAncestor(control, dx, dy)) {
        const YRect& visible = a->visibleRect;
        // Shifted into the ancestor's coordinates and cut to its visible part; a rectangle wholly
        // outside leaves the ancestor unmarked, yet the call still answers true because the
        // control itself was marked.
        const YRect inAncestor = {std::max(rect->left + dx, visible.left), std::max(rect->top + dy, visible.top),
                                  std::min(rect->right + dx, visible.right),
                                  std::min(rect->bottom + dy, visible.bottom)};
        if (!inAncestor.IsEmpty())
            MergeInvalidRect(a, inAncestor);
    }
    return true;
}

YBitmap* YRenderer_YBitmap::GetBuffer(const YControl* control) {
    const int slot = control->extensions.Find(kBufferKey);
    if (slot < 0)
        return nullptr;
    return static_cast<YBitmap*>(control->extensions.Slot(slot).object);
}

void YRenderer_YBitmap::PaintControl(YControl* control, const YRect* rect) {
    if (IsEmptyType(control))
        return;
    // Working from a copy keeps the backdrop, the clip and the final copy on the same rectangle,
    // even if the caller's changes during painting.
    const YRect r = *rect;
    YBitmap* buffer = GetBuffer(control);
    if (buffer == nullptr) {
        buffer = new YBitmap();
        // Until the attachment succeeds the buffer belongs to this function, so a throw has to
        // free it here. Afterwards FreeBuffer does.
        try {
            control->extensions.AddObject(kBufferKey, buffer);
        } catch (...) {
            delete buffer;
            throw;
        }
    }
    const int32 w = PaintWidth(control);
    const int32 h = PaintHeight(control);
    if (buffer->width != w || buffer->height != h || buffer->pixels == nullptr) {
        // A new pixel block holds whatever the heap left there; a window
        // that does not cover it would show it.
        buffer->Resize(w, h);
        buffer->ResetClip();
        // The fill covers the whole buffer, not just the damaged part, since later paints refresh
        // only their own rectangle. The last column and row are w - 1 and h - 1 because corners
        // are inclusive.
        buffer->SetRect(0, 0, w - 1, h - 1, kOpaqueBlack);
    }
    buffer->SetClipRect(r);

    // A child takes its backdrop from an ancestor; a parentless control that is not a window may
    // start from black; a window draws over the pixels of its previous paint.
    if (control->parent != nullptr) {
        int32 dx, dy;
        YControl* a = BufferedAncestor(control, dx, dy);
        // An ancestor is painted before its descendants, so it has its
        // buffer; without one the control's buffer keeps its pixels.
        if (YBitmap* under = a != nullptr ? GetBuffer(a) : nullptr)
            buffer->CopyRect(r.left, r.top, r.right, r.bottom, *under, r.left + dx, r.top + dy);
    } else if (control->controltype != YControlType::Window && clearFlag != 0) {
        buffer->SetRect(r.left, r.top, r.right, r.bottom, kOpaqueBlack);
    }

    {
        YDrawerUsingStyle<YDrawerToYBitmap> drawer(control);
        drawer.bitmap = buffer;
        drawer.windowFlag = drawerFlag;
        buffer->SetClipRect(r);
        control->PaintAll(&drawer);
        buffer->ResetClip();
    }

    YWindowSystem* system = YControl::GetWindowSystem();
    YDrawer* window = system != nullptr ? system->GetWindowDrawer(control->ownerWindow) : nullptr;
    // Without a window drawer the buffer is still up to date, so children can take their backdrop
    // from it.
    if (window == nullptr)
        return;
    const int32 x = control->windowOffset.x;
    const int32 y = control->windowOffset.y;
    // Only the target is shifted by the window offset; the source stays in the control's own
    // coordinates.
    window->BitBlt(r.left + x, r.top + y, r.right + x, r.bottom + y, *buffer, r.left, r.top, 255, 3);
}

YDrawer* YRenderer_YBitmap::CreateDrawer(YControl* control) {
    return new YDrawerUsingStyle<YDrawerToYBitmap>(control);
}

void YRenderer_YBitmap::DeleteDrawer(YControl*, YDrawer* drawer) { delete drawer; }

void YRenderer_YBitmap::BitmapChanged(YBitmap*) {}

void YRenderer_YBitmap::ResizeBitmap(YBitmap* bitmap, int32 width, int32 height) {
    YDrawerToYBitmap::CreateBitmap(*bitmap, width, height);
}

void YRenderer_YBitmap::FreeBuffer(YControl* control) {
    const int slot = control->extensions.Find(kBufferKey);
    if (slot < 0)
        return;
    YAttachment& entry = control->extensions.Slot(slot);
    // The slot stays in the list. Changing its key first means a lookup no longer finds the buffer
    // while it is being deleted.
    entry.key = -1;
    if (entry.kind == 2 && entry.object != nullptr)
        delete entry.object;
    entry.kind = 0;
}

void YRenderer_YBitmap::HideControl(YControl* control) { FreeBuffer(control); }

void YRenderer_YBitmap::ReleaseControl(YControl* control) { FreeBuffer(control); }
