/*
 * Keeps controls in lines of cells and places them as a table at the top of the remaining
 * rectangle. A fill position, moved by the adding and skipping methods, says where the next
 * control goes; the spans are packed into the control's layoutParameter. Measure and Place take
 * the same path: ScanLine sets the line heights, single cells set the column widths, spanning
 * controls widen their columns, weights share out the room, and FitOnlyPlasticLines derives the
 * remaining heights from the widths. Both use the height, weight and onlyPlastic of the lines as
 * scratch values, so ScanLine must run first in each pass.
 */
#include "gui/window/YLayoutGrid.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "gui/window/YControl.h"
#include "io/YXmlItem.h"

namespace {

using Flag = YControl::Flag;

bool IsVisible(const YControl* c) { return c->HasFlag(Flag::Visible); }
// A plastic control derives one extent from the other: ComputePlasticExtent(true, height) yields a
// width, ComputePlasticExtent(false, width) a height.
bool IsPlastic(const YControl* c) { return c->HasFlag(Flag::Plastic); }

// The width and height a control shows while it is placed: the collapsed
// size where that is set.
int32 ShownWidth(const YControl* c) {
    // The axes are decided separately: a collapsed control whose collapsedSize is 0 in one
    // direction keeps its normal size there.
    return c->HasFlag(Flag::Collapsed) && c->collapsedSize.x != 0 ? c->collapsedSize.x : c->sizex;
}
int32 ShownHeight(const YControl* c) {
    return c->HasFlag(Flag::Collapsed) && c->collapsedSize.y != 0 ? c->collapsedSize.y : c->sizey;
}

// amount x part / whole without overflow; nothing for a whole that is not
// positive.
int32 Portion(int32 amount, int32 part, int32 whole) {
    if (whole <= 0)
        return 0;
    // The division drops the remainder: 100 x 1 / 3 gives 33. Loops that must use up a total
    // therefore reduce both amount and whole after each share.
    return static_cast<int32>(static_cast<int64>(amount) * part / whole);
}

// Leaves value untouched when the attribute is absent.
bool ReadInt(YXmlItem& item, const char* name, int32& value) {
    if (!item.HasAttribute(YString(name)))
        return false;
    // GetCachedAttribute takes no name, so it must directly follow the HasAttribute call.
    value = static_cast<int32>(YString::ToInt64(item.GetCachedAttribute(), 10));
    return true;
}

// The row span is read back as a signed 16-bit value; this is the largest that stays positive.
constexpr int32 kMaxSpan = 0x7FFF;

// The working values of a line from its visible single-line cells: the
// tallest of them, the largest vertical weight, and whether all are plastic.
template <class HeightOf>
void ScanLine(YLayoutGrid::Line& line, int32 columns, HeightOf heightOf) {
    // A line without any counted cell keeps this 1 and height 0, so it passes for an only-plastic
    // line and takes no room.
    line.onlyPlastic = 1;
    line.height = 0;
    line.weight = 0;
    for (int32 k = 0; k < columns; ++k) {
        YControl* c = line.cells[k];
        // A control spanning several lines must not make its first line as tall as itself, so it
        // adds neither height nor weight.
        if (c == nullptr || !IsVisible(c) || YLayoutGrid::GetRowSpan(c) > 1)
            continue;
        if (!IsPlastic(c))
            line.onlyPlastic = 0;
        line.height = std::max(line.height, heightOf(c));
        line.weight = std::max(line.weight, c->layoutratioy);
    }
}

}  // namespace

YControl* YLayoutGrid::CheckedOwner(YControl* owner, int32 n) {
    // Checked before the base constructor hands the layout to its owner.
    if (n < 1 || n > kMaxColumns)
        ThrowBadColumns(n);
    return owner;
}

YLayoutGrid::YLayoutGrid(YControl* owner, int32 n, int32 lineCount) : YLayout(CheckedOwner(owner, n)), columns(n) {
    for (int32 i = 0; i < lineCount; ++i)
        lines.Add(new Line());
}

