/*
 * Keeps the list box's item list, flag bytes, current index and top index consistent, and reports
 * changes through OnSelect, OnCheck and OnScroll. The current item and the Selected bits are
 * separate: Select moves the current index, while SetItemSelected and SelectAll change the bits
 * and need MultiSelect. A new current index goes through EnsureVisible to SetTopIndex, which the
 * scroll bar also calls, so the top index is clamped in one place. Many methods take the window
 * lock and call each other while holding it, so that lock must let its holder take it again.
 */
#pragma once

// The list box's construction, items, options, selection, checks and
// scrolling. Included by YListBoxT.h.

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/lists/YRowControlHelpers.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"

template <class T>
YListBoxT<T>::YListBoxT(YControl* parent, const YString& id) : YRowControl(parent, id) {
    YStyle* s = GetEffectiveStyle();
    // Without a style the item height starts at 0.
    itemHeight = s != nullptr ? s->GetMetric(YStdMetric::DefaultListBoxItemHeight) : 0;
    controltype = YControlType::ListBox;
    AddScrollBar(this, &YListBoxT::OnScrollBarChange);
    UpdateStyleSize();
}

template <class T>
YListBoxT<T>::~YListBoxT() {
    // A list held without OwnsItems is left for its owner to delete; only the pointer is dropped.
    if (HasOption(YListBoxFlags::OwnsItems))
        delete items;
    items = nullptr;
}

template <class T>
void YListBoxT<T>::PostCheck(Item* item) {
    YOnItemParams<Item*> params = {YGlobalWindows, this, item};
    OnCheck.Fire(&params);
}

// --- Items ---------------------------------------------------------------------

template <class T>
bool YListBoxT<T>::IsValidIndex(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return Valid(index);
}

// Throws for a bad index instead of returning null. Valid has to reject every index while there is
// no list, because items is used right after it.
template <class T>
typename YListBoxT<T>::Item* YListBoxT<T>::GetItem(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!Valid(index))
        YListDetail::ThrowIndexOutOfRange();
    return items->items[index];
}

template <class T>
int32 YListBoxT<T>::GetCount() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return Count();
}

// The list is created on the first add. Until then items is null, so code that uses it directly
// has to test it or go through Count or Valid first.
template <class T>
void YListBoxT<T>::EnsureItems() {
    if (items == nullptr)
        items = new ItemList();
}

template <class T>
void YListBoxT<T>::AddItem(Item* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    EnsureItems();
    items->Add(item);
    UpdateLayout();
}

template <class T>
void YListBoxT<T>::DeleteItem(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!Valid(index))
        return;
    items->Delete(index);
    UpdateLayout();
}

template <class T>
void YListBoxT<T>::DeleteItem(Item* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (int32 i = 0; i < Count(); ++i) {
        if (items->items[i] == item) {
            // The index overload takes the lock again and runs the layout. Returning at once means
            // that a pointer listed twice loses only its first entry.
            DeleteItem(i);
            return;
        }
    }
}

template <class T>
void YListBoxT<T>::Clear() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (items == nullptr)
        return;
    // Empties the list but keeps the list object, so one passed to SetItemList stays attached.
    items->Clear();
    UpdateLayout();
}

// Empty text is never found, which lets LoadState skip a saved entry that has no id.
template <class T>
int32 YListBoxT<T>::FindItemByText(const YString& text) {
    return text.Length() == 0 ? -1 : FirstWithText(text, &Traits::Text);
}

// The same search as FindItemByText, but empty text is looked for like any other.
template <class T>
int32 YListBoxT<T>::IndexOfText(const YString& text) {
    return FirstWithText(text, &Traits::Text);
}

// Get is a function that takes an item and returns a text, so one loop serves both Text and
// SecondText. Among items with equal text the lowest index wins.
template <class T>
template <class Get>
int32 YListBoxT<T>::FirstWithText(const YString& text, Get get) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 i = 0; i < Count(); ++i) {
        if (YRowControlHelpers::SameTextNoCase(get(items->items[i]), text))
            return i;
    }
    return -1;
}

// The copy is made under the lock, so the caller reads its own string afterwards. Null gives an
// empty string.
template <class T>
YString YListBoxT<T>::CopyText(const YString* text) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return text != nullptr ? *text : YString();
}

// A template over Tr, so the assertion is tested only when the method is really used. Lists whose
// traits have no second text still compile.
template <class T>
template <class Tr>
int32 YListBoxT<T>::IndexOfSecondText(const YString& text) {
    static_assert(YHasSecondText<Tr>::value, "the items have no second text");
    return FirstWithText(text, &Tr::SecondText);
}

