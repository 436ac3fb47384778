/*
 * Maps displayed items to pixel rows and keeps the scroll position in step with them. The shared
 * state is firstVisible, the item on the top row, and the figures UpdateLayout caches:
 * visibleRows, displayedCount, firstVisibleIndex and rowsFromFirstVisible. Scroll requests, the
 * scroll bar's included, go through SetFirstVisible, whose Redraw runs UpdateLayout to count again
 * and set the bar's range. After a change of rows the cached figures hold only once that has run.
 */
#pragma once

// The tree control's rows, scrolling and scroll bar. Included by
// YTreeControlT.h.

#include <climits>

template <class T>
int32 YTreeControlT<T>::RowHeight() {
    YStyle* s = GetEffectiveStyle();
    const int32 r = s != nullptr ? s->ScaleY(itemHeight) : itemHeight;
    // The rows divide by it: an item height of 0 or below, or one the
    // scale truncates to 0, gives rows of one pixel.
    return r > 1 ? r : 1;
}

template <class T>
void YTreeControlT<T>::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    width = 0;
    height = RowHeight() * minVisibleRows;
}

template <class T>
void YTreeControlT<T>::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::UpdateClientArea();
    UpdateLayout();
}

template <class T>
void YTreeControlT<T>::Redraw() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    UpdateLayout();
    Invalidate();
}

// Counts whole rows: a height of 110 with rows of 20 gives 5, and the last 10 pixels show part of
// a sixth.
template <class T>
int32 YTreeControlT<T>::GetVisibleRowCount() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 h = ClientHeight();
    return h > 0 ? h / RowHeight() : 0;
}

// Counts the rows and, in the same walk, the index of firstVisible and the rows from it down,
// itself included. With 10 items, firstVisible at index 7 and visibleRows 5, it returns 10 and
// leaves firstVisibleIndex 7 and rowsFromFirstVisible 3.
template <class T>
int32 YTreeControlT<T>::CountDisplayed() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (root == nullptr)
        return 0;
    firstVisibleIndex = 0;
    // Stays far below zero if firstVisible is not met in the walk.
    rowsFromFirstVisible = INT_MIN;
    int32 n = 0;
    for (T* p = GetFirstItem(); p != nullptr; p = GetNextItem(p), ++n) {
        if (p == firstVisible) {
            firstVisibleIndex = n;
            rowsFromFirstVisible = 0;
        }
        ++rowsFromFirstVisible;
    }
    if (rowsFromFirstVisible > visibleRows)
        rowsFromFirstVisible = visibleRows;
    return n;
}

// Moves firstVisible up while the bottom of the view would stay empty: with 5 rows and 3 counted
// it goes back 2 items, from index 7 to 5. True means it moved, so UpdateLayout must count again.
template <class T>
bool YTreeControlT<T>::FillView() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (ClientHeight() <= 0 || root == nullptr || firstVisible == nullptr)
        return false;
    // RepairFirstVisible keeps FirstVisible displayed, so it was counted;
    // a wider type keeps the difference exact even if it was not.
    const int64 d = int64(visibleRows) - int64(rowsFromFirstVisible);
    bool moved = false;
    for (int64 i = 0; i < d; ++i) {
        T* p = GetPreviousItem(firstVisible);
        if (p == nullptr || IsHiddenRoot(p))
            break;
        firstVisible = p;
        moved = true;
    }
    return moved;
}

// Climbs from a hidden firstVisible to its nearest displayed ancestor. If there is none the result
// is null, and GetFirstVisible later picks the first item.
template <class T>
void YTreeControlT<T>::RepairFirstVisible() {
    if (firstVisible == nullptr || IsDisplayed(firstVisible))
        return;
    T* p = firstVisible;
    while (p != nullptr && !IsDisplayed(p))
        p = Traits::Parent(p);
    firstVisible = p;
}