// The base destructor removes the controls with the base RemoveControl, which does not look at
// cells, so the lines can go first.
YLayoutGrid::~YLayoutGrid() { lines.Clear(); }

void YLayoutGrid::ThrowBadColumns(int32 n) {
    throw YException(YString(),
                     YFormat::Create(YTranslate(YString("Invalid number of grid columns ({0}).")))
                         .ArgInt64(n)
                         .GetResult(),
                     0);
}

// --- Cells and lines -------------------------------------------------------------

void YLayoutGrid::AddLine() {
    lines.Add(new Line());
    // The fill position jumps to the new line even from further down. With 3 lines and fillLine 5
    // after repeated NextLine calls, the new line is 3 and fillLine becomes 3, so no blank lines
    // arise in between.
    fillLine = lines.count - 1;
    fillColumn = 0;
}

void YLayoutGrid::NextCell() {
    // Skipped cells need a real line, otherwise they would not show as gaps.
    if (fillLine >= lines.count)
        AddLine();
    ++fillColumn;
    if (fillColumn >= columns) {
        // Wrapping only moves the position; the line is created by the next call that needs it.
        ++fillLine;
        fillColumn = 0;
    }
}

void YLayoutGrid::SkipCells(int32 n) {
    for (int32 i = 0; i < n; ++i)
        NextCell();
}

void YLayoutGrid::NextLine() {
    ++fillLine;
    fillColumn = 0;
}

// Null means an empty cell as well as a position outside the grid.
YControl* YLayoutGrid::GetCell(int32 column, int32 line) const {
    if (column < 0 || column >= columns || line < 0 || line >= lines.count)
        return nullptr;
    return lines.items[line]->cells[column];
}

// Uses the base removal, so no line is deleted and the caller's line references and indices stay
// valid.
void YLayoutGrid::ClearCell(Line& line, int32 column) {
    YControl* old = line.cells[column];
    if (old == nullptr)
        return;
    line.cells[column] = nullptr;
    YLayout::RemoveControl(old);
}

void YLayoutGrid::SetCell(int32 column, int32 line, YControl* control) {
    if (column < 0 || column >= columns || line < 0 || line >= lines.count)
        throw YException(YString(), YTranslate(YString("Index out of range.")), 0);
    // The grid's own removal would drop a line left empty, the very line
    // being written; the line stays for the new control.
    Line& target = *lines.items[line];
    ClearCell(target, column);
    // A null control is the way to just empty a cell.
    if (control == nullptr)
        return;
    target.cells[column] = control;
    RegisterControl(control);
    // Both spans start at 1. This overwrites earlier spans, so SetColumnSpan and SetRowSpan must
    // come after SetCell.
    control->layoutParameter = 0x00010001;
}

// The low 16 bits hold the column span, the high 16 bits the row span: 0x00020003 is 3 columns by
// 2 lines.
int32 YLayoutGrid::GetColumnSpan(const YControl* control) {
    return static_cast<int16>(static_cast<uint32>(control->layoutParameter) & 0xFFFF);
}

int32 YLayoutGrid::GetRowSpan(const YControl* control) {
    return static_cast<int16>(static_cast<uint32>(control->layoutParameter) >> 16);
}

void YLayoutGrid::SetColumnSpan(YControl* control, int32 span, bool skip) {
    // The limit is kMaxColumns, not the present column count; SpanAt cuts the span to the grid
    // when it is used.
    span = std::clamp(span, 1, kMaxColumns);
    uint32 word = static_cast<uint32>(control->layoutParameter);
    control->layoutParameter = static_cast<int32>((word & 0xFFFF0000u) | static_cast<uint32>(span));
    // The fill position already stands behind the control's own cell, so only the other span - 1
    // cells are skipped.
    if (skip)
        SkipCells(span - 1);
}

