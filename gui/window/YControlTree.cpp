/*
 * Answers where a control is, what it is called and whether it shows, and handles mouse capture
 * and visibility. Upward questions follow parent, while searches go down through children.
 * BuildIdIndex enters a subtree into hashed, sorted buckets, which FindControl uses in place of
 * walking the tree; ids and structure therefore have to stay as they were when it was built.
 * Capture is recorded as a path from the topmost control down to the one that wants the mouse.
 */
#include "app/YSynchronizationObject.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

namespace {

using Flag = YControl::Flag;

// Ignores case just as BucketOf does; if the two differed, equal ids could land in different
// buckets.
int32 CompareIds(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

// The mask keeps four bits, so the result is 0 to 15 whatever the sign of the hash.
int32 BucketOf(const YString& id) { return static_cast<int32>(static_cast<uint32>(YString::HashNoCase(id)) & 15); }

// Enters the control and its whole subtree. Buckets stay sorted by id, which the binary search in
// FindControl depends on: b goes between a and c. An equal id is placed in front of the existing
// one.
void EnterIntoIndex(YControlIdIndex& index, YControl* control) {
    YList<YControl*>& bucket = index.buckets[BucketOf(control->id)];
    int32 at = bucket.count;
    for (int32 i = 0; i < bucket.count; ++i) {
        if (CompareIds(bucket.items[i]->id, control->id) >= 0) {
            at = i;
            break;
        }
    }
    bucket.Insert(at, control);
    ++index.count;
    for (int32 i = 0; i < control->children.count; ++i)
        EnterIntoIndex(index, control->children.items[i]);
}

}  // namespace

// --- Position and identity -----------------------------------------------------

int32 YControl::GetWindowX() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (HasFlag(Flag::OverlayControl))
        return posx;
    if (HasFlag(Flag::InLayout))
        return HasFlag(Flag::NoPositionOffset) ? posx : posx + positionOffset.x;
    // With posx 10, an offset of 5 and a parent layoutRect.left of 20, a free control is at 35,
    // one in a layout at 15 and an overlay at 10.
    return posx + positionOffset.x + (parent != nullptr ? parent->layoutRect.left : 0);
}

int32 YControl::GetWindowY() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (HasFlag(Flag::OverlayControl))
        return posy;
    if (HasFlag(Flag::InLayout))
        return HasFlag(Flag::NoPositionOffset) ? posy : posy + positionOffset.y;
    return posy + positionOffset.y + (parent != nullptr ? parent->layoutRect.top : 0);
}

// Walks up and puts parent ids in front. The length limits the single ids, not the whole name:
// Main, Panel and Ok with length 3 give Mai_Pan_Ok. Controls without an id add no separator, and a
// negative length counts as 0.
YString YControl::GetQualifiedName(int32 length) const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YString result;
    for (const YControl* c = this; c != nullptr; c = c->parent) {
        if (c->id.Length() == 0)
            continue;
        YString part = c->id.Mid(0, length < 0 ? 0 : length);
        if (result.Length() > 0)
            part.AppendText("_");
        result = part + result;
    }
    return result;
}

YString YControl::GetQualifiedName() const { return GetQualifiedName(0x7FFFFFFF); }

void YControl::BuildIdIndex() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (idIndex != nullptr) {
        idIndex->Release();
        delete idIndex;
        // Cleared before building, so if that throws, FindControl falls back to walking the tree.
        idIndex = nullptr;
    }
    YControlIdIndex* index = new YControlIdIndex();
    try {
        EnterIntoIndex(*index, this);
    } catch (...) {
        delete index;
        throw;
    }
    idIndex = index;
}

