/*
 * Divides an area into a grid of child controls and lets the user move the boundaries between
 * columns and rows. One list of sizes per axis is shared by layout, painting, hit testing,
 * dragging and saved state. A layout refreshes the minima, fits the sizes to the client area and
 * then places the controls. A press on a separator stores its index and grab offset, moves rewrite
 * the two neighbouring sizes and ask for a new layout, and the release clears the indices. The
 * cell count has to be set before controls are assigned, because assignments outside the grid are
 * ignored.
 */
#include "gui/widgets/YSplitter.h"

#include <algorithm>
#include <cstdlib>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"

using Message = YControlMessage;
using Flag = YControl::Flag;

namespace {

// "row{0}" and "columns{0}": the plural belongs to the saved name.
YString SizeKey(const char* prefix, int32 index) { return YString(prefix) + YString::FromInt64(index, 10, 0, ' '); }

// The first pixel of separator index (control coordinates along the axis).
int32 SeparatorStart(const YSplitter::SizeList& list, int32 origin, int32 thickness, int32 index) {
    // With origin 0, thickness 4 and sizes 100 and 50, separator 0 starts at 100 and separator 1
    // at 100 + 4 + 50 = 154.
    int32 start = origin + int32(list[0].size);
    for (int32 i = 1; i <= index; ++i)
        start += thickness + int32(list[i].size);
    return start;
}

// The separator holding p, -1 for none; offset: p from its first pixel.
int32 FindSeparator(const YSplitter::SizeList& list, int32 origin, int32 thickness, int32 p, int32& offset) {
    // The last entry has no separator after it, so an empty or single-entry list gives -1. On a
    // miss the caller's offset is left untouched.
    for (int32 i = 0; i + 1 < int32(list.size()); ++i) {
        const int32 start = SeparatorStart(list, origin, thickness, i);
        // Both ends count: a separator starting at 100 with thickness 4 holds 100 to 103.
        if (p >= start && p <= start + thickness - 1) {
            offset = p - start;
            return i;
        }
    }
    return -1;
}

// ExportHelp passes the number of these lines as a literal 2, so a line added here needs that
// count changed too.
const char* const kHelpLines[] = {
    "<control>Drag a separator</control> to resize a row or column.",
    "<control>Drag a crossing of two separators</control> to resize all affected rows and columns.",
};

}  // namespace

// The grid starts without cells, and layout places nothing until SetCellCount has run. An unframed
// splitter drops its background here, but LoadFromXml can replace that choice.
YSplitter::YSplitter(YControl* parent, const YString& id, bool framed) : YPanel(parent, id, framed) {
    if (!framed)
        controltype = YControlType::NoBackground;
    SetFlag(Flag::HighlightOnHover, true);
    SetFlag(Flag::HelpFromSubtree, true);
    UpdateStyleSize();
}

int32 YSplitter::ColumnSeparatorWidth() { return GetEffectiveStyle()->GetMetric(YStdMetric::VSplitterSize); }

int32 YSplitter::RowSeparatorHeight() { return GetEffectiveStyle()->GetMetric(YStdMetric::HSplitterSize); }

// Cells and sizes inside both the old and the new grid keep their values. Shrinking forgets the
// cells past the new edge without deleting their controls.
void YSplitter::SetCellCount(int32 columns, int32 rows) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    Cells.resize(size_t(rows));
    for (auto& row : Cells)
        row.resize(size_t(columns));
    ColumnCount = columns;
    RowCount = rows;
    RowSizes.resize(size_t(rows));
    ColumnSizes.resize(size_t(columns));
    if (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::Shown))
        RecalculateLayout();
}

void YSplitter::SetControl(int32 column, int32 row, YControl* control) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (column < 0 || column >= ColumnCount || row < 0 || row >= RowCount)
        return;
    Cell& cell = Cells[size_t(row)][size_t(column)];
    cell.control = control;
    if (control == nullptr) {
        // An empty cell still counts as one pixel each way, and the sizes of its column and row
        // stay as they were.
        cell.minWidth = cell.minHeight = 1;
        return;
    }
    control->ComputeMinimalSize();
    control->GetMinimalSize(cell.minWidth, cell.minHeight);
    // The weight belongs to the whole column or row, so the control assigned last decides: ratios
    // 100 and then 50 in one column leave 50.
    ColumnSizes[size_t(column)].size = double(control->layoutratiox);
    RowSizes[size_t(row)].size = double(control->layoutratioy);
}