void YLayoutGrid::SetRowSpan(YControl* control, int32 span) {
    span = std::clamp(span, 1, kMaxSpan);
    uint32 word = static_cast<uint32>(control->layoutParameter);
    control->layoutParameter = static_cast<int32>((word & 0xFFFFu) | (static_cast<uint32>(span) << 16));
}

// Cuts the span at the right edge, which keeps the passes inside the widths array: a span of 3 at
// column 2 of 4 counts as 2.
int32 YLayoutGrid::SpanAt(const YControl* control, int32 k) const {
    return std::max(1, std::min(GetColumnSpan(control), columns - k));
}

void YLayoutGrid::SetColumns(int32 n) {
    if (n < 1 || n > kMaxColumns)
        ThrowBadColumns(n);
    for (Line* line : lines) {
        // Controls in the dropped columns leave the layout, and their cells are empty should the
        // grid grow again.
        for (int32 k = n; k < columns; ++k)
            ClearCell(*line, k);
    }
    columns = n;
}

void YLayoutGrid::SetRows(int32 n) {
    n = std::max(0, n);
    while (lines.count < n)
        lines.Add(new Line());
    while (lines.count > n) {
        // Controls of a dropped line would stay in the layout but be placed
        // nowhere.
        Line& last = *lines.items[lines.count - 1];
        for (int32 k = 0; k < columns; ++k)
            ClearCell(last, k);
        lines.Delete(lines.count - 1);
    }
}

void YLayoutGrid::AddControl(YControl* control) {
    // SetColumns may have left the fill column beyond the last column.
    if (fillColumn >= columns) {
        ++fillLine;
        fillColumn = 0;
    }
    if (fillLine >= lines.count)
        AddLine();
    // With a null control the cell stays empty, but the fill position still advances.
    SetCell(fillColumn, fillLine, control);
    ++fillColumn;
    if (fillColumn >= columns) {
        ++fillLine;
        fillColumn = 0;
    }
}

int32 YLayoutGrid::AddSpanning(YControl* control, int32 s) {
    // A span below 1 would leave the fill position on the control's cell.
    s = std::clamp(s, 1, columns);
    // A span is not broken across lines. With 4 columns and fill column 3, a span of 2 starts a
    // new line at the end of the grid, and the method returns 2. A return of 0 means the control
    // filled its line to the end.
    if (fillLine >= lines.count || columns - fillColumn < s)
        AddLine();
    SetCell(fillColumn, fillLine, control);
    // Must follow SetCell, which resets the spans. The skip is off because the fill column
    // advances by s below.
    SetColumnSpan(control, s, false);
    fillColumn += s;
    if (fillColumn >= columns) {
        ++fillLine;
        fillColumn = 0;
    }
    return fillColumn;
}

void YLayoutGrid::RemoveControl(YControl* control) {
    // Throws "Index out of range." for a control the layout does not hold,
    // before any cell changes.
    YLayout::RemoveControl(control);
    for (int32 i = 0; i < lines.count; ++i) {
        Line& line = *lines.items[i];
        for (int32 k = 0; k < columns; ++k) {
            if (line.cells[k] != control)
                continue;
            line.cells[k] = nullptr;
            bool empty = true;
            for (int32 c = 0; c < columns && empty; ++c)
                empty = line.cells[c] == nullptr;
            // Deleting the emptied line moves the lines below up by one, so line indices held by
            // callers change.
            if (empty) {
                lines.Delete(i);
                // Only a line above the fill position moves it; below, the fill
                // line would come to point before the lines or at a taken cell.
                if (i < fillLine)
                    --fillLine;
            }
            return;
        }
    }
}

// --- XML ---------------------------------------------------------------------------

void YLayoutGrid::LoadFromXml(YXmlItem& item) {
    YLayout::LoadFromXml(item);
    int32 value = 0;
    // An absent attribute keeps the present setting. A bad column count throws, while a negative
    // row count is taken as 0.
    if (ReadInt(item, "columns", value))
        SetColumns(value);
    if (ReadInt(item, "rows", value))
        SetRows(value);
    if (ReadInt(item, "verticalfill", value))
        verticalFill = value != 0;
}

