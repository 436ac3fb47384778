/*
 * Switches a control between a few control types, edits its caption button list and deletes its
 * children. Child deletion runs depth first, and each level reports whether focus was among the
 * controls it removed. The list operations hold the window lock exclusively, and the recursive
 * calls take it again.
 */
#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "gui/window/YControl.h"

void YControl::SetNoBackground(bool on) { SetControlType(on ? 1 : 18); }

void YControl::SetFramed(bool on) {
    SetControlType(on ? 3 : 0);
    UpdateStyleSize();
}

void YControl::AppendCaptionButton(YCaptionButton* button) { InsertCaptionButton(captionButtons.count, button); }

void YControl::InsertCaptionButton(int32 index, YCaptionButton* button) {
    // The style walks the list without checking its entries.
    if (button == nullptr)
        throw YException(YString(), YString("There is no caption button to add."), YException::kInvalidArgument);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    captionButtons.Insert(index, button);
}

bool YControl::DeleteChildren(int32 first) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetClientControl(nullptr);
    ClearLayouts();
    bool result = false;
    // A negative first counts as 0. A first at or beyond the count deletes no child, yet the
    // client control and layouts are dropped all the same.
    int32 i = std::max(0, first);
    while (i < children.count) {
        YControl* child = children.items[i];
        // A kept child is passed over with its whole subtree, so focus inside it does not reach
        // the result.
        if (child->HasFlag(Flag::KeepOnDeleteChildren)) {
            ++i;
            continue;
        }
        const bool focusBelow = child->DeleteChildren(0);
        result = result || focusBelow || child->HasFocus();
        if (child->IsMouseCaptor())
            child->ReleaseMouse();
        // The destructor takes the child out of the list: i now holds the next.
        delete child;
    }
    if (result && ownerWindow != nullptr)
        ownerWindow->focusedControl = nullptr;
    positionOffset = {0, 0};
    hoverChild = nullptr;
    return result;
}
