/*
 * Places the rows, draws them and finds the row at a point. UpdateLayout brings the indexes back
 * into the list, settles the columns and calls LayoutRows, which counts the visible rows and sets
 * the scroll bar. GetItemRect, HitTest and Paint build on the resulting topIndex and visibleCount,
 * so the layout has to run again after the items, the client area or the row height change. Fixed
 * rows are placed by arithmetic, variable rows by measuring one after another. Rectangles include
 * their right and bottom pixels, hence the + 1 and - 1.
 */
#pragma once

// The list box's row layout, drawing and hit testing. Included by
// YListBoxT.h.

#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"

template <class T>
int32 YListBoxT<T>::RowHeight() {
    int32 r = itemHeight;
    if (!HasOption(YListBoxFlags::PixelItemHeight)) {
        YStyle* s = GetEffectiveStyle();
        if (s != nullptr)
            r = s->ScaleY(itemHeight);
    }
    // LayoutRows and HitTest divide by the result, so a height scaled down to 0 must still give 1.
    return r > 1 ? r : 1;
}

template <class T>
int32 YListBoxT<T>::CheckBoxSize() {
    YStyle* s = GetEffectiveStyle();
    return s != nullptr ? s->GetMetric(YStdMetric::ListBoxItemCheckBoxSize) : 0;
}

template <class T>
void YListBoxT<T>::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    width = Columns() * (CheckBoxSize() + 2 * itemMargin);
    height = FixedRows() ? RowHeight() * minVisibleRows : 0;
}

template <class T>
void YListBoxT<T>::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::UpdateClientArea();
    UpdateLayout();
}

template <class T>
void YListBoxT<T>::UpdateLayout() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (items == nullptr) {
        scrollBar->SetRange(0, 0, 0, 1, false);
        current = anchor = topIndex = 0;
        Invalidate();
        return;
    }
    const int32 n = Count();
    // Removing items may leave the indexes past the end: all three come
    // back inside the list.
    if (current < 0) {
        current = 0;
    } else if (current >= n) {
        current = n - 1;
    } else if (HasOption(YListBoxFlags::EnabledItemsOnly)) {
        // The search goes forward from current only; when no enabled row follows, the last row is
        // taken even if it is disabled.
        int32 i = current;
        while (i < n && (FlagsOf(i) & YListItemFlags::Enabled) == 0)
            ++i;
        current = i < n ? i : n - 1;
    }
    // In an empty list the steps above leave -1, which becomes 0 all the same, so a current of 0
    // does not prove that a row exists.
    if (current < 0)
        current = 0;
    if (anchor >= n)
        anchor = n - 1;
    if (anchor < 0)
        anchor = 0;
    const int32 w = clientRect.right - clientRect.left + 1;
    // Either the count follows from the width or the width from the count: 205 pixels hold 2
    // columns of 100, or are split into 3 columns of 68.
    if (HasOption(YListBoxFlags::ComputeColumnCount)) {
        columnCount = w / ColumnPixels();
        if (columnCount < 1)
            columnCount = 1;
    } else {
        columnWidth = w / Columns();
        if (columnWidth < 1)
            columnWidth = 1;
    }
    LayoutRows();
    if (HasOption(YListBoxFlags::MultiSelect) && GetFirstSelected() == -1)
        SetItemSelected(current, true, false);
    Invalidate();
}

// Stacks rows from start, column by column. A row that does not fit starts the next column; in the
// last column it is counted as visible but not as whole, and ends the walk. With an area 100 high,
// two columns and rows of 60, row 0 takes the first column, row 1 the second and row 2 is cut:
// visible 3, fully 2.
template <class T>
typename YListBoxT<T>::Walk YListBoxT<T>::WalkColumns(int32 start, int32 stopAt, YRect* found) {
    Walk walk;
    const int32 n = Count(), c = Columns();
    int32 i = start;
    for (int32 column = 0; column < c && !walk.stopped; ++column) {
        int32 y = clientRect.top;
        const int32 left = clientRect.left + column * ColumnPixels();
        while (i < n) {
            const int32 h = MeasureItemHeight(i);
            const int32 b = y + h - 1;
            if (column < c - 1 && b > clientRect.bottom)
                break;
            // Tested before the row is counted. A row the walk does not reach leaves found
            // untouched, which GetItemRect relies on for its empty result.
            if (i == stopAt && found != nullptr) {
                *found = YRect{left, y, left + ColumnPixels() - 1, y + h - 1};
                walk.stopped = true;
                break;
            }
            ++walk.visible;
            ++i;
            if (b > clientRect.bottom) {
                walk.stopped = true;
                break;
            }
            ++walk.fully;
            y = b + 1;
        }
        walk.end = y;
    }
    walk.next = i;
    return walk;
}