void YLayoutGrid::LoadControlParameters(YControl* control, YXmlItem& item) {
    int32 value = 0;
    if (ReadInt(item, "hspan", value)) {
        SetColumnSpan(control, value, false);
        // Reads the span back to skip by its clamped value: "hspan" 0 is stored as 1 and skips
        // nothing, 3 skips two cells. The control must be the one just added, with the fill
        // position right behind it.
        SkipCells(GetColumnSpan(control) - 1);
    }
    if (ReadInt(item, "vspan", value))
        SetRowSpan(control, value);
}

// --- Passes ------------------------------------------------------------------------

void YLayoutGrid::DistributeSpan(int32* widths, const int32* weights, int32 k, int32 s, int32 q) {
    int32 sum = 0;
    for (int32 c = k; c < k + s; ++c) {
        sum += widths[c];
        if (weights[c] == 0)
            continue;
        if (sum >= q)
            return;
        int32 rest = q;
        int32 totalWeight = 0;
        for (int32 i = k; i < k + s; ++i) {
            if (weights[i] == 0)
                rest -= widths[i];
            totalWeight += weights[i];
        }
        for (int32 i = k; i < k + s; ++i) {
            if (weights[i] != 0)
                widths[i] = std::max(widths[i], Portion(weights[i], rest, totalWeight));
        }
        return;
    }
    if (sum >= q)
        return;
    int32 deficit = q - sum;
    int32 each = deficit / s;
    // Without weights the deficit is split evenly and the first column takes the remainder: 20 and
    // 30 for q 61 lack 11 and become 26 and 35.
    widths[k] += deficit - (s - 1) * each;
    for (int32 c = k + 1; c < k + s; ++c)
        widths[c] += each;
}

// Needs the final widths and the onlyPlastic marks of ScanLine. Mixed lines keep their height,
// since there the plastic controls follow the height set by the line.
void YLayoutGrid::FitOnlyPlasticLines(const int32* widths) {
    for (Line* line : lines) {
        if (line->onlyPlastic == 0)
            continue;
        line->height = 0;
        for (int32 k = 0; k < columns; ++k) {
            YControl* c = line->cells[k];
            if (c != nullptr && IsVisible(c) && GetRowSpan(c) <= 1 && IsPlastic(c))
                line->height = std::max(line->height, c->ComputePlasticExtent(false, widths[k]));
        }
    }
}

