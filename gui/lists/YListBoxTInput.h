/*
 * Turns mouse and key messages into changes of the current row, the selection and the order of
 * rows. OnMessage leads presses to a row under the pointer and keys to a target index, and both
 * end in OnItemClick, which drops an index outside the items. A press sets buttonDown, moves then
 * reach DragStep when rows are movable, and the release clears it and reports a finished move
 * through itemsMoved. Keys that were not used up go on to KeyTail, which decides whether the
 * control base sees them.
 */
#pragma once

// The list box's mouse and keyboard input. Included by YListBoxT.h.

#include "gui/window/YControlMessage.h"

namespace YListBoxDetail {
using namespace YRowControlHelpers;

inline bool IsNavigationKey(uint32 key) {
    switch (key) {
        case kHome: case kEnd: case kPageUp: case kPageDown: case kLeft: case kRight: case kUp: case kDown:
            return true;
        default:
            return false;
    }
}
}  // namespace YListBoxDetail

template <class T>
void YListBoxT<T>::OnItemClick(YControlMessage* message, int32 index) {
    // A release over the current row also arrives here and is dropped, else a Command press would
    // toggle the row and its release toggle it back. Arrow keys and the wheel may pass an index
    // before the first or after the last item, which leaves the selection as it is.
    if (message->kind == YControlMessage::LeftUp || !Valid(index))
        return;
    if (!HasOption(YListBoxFlags::MultiSelect)) {
        Select(index, true);
        return;
    }
    const bool command = (message->flags & YControlMessage::Command) != 0;
    const bool shift = (message->flags & YControlMessage::Shift) != 0;
    // A plain press on the current row keeps the other selected rows, so the group can be dragged
    // by it.
    if (index != current && !command)
        SelectAll(false, false);
    if (shift) {
        // The range runs from anchor in either direction: anchor 5 and index 2 select 2 to 5. This
        // branch leaves the anchor as it is, so the next Shift choice starts from it again.
        const int32 from = anchor < index ? anchor : index;
        const int32 to = anchor < index ? index : anchor;
        for (int32 i = from; i <= to; ++i)
            SetItemSelected(i, true, false);
        InvalidateItem(index);
        InvalidateItem(current);
        current = index;
    } else {
        uint8& f = FlagsOf(index);
        if (command)
            f ^= YListItemFlags::Selected;
        else if (index != current)
            f |= YListItemFlags::Selected;
        InvalidateItem(index);
        Select(index, false);
    }
    // The calls above pass notify as false, so one choice posts one event however many rows it
    // changed.
    Post(OnSelect);
}

template <class T>
void YListBoxT<T>::HandlePress(YControlMessage* message, bool fromMove) {
    itemsMoved = false;
    const int32 x = message->x - windowOffset.x, y = message->y - windowOffset.y;
    if (!YRowControlHelpers::Inside(clientRect, x, y))
        return;
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    buttonDown = true;
    const int32 i = HitTest(x, y);
    if (!Valid(i))
        return;
    // Only a real press toggles a check box, not a move under SelectOnMove, and it returns before
    // the row is chosen.
    if (!fromMove && message->kind == YControlMessage::LeftDown && ShowsCheckBox(i) &&
        YRowControlHelpers::Inside(GetCheckBoxRect(i), x, y)) {
        ToggleCheck(i, true);
        return;
    }
    if (HasOption(YListBoxFlags::EnabledItemsOnly) && (FlagsOf(i) & YListItemFlags::Enabled) == 0)
        return;
    OnItemClick(message, i);
}

template <class T>
void YListBoxT<T>::DragStep(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 t = HitTest(x, y);
    if (!Valid(t) || t == current)
        return;
    const int32 n = Count(), last = n - 1, d = t - current;
    if (!HasOption(YListBoxFlags::MultiSelect)) {
        items->Move(current, t);
    } else if (d >= 0) {
        // Going down, the selected rows are taken from the end so that a move shifts just
        // positions already visited, and limit keeps them from landing on each other. With five
        // rows, 1 and 3 selected and d = 2, row 3 goes to 4 and then row 1 to 3.
        int32 limit = last;
        for (int32 i = last; i >= 0; --i) {
            if ((FlagsOf(i) & YListItemFlags::Selected) == 0)
                continue;
            int32 p = i + d < limit ? i + d : limit;
            limit = p - 1;
            items->Move(i, p < 0 ? 0 : p);
        }
    } else {
        // Going up is the mirror: with rows 0 and 2 selected and d = -1, row 0 stays at 0, limit
        // becomes 1 and row 2 goes to 1.
        int32 limit = 0;
        for (int32 i = 0; i <= last; ++i) {
            if ((FlagsOf(i) & YListItemFlags::Selected) == 0)
                continue;
            int32 p = i + d > limit ? i + d : limit;
            limit = p + 1;
            items->Move(i, p > last ? last : p);
        }
    }
    // The next step measures its distance from current, so it has to follow the dragged row.
    current = anchor = t;
    EnsureVisible(t);
    Invalidate();
    Post(OnItemMove);
    itemsMoved = true;
}