// Works from the minima that SetControl stored and does not ask the controls again. Cell minima of
// 30 and 50 give 51, and a column of empty cells gives 2.
void YSplitter::ComputeCellMaxima() {
    for (int32 r = 0; r < RowCount; ++r) {
        int32 most = 0;
        for (const Cell& cell : Cells[size_t(r)])
            most = std::max(most, cell.minHeight);
        RowSizes[size_t(r)].minimum = most + 1;
    }
    for (int32 c = 0; c < ColumnCount; ++c) {
        int32 most = 0;
        for (int32 r = 0; r < RowCount; ++r)
            most = std::max(most, Cells[size_t(r)][size_t(c)].minWidth);
        ColumnSizes[size_t(c)].minimum = most + 1;
    }
}

void YSplitter::GetMinimalContentSize(int32& width, int32& height) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::GetMinimalContentSize(width, height);
    // The sums below need fresh minima. Three columns with minima 51, 31 and 21 and 4-pixel
    // separators need 2 * 4 + 103 = 111 pixels, unless the panel itself asks for more.
    ComputeCellMaxima();
    int32 w = ColumnSeparatorWidth() * std::max(ColumnCount - 1, 0);
    for (const Size& s : ColumnSizes)
        w += s.minimum;
    int32 h = RowSeparatorHeight() * std::max(RowCount - 1, 0);
    for (const Size& s : RowSizes)
        h += s.minimum;
    width = std::max(width, w);
    height = std::max(height, h);
}

uint8 YSplitter::GetResizableDirections() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Value 1 stands for width and 2 for height. One visible control with a positive ratio is
    // enough for its direction, so a grid without visible controls gives 0.
    uint8 result = 0;
    for (const auto& row : Cells)
        for (const Cell& cell : row)
            if (cell.control != nullptr && cell.control->HasFlag(Flag::Visible))
                result = uint8(result | (cell.control->layoutratiox > 0 ? 1 : 0) |
                               (cell.control->layoutratioy > 0 ? 2 : 0));
    return result;
}

void YSplitter::DistributeSizes(SizeList& list, int32 available) {
    // Counting entries below 1 as 1 keeps the sum of a non-empty list positive, so the division
    // below has no zero divisor.
    double sum = 0.0;
    for (const Size& s : list)
        sum += std::max(1.0, s.size);
    const double a = double(std::max(available, 0));
    // Sizes 100, 100 and 200 scaled to 800 become 200, 200 and 400. A scaled size is at least 1,
    // even when nothing is available.
    if (sum != a)
        for (Size& s : list)
            s.size = std::max(1.0, std::min(a, a * s.size / sum));
    // The cut to whole pixels ignores a shortfall of less than one. As ComputeCellMaxima adds 1 to
    // the largest cell minimum, such an entry still covers its cells.
    int64 deficit = 0, spare = 0;
    for (const Size& s : list) {
        const int64 surplus = int64(s.size - double(s.minimum));
        if (surplus < 0)
            deficit -= surplus;
        else
            spare += surplus;
    }
    // If the spare pixels cannot cover the shortage, the proportional sizes stand and some entries
    // remain under their minimum.
    if (deficit == 0 || spare < deficit)
        return;
    int64 needed = deficit;
    // Sizes 200, 200 and 400 with minima 250, 50 and 50 lack 50 pixels: the first rises to 250,
    // the second gives 50 and ends at 150, the third keeps 400, and the total stays 800.
    for (Size& s : list) {
        const int64 surplus = int64(s.size - double(s.minimum));
        if (surplus < 0) {
            s.size = double(s.minimum);
        } else {
            const int64 given = std::min(surplus, needed);
            s.size -= double(given);
            needed -= given;
        }
    }
}

