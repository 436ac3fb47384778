/*
 * Places items horizontally by level, draws the rows and finds the check box or expander under a
 * point. ColumnX is the common base of the box, the text and both hit tests, so a change to it
 * moves them together. Paint walks down from the first visible item and gives the rows inside the
 * clip to DrawItem. The hit tests take the item from ItemAtY and compare x alone, so the full row
 * height counts.
 */
#pragma once

// The tree control's horizontal geometry, painting and hit tests. Included
// by YTreeControlT.h.

#include "gfx/draw/YDrawer.h"

// A shown root moves everything one indent to the right. With leftMargin 4, indent 16 and level 1,
// the column is 20 pixels in when the root is hidden and 36 when it is shown.
template <class T>
int32 YTreeControlT<T>::ColumnX(T* item) {
    const int32 shown = HasOption(YTreeOptions::ShowRoot) ? 1 : 0;
    return clientRect.left + leftMargin + (Traits::Level(item) + shown) * indent;
}

// y is the row's top measured from the client top. For a row of 20 and a box of 13 the box starts
// 10 - 6 = 4 pixels down and ends at 16, inclusive.
template <class T>
YRect YTreeControlT<T>::GetCheckBoxRect(T* item, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 left = ColumnX(item);
    const int32 top = clientRect.top + y + RowHeight() / 2 - checkBoxSize / 2;
    return YRect{left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

template <class T>
T* YTreeControlT<T>::HitCheckBox(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (root == nullptr || !HasOption(YTreeOptions::ItemChecks))
        return nullptr;
    T* item = ItemAtY(y);
    if (item == nullptr || (FlagsOf(item) & YTreeItemFlags::HasCheckBox) == 0)
        return nullptr;
    const int32 left = ColumnX(item);
    // One pixel wider than the drawn box.
    return x >= left && x <= left + checkBoxSize ? item : nullptr;
}

// A disabled item's box still takes the click, though ToggleCheck leaves it unchanged. The lock
// spans both steps, so the item hit is the one toggled.
template <class T>
bool YTreeControlT<T>::ClickCheckBox(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    T* item = HitCheckBox(x, y);
    if (item == nullptr)
        return false;
    ToggleCheck(item);
    return true;
}

template <class T>
T* YTreeControlT<T>::HitExpander(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (root == nullptr)
        return nullptr;
    T* item = ItemAtY(y);
    if (item == nullptr || !HasChildren(item))
        return nullptr;
    // The expander's range is the indent step left of the column: with the column at 40 and indent
    // 16, x from 24 to 40.
    const int32 left = ColumnX(item) - indent;
    return x >= left && x <= left + indent ? item : nullptr;
}

template <class T>
bool YTreeControlT<T>::ClickExpander(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    T* item = HitExpander(x, y);
    if (item == nullptr)
        return false;
    ToggleOpen(item);
    return true;
}

template <class T>
int32 YTreeControlT<T>::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    if (HitCheckBox(x, y) != nullptr || HitExpander(x, y) != nullptr)
        return YStdCursor::Link;
    return YControl::GetCursorAt(x, y, cursorOut);
}

template <class T>
void YTreeControlT<T>::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (root == nullptr)
        return;
    const YRowControlHelpers::ClipRestore restore(drawer);
    const YRect area = YRowControlHelpers::Intersect(clientRect, restore.Saved());
    const int32 h = RowHeight();
    // Rows are numbered from the first visible one: a clip from 45 to 79 pixels down with rows of
    // 20 gives 2 to 3. Earlier rows are still walked, since an item is reached only through the
    // one before it.
    const int32 first = (area.top - clientRect.top) / h;
    const int32 last = (area.bottom - clientRect.top) / h;
    int32 row = 0;
    for (T* p = GetFirstVisible(); p != nullptr && row <= last; p = GetNextItem(p), ++row) {
        if (row < first)
            continue;
        const int32 top = clientRect.top + row * h;
        const YRect r = {clientRect.left, top, clientRect.right, top + h - 1};
        const YRect clip = YRowControlHelpers::Intersect(r, area);
        if (clip.IsEmpty())
            continue;
        drawer->SetClipRect(clip);
        DrawItem(drawer, YRect{r.left + 2, r.top, r.right - 2, r.bottom}, clientRect, p);
    }
}

template <class T>
void YTreeControlT<T>::DrawItem(YDrawer* drawer, const YRect& rect, const YRect& client, T* item) {
    YStyle* s = GetEffectiveStyle();
    const uint8 own = FlagsOf(item);
    const bool enabled = (own & YTreeItemFlags::Enabled) != 0, isCurrent = item == current;
    uint32 state = GetDrawState();
    if (!enabled)
        state &= ~1u;
    const YRowControlHelpers::DrawStateRestore restore(drawer);
    drawer->SetDrawState(uint8(state));
    // A disabled current item does not get the Selected flag, but the style still receives
    // isCurrent.
    const uint8 f = enabled && isCurrent ? uint8(own | YTreeItemFlags::Selected) : own;
    if (s != nullptr)
        s->DrawListItem(this, drawer, rect, f, isCurrent);

    const int32 column = ColumnX(item);
    const bool box = HasOption(YTreeOptions::ItemChecks) && (own & YTreeItemFlags::HasCheckBox) != 0;
    YRect boxRect = {0, 0, -1, -1};
    int32 textLeft = column;
    if (box) {
        boxRect = GetCheckBoxRect(item, rect.top - client.top);
        textLeft = boxRect.right + checkBoxGap;
    }

    if (drawLines != 0 && s != nullptr) {
        int32 x = LineX(item);
        const int32 c = (rect.top + rect.bottom) / 2;
        // For a last sibling the vertical line ends at the row's centre; otherwise it runs on
        // towards the next one.
        s->DrawTreeLine(this, drawer, x, rect.top, x, Traits::Next(item) != nullptr ? rect.bottom : c);
        s->DrawTreeLine(this, drawer, x, c, column - lineGap, c);
        if (HasChildren(item)) {
            const int32 half = expanderSize / 2;
            const YRect expander = {x - half, c - half, x - half + expanderSize, c - half + expanderSize};
            s->DrawTreeExpander(this, drawer, expander, x, c, IsOpen(item));
        }
        // An ancestor with a later sibling needs its line carried through this row. A hidden root
        // has no column, so the climb stops before it.
        T* stop = HasOption(YTreeOptions::ShowRoot) ? nullptr : root;
        for (T* a = Traits::Parent(item); a != nullptr && a != stop; a = Traits::Parent(a)) {
            x -= indent;
            if (Traits::Next(a) != nullptr)
                s->DrawTreeLine(this, drawer, x, rect.top, x, rect.bottom);
        }
    }

    // Hold releases the content however the block is left, also when Draw throws.
    if (YSharedContent* content = Traits::RowContent(item, this)) {
        struct Hold {
            YSharedContent* content;
            ~Hold() { YSharedContent::Release(content); }
        } hold{content};
        // The content is drawn with the row's own state, whatever the style calls left set; the
        // check box then gets the earlier state back.
        const uint8 before = drawer->GetDrawState();
        drawer->SetDrawState(uint8(state));
        content->data.Draw(content, *drawer, textLeft, rect.top, rect.right, rect.bottom);
        drawer->SetDrawState(before);
    }
    if (box && s != nullptr)
        s->DrawItemCheckBox(this, drawer, f, boxRect);
}