template <class T>
bool YListBoxT<T>::KeyTail(YControlMessage* message) {
    using namespace YListBoxDetail;
    const uint32 key = message->key;
    // Key-down has handled these keys already; claiming the key-up too keeps the control base from
    // seeing half of a keystroke.
    if (key <= 31 && IsNavigationKey(key))
        return true;
    if (key == kReturn) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        if (HasOption(YListBoxFlags::MultiSelect) || (Valid(current) && ShowsCheckBox(current)) ||
            OnActivate.HandlerCount() > 0)
            return true;
    }
    return YControl::OnMessage(message);
}

template <class T>
bool YListBoxT<T>::OnMessage(YControlMessage* message) {
    using namespace YListBoxDetail;
    if (Count() == 0 || message->kind > YControlMessage::KeyUp)
        return YControl::OnMessage(message);
    const int32 x = message->x - windowOffset.x, y = message->y - windowOffset.y;
    switch (message->kind) {
        case YControlMessage::LeftDown:
            HandlePress(message, false);
            return true;
        case YControlMessage::LeftUp: {
            buttonDown = false;
            if (itemsMoved) {
                Post(OnItemMoveEnd);
                itemsMoved = false;
            }
            if (!Inside(clientRect, x, y))
                return YControl::OnMessage(message);
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            const int32 i = HitTest(x, y);
            if (Valid(i) && i == current)
                OnItemClick(message, current);
            return true;
        }
        case YControlMessage::MouseMove:
            // With SelectOnMove the pointer alone chooses the row, so dragging is off and the
            // wheel is swallowed below.
            if (HasOption(YListBoxFlags::SelectOnMove))
                HandlePress(message, true);
            else if (buttonDown && HasOption(YListBoxFlags::ItemMovable))
                DragStep(x, y);
            return true;
        case YControlMessage::Wheel: {
            if (HasOption(YListBoxFlags::SelectOnMove))
                return true;
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            // A delta of 240 gives 2 steps towards the start, multiplied by the columns for fixed
            // rows so that the column is kept: with 3 columns, from 10 to 4.
            int32 step = message->wheelDelta / 120;
            if (FixedRows())
                step *= Columns();
            OnItemClick(message, current - step);
            return true;
        }
        case YControlMessage::KeyDown:
            break;
        default:
            // Key up, and the button, double-click and pointer messages the
            // list box leaves to the control base.
            return message->kind == YControlMessage::KeyUp ? KeyTail(message) : YControl::OnMessage(message);
    }

    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 n = Count();
    const int32 step = FixedRows() ? Columns() : 1;
    // Page Up and Page Down near either end stop at the first or last item.
    auto page = [n](int32 index) { return index < 0 ? 0 : (index > n - 1 ? n - 1 : index); };
    switch (message->key) {
        case kHome:
            OnItemClick(message, 0);
            return true;
        case kEnd:
            OnItemClick(message, n - 1);
            return true;
        case kPageUp:
            OnItemClick(message, page(current - visibleCount));
            return true;
        case kPageDown:
            OnItemClick(message, page(current + visibleCount));
            return true;
        case kUp:
            OnItemClick(message, current - step);
            return true;
        case kDown:
            OnItemClick(message, current + step);
            return true;
        case kLeft:
        case kRight: {
            if (Columns() <= 1)
                return true;
            const bool left = message->key == kLeft;
            if (FixedRows()) {
                OnItemClick(message, current + (left ? -1 : 1));
                return true;
            }
            // Columns of variable rows hold differing numbers of items, so the neighbour is found
            // by position: one column width aside from the row's middle, at its top. With no
            // column left on that side, the first or last visible row is taken.
            const YRect r = GetItemRect(current);
            const int32 middle = (r.left + r.right) / 2;
            if (left) {
                if (r.left >= clientRect.left + columnWidth)
                    OnItemClick(message, HitTest(middle - columnWidth, r.top));
                else
                    OnItemClick(message, topIndex);
            } else {
                if (r.right <= clientRect.right - columnWidth)
                    OnItemClick(message, HitTest(middle + columnWidth, r.top));
                else
                    OnItemClick(message, topIndex + visibleCount - 1);
            }
            return true;
        }
        case kReturn:
            if (HasOption(YListBoxFlags::MultiSelect)) {
                SetItemSelected(current, (FlagsOf(current) & YListItemFlags::Selected) == 0, true);
                return true;
            }
            if (Valid(current) && ShowsCheckBox(current)) {
                ToggleCheck(current, true);
                return true;
            }
            Post(OnActivate);
            if (OnActivate.HandlerCount() > 0)
                return true;
            break;
        case kA:
            if (HasOption(YListBoxFlags::MultiSelect) && (message->flags & YControlMessage::Command) != 0) {
                SelectAll(true, true);
                return true;
            }
            break;
        default:
            break;
    }
    return KeyTail(message);
}

template <class T>
int32 YListBoxT<T>::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        const int32 i = HitTest(x, y);
        // HitTest gives some row even for a point outside the rows, so the rectangle test decides.
        if (Valid(i) && ShowsCheckBox(i) && YRowControlHelpers::Inside(GetCheckBoxRect(i), x, y))
            return (FlagsOf(i) & YListItemFlags::Enabled) != 0 ? YStdCursor::Link : YStdCursor::No;
    }
    return YControl::GetCursorAt(x, y, cursorOut);
}