void YLayoutGrid::Measure(YControl*, int32& W, int32& H, int32& w, int32& h, int32& L, int32& T, int32& R,
                          int32& B, const SizeComputer& computer) {
    const int32 n = columns;
    const int32 sp = GetBorderSize(true);
    bool anyOnlyPlastic = false;
    for (Line* line : lines) {
        ScanLine(*line, n, [&computer](YControl* c) { return computer.GetHeight(c); });
        anyOnlyPlastic = anyOnlyPlastic || line->onlyPlastic != 0;
    }

    int32 widths[kMaxColumns] = {};
    int32 weights[kMaxColumns] = {};
    bool counted = false;
    for (int32 k = 0; k < n; ++k) {
        for (Line* line : lines) {
            YControl* c = line->cells[k];
            // The height of an only-plastic line depends on the widths being computed here, so it
            // cannot contribute to them.
            if (line->onlyPlastic != 0 || c == nullptr || !IsVisible(c))
                continue;
            counted = true;
            if (SpanAt(c, k) > 1)
                continue;
            if (IsPlastic(c)) {
                widths[k] = std::max(widths[k], c->ComputePlasticExtent(true, line->height));
            } else {
                widths[k] = std::max(widths[k], computer.GetWidth(c));
                // A weighted column records its needed width as well, which the proportional step
                // below starts from.
                weights[k] = std::max(weights[k], c->layoutratiox);
            }
        }
    }
    // With nothing counted, the accumulators stay as they came.
    if (!counted)
        return;

    // Spans come after the single cells, so they add only what the columns still lack.
    for (int32 k = 0; k < n; ++k) {
        for (Line* line : lines) {
            YControl* c = line->cells[k];
            if (line->onlyPlastic != 0 || c == nullptr || !IsVisible(c) || c->layoutratiox != 0)
                continue;
            int32 s = SpanAt(c, k);
            if (s >= 2)
                DistributeSpan(widths, weights, k, s, computer.GetWidth(c));
        }
    }

    // Weighted columns keep the proportions of their weights, each at least as
    // wide as it needs.
    int32 totalWeight = 0;
    for (int32 k = 0; k < n; ++k)
        totalWeight += weights[k];
    if (totalWeight > 0) {
        int32 unit = 0;
        for (int32 k = 0; k < n; ++k) {
            // The unit is the total width at which the neediest column fits. Widths 30 and 60 with
            // weights 1 and 3 ask for 120 and 80; the unit 120 gives 30 and 90.
            if (weights[k] > 0)
                unit = std::max(unit, Portion(widths[k], totalWeight, weights[k]));
        }
        for (int32 k = 0; k < n; ++k) {
            if (weights[k] > 0)
                widths[k] = Portion(weights[k], unit, totalWeight);
        }
    }

    if (anyOnlyPlastic)
        FitOnlyPlasticLines(widths);

    int32 width = sp * (n - 1);
    for (int32 k = 0; k < n; ++k)
        width += widths[k];
    int32 stacked = 0;
    for (Line* line : lines) {
        if (line->height > 0)
            stacked += line->height + sp;
    }
    // Each line with a height brings one spacing, the last included, matching the gap Place leaves
    // below the grid. Lines of 20 and 30 with a spacing of 4 give 58.
    int32 height = sp + std::max(0, stacked - sp);

    H += height;
    h -= height;
    L = 0;
    R = 0;
    // Must run before h is raised to 0, because a negative h is the height by which the grid
    // exceeds the request. With h 50, height 58 and spacing 4, h becomes -8 and T 4; with h 100, T
    // is 0.
    T = std::max(0, std::min(sp, -h));
    h = std::max(h, 0);
    // The grid takes the full width of the rectangle, so it raises the inner width w and leaves W
    // alone.
    w = std::max(w, width);
}

