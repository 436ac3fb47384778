#pragma once

// Polygon fill by horizontal spans, one instance per pixel operation:
//
//   YDispatchColorOp<YFillPolygonOp>(op, bitmap, points, color);
//
// YFillPolygonOp turns the closed point list into the edge table (one record
// per edge that is not horizontal, starting with the closing edge from the
// last point to the first) and hands it to YFillPolygonSpansOp, which sorts
// it, walks the rows from the polygon's top row (or from the clip's top row,
// with the edges as that walk would have them there), keeps the edges
// crossing the row in column order and fills the row's spans at full
// coverage.
//
// The span rule is neither even-odd nor non-zero: see SpanRow. Which of two
// edges leaving one vertex downwards comes first decides some vertex pixels,
// so the table is ordered with the list's own quicksort (whose order of
// equal items is fixed) and the active edges with a stable sort.
// Every pixel is handed over at most once per call.

#include <algorithm>
#include <utility>
#include <vector>

#include "core/YColor.h"
#include "core/YList.h"
#include "core/YListSort.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YSpanBlend.h"

// One edge; x is its column on row y, which the fill moves down row by row.
struct YPolygonEdge {
    int32 x;
    int32 y;
    int32 topX;
    int32 topY;
    int32 bottomX;
    int32 bottomY;
    int32 direction;  // +1 when the edge runs down along the point list, -1 up

    bool operator==(const YPolygonEdge& o) const {
        return x == o.x && y == o.y && topX == o.topX && topY == o.topY && bottomX == o.bottomX &&
               bottomY == o.bottomY && direction == o.direction;
    }
};

typedef YList<YPolygonEdge> YPolygonEdgeList;

