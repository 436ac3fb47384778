/*
 * Lays out, measures and draws the cells and rows of a markup table. A row settles its widths in
 * two steps: fixed and automatic cells take theirs first, then percentage cells divide what
 * remains, and the results are kept in the cells' width fields. A cell adds its inset around the
 * container layout it builds on and stores the resulting height, which drawing needs for vertical
 * alignment, so layout has to come before drawing. Measuring a row overwrites the cell widths too,
 * and drawing computes them again from its own rectangle.
 */
#include <algorithm>

#include "gui/markup/YSTML.h"

namespace {
constexpr int32 kUnlimited = 2147483647;
}

// --- Cells -------------------------------------------------------------------

YSTMLItem* YSTMLTableCell::Clone() const {
    YSTMLTableCell* copy = new YSTMLTableCell;
    try {
        // Copying the children can throw, so the half-built copy is deleted before the exception
        // goes on to the caller.
        CloneChildrenInto(*copy);
    } catch (...) {
        delete copy;
        throw;
    }
    copy->width = width;
    copy->widthRef = widthRef;
    copy->padding = padding;
    copy->borderalpha = borderalpha;
    copy->border = border;
    copy->valign = valign;
    copy->autosize = autosize;
    return copy;
}

int32 YSTMLTableCell::Layout(YSTMLContext& context, int32 w, int32 h) {
    const int32 d = Inset();
    const int32 inner = YSTMLContainer::Layout(context, w - 2 * d, h - 2 * d);
    // The stored height includes the inset on both sides. With an inset of 5, a width of 100
    // leaves 90 for the content, and content 30 high gives a cell height of 40.
    height = inner + 2 * d;
    return height;
}

int32 YSTMLTableCell::MeasureAtWidth(YSTMLContext& context, int32 w, int32& usedWidth) {
    const int32 d = Inset();
    const int32 h = YSTMLContainer::MeasureAtWidth(context, w - 2 * d, usedWidth);
    usedWidth += 2 * d;
    return h + 2 * d;
}

int32 YSTMLTableCell::GetMinimalWidth(YSTMLContext& context) {
    int32 w = YSTMLContainer::GetMinimalWidth(context);
    // A percentage has no pixel value until the row is known, so it does not raise the minimum
    // here; YSTMLTableRow::GetMinimalWidth accounts for it.
    if (widthRef.kind != YSTMLItemRef::kPercent)
        w = std::max(w, widthRef.Resolve(context, false));
    return w + 2 * Inset();
}

int32 YSTMLTableCell::GetMinimalHeight(YSTMLContext& context) {
    return YSTMLContainer::GetMinimalHeight(context) + 2 * Inset();
}

void YSTMLTableCell::Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    const bool I = YSTMLDrawFrame(*this, context, x1, y1, x2, y2, inverted, border, borderalpha);
    const int32 d = Inset();
    // Distance from the first to the last content line, one less than the content height because
    // coordinates are inclusive. For y1 = 0, y2 = 99, height 40 and inset 5, k is 29: centring
    // starts at 49 - 14 = 35, bottom alignment at 94 - 29 = 65. Content taller than the box keeps
    // the top edge, so its beginning stays visible.
    const int32 k = height - 2 * d - 1;
    int32 top = y1 + d;
    const int32 bottom = y2 - d;
    if (valign == 1) {
        const int32 t = (y1 + y2) / 2 - k / 2;
        if (t > top)
            top = t;
    } else if (valign == 2) {
        if (bottom - k > top)
            top = bottom - k;
    }
    DrawChildren(context, x1 + d, top, x2 - d, bottom, I);
}

// --- Rows --------------------------------------------------------------------

YSTMLItem* YSTMLTableRow::Clone() const {
    YSTMLTableRow* copy = new YSTMLTableRow;
    try {
        copy->CopyItemFields(*this);
        for (int32 i = 0; i < cells.count; ++i)
            copy->cells.Add(static_cast<YSTMLTableCell*>(cells[i]->Clone()));
    } catch (...) {
        delete copy;
        throw;
    }
    copy->heightRef = heightRef;
    copy->padding = padding;
    copy->borderalpha = borderalpha;
    copy->border = border;
    copy->cellspaces = cellspaces;
    return copy;
}

int32 YSTMLTableRow::ComputeFixedWidths(YSTMLContext& context) {
    int64 sum = 0;
    int32 percentTotal = 0, sharing = 0;
    for (int32 i = 0; i < cells.count; ++i) {
        YSTMLTableCell& cell = *cells[i];
        const int32 d = cell.Inset();
        if (cell.autosize) {
            int32 w = 0;
            // An unlimited width keeps the cell from breaking its lines for lack of room.
            cell.MeasureAtWidth(context, kUnlimited, w);
            cell.width = YSTMLSaturate(int64(w) + 2 * d);
            sum += cell.width;
        } else if (cell.widthRef.kind == YSTMLItemRef::kPercent) {
            if (cell.widthRef.value != 0)
                percentTotal = YSTMLSaturate(int64(percentTotal) + cell.widthRef.value);
            else
                ++sharing;
        } else {
            cell.width = YSTMLSaturate(int64(cell.widthRef.Resolve(context, false)) + 2 * d);
            sum += cell.width;
        }
    }
    if (sharing > 0) {
        int32 rest = 100 - percentTotal;
        int32 n = sharing;
        for (int32 i = 0; i < cells.count; ++i) {
            YSTMLTableCell& cell = *cells[i];
            if (!cell.IsPercent() || cell.widthRef.value != 0)
                continue;
            // Dividing by the cells still waiting spreads the rounding remainder. With 50 percent
            // left and three cells, the shares are 16, 17 and 17, which add up to exactly 50.
            const int32 share = rest / n;
            // The share is written into the cell itself, so later calls see a nonzero one as an
            // ordinary percentage.
            cell.widthRef.value = share;
            rest -= share;
            --n;
        }
    }
    return YSTMLSaturate(sum);
}