template <class T>
void YListBoxT<T>::LayoutRows() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 n = Count();
    if (n == 0) {
        visibleCount = fullyVisibleCount = 0;
        topIndex = 0;
        scrollBar->SetRange(0, 0, 0, 1, false);
        return;
    }
    const int32 h = clientRect.bottom - clientRect.top + 1;
    const int32 c = Columns();
    if (FixedRows()) {
        const int32 r = RowHeight();
        // An area 100 high with rows of 24 and 2 columns has 4 whole rows, so 8 items are whole,
        // and the 4 pixels left show 2 more in part: visibleCount is 10.
        visibleRows = h > 0 ? h / r : 0;
        fullyVisibleCount = visibleRows * c;
        visibleCount = fullyVisibleCount + (h > 0 && h % r != 0 ? c : 0);
        const int32 last = c <= 1 ? n - 1 : c * ((c + n - 1) / c);
        scrollBar->SetRange(0, last, topIndex, fullyVisibleCount, false);
    } else {
        Walk walk = WalkColumns(topIndex, -1, nullptr);
        visibleCount = walk.visible;
        fullyVisibleCount = walk.fully;
        if (walk.next >= n && topIndex > 0) {
            // Everything from topIndex on is shown: pull the view up so
            // that no room is left below the last item.
            if (c == 1) {
                if (!walk.stopped) {
                    // Heights of the rows above are added while they still fit: with the area
                    // ending at 99 and end at 70, a row of 20 is pulled in (90), the next of 20 is
                    // not (110).
                    int32 end = walk.end;
                    for (int32 k = topIndex - 1; k >= 0; --k) {
                        end += MeasureItemHeight(k);
                        if (end - 1 > clientRect.bottom)
                            break;
                        topIndex = k;
                        ++visibleCount;
                        ++fullyVisibleCount;
                    }
                }
            } else {
                // An earlier start moves the column breaks, so each candidate is walked afresh and
                // taken only while the rows from it to the last are shown whole.
                for (int32 s = topIndex - 1; s >= 0; --s) {
                    Walk from = WalkColumns(s, -1, nullptr);
                    if (from.fully != n - s)
                        break;
                    topIndex = s;
                    visibleCount = from.visible;
                    fullyVisibleCount = from.fully;
                }
            }
        }
        // A single row taller than the area still counts as a page of one.
        if (fullyVisibleCount < 1)
            fullyVisibleCount = 1;
        if (visibleCount < fullyVisibleCount)
            visibleCount = fullyVisibleCount;
        scrollBar->SetRange(0, n - 1, topIndex, fullyVisibleCount, false);
    }
    topIndex = scrollBar->position;
}

// A call that gets as far as measuring makes a drawer and acquires the content, so a loop over
// rows repeats that work. Give and Hold hand both back on the way out, the content before the
// drawer. Without a style, a drawer or a content the height is 1, which keeps the divisions in
// HitTest possible.
template <class T>
int32 YListBoxT<T>::MeasureItemHeight(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!Valid(index))
        return 1;
    int32 w = clientRect.right - clientRect.left + 1;
    if (ShowsCheckBox(index))
        w -= CheckBoxSize() + 2 * itemMargin;
    YStyle* s = GetEffectiveStyle();
    YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    YDrawer* drawer = renderer != nullptr ? renderer->CreateDrawer(this) : nullptr;
    if (drawer == nullptr)
        return 1;
    struct Give {
        YRenderer* renderer;
        YControl* control;
        YDrawer* drawer;
        ~Give() { renderer->DeleteDrawer(control, drawer); }
    } give{renderer, this, drawer};
    YSharedContent* content = AcquireContent(index, false);
    if (content == nullptr)
        return 1;
    struct Hold {
        YSharedContent* content;
        ~Hold() { YSharedContent::Release(content); }
    } hold{content};
    const int32 h = w >= 1 ? content->data.ComputeHeightForWidth(content, *drawer, w, nullptr)
                           : content->data.ComputeMinimalHeight(content, *drawer);
    // A row has at least one pixel: the hit test divides by it.
    return h > 1 ? h : 1;
}

template <class T>
YRect YListBoxT<T>::GetItemRect(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (Count() == 0 || index < topIndex || index >= topIndex + visibleCount)
        return YRowControlHelpers::kEmpty;
    if (FixedRows()) {
        if (visibleRows == 0)
            return YRowControlHelpers::kEmpty;
        const int32 k = index - topIndex, c = Columns(), r = RowHeight();
        const int32 left = clientRect.left + (k % c) * ColumnPixels();
        const int32 top = clientRect.top + r * (k / c);
        return YRect{left, top, left + ColumnPixels() - 1, top + r - 1};
    }
    YRect found = YRowControlHelpers::kEmpty;
    WalkColumns(topIndex, index, &found);
    return found;
}