void YSplitter::DragSeparator(int32 position, int32 index, int32 separator, SizeList& list) {
    // The last entry has no neighbour to trade pixels with, so its index is refused.
    if (index < 0 || index + 1 >= int32(list.size()))
        return;
    double before = 0.0;
    for (int32 i = 0; i < index; ++i)
        before += double(separator) + list[size_t(i)].size;
    // Taking away the earlier entries and their separators turns the wanted position into the
    // wanted length of entry index.
    const int32 wanted = int32(double(position) - before);
    const int32 total = int32(list[size_t(index)].size + list[size_t(index + 1)].size);
    // Sizes 100 and 100 with minima 31 and 51 and a wanted length of 170 give min(170, 149) = 149,
    // leaving 51. The outer max lets the first entry's minimum win when the total cannot hold
    // both.
    const int32 first =
        std::max(list[size_t(index)].minimum, std::min(wanted, total - list[size_t(index + 1)].minimum));
    list[size_t(index)].size = double(first);
    list[size_t(index + 1)].size = double(total - first);
}

void YSplitter::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::UpdateClientArea();
    if (ColumnCount == 0 || RowCount == 0)
        return;
    ComputeCellMaxima();
    const int32 sepW = ColumnSeparatorWidth();
    const int32 sepH = RowSeparatorHeight();
    const YRect c = clientRect;
    // The edges of clientRect are inclusive, hence the + 1: a client from 0 to 299 with three
    // columns and 4-pixel separators leaves 299 - 8 + 1 = 292 pixels to share.
    DistributeSizes(ColumnSizes, c.right - c.left - sepW * (ColumnCount - 1) + 1);
    DistributeSizes(RowSizes, c.bottom - c.top - sepH * (RowCount - 1) + 1);
    double x = 0.0;
    for (int32 col = 0; col < ColumnCount; ++col) {
        const double w = ColumnSizes[size_t(col)].size;
        double y = 0.0;
        for (int32 row = 0; row < RowCount; ++row) {
            const double h = RowSizes[size_t(row)].size;
            // The rectangle's edges are inclusive too: a 100-pixel column at 0 fills 0 to 99, and
            // after a 4-pixel separator the next one starts at 104.
            if (YControl* control = Cells[size_t(row)][size_t(col)].control) {
                control->PlaceInRect(YRect{c.left + int32(x), c.top + int32(y), c.left + int32(x + w - 1.0),
                                           c.top + int32(y + h - 1.0)});
            }
            y += h + double(sepH);
        }
        x += w + double(sepW);
    }
}

void YSplitter::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YStyle* style = GetEffectiveStyle();
    const YRect c = clientRect;
    const int32 sepW = ColumnSeparatorWidth();
    const int32 sepH = RowSeparatorHeight();
    int32 sum = 0;
    for (int32 i = 0; i + 1 < ColumnCount; ++i) {
        // Sizes are cut to whole pixels before summing, as in SeparatorStart. The two must agree,
        // or the bars would be drawn beside the places where they can be grabbed.
        sum += int32(ColumnSizes[size_t(i)].size);
        const int32 x = c.left + sum + i * sepW;
        style->DrawSplitterBar(this, drawer, x, c.top, x + sepW - 1, c.bottom, 2, i == DragColumn);
    }
    sum = 0;
    for (int32 j = 0; j + 1 < RowCount; ++j) {
        sum += int32(RowSizes[size_t(j)].size);
        const int32 y = c.top + sum + j * sepH;
        style->DrawSplitterBar(this, drawer, c.left, y, c.right, y + sepH - 1, 1, j == DragRow);
    }
}

// The axes are tested independently, so a crossing yields both a column and a row. With remember
// set this writes the grab offsets, which the press does under the exclusive lock it already
// holds.
void YSplitter::HitTestSeparator(int32 x, int32 y, bool remember, int32& column, int32& row) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    column = row = -1;
    const YRect c = clientRect;
    if (x < c.left || x > c.right || y < c.top || y > c.bottom)
        return;
    int32 offset = 0;
    if (ColumnCount >= 2) {
        column = FindSeparator(ColumnSizes, c.left, ColumnSeparatorWidth(), x, offset);
        if (column >= 0 && remember)
            GrabOffsetX = offset;
    }
    if (RowCount >= 2) {
        row = FindSeparator(RowSizes, c.top, RowSeparatorHeight(), y, offset);
        if (row >= 0 && remember)
            GrabOffsetY = offset;
    }
}