void YSTMLTableRow::DistributeWidths(YSTMLContext& context, int32 available) {
    const int32 sum = ComputeFixedWidths(context);
    for (int32 i = 0; i < cells.count; ++i) {
        YSTMLTableCell& cell = *cells[i];
        // Percentages apply to what the fixed cells leave, not to the whole row: with 300
        // available and 100 fixed, a 50 percent cell gets 100.
        if (cell.IsPercent())
            cell.width = YSTMLSaturate((int64(available) - sum) * cell.widthRef.value / 100);
    }
}

int32 YSTMLTableRow::Layout(YSTMLContext& context, int32 w, int32 h) {
    const int32 f = Inset();
    DistributeWidths(context, w - 2 * f - Spacing());
    int32 tallest = 0;
    for (int32 i = 0; i < cells.count; ++i)
        tallest = std::max(tallest, cells[i]->Layout(context, cells[i]->width, h - 2 * f));
    tallest += 2 * f;
    if (heightRef.IsSet())
        tallest = heightRef.Clamp(context, tallest, h, true);
    height = tallest;
    return height;
}

int32 YSTMLTableRow::MeasureAtWidth(YSTMLContext& context, int32 w, int32& usedWidth) {
    // A fixed height makes the result independent of the width, so the cells need not be measured
    // for it.
    if (heightRef.IsSet() && heightRef.kind != YSTMLItemRef::kPercent) {
        usedWidth = GetMinimalWidth(context);
        return heightRef.Resolve(context, true);
    }
    const int32 f = Inset();
    int32 used = Spacing() + 2 * f;
    DistributeWidths(context, w - used);
    int32 result = 0, percentNeed = 0;
    for (int32 i = 0; i < cells.count; ++i) {
        YSTMLTableCell& cell = *cells[i];
        int32 cw = 0;
        const int32 ch = cell.MeasureAtWidth(context, cell.width, cw);
        result = std::max(result, ch + 2 * f);
        if (!cell.IsPercent()) {
            used += cell.width;
        } else if (cell.widthRef.value > 0) {
            const int32 v = cell.widthRef.value;
            // The remainder needed for v percent of it to cover cw, rounded up: 50 pixels at 30
            // percent need 167. The largest need wins, since all percentages share one remainder.
            percentNeed = std::max(percentNeed, int32((int64(cw) * 100 + v - 1) / v));
        }
    }
    usedWidth = used + percentNeed;
    return result;
}

int32 YSTMLTableRow::GetMinimalWidth(YSTMLContext& context) {
    const int32 fixed = ComputeFixedWidths(context);
    int32 widest = 0;
    for (int32 i = 0; i < cells.count; ++i) {
        YSTMLTableCell& cell = *cells[i];
        const int32 v = cell.widthRef.value;
        // Skipping v <= 0 also keeps the division below from dividing by zero.
        if (!cell.IsPercent() || v <= 0)
            continue;
        widest = std::max(widest, int32((v + int64(cell.GetMinimalWidth(context)) * 100 - 1) / v));
    }
    return YSTMLSaturate(int64(fixed) + widest + Spacing() + 2 * Inset());
}

int32 YSTMLTableRow::GetMinimalHeight(YSTMLContext& context) {
    if (heightRef.IsSet() && heightRef.kind != YSTMLItemRef::kPercent)
        return heightRef.Resolve(context, true);
    int32 h = 0;
    for (int32 i = 0; i < cells.count; ++i)
        h = std::max(h, cells[i]->GetMinimalHeight(context));
    return h + 2 * Inset();
}

void YSTMLTableRow::Draw(YSTMLContext& context, int32 x1, int32 y1, int32 x2, int32 y2, bool inverted) {
    const bool I = YSTMLDrawFrame(*this, context, x1, y1, x2, y2, inverted, border, borderalpha);
    const int32 f = Inset();
    int32 x = x1 + f;
    // The right edge is inclusive, hence the + 1: from 0 to 99 with an inset of 5, 90 pixels
    // remain before spacing.
    DistributeWidths(context, x2 - f - x + 1 - Spacing());
    for (int32 i = 0; i < cells.count; ++i) {
        YSTMLTableCell& cell = *cells[i];
        cell.Draw(context, x, y1 + f, x + cell.width - 1, y2 - f, I);
        x += cell.width + cellspaces;
    }
}

bool YSTMLTableRow::CanWrap() const {
    for (int32 i = 0; i < cells.count; ++i)
        if (cells[i]->CanWrap())
            return true;
    return false;
}