template <class T>
void YTreeControlT<T>::UpdateLayout() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (ClientHeight() <= 0)
        return;
    bool chosen = false;
    // A tree without a selection gets its first item, and no OnSelect is posted for it.
    if (current == nullptr) {
        current = GetFirstItem();
        chosen = true;
    }
    RepairFirstVisible();
    do {
        visibleRows = GetVisibleRowCount();
        if (visibleRows == 0)
            return;
        displayedCount = CountDisplayed();
    } while (FillView());
    // This can re-enter UpdateLayout through SetFirstVisible and Redraw; the scroll bar below then
    // takes the fields as the inner run left them.
    if (chosen || !HasFlag(Flag::ClientAreaComputed))
        EnsureVisible(current);
    scrollBar->SetRange(0, displayedCount - 1, firstVisibleIndex, visibleRows, false);
}

template <class T>
T* YTreeControlT<T>::GetFirstVisible() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (firstVisible == nullptr && root != nullptr)
        firstVisible = GetFirstItem();
    return firstVisible;
}

template <class T>
void YTreeControlT<T>::SetFirstVisible(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (ClientHeight() <= 0 || item == nullptr || item == GetFirstVisible() || IsHiddenRoot(item))
        return;
    firstVisible = item;
    // Must come before Redraw: with an ancestor closed, RepairFirstVisible would put that ancestor
    // on top instead.
    OpenAncestors(item, true);
    Redraw();
    Post(OnScroll);
}

// Scrolls no further than needed. An item above the view, or hidden and so at index -1, becomes
// the top row. One below it ends on the last whole row: with firstVisibleIndex 4, visibleRows 5
// and index 11, a is 7, the top moves 3 items to index 7, and 7 to 11 show.
template <class T>
void YTreeControlT<T>::EnsureVisible(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (item == nullptr)
        return;
    const int32 index = GetDisplayIndex(item);
    const int64 a = index < 0 ? -1 : int64(index) - firstVisibleIndex;
    if (a < 0) {
        SetFirstVisible(item);
    } else if (a >= visibleRows) {
        T* p = GetFirstVisible();
        for (int64 i = 0; i < a - visibleRows + 1; ++i) {
            T* n = GetNextItem(p);
            if (n == nullptr)
                break;
            p = n;
        }
        SetFirstVisible(p);
    }
}

template <class T>
void YTreeControlT<T>::Page(bool down) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (root == nullptr || current == nullptr)
        return;
    InvalidateItem(current);
    for (int32 i = 0; i < visibleRows; ++i) {
        T* n = down ? GetNextItem(current) : ItemAbove(current);
        if (n == nullptr)
            break;
        current = n;
    }
    InvalidateItem(current);
    EnsureVisible(current);
    Post(OnSelect);
}

template <class T>
void YTreeControlT<T>::PageUp() {
    Page(false);
}

template <class T>
void YTreeControlT<T>::PageDown() {
    Page(true);
}

template <class T>
void YTreeControlT<T>::OnScrollBarChange(YOnNotifyParams*) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (T* item = GetItemAtIndex(scrollBar->position))
        SetFirstVisible(item);
}

template <class T>
int32 YTreeControlT<T>::GetVisibleIndex(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (item == nullptr)
        return -1;
    T* p = GetFirstVisible();
    // The bound is inclusive so that a partly shown bottom row is found and can be repainted.
    for (int32 i = 0; i <= visibleRows && p != nullptr; ++i, p = GetNextItem(p)) {
        if (p == item)
            return i;
    }
    return -1;
}

// Returns the row, or -1 with rect left untouched. Edges are inclusive: row 2 at a height of 20
// spans 40 to 59 below the client top.
template <class T>
int32 YTreeControlT<T>::GetItemRect(T* item, YRect& rect) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 index = GetVisibleIndex(item);
    if (index >= 0) {
        const int32 h = RowHeight();
        const int32 top = clientRect.top + index * h;
        rect = YRect{clientRect.left, top, clientRect.right, top + h - 1};
    }
    return index;
}

template <class T>
void YTreeControlT<T>::InvalidateItem(T* item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YRect r;
    if (GetItemRect(item, r) >= 0)
        InvalidateRect(r);
}

template <class T>
T* YTreeControlT<T>::ItemAtY(int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 row = (y - clientRect.top) / RowHeight();
    T* p = GetFirstVisible();
    for (int32 i = 0; i < row && p != nullptr; ++i)
        p = GetNextItem(p);
    return p;
}