bool YSplitter::OnMessage(YControlMessage* m) {
    // Message positions are turned into control coordinates, the ones clientRect and the hit test
    // use.
    const int32 x = m->x - windowOffset.x;
    const int32 y = m->y - windowOffset.y;
    switch (m->kind) {
        case Message::LeftDown: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            int32 column = -1, row = -1;
            HitTestSeparator(x, y, true, column, row);
            if (column >= 0 || row >= 0) {
                DragColumn = column;
                DragRow = row;
                // Paint marks the bar whose index is being dragged, so both the press and the
                // release ask for a repaint.
                Invalidate();
            }
            return true;
        }
        case Message::MouseMove: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            if (!HasFlag(Flag::LeftPressed))
                return true;
            // Subtracting the grab offset keeps the bar from jumping to the pointer: with the
            // client at 0, a bar at 100 grabbed at 102 and moved to 112 starts at 110.
            if (DragColumn >= 0)
                DragSeparator(x - clientRect.left - GrabOffsetX, DragColumn, ColumnSeparatorWidth(), ColumnSizes);
            if (DragRow >= 0)
                DragSeparator(y - clientRect.top - GrabOffsetY, DragRow, RowSeparatorHeight(), RowSizes);
            if (DragColumn >= 0 || DragRow >= 0)
                RecalculateLayout();
            return true;
        }
        case Message::LeftUp: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            DragColumn = DragRow = -1;
            Invalidate();
            return true;
        }
        default:
            return YPanel::OnMessage(m);
    }
}

int32 YSplitter::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    int32 column = DragColumn, row = DragRow;
    // During a drag the stored indices decide the cursor, even when the pointer has left the bar.
    // Hovering passes false so that it leaves the grab offsets alone.
    if (column < 0 && row < 0)
        HitTestSeparator(x, y, false, column, row);
    if (column >= 0 && row >= 0)
        return YStdCursor::Size;
    if (column >= 0)
        return YStdCursor::ArrowLR;
    if (row >= 0)
        return YStdCursor::ArrowUD;
    return YPanel::GetCursorAt(x, y, cursorOut);
}

void YSplitter::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YPanel::ExportHelp(item);
    YWidgetHelpers::WriteControlHelp(item, "Splitter",
                                     "Splitter is typically used to subdivide an area between multiple editors. ",
                                     kHelpLines, 2);
}

void YSplitter::LoadFromXml(YXmlItem& item) {
    // The panel loads first because the cells below are filled from its children list.
    YPanel::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    int32 value = 0;
    if (YWidgetHelpers::ReadInt(item, "background", value))
        controltype = value != 0 ? YControlType::Control : YControlType::NoBackground;
    int32 columns = 1, rows = 1;
    YWidgetHelpers::ReadInt(item, "columns", columns);
    YWidgetHelpers::ReadInt(item, "rows", rows);
    SetCellCount(columns, rows);
    // Children fill the grid row by row: with two columns, children 0 and 1 take row 0, and 2 and
    // 3 take row 1. Surplus children get no cell.
    int32 next = 0;
    for (int32 r = 0; r < RowCount; ++r)
        for (int32 c = 0; c < ColumnCount; ++c)
            if (next < children.count)
                SetControl(c, r, children.items[next++]);
}

bool YSplitter::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::SaveState(item);
    for (int32 r = 0; r < RowCount; ++r)
        item.SetAttribute(SizeKey("row", r), YString::FromDouble(RowSizes[size_t(r)].size, 12));
    for (int32 c = 0; c < ColumnCount; ++c)
        item.SetAttribute(SizeKey("columns", c), YString::FromDouble(ColumnSizes[size_t(c)].size, 12));
    return true;
}

void YSplitter::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YPanel::LoadState(item);
    // The grid must already have its rows and columns, since their counts decide what is read. A
    // missing attribute falls back to the current size. DistributeSizes later treats the values as
    // proportions, so a saved 100 and 300 become 200 and 600 in 800 pixels.
    for (int32 r = 0; r < RowCount; ++r) {
        double& size = RowSizes[size_t(r)].size;
        size = YString::ToDouble(item.GetAttribute(SizeKey("row", r), YString::FromDouble(size, 6)));
    }
    for (int32 c = 0; c < ColumnCount; ++c) {
        double& size = ColumnSizes[size_t(c)].size;
        size = YString::ToDouble(item.GetAttribute(SizeKey("columns", c), YString::FromDouble(size, 6)));
    }
}