YRect YLayoutGrid::Place(YControl*, YRect rect) {
    const int32 n = columns;
    const int32 sp = GetBorderSize(true);
    for (Line* line : lines)
        ScanLine(*line, n, [](YControl* c) { return ShownHeight(c) + 2 * c->layoutbordery; });

    if (verticalFill) {
        int32 used = 0;
        int32 free = rect.bottom - rect.top + 1;
        int32 totalWeight = 0;
        for (Line* line : lines) {
            // Only lines that will show count for the spacings between lines.
            if (line->weight > 0 || line->height >= 1)
                ++used;
            if (line->weight > 0)
                totalWeight += line->weight;
            else
                free -= line->height;
        }
        // Lines that do not fit get nothing rather than a negative height.
        free = std::max(0, free - (used - 1) * sp);
        for (Line* line : lines) {
            if (line->weight <= 0)
                continue;
            // Sharing from what is left loses no pixel: 100 over three equal weights gives 33, 33
            // and 34.
            line->height = Portion(free, line->weight, totalWeight);
            free -= line->height;
            totalWeight -= line->weight;
        }
    }

    int32 widths[kMaxColumns] = {};
    int32 weights[kMaxColumns] = {};
    for (int32 k = 0; k < n; ++k) {
        if (lines.count == 0) {
            weights[k] = 100;
            continue;
        }
        for (Line* line : lines) {
            YControl* c = line->cells[k];
            if (line->onlyPlastic != 0 || c == nullptr || SpanAt(c, k) > 1)
                continue;
            if (IsPlastic(c))
                widths[k] = std::max(widths[k], c->ComputePlasticExtent(true, line->height));
            else if (c->layoutratiox != 0)
                weights[k] = std::max(weights[k], c->layoutratiox);
            else
                widths[k] = std::max(widths[k], ShownWidth(c) + 2 * c->layoutborderx);
        }
        // A column nobody claims, for example one used only by only-plastic lines, takes part in
        // sharing the free width instead of vanishing.
        if (widths[k] == 0 && weights[k] == 0)
            weights[k] = 100;
    }

    for (int32 k = 0; k < n; ++k) {
        for (Line* line : lines) {
            YControl* c = line->cells[k];
            if (c == nullptr || c->layoutratiox != 0)
                continue;
            int32 s = SpanAt(c, k);
            if (s < 2)
                continue;
            int32 q = IsPlastic(c) ? c->ComputePlasticExtent(true, line->height)
                                   : ShownWidth(c) + 2 * c->layoutborderx;
            DistributeSpan(widths, weights, k, s, q);
        }
    }

    int32 free = (rect.right - rect.left + 1) - (n - 1) * sp;
    int32 totalWeight = 0;
    for (int32 k = 0; k < n; ++k) {
        if (weights[k] > 0)
            totalWeight += weights[k];
        else
            free -= widths[k];
    }
    for (int32 k = 0; k < n; ++k) {
        if (weights[k] <= 0)
            continue;
        // A width already forced by a span is a lower bound, and the next columns share what
        // remains: free 100, equal weights and widths 70 and 0 give 70 and 30.
        widths[k] = std::max(widths[k], Portion(free, weights[k], totalWeight));
        totalWeight -= weights[k];
        free -= widths[k];
    }

    // The widths are final only now. The heights must be ready before placing starts, because a
    // row span adds up the heights of lines further down.
    FitOnlyPlasticLines(widths);

    int32 y = rect.top;
    for (int32 i = 0; i < lines.count; ++i) {
        Line& line = *lines.items[i];
        // A line without height takes no spacing, and its controls are not given a rectangle.
        if (line.height <= 0)
            continue;
        int32 x = rect.left;
        for (int32 k = 0; k < n; ++k) {
            if (YControl* c = line.cells[k]) {
                int32 hs = SpanAt(c, k);
                int32 vs = std::max(1, std::min(GetRowSpan(c), lines.count - i));
                // A span also covers the spacings between its columns: widths 30 and 20 with a
                // spacing of 4 make 54, so from x 10 the inclusive right edge is 63.
                int32 cellWidth = (hs - 1) * sp;
                for (int32 j = k; j < k + hs; ++j)
                    cellWidth += widths[j];
                int32 cellHeight = (vs - 1) * sp;
                for (int32 j = i; j < i + vs; ++j)
                    cellHeight += lines.items[j]->height;
                c->PlaceInRect({x, y, x + cellWidth - 1, y + cellHeight - 1});
            }
            // Moves on by one column even after a spanning control; the covered cells are visited
            // in turn and are normally empty.
            x += widths[k] + sp;
        }
        y += line.height + sp;
    }
    // Lines taller than the rectangle leave an empty rest, never a negative one.
    rect.top = std::min(y, rect.bottom + 1);
    return rect;
}

uint8 YLayoutGrid::GetStretchFlags() {
    uint8 result = 0;
    for (Line* line : lines) {
        for (int32 k = 0; k < columns; ++k) {
            YControl* c = line->cells[k];
            if (c == nullptr || !IsVisible(c))
                continue;
            bool wide = c->layoutratiox >= 1;
            // Vertical weights matter only with verticalFill; otherwise Place keeps the scanned
            // line heights.
            bool tall = verticalFill && c->layoutratioy > 0;
            if (!wide && !tall)
                continue;
            // A weight alone is not enough: the control must also be resizable in that direction.
            // One such control makes the whole grid stretch.
            uint8 directions = c->GetResizableDirections();
            if (wide)
                result = static_cast<uint8>(result | (directions & 1));
            if (tall)
                result = static_cast<uint8>(result | (directions & 2));
        }
    }
    return result;
}
