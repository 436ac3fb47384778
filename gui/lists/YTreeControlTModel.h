/*
 * Builds the control, walks the items in display order and applies changes to them. Items are
 * linked through Traits by parent, siblings and child list, and no array of rows is kept: the
 * walks derive the rows from these links and the Open flags. The control points into the tree with
 * root, current and firstVisible, so code that closes or deletes items must move or clear these
 * first. ToggleCheck and ToggleOpen change the flags, request a repaint and then post their event.
 */
#pragma once

// The tree control's construction, display order and item changes.
// Included by YTreeControlT.h.

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/lists/YRowControlHelpers.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"

template <class T>
YTreeControlT<T>::YTreeControlT(YControl* parent, const YString& id) : YRowControl(parent, id) {
    YStyle* s = GetEffectiveStyle();
    if (s != nullptr) {
        itemHeight = s->GetMetric(YStdMetric::DefaultTreeItemHeight);
        checkBoxSize = s->GetMetric(YStdMetric::TreeItemCheckBoxSize);
    }
    controltype = YControlType::TreeControl;
    AddScrollBar(this, &YTreeControlT::OnScrollBarChange);
    UpdateStyleSize();
}

template <class T>
YTreeControlT<T>::~YTreeControlT() {
    // Without OwnsItems the items are left to the caller and just the pointers are dropped.
    if (HasOption(YTreeOptions::OwnsItems))
        delete root;
    root = current = firstVisible = nullptr;
}

// The parameters live on this stack frame, so a handler can use them only until Fire returns.
template <class T>
void YTreeControlT<T>::PostItem(ItemEvent& event, T* item) {
    YOnItemParams<T*> params = {YGlobalWindows, this, item};
    event.Fire(&params);
}

// An item counts as within itself; null for either argument gives false.
template <class T>
bool YTreeControlT<T>::IsWithin(T* item, T* ancestor) {
    for (T* p = item; p != nullptr; p = Traits::Parent(p)) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Visits parents before children and ignores Open flags, so closed branches are included. For top
// A with children B and D, and C under B, the order is A, B, C, D, null. Ending the climb at top
// keeps the walk off its siblings.
template <class T>
T* YTreeControlT<T>::NextInSubtree(T* item, T* top) {
    if (HasChildren(item))
        return FirstChild(item);
    for (T* p = item; p != nullptr && p != top; p = Traits::Parent(p)) {
        if (Traits::Next(p) != nullptr)
            return Traits::Next(p);
    }
    return nullptr;
}

// Keeps the child list and the sibling links in step. The child must not be in another list, as
// nothing here detaches it. Only its own level is set, so a tree is built from the top down.
template <class T>
void YTreeControlT<T>::AppendChild(T* parent, T* child) {
    auto& list = Traits::ChildList(parent);
    Traits::Parent(child) = parent;
    Traits::Level(child) = Traits::Level(parent) + 1;
    Traits::Next(child) = nullptr;
    T* last = list.count > 0 ? list.items[list.count - 1] : nullptr;
    Traits::Previous(child) = last;
    list.Add(child);
    if (last != nullptr)
        Traits::Next(last) = child;
}

// --- Display order -------------------------------------------------------------

template <class T>
T* YTreeControlT<T>::GetFirstItem() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (root == nullptr)
        return nullptr;
    return HasOption(YTreeOptions::ShowRoot) ? root : FirstChild(root);
}

template <class T>
T* YTreeControlT<T>::GetNextItem(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr)
        return nullptr;
    // A hidden root shows its children whatever its own open flag says.
    if (HasChildren(item) && (IsOpen(item) || IsHiddenRoot(item)))
        return FirstChild(item);
    // Climbs until something has a next sibling: after the last child of A comes the item after A.
    for (T* p = item; p != nullptr; p = Traits::Parent(p)) {
        if (Traits::Next(p) != nullptr)
            return Traits::Next(p);
    }
    return nullptr;
}

// Gives the parent for a first child, otherwise the lowest open row under the previous sibling.
// The parent may be the hidden root, which ItemAbove turns into null.
template <class T>
T* YTreeControlT<T>::GetPreviousItem(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr)
        return nullptr;
    T* s = Traits::Previous(item);
    if (s == nullptr)
        return Traits::Parent(item);
    while (HasChildren(s) && IsOpen(s))
        s = LastChild(s);
    return s;
}

template <class T>
T* YTreeControlT<T>::GetLastItem() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // From the first item rather than the first visible one: the same last
    // item, also while FirstVisible is hidden by a closed ancestor.
    T* last = GetFirstItem();
    for (T* p = last; p != nullptr; p = GetNextItem(p))
        last = p;
    return last;
}

template <class T>
T* YTreeControlT<T>::GetItemAtIndex(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (index < 0)
        return nullptr;
    T* p = GetFirstItem();
    for (int32 i = 0; i < index && p != nullptr; ++i)
        p = GetNextItem(p);
    return p;
}

// Inverse of GetItemAtIndex, walking from the first row. An item under a closed ancestor has no
// row and gives -1.
template <class T>
int32 YTreeControlT<T>::GetDisplayIndex(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr)
        return -1;
    int32 i = 0;
    for (T* p = GetFirstItem(); p != nullptr; p = GetNextItem(p), ++i) {
        if (p == item)
            return i;
    }
    return -1;
}

