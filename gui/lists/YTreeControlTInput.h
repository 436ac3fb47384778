/*
 * Turns mouse, wheel and key messages into selecting, scrolling, checking and opening of tree
 * items. OnMessage handles the mouse and wheel in its first switch; key presses leave that switch
 * and reach a second one under the exclusive window lock. Wheel and arrow steps go through MoveTo,
 * which both selects and scrolls. Messages the tree has no use for go to YControl.
 */
#pragma once

// The tree control's mouse and keyboard input. Included by YTreeControlT.h.

#include "gui/window/YControlMessage.h"

namespace YTreeControlDetail {
using namespace YRowControlHelpers;

// Must list the same keys as OnMessage's key-down switch, or the base class would get a release
// without its press.
inline bool IsTreeKey(uint32 key) {
    switch (key) {
        case kHome: case kEnd: case kPageUp: case kPageDown: case kReturn: case kUp: case kDown: case kSpace:
            return true;
        default:
            return false;
    }
}
}  // namespace YTreeControlDetail

template <class T>
void YTreeControlT<T>::MoveTo(T* item) {
    // ItemAbove and GetNextItem give null at the ends of the tree, so a step past them leaves the
    // selection alone.
    if (item == nullptr)
        return;
    Select(item, true);
    EnsureVisible(item);
}

template <class T>
bool YTreeControlT<T>::OnMessage(YControlMessage* message) {
    using namespace YTreeControlDetail;
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        if (root == nullptr || message->kind > YControlMessage::KeyUp)
            return YControl::OnMessage(message);
    }
    switch (message->kind) {
        case YControlMessage::LeftDown:
        case YControlMessage::LeftDoubleClick: {
            const int32 x = message->x - windowOffset.x, y = message->y - windowOffset.y;
            if (!Inside(clientRect, x, y))
                return YControl::OnMessage(message);
            // The check box goes first because its range and the expander's share one pixel. A
            // click taken by either does not go on to select the row.
            if (ClickCheckBox(x, y) || ClickExpander(x, y))
                return true;
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            if (T* item = ItemAtY(y)) {
                Select(item, true);
                if (message->kind == YControlMessage::LeftDoubleClick)
                    ToggleOpen(item);
            }
            return true;
        }
        case YControlMessage::Wheel: {
            // One item per message, whatever the number of notches.
            const int32 d = message->wheelDelta / 120;
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            if (current != nullptr && d != 0)
                MoveTo(d > 0 ? ItemAbove(current) : GetNextItem(current));
            return true;
        }
        case YControlMessage::KeyDown:
            break;
        case YControlMessage::KeyUp:
            return IsTreeKey(message->key) ? true : YControl::OnMessage(message);
        default:
            return YControl::OnMessage(message);
    }

    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    switch (message->key) {
        case kHome:
        case kEnd: {
            // End asks for the last item as the top row; the layout then pulls the view back until
            // its rows are filled.
            T* item = message->key == kHome ? GetFirstItem() : GetLastItem();
            Select(item, true);
            SetFirstVisible(item);
            return true;
        }
        case kPageUp:
            PageUp();
            return true;
        case kPageDown:
            PageDown();
            return true;
        case kReturn:
            ToggleOpen(current);
            return true;
        case kUp:
            if (current != nullptr)
                MoveTo(ItemAbove(current));
            return true;
        case kDown:
            if (current != nullptr)
                MoveTo(GetNextItem(current));
            return true;
        case kSpace:
            if (current == nullptr)
                return true;
            // A disabled item with a check box ends in ToggleCheck, which ignores it; Space does
            // not open it instead.
            if (HasOption(YTreeOptions::ItemChecks) && (FlagsOf(current) & YTreeItemFlags::HasCheckBox) != 0)
                ToggleCheck(current);
            else
                ToggleOpen(current);
            return true;
        default:
            return YControl::OnMessage(message);
    }
}