namespace YPolygonDetail {

inline int32 Order(int32 a, int32 b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

// The table's order: by row, then by column. Compared, not subtracted, so
// edges far apart never wrap round into the wrong order.
struct RowThenColumn {
    int32 operator()(const YPolygonEdge& a, const YPolygonEdge& b) const {
        const int32 byRow = Order(a.y, b.y);
        return byRow != 0 ? byRow : Order(a.x, b.x);
    }
};

// The edge's column on row y, the offset from the top end rounded toward it.
inline int32 ColumnAt(const YPolygonEdge& e, int32 y) {
    if (e.bottomY == e.topY)
        return e.topX;
    const int64 dy = int64(y) - e.topY;
    const int64 dx = int64(e.bottomX) - e.topX;
    const int64 height = int64(e.bottomY) - e.topY;
    const int64 limit = int64(1) << 31;
    if (dy < limit && dx < limit && dx > -limit)
        return int32(e.topX + dy * dx / height);
    return int32(e.topX + int64(static_cast<__int128>(dy) * dx / height));
}

// An edge's row and column in one number, ordered as RowThenColumn orders
// edges, with its place in the table.
struct YPolygonSortKey {
    int64 key;
    int32 index;
};

struct ByKey {
    int32 operator()(const YPolygonSortKey& a, const YPolygonSortKey& b) const {
        return a.key > b.key ? 1 : (a.key < b.key ? -1 : 0);
    }
};

// Sorts the table by row, then column, with the list's quicksort. A small
// table is sorted through its keys, which the quicksort compares and swaps
// as it would the edges, so the edges end in the same order, each moved once.
inline void SortTable(YPolygonEdgeList& table) {
    const int32 n = table.count;
    constexpr int32 kSmall = 128;
    if (n > kSmall) {
        table.Sort(0, n - 1, RowThenColumn());
        return;
    }
    YPolygonSortKey keys[kSmall];
    YPolygonEdge edges[kSmall];
    for (int32 i = 0; i < n; ++i) {
        edges[i] = table.items[i];
        keys[i] = YPolygonSortKey{int64(edges[i].y) * (int64(1) << 32) + (int64(edges[i].x) + (int64(1) << 31)), i};
    }
    YListDetail::QuickSort(keys, 0, n - 1, ByKey());
    for (int32 i = 0; i < n; ++i)
        table.items[i] = edges[keys[i].index];
}

// An edge while the walk holds it: its column x on row y, and how the
// column moves to the next row without a division: by step toward the
// bottom end (sign), and once more whenever rest, growing by stepRest,
// reaches the edge's height.
struct YPolygonActiveEdge {
    int32 x;
    int32 direction;
    int32 y;
    int32 bottomY;
    uint32 height;
    uint32 step;
    uint32 stepRest;
    uint32 rest;
    int32 sign;
};

typedef YList<YPolygonActiveEdge> YPolygonActiveList;

// The edge as the walk holds it on row y (topY <= y), with column x =
// ColumnAt(e, y).
inline YPolygonActiveEdge ActiveEdge(const YPolygonEdge& e, int32 y, int32 x) {
    YPolygonActiveEdge a{x, e.direction, y, e.bottomY, 0, 0, 0, 0, e.bottomX >= e.topX ? 1 : -1};
    if (e.bottomY == e.topY)
        return a;
    // Height and run both fit 32 bits: one 32-bit division.
    a.height = uint32(int64(e.bottomY) - e.topY);
    const int64 dx = int64(e.bottomX) - e.topX;
    const uint32 run = uint32(dx < 0 ? -dx : dx);
    a.step = run / a.height;
    a.stepRest = run % a.height;
    a.rest = y == e.topY ? 0 : uint32(uint64(int64(y) - e.topY) * run % a.height);
    return a;
}

// Moves the edge down one row (y < bottomY): its column becomes ColumnAt
// of the new row.
inline void StepDown(YPolygonActiveEdge& a) {
    ++a.y;
    const uint64 rest = uint64(a.rest) + a.stepRest;
    const uint32 carry = rest >= a.height ? 1 : 0;
    a.rest = uint32(rest - (carry != 0 ? a.height : 0));
    a.x = int32(int64(a.x) + a.sign * (int64(a.step) + carry));
}

// Orders the active edges by column, keeping the order of edges of one
// column: what the shaker sort gives (any stable sort gives the same), in
// one pass over a list that the last row left nearly in order.
inline void SortByColumn(YPolygonActiveList& active) {
    YPolygonActiveEdge* a = active.items;
    for (int32 i = 1; i < active.count; ++i) {
        if (a[i - 1].x <= a[i].x)
            continue;
        const YPolygonActiveEdge moving = a[i];
        int32 j = i;
        do {
            a[j] = a[j - 1];
            --j;
        } while (j > 0 && a[j - 1].x > moving.x);
        a[j] = moving;
    }
}

// The edge table of the closed polygon, in the order of its edges from the
// closing one on.
inline void BuildEdgeTable(const YList<YVector2DT<int>>& points, YPolygonEdgeList& table) {
    const int32 n = points.count;
    // The table grows by the list's rule; its block is taken at once at
    // the capacity that growth edge by edge reaches.
    int32 edges = 0;
    for (int32 k = 0; k < n; ++k)
        edges += points.items[k == 0 ? n - 1 : k - 1].y != points.items[k].y ? 1 : 0;
    if (edges > 0)
        table.Reserve(YListDetail::CapacityFor(table.count + edges));
    for (int32 k = 0; k < n; ++k) {
        const YVector2DT<int>& p = points.items[k == 0 ? n - 1 : k - 1];
        const YVector2DT<int>& c = points.items[k];
        if (c.y == p.y)
            continue;
        const bool up = c.y < p.y;
        const YVector2DT<int>& top = up ? c : p;
        const YVector2DT<int>& bottom = up ? p : c;
        table.Add(YPolygonEdge{top.x, top.y, top.x, top.y, bottom.x, bottom.y, up ? -1 : +1});
    }
}

// True when no edge of the (sorted) table comes near the clip rectangle:
// the walk would change no pixel.
inline bool MissesClip(const YPolygonEdgeList& table, const YRect& clip) {
    if (clip.IsEmpty() || table.items[0].topY > clip.bottom)
        return true;
    int32 lowest = table.items[0].bottomY;
    int32 leftmost = table.items[0].topX;
    int32 rightmost = leftmost;
    for (const YPolygonEdge& e : table) {
        lowest = e.bottomY > lowest ? e.bottomY : lowest;
        const int32 l = e.topX < e.bottomX ? e.topX : e.bottomX;
        const int32 r = e.topX < e.bottomX ? e.bottomX : e.topX;
        leftmost = l < leftmost ? l : leftmost;
        rightmost = r > rightmost ? r : rightmost;
    }
    return lowest < clip.top || rightmost < clip.left || leftmost > clip.right;
}

// The spans of one row, from the active edges e[0..n-1] in column order
// (records with a column x and a direction).
// An edge opens a span with its direction; the first later edge of the other
// direction closes it, passing over touching pairs (equal column, opposite
// directions) and edges of the span's own direction; after a closing edge
// that does not share its column with the edge before it, the following
// edges of the other direction are taken into the span. Both end columns are
// filled; a span never starts left of the column after the previous one.
// fill(y, x1, x2) receives each clipped span.
template <class Edge, class Fill>
void SpanRow(const Edge* e, int32 n, const YRect& clip, Fill&& fill) {
    int32 xs = clip.left;
    int32 p = 0;
    while (p < n) {
        const int32 d = e[p].direction;
        if (e[p].x > xs)
            xs = e[p].x;
        int32 end = n - 1;
        int32 next = n;
        int32 i = p + 1;
        while (i < n - 1) {
            if (i < n - 2 && e[i].x == e[i + 1].x && e[i].direction != e[i + 1].direction) {
                i += 2;
                continue;
            }
            if (e[i].direction != d)
                break;
            ++i;
        }
        if (i < n - 1) {
            end = i;
            next = i + 1;
            if (i < n - 2 && e[i].x != e[i - 1].x) {
                for (int32 j = i + 1;; ++j) {
                    if (e[j].direction == d) {
                        next = j;
                        break;
                    }
                    end = j;
                    if (j == n - 2) {
                        next = n - 1;
                        break;
                    }
                }
            }
        }
        int32 xe = e[end].x;
        if (xs <= clip.right && xe >= clip.left) {
            if (xe > clip.right)
                xe = clip.right;
            else if (xe < xs)
                xe = xs;
            fill(xs, xe);
            xs = xe + 1;
        }
        p = next;
    }
}

// The first row from which on the edge's column stays at its column on row
// `at` (at >= topY) up to `at`. Columns only move one way along an edge, so
// the rows of one column are consecutive.
inline int32 ColumnStart(const YPolygonEdge& e, int32 at) {
    const int32 v = ColumnAt(e, at);
    const bool rising = e.bottomX >= e.topX;
    int32 lo = e.topY, hi = at;
    while (lo < hi) {
        const int32 mid = int32(lo + (int64(hi) - lo) / 2);
        const int32 x = ColumnAt(e, mid);
        if (rising ? x >= v : x <= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

typedef __int128 YWide;

// The sum of floor((a i + b) / m) for i = 0 .. n - 1 (a, b >= 0, m > 0), in
// O(log) steps.
inline YWide FloorSum(YWide n, YWide m, YWide a, YWide b) {
    YWide sum = 0;
    for (;;) {
        if (a >= m) {
            sum += n * (n - 1) / 2 * (a / m);
            a %= m;
        }
        if (b >= m) {
            sum += n * (b / m);
            b %= m;
        }
        const YWide last = a * n + b;
        if (last < m)
            return sum;
        n = last / m;
        b = last % m;
        const YWide t = m;
        m = a;
        a = t;
    }
}

// The sum of the edge's columns on rows from..to (topY <= from <= to + 1).
inline YWide ColumnSum(const YPolygonEdge& e, int64 from, int64 to) {
    const YWide dx = YWide(e.bottomX) - e.topX, h = YWide(e.bottomY) - e.topY;
    const YWide steps = FloorSum(to - e.topY + 1, h, dx < 0 ? -dx : dx, 0) - FloorSum(from - e.topY, h, dx < 0 ? -dx : dx, 0);
    return YWide(to - from + 1) * e.topX + (dx < 0 ? -steps : steps);
}

// The sign of a's exact line minus b's on row y.
inline int32 LineSide(const YPolygonEdge& a, const YPolygonEdge& b, int64 y) {
    const YWide ha = YWide(a.bottomY) - a.topY, hb = YWide(b.bottomY) - b.topY;
    const YWide na = (YWide(y) - a.topY) * (YWide(a.bottomX) - a.topX) + YWide(a.topX) * ha;
    const YWide nb = (YWide(y) - b.topY) * (YWide(b.bottomX) - b.topX) + YWide(b.topX) * hb;
    const YWide d = na * hb - nb * ha;
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// For two edges whose columns round the same way (both toward lower or both
// toward higher columns): where the walk keeps a relative to b on a row
// below `last` on which they share a column, from the rows entry..last.
// Where a's exact line lies right of b's, a's column is at or right of b's,
// so on rows with one side the columns differ somewhere exactly when their
// sums do, and then in the order of the lines. The latest rows decide.
inline int32 OrderFromSums(const YPolygonEdge& a, int32 ia, const YPolygonEdge& b, int32 ib, int64 entry,
                           int64 last) {
    struct Part {
        int64 from, to;
        int32 side;
    } parts[3];
    int32 count = 0;
    const int32 first = LineSide(a, b, entry), end = LineSide(a, b, last);
    if (first == end) {
        parts[count++] = Part{entry, last, first};
    } else {
        // The lines cross once: find the first row past entry's side.
        int64 lo = entry + 1, hi = last;
        while (lo < hi) {
            const int64 mid = lo + (hi - lo) / 2;
            if (LineSide(a, b, mid) != first)
                hi = mid;
            else
                lo = mid + 1;
        }
        parts[count++] = Part{entry, lo - 1, first};
        if (LineSide(a, b, lo) == 0)
            ++lo;  // the lines meet on this row: one column
        if (lo <= last)
            parts[count++] = Part{lo, last, end};
    }
    for (int32 i = count - 1; i >= 0; --i)
        if (parts[i].side != 0 && ColumnSum(a, parts[i].from, parts[i].to) != ColumnSum(b, parts[i].from, parts[i].to))
            return parts[i].side;
    return ia < ib ? -1 : 1;
}

// Where the walk keeps edge a (table index ia) relative to edge b on row
// `row`, both active there: -1 before, +1 after. The active list is sorted
// by column with a stable sort on every row and newcomers appended in table
// order, so two edges are in column order on the last row on which their
// columns differed, and in table order when they have shared a column since
// the later one came.
inline int32 WalkOrder(const YPolygonEdge& a, int32 ia, const YPolygonEdge& b, int32 ib, int32 row) {
    const int32 entry = a.topY > b.topY ? a.topY : b.topY;
    const int32 xa = ColumnAt(a, row), xb = ColumnAt(b, row);
    if (xa != xb)
        return xa < xb ? -1 : 1;
    if (row == entry)
        return ia < ib ? -1 : 1;
    const int64 dxa = int64(a.bottomX) - a.topX, dxb = int64(b.bottomX) - b.topX;
    if ((dxa >= 0 && dxb >= 0) || (dxa <= 0 && dxb <= 0))
        return OrderFromSums(a, ia, b, ib, entry, int64(row) - 1);
    // Columns moving in opposite directions: their difference only grows
    // down the rows, so the row before both last changed column differs.
    const int32 sa = ColumnStart(a, row), sb = ColumnStart(b, row);
    const int32 shared = sa > sb ? sa : sb;
    if (shared <= entry)
        return ia < ib ? -1 : 1;
    return ColumnAt(a, shared - 1) < ColumnAt(b, shared - 1) ? -1 : 1;
}

// Sets active, row and next (the first table entry not yet taken) to what
// the walk holds on reaching the clip's top row, without walking the rows
// above it. False, with active untouched, when the polygon starts at or
// below that row; the walk then starts at the polygon's top row.
inline bool StartAtClipTop(const YPolygonEdgeList& table, const YRect& clip, YPolygonActiveList& active, int32& row,
                           int32& next) {
    const int32 top = clip.top;
    if (table.items[0].topY >= top)
        return false;
    std::vector<int32> order;
    int32 k = 0;
    for (; k < table.count && table.items[k].topY <= top; ++k)
        if (table.items[k].bottomY >= top)
            order.push_back(k);
    std::vector<int32> column(size_t(table.count));
    for (int32 i : order)
        column[size_t(i)] = ColumnAt(table.items[i], top);
    std::sort(order.begin(), order.end(), [&](int32 a, int32 b) {
        return column[size_t(a)] != column[size_t(b)] ? column[size_t(a)] < column[size_t(b)] : a < b;
    });
    // Edges sharing a column take the walk's order among themselves.
    for (size_t g = 0; g < order.size();) {
        size_t end = g + 1;
        while (end < order.size() && column[size_t(order[end])] == column[size_t(order[g])])
            ++end;
        for (size_t i = g + 1; i < end; ++i)
            for (size_t j = i; j > g; --j) {
                if (WalkOrder(table.items[order[j - 1]], order[j - 1], table.items[order[j]], order[j], top) < 0)
                    break;
                std::swap(order[j - 1], order[j]);
            }
        g = end;
    }
    for (int32 i : order)
        active.Add(ActiveEdge(table.items[i], top, column[size_t(i)]));
    row = top;
    next = k;
    return true;
}

// Sorts the table and walks the polygon's rows, handing each clipped span
// to span(y, x1, x2). The rows above the clip draw nothing; unless
// skipAbove is false, the walk starts on the clip's top row with the edges
// as the walk from the polygon's top row would have them there. The walk
// ends after the polygon's last row or the clip bottom.
template <class Span>
void WalkRows(YPolygonEdgeList& table, const YRect& clip, Span&& span, bool skipAbove = true) {
    if (table.count == 0)
        return;
    SortTable(table);
    if (MissesClip(table, clip))
        return;
    YPolygonActiveList active;
    int32 row = 0;
    int32 k = 0;
    // Newcomers enter on their top row, at their top column.
    auto take = [&] {
        const YPolygonEdge& e = table.items[k++];
        active.Add(ActiveEdge(e, e.topY, e.topX));
    };
    if (!skipAbove || !StartAtClipTop(table, clip, active, row, k)) {
        active.Reserve(table.count);
        row = table.items[0].topY;
        while (k < table.count && table.items[k].topY == row)
            take();
    }
    for (;;) {
        if (row >= clip.top)
            SpanRow(active.items, active.count, clip, [&](int32 x1, int32 x2) { span(row, x1, x2); });
        // Edges past their bottom row leave; the others keep their order.
        int32 kept = 0;
        for (int32 i = 0; i < active.count; ++i) {
            YPolygonActiveEdge a = active.items[i];
            if (a.y >= a.bottomY)
                continue;
            StepDown(a);
            active.items[kept++] = a;
        }
        active.count = kept;
        ++row;
        while (k < table.count && table.items[k].topY == row)
            take();
        SortByColumn(active);
        if (active.count == 0 || row > clip.bottom)
            break;
    }
}

}  // namespace YPolygonDetail

// Fills the table's polygon: every span pixel at full coverage.
template <class Op>
struct YFillPolygonSpansOp {
    static void Run(YBitmap& target, YPolygonEdgeList& table, const YColor& color) {
        const uint8 full[4] = {color.red, color.green, color.blue, YWeight(color.alpha, 255)};
        YPolygonDetail::WalkRows(table, YDrawableClip(target), [&](int32 y, int32 x1, int32 x2) {
            YBlendSpan<Op>::Run(target.PixelAt(x1, y), x2 - x1 + 1, full);
        });
    }
};

// Builds the edge table of the closed point list and fills it; the table
// is freed on every way out.
template <class Op>
struct YFillPolygonOp {
    static void Run(YBitmap& target, const YList<YVector2DT<int>>& points, const YColor& color) {
        YPolygonEdgeList table;
        YPolygonDetail::BuildEdgeTable(points, table);
        const YColor copy = color;
        YFillPolygonSpansOp<Op>::Run(target, table, copy);
    }
};