// Ignores case, and the first of two equal names wins. An empty id matches nothing, so nameless
// items cannot be found again in saved state.
template <class T>
int32 YTreeControlT<T>::FindChild(T* parent, const YString& id) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (parent == nullptr || id.Length() == 0)
        return -1;
    auto& list = Traits::ChildList(parent);
    for (int32 i = 0; i < list.count; ++i) {
        if (YRowControlHelpers::SameTextNoCase(Traits::Name(list.items[i]), id))
            return i;
    }
    return -1;
}

// Displayed means that the ancestors are open, not that the row is in view. A hidden root's own
// flag is not tested, in line with GetNextItem.
template <class T>
bool YTreeControlT<T>::IsDisplayed(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr || root == nullptr || IsHiddenRoot(item))
        return false;
    T* p = Traits::Parent(item);
    for (; p != nullptr && !IsHiddenRoot(p); p = Traits::Parent(p)) {
        if (!IsOpen(p))
            return false;
    }
    // Only an item of this tree: its chain ends at the root.
    if (p == nullptr)
        return IsWithin(item, root);
    return true;
}

template <class T>
T* YTreeControlT<T>::ItemAbove(T* item) {
    T* p = GetPreviousItem(item);
    return IsHiddenRoot(p) ? nullptr : p;
}

// --- Changes ---------------------------------------------------------------------

template <class T>
void YTreeControlT<T>::SetRoot(T* item) {
    if (item == root)
        return;
    // Pointers into the old tree never outlive it, deleted or not.
    const bool keepCurrent = item != nullptr && IsWithin(current, item);
    const bool keepFirst = item != nullptr && IsWithin(firstVisible, item);
    if (HasOption(YTreeOptions::OwnsItems) && root != nullptr) {
        T* old = root;
        // Cleared before the delete, so that anything the destructor calls finds an empty tree.
        root = current = firstVisible = nullptr;
        delete old;
    }
    root = item;
    if (WindowShown()) {
        current = firstVisible = nullptr;
        Redraw();
        Invalidate();
        return;
    }
    // Without a delete the old selection may belong to the new tree too, as when the root moves to
    // an ancestor of it, and is then kept.
    if (!keepCurrent)
        current = nullptr;
    if (!keepFirst)
        firstVisible = nullptr;
}

// Choosing the current item again posts nothing. Null clears the selection. It does not scroll;
// MoveTo adds that.
template <class T>
void YTreeControlT<T>::Select(T* item, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == current)
        return;
    InvalidateItem(current);
    InvalidateItem(item);
    current = item;
    if (notify)
        Post(OnSelect);
}

template <class T>
void YTreeControlT<T>::ToggleCheck(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr || (FlagsOf(item) & YTreeItemFlags::Enabled) == 0)
        return;
    uint8& f = FlagsOf(item);
    // Off becomes 1; any other state, grayed 2 included, becomes 0.
    const uint8 state = (f & YTreeItemFlags::CheckState) == 0 ? 1 : 0;
    f = uint8((f & ~YTreeItemFlags::CheckState) | state);
    InvalidateItem(item);
    PostItem(OnCheck, item);
}

template <class T>
void YTreeControlT<T>::ToggleOpen(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr || !HasChildren(item))
        return;
    uint8& f = FlagsOf(item);
    if (IsOpen(item)) {
        Close(item);
    } else {
        f = uint8(f | YTreeItemFlags::Open);
        // The last child goes first and the item second, so the item wins if they do not fit
        // together. With 5 rows, an item on row 3 and 3 closed children, the last child falls on
        // row 6: the view scrolls by 2 and the item ends on row 1.
        EnsureVisible(LastChild(item));
        EnsureVisible(item);
    }
    Redraw();
    PostItem(OnExpand, item);
}

// Moves the selection and the top row up to the item when they lie below it. No OnSelect is
// posted.
template <class T>
void YTreeControlT<T>::LiftRowsTo(T* item) {
    if (current != item && IsWithin(current, item))
        current = item;
    if (firstVisible != item && IsWithin(firstVisible, item))
        firstVisible = item;
}

template <class T>
void YTreeControlT<T>::Close(T* item) {
    // Comes first, so that neither pointer is below the item when Traits::Closed runs.
    LiftRowsTo(item);
    FlagsOf(item) &= uint8(~YTreeItemFlags::Open);
    Traits::Closed(item);
}

// Changes the ancestors, not the item itself, and requests a repaint without a new layout;
// SetFirstVisible follows it with Redraw. Closing this way skips the lifting and the
// Traits::Closed call that Close makes.
template <class T>
void YTreeControlT<T>::OpenAncestors(T* item, bool open) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        return;
    for (T* p = Traits::Parent(item); p != nullptr; p = Traits::Parent(p)) {
        uint8& f = FlagsOf(p);
        f = open ? uint8(f | YTreeItemFlags::Open) : uint8(f & ~YTreeItemFlags::Open);
    }
    Invalidate();
}

template <class T>
void YTreeControlT<T>::ResetItemStates(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (T* p = item; p != nullptr; p = NextInSubtree(p, item))
        FlagsOf(p) &= uint8(~(YTreeItemFlags::CheckState | YTreeItemFlags::Open));
}

// Stores the height before style scaling. The row count and scroll range follow at the next
// UpdateLayout.
template <class T>
void YTreeControlT<T>::SetItemHeight(int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    itemHeight = height;
}