YControl* YControl::FindControl(const YString& wanted) {
    if (CompareIds(id, wanted) == 0)
        return this;
    // With an index its answer is final: a miss returns null without a walk. If ids repeat, the
    // search may return any of the equal entries.
    if (idIndex != nullptr) {
        const YList<YControl*>& bucket = idIndex->buckets[BucketOf(wanted)];
        int32 lo = 0, hi = bucket.count - 1;
        while (lo <= hi) {
            int32 mid = lo + (hi - lo) / 2;
            int32 order = CompareIds(bucket.items[mid]->id, wanted);
            if (order == 0)
                return bucket.items[mid];
            if (order < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return nullptr;
    }
    for (int32 i = 0; i < children.count; ++i) {
        if (YControl* found = children.items[i]->FindControl(wanted))
            return found;
    }
    return nullptr;
}

// --- Display state ------------------------------------------------------------------

int32 YControl::DisplayedWidth() const {
    // A zero in collapsedSize means that collapsing leaves this direction alone: a 300 by 200
    // control with a collapsed size of 0 by 24 shows as 300 by 24.
    return HasFlag(Flag::Collapsed) && collapsedSize.x != 0 ? collapsedSize.x : sizex;
}

int32 YControl::DisplayedHeight() const {
    return HasFlag(Flag::Collapsed) && collapsedSize.y != 0 ? collapsedSize.y : sizey;
}

bool YControl::IsDisplayed() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Checks visibility up to the nearest window and no further, so a hidden parent of that window
    // does not count. The size test below concerns this control alone.
    for (const YControl* c = this; c != nullptr; c = c->parent) {
        if (!c->HasFlag(Flag::Visible))
            return false;
        if (c->IsWindow())
            break;
    }
    return DisplayedWidth() > 0 && DisplayedHeight() > 0;
}

bool YControl::ContainsPoint(int32 x, int32 y) const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YStyle* s = GetEffectiveStyle();
    if (s == nullptr)
        return false;
    return s->IsInClientArea(const_cast<YControl*>(this), x - windowOffset.x, y - windowOffset.y);
}

YControl* YControl::ChildAt(int32 x, int32 y) const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Where children overlap, the first in list order wins.
    for (int32 i = 0; i < children.count; ++i) {
        YControl* child = children.items[i];
        if (child->HasFlag(Flag::Visible) && child->ContainsPoint(x, y))
            return child;
    }
    return nullptr;
}

void YControl::CaptureMouse() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Null marks this control as the end of the path that the loop builds from the parents above.
    capturePathChild = nullptr;
    YControl* child = this;
    for (YControl* p = parent; p != nullptr; p = p->parent) {
        p->capturePathChild = child;
        // Hover follows the capture, and the control that loses it is told before it is replaced.
        if (p->hoverChild != child) {
            if (p->hoverChild != nullptr)
                p->hoverChild->OnMouseLeave();
            p->hoverChild = child;
        }
        child = p;
    }
    // After the loop child is the topmost control, which holds the capture for the path.
    if (YWindowSystem* system = GetWindowSystem())
        system->SetMouseCapture(child, true);
}

void YControl::ReleaseMouse() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl* top = this;
    for (YControl* p = parent; p != nullptr; p = p->parent) {
        p->capturePathChild = nullptr;
        top = p;
    }
    if (YWindowSystem* system = GetWindowSystem())
        system->SetMouseCapture(top, false);
}

// --- Showing and hiding ---------------------------------------------------------

void YControl::SetVisible(bool visible) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (HasFlag(Flag::Visible) == visible)
        return;
    // Read before the flag changes, because a control being hidden no longer counts as displayed
    // afterwards.
    bool wasDisplayed = IsDisplayed();
    SetFlag(Flag::Visible, visible);
    if (wasDisplayed && !visible)
        NotifyHidden();
    if (companionControl != nullptr)
        companionControl->SetVisible(visible);
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    if (!visible && ContainsFocus())
        FocusNext();
    if (parent == nullptr) {
        Invalidate();
        return;
    }
    if (!parent->IsDisplayed())
        return;
    // In a layout the siblings may have to move, so the parent is laid out again as a whole.
    if (HasFlag(Flag::InLayout)) {
        parent->RecalculateLayout();
        return;
    }
    int32 x = GetWindowX();
    int32 y = GetWindowY();
    // Asks the parent, since a control just hidden would have its own request refused by
    // InvalidateRect. The rectangle is in the parent's coordinates.
    parent->InvalidateRect({x, y, x + DisplayedWidth() - 1, y + DisplayedHeight() - 1});
}