template <class T>
YRect YListBoxT<T>::GetCheckBoxRect(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YRect r = GetItemRect(index);
    if (r.IsEmpty())
        return r;
    const int32 s = CheckBoxSize();
    const int32 h = FixedRows() ? RowHeight() : MeasureItemHeight(index);
    // A box of 13 in a row of 24 starts 12 - 6 = 6 pixels down. Callers test ShowsCheckBox
    // themselves, as a row without a box gets a rectangle here too.
    const int32 left = r.left + itemMargin;
    const int32 top = r.top + h / 2 - s / 2;
    return YRect{left, top, left + s - 1, top + s - 1};
}

template <class T>
int32 YListBoxT<T>::HitTest(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 n = Count();
    if (n == 0)
        return -1;
    const int32 c = Columns();
    int32 col = (x - clientRect.left) / ColumnPixels();
    col = col < 0 ? 0 : (col > c - 1 ? c - 1 : col);
    const int32 dy = y - clientRect.top;
    const int32 h = clientRect.bottom - clientRect.top + 1;
    int64 result;
    if (FixedRows()) {
        // Column 1 and dy 50 with rows of 24, 3 columns and topIndex 6 give 1 + 2 * 3 + 6 = 13. A
        // dy of -30 divides to -1, so a drag above the area reaches earlier rows.
        result = int64(col) + int64(dy / RowHeight()) * c + topIndex;
    } else if (dy < 0) {
        result = topIndex + dy / MeasureItemHeight(topIndex);
    } else if (dy > h - 1) {
        result = int64(topIndex) + visibleCount + (dy - (h - 1)) / MeasureItemHeight(topIndex);
    } else {
        int32 i = topIndex;
        result = -1;
        for (int32 column = 0; column <= col && result < 0; ++column) {
            int32 sum = 0;
            while (i < n) {
                const int32 ih = MeasureItemHeight(i);
                if (sum + ih - 1 > h - 1)
                    break;
                sum += ih;
                if (column == col && dy < sum) {
                    result = i;
                    break;
                }
                ++i;
                if (sum >= h - 1)
                    break;
            }
        }
        if (result < 0)
            result = int64(i) + (col == c - 1 ? 1 : 0);
    }
    return int32(result < 0 ? 0 : (result > n - 1 ? n - 1 : result));
}

// --- Drawing ---------------------------------------------------------------------

template <class T>
void YListBoxT<T>::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (items == nullptr)
        return;
    const YRowControlHelpers::ClipRestore restore(drawer);
    const YRect visible = YRowControlHelpers::Intersect(restore.Saved(), clientRect);
    const int32 n = Count();
    for (int32 i = topIndex, handled = 0; handled < visibleCount && i < n; ++i, ++handled) {
        const YRect r = GetItemRect(i);
        if (r.top > clientRect.bottom)
            break;
        const YRect clip = YRowControlHelpers::Intersect(r, visible);
        if (clip.IsEmpty())
            continue;
        // Each row is clipped to its own rectangle, so a long content cannot paint over its
        // neighbours; restore puts the old clip back at the end.
        drawer->SetClipRect(clip);
        DrawItem(drawer, r, i);
    }
}

template <class T>
void YListBoxT<T>::DrawItem(YDrawer* drawer, const YRect& rect, int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YStyle* s = GetEffectiveStyle();
    // This is a copy: the Selected bit added for the current row of a single-select list affects
    // the drawing and is not stored.
    uint8 f = FlagsOf(index);
    const bool isCurrent = index == current;
    if (isCurrent && !HasOption(YListBoxFlags::MultiSelect))
        f |= YListItemFlags::Selected;
    uint32 state = GetDrawState();
    if ((f & YListItemFlags::Enabled) == 0)
        state &= ~1u;
    const YRowControlHelpers::DrawStateRestore restore(drawer);
    drawer->SetDrawState(uint8(state));
    int32 left = rect.left;
    if (s != nullptr)
        s->DrawListItem(this, drawer, rect, f, isCurrent);
    if (ShowsCheckBox(index)) {
        const YRect box = GetCheckBoxRect(index);
        left = box.right + itemMargin;
        if (s != nullptr)
            s->DrawItemCheckBox(this, drawer, f, box);
    }
    YSharedContent* content = AcquireContent(index, (f & YListItemFlags::Selected) != 0);
    if (content == nullptr)
        return;
    // AcquireContent handed over one count, which is given back after the drawing, also when that
    // throws.
    struct Hold {
        YSharedContent* content;
        ~Hold() { YSharedContent::Release(content); }
    } hold{content};
    DrawItemContent(drawer, content, YRect{left, rect.top, rect.right, rect.bottom}, state, index);
}

template <class T>
void YListBoxT<T>::DrawItemContent(YDrawer* drawer, YSharedContent* content, const YRect& rect, uint32 drawState,
                                   int32) {
    const YRowControlHelpers::DrawStateRestore restore(drawer);
    drawer->SetDrawState(uint8(drawState));
    content->data.Draw(content, *drawer, rect.left + 2, rect.top, rect.right - 2, rect.bottom);
}