template <class T>
template <class Tr>
YString YListBoxT<T>::GetCurrentSecondText() {
    static_assert(YHasSecondText<Tr>::value, "the items have no second text");
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // A current index left outside the items reads nothing.
    return Valid(current) ? Tr::SecondText(items->items[current]) : YString();
}

// Answers "0" when nothing is current, where GetCurrentSecondText answers an empty string.
template <class T>
template <class Tr>
YString YListBoxT<T>::GetSelectedSecondText() {
    static_assert(YHasSecondText<Tr>::value, "the items have no second text");
    return Valid(current) ? Tr::SecondText(items->items[current]) : YString("0");
}

template <class T>
void YListBoxT<T>::ResetItemStates() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // 0xF4 clears the two CheckState bits and Selected, and keeps Enabled and HasCheckBox: 0x2D
    // becomes 0x24. No event is posted and no redraw is requested here.
    for (int32 i = 0; i < Count(); ++i)
        FlagsOf(i) &= 0xF4;
}

// --- Options -------------------------------------------------------------------

template <class T>
void YListBoxT<T>::SetItemHeight(int32 height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (height == itemHeight)
        return;
    itemHeight = height;
    // The new height is stored either way; the layout runs only for a shown window.
    if (WindowShown())
        UpdateLayout();
}

template <class T>
void YListBoxT<T>::SetComputeColumnCount(bool on) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (on == HasOption(YListBoxFlags::ComputeColumnCount))
        return;
    SetOption(YListBoxFlags::ComputeColumnCount, on);
    if (WindowShown())
        UpdateLayout();
}

template <class T>
void YListBoxT<T>::SetColumnCount(int32 count) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (count == columnCount)
        return;
    columnCount = count;
    if (WindowShown())
        UpdateLayout();
}

template <class T>
void YListBoxT<T>::SetColumnWidth(int32 width) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Only stores the width; unlike the column count, it triggers no layout here.
    columnWidth = width;
}

template <class T>
void YListBoxT<T>::SetItemList(ItemList* list, bool owns) {
    if (list != items) {
        items = list;
        if (WindowShown())
            UpdateLayout();
    }
    // Set even when the list is the same one, so a call can change just who deletes it.
    SetOption(YListBoxFlags::OwnsItems, owns);
}

// --- Selection and checks ------------------------------------------------------

template <class T>
void YListBoxT<T>::Select(int32 index, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // An invalid index is ignored, so Select(-1) does not clear the current item. Selecting the
    // current item again posts nothing.
    if (!Valid(index) || index == current)
        return;
    // With fixed rows, only the old and new rows need a redraw. Otherwise the whole box is
    // redrawn.
    if (FixedRows()) {
        InvalidateItem(current);
        current = anchor = index;
        InvalidateItem(index);
    } else {
        Invalidate();
        current = anchor = index;
    }
    // Runs after current is set and before the event is posted, so the scrolling is already done
    // when OnSelect goes out.
    EnsureVisible(current);
    if (notify)
        Post(OnSelect);
}

template <class T>
void YListBoxT<T>::SetItemSelected(int32 index, bool selected, bool notify) {
    if (!Valid(index) || !HasOption(YListBoxFlags::MultiSelect))
        return;
    uint8& f = FlagsOf(index);
    // An unchanged bit ends here, without redraw or event. The current index is not touched by
    // this method.
    if (((f & YListItemFlags::Selected) != 0) == selected)
        return;
    f = selected ? uint8(f | YListItemFlags::Selected) : uint8(f & ~YListItemFlags::Selected);
    InvalidateItem(index);
    if (notify)
        Post(OnSelect);
}

template <class T>
void YListBoxT<T>::SelectAll(bool selected, bool notify) {
    if (items == nullptr || !HasOption(YListBoxFlags::MultiSelect))
        return;
    // Disabled items are changed too. One OnSelect is posted for the whole pass, even if no bit
    // changed.
    for (int32 i = 0; i < Count(); ++i) {
        uint8& f = FlagsOf(i);
        f = selected ? uint8(f | YListItemFlags::Selected) : uint8(f & ~YListItemFlags::Selected);
    }
    if (notify)
        Post(OnSelect);
    Invalidate();
}

template <class T>
int32 YListBoxT<T>::GetFirstSelected() {
    for (int32 i = 0; i < Count(); ++i) {
        if ((FlagsOf(i) & YListItemFlags::Selected) != 0)
            return i;
    }
    return -1;
}

template <class T>
void YListBoxT<T>::SetCheck(int32 index, int32 state, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!Valid(index))
        return;
    uint8& f = FlagsOf(index);
    // A state above 3 always differs from the stored bits: "5" stores 1 and
    // is reported even when the item was on already.
    if (state == (f & YListItemFlags::CheckState))
        return;
    // Only the low two bits are replaced, so Enabled, Selected and HasCheckBox survive a change of
    // check state.
    f = uint8((f & ~YListItemFlags::CheckState) | (state & YListItemFlags::CheckState));
    InvalidateItem(index);
    if (notify)
        PostCheck(items->items[index]);
}

template <class T>
void YListBoxT<T>::ToggleCheck(int32 index, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!Valid(index))
        return;
    const uint8 f = FlagsOf(index);
    // Any nonzero check state (1, 2 or 3) turns to 0, and 0 turns to 1.
    const int32 state = (f & YListItemFlags::CheckState) == 0 ? 1 : 0;
    // Toggling a selected row gives its new state to all selected, enabled rows. If rows 2 and 5
    // are selected and row 2 is unchecked, both end up checked, whatever row 5 had before.
    if (HasOption(YListBoxFlags::MultiSelect) && (f & YListItemFlags::Selected) != 0)
        CheckSelected(state, notify);
    else if ((f & YListItemFlags::Enabled) != 0)
        SetCheck(index, state, notify);
}

template <class T>
void YListBoxT<T>::CheckSelected(int32 state, bool notify) {
    if (items == nullptr || !HasOption(YListBoxFlags::MultiSelect))
        return;
    const uint8 wanted = YListItemFlags::Selected | YListItemFlags::Enabled;
    for (int32 i = 0; i < Count(); ++i) {
        // Disabled rows keep their check. SetCheck posts one OnCheck for each row that really
        // changes, not one for the group.
        if ((FlagsOf(i) & wanted) == wanted)
            SetCheck(i, state, notify);
    }
    Invalidate();
}

// --- Scrolling -----------------------------------------------------------------

template <class T>
void YListBoxT<T>::SetTopIndex(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 n = Count();
    if (n == 0)
        return;
    const int32 c = Columns(), f = fullyVisibleCount;
    int32 candidate;
    if (FixedRows() && c > 1) {
        // The top index must start a grid row, so it is rounded down to a multiple of the column
        // count: with 3 columns, 17 becomes 15.
        index = c * (index / c);
        // Limits scrolling past the end but allows a partly filled last row. With 20 items, 3
        // columns and 9 visible, 15 + 9 exceeds 23, so the top becomes 3 * (14 / 3) = 12.
        candidate = index + f > n + c ? c * ((n + c - f) / c) : index;
        if (candidate < 0)
            candidate = 0;
    } else if (index + f > n) {
        // Keeps the last page full: with 10 items and 4 visible, a request for 8 gives 6. A list
        // shorter than the page starts at 0.
        candidate = n - f < 0 ? 0 : n - f;
    } else {
        candidate = index < 0 ? 0 : index;
    }
    // Needed when nothing is fully visible: 10 items with a count of 0 would give 10, one past the
    // last item.
    if (candidate > n - 1)
        candidate = n - 1;
    if (candidate < 0)
        candidate = 0;
    // An unchanged top index causes no layout and no OnScroll.
    if (candidate == topIndex)
        return;
    topIndex = candidate;
    Invalidate();
    LayoutRows();
    Post(OnScroll);
}

template <class T>
void YListBoxT<T>::EnsureVisible(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 n = Count();
    if (n == 0)
        return;
    index = index < 0 ? 0 : (index > n - 1 ? n - 1 : index);
    // No row fits completely, so the best that can be done is to put the wanted one at the top.
    if (fullyVisibleCount == 0) {
        SetTopIndex(index);
    } else if (index < topIndex) {
        SetTopIndex(index);
        Invalidate();
    } else if (index >= topIndex + fullyVisibleCount) {
        int32 before = topIndex;
        // Makes the wanted item the last visible one: with 5 visible, index 7 gives top 3, showing
        // 3 to 7.
        SetTopIndex(index - fullyVisibleCount + 1);
        // Rounding to a grid row can stop short. With 3 columns, 9 visible and top 0, index 13
        // asks for 5 and gets 3, showing 3 to 11; one more step gives 6 to 14. The loop ends once
        // a step no longer moves the top.
        while (index >= topIndex + fullyVisibleCount && fullyVisibleCount > 0 && before != topIndex) {
            before = topIndex;
            SetTopIndex(topIndex + (FixedRows() ? Columns() : 1));
        }
        Invalidate();
    }
}

template <class T>
void YListBoxT<T>::OnScrollBarChange(YOnNotifyParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetTopIndex(scrollBar->position);
}

template <class T>
void YListBoxT<T>::InvalidateItem(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!Valid(index))
        return;
    const YRect r = GetItemRect(index);
    if (!r.IsEmpty())
        InvalidateRect(r);
}
