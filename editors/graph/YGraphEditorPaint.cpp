/*
 * Draws the graph editor's surface, from frame, axis labels and grid lines up to the graphs, value
 * tip and selection rectangle. Paint derives one set of colours for the axis painters, then lets
 * the graphs paint over the grid and adds tip and selection last. An axis is drawn either from the
 * marks of a custom renderer or by default painters that divide the area evenly. xGrid and yGrid
 * are emptied before the axes are drawn and refilled on the renderer path only.
 */
#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"

struct YGraphEditor::Colors {
    YColor label;
    YColor major;
    YColor minor;
    YFont* font;
};

namespace {

constexpr uint32 kBlend = YColorOp::Alphablend;
// Single line, vertically centred; left, centred or right.
constexpr uint8 kLeftLine = YTextFlags::SingleLine | YTextFlags::VCenter;
constexpr uint8 kCentreLine = kLeftLine | YTextFlags::Center;
constexpr uint8 kRightLine = kLeftLine | YTextFlags::Right;

YColor Inverted(YColor c, int32 alpha) {
    return YColor{uint8(255 - c.red), uint8(255 - c.green), uint8(255 - c.blue), uint8(alpha)};
}

YRect Overlap(const YRect& a, const YRect& b) {
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Rounds halves up.
int32 RoundHalfUp(double v) { return int32(std::floor(v + 0.5)); }

}  // namespace

void YGraphEditor::Paint(YDrawer* drawer) {
    const YRect& a = graphArea;
    // Edges are inclusive, so right == left is still one pixel wide. Past this test the widths and
    // heights used by the axis painters are at least 1.
    if (a.right < a.left || a.bottom < a.top)
        return;
    const YColor shape = GetStyleColor(YStdColor::Shape);
    Colors c;
    c.label = shape;
    // Adding 1 to the alpha lets full opacity scale exactly: 255 gives 256 * 150 / 256 = 150. The
    // same input gives 80 for major lines and 25 for minor ones.
    c.label.alpha = uint8(((shape.alpha + 1) * 150) >> 8);
    c.major = Inverted(shape, ((shape.alpha + 1) * 5) >> 4);
    c.minor = Inverted(shape, ((shape.alpha + 1) * 25) >> 8);
    c.font = drawer->GetStdFont(YStdFont::Small);

    if ((options & FrameLines) != 0) {
        drawer->MoveTo(YVector2DT<int>{a.left, a.top});
        drawer->LineTo(YVector2DT<int>{a.left, a.bottom}, c.label, kBlend);
        drawer->LineTo(YVector2DT<int>{a.right, a.bottom}, c.label, kBlend);
    }
    // The sorted flags are reset together with the lists, because PaintRenderer appends major
    // values first and minor ones after them, which is not ascending order.
    xGrid.Clear();
    yGrid.Clear();
    xGridSorted = false;
    yGridSorted = false;

    // The view limits are fractions of the full axis range, so the renderer is used only while
    // more than a tenth of that range is visible. Closer zooms fall back to evenly spaced labels
    // and lines.
    if (xRenderer != nullptr && viewXTo - viewXFrom > 0.1)
        PaintRenderer(drawer, c, xRenderer, kBottom);
    else
        PaintDefaultX(drawer, c);
    if (yRenderer != nullptr && viewYTo - viewYFrom > 0.1)
        PaintRenderer(drawer, c, yRenderer, kLeft);
    else
        PaintDefaultY(drawer, c);
    if (rightRenderer != nullptr && viewYTo - viewYFrom > 0.1)
        PaintRenderer(drawer, c, rightRenderer, kRight);
    else if ((options & RightAxisLabels) != 0)
        PaintRightLabels(drawer, c);

    PaintGraphs(drawer);
    if ((options & ValueTip) != 0)
        PaintValueTip(drawer);
    if ((options & Selecting) != 0)
        PaintSelection(drawer);
}

void YGraphEditor::PaintDefaultX(YDrawer* drawer, const Colors& c) {
    const YRect& a = graphArea;
    const int32 w = a.right - a.left + 1;
    if ((options & XLabels) != 0) {
        const double xa = xMin + (xMax - xMin) * viewXFrom, xb = xMin + (xMax - xMin) * viewXTo;
        const int32 top = a.bottom + 1, bottom = clientRect.bottom;
        drawer->AlignedTextOut(c.font, a.left, top, a.right, bottom, XValueToText(xa), kLeftLine, c.label, kBlend);
        drawer->AlignedTextOut(c.font, a.left, top, a.right, bottom, XValueToText(xb), kRightLine, c.label, kBlend);
        // A width of 400 at a spacing of 100 gives n = 4 and inner labels at offsets 100, 200 and
        // 300. Multiplying before dividing spreads a remainder over the width. With n of 0 or 1
        // the loop is skipped, which also keeps a zero n out of the divisions.
        const int32 n = w / xLabelSpacing;
        for (int32 j = 1; n > 1 && j < n; ++j) {
            const int32 cx = a.left + j * w / n;
            drawer->AlignedTextOut(c.font, cx - xLabelSpacing, top, cx + xLabelSpacing, bottom,
                                   XValueToText(j * (xb - xa) / n + xa), kCentreLine, c.label, kBlend);
        }
    }
    // The last factor adds cells when x labels are spaced wider than y labels. Width 400, spacings
    // 100 and 50 and 5 subdivisions give 4 * 5 * 2 = 40 cells of 10 pixels, with a major line
    // every 50.
    const int32 n = (w / xLabelSpacing) * xSubdivisions * std::max(1, xLabelSpacing / yLabelSpacing);
    int32 counter = 0;
    for (int32 j = 1; j < n; ++j) {
        const int32 x = a.left + j * w / n;
        const bool major = ++counter >= xSubdivisions;
        if (major)
            counter = 0;
        drawer->FillRectangle(x, a.top, x, a.bottom, major ? c.major : c.minor, kBlend);
    }
}

void YGraphEditor::PaintDefaultY(YDrawer* drawer, const Colors& c) {
    const YRect& a = graphArea;
    const int32 h = a.bottom - a.top + 1;
    if ((options & YLabels) != 0) {
        const double ya = yMin + (yMax - yMin) * viewYFrom, yb = yMin + (yMax - yMin) * viewYTo;
        const int32 left = clientRect.left, right = a.left - 4;
        drawer->AlignedTextOut(c.font, left, a.top, right, a.bottom, YValueToText(ya),
                               YTextFlags::SingleLine | YTextFlags::Bottom | YTextFlags::Right, c.label, kBlend);
        drawer->AlignedTextOut(c.font, left, a.top, right, a.bottom, YValueToText(yb),
                               YTextFlags::SingleLine | YTextFlags::Right, c.label, kBlend);
        const int32 n = h / yLabelSpacing;
        for (int32 j = 1; n > 1 && j < n; ++j) {
            // Pixel rows grow downwards while values grow upwards, so positions count back from
            // the bottom: with bottom 300, h 200 and n 4, label 1 is centred on row 250, where a
            // grid line also falls.
            const int32 cy = a.bottom - j * h / n;
            drawer->AlignedTextOut(c.font, left, cy - 10, right, cy + 10, YValueToText(j * (yb - ya) / n + ya),
                                   kRightLine, c.label, kBlend);
        }
    }
    // This is the cell rule of the X axis with the spacings swapped, so at most one of the two
    // axes gets an extra factor above 1.
    const int32 n = (h / yLabelSpacing) * ySubdivisions * std::max(1, yLabelSpacing / xLabelSpacing);
    int32 counter = 0;
    for (int32 j = 1; j < n; ++j) {
        const int32 y = a.bottom - j * h / n;
        const bool major = ++counter >= ySubdivisions;
        if (major)
            counter = 0;
        drawer->FillRectangle(a.left, y, a.right, y, major ? c.major : c.minor, kBlend);
    }
}

void YGraphEditor::PaintRightLabels(YDrawer* drawer, const Colors& c) {
    const YRect& a = graphArea;
    const int32 h = a.bottom - a.top + 1;
    // The right axis applies the left axis's view fractions to its own value range, so both scroll
    // and zoom together. It adds no grid lines.
    const double ya = rightMin + (rightMax - rightMin) * viewYFrom, yb = rightMin + (rightMax - rightMin) * viewYTo;
    const int32 left = a.right + 4, right = clientRect.right;
    drawer->AlignedTextOut(c.font, left, a.top, right, a.bottom, rightFormatter(this, ya),
                           YTextFlags::SingleLine | YTextFlags::Bottom, c.label, kBlend);
    drawer->AlignedTextOut(c.font, left, a.top, right, a.bottom, rightFormatter(this, yb), YTextFlags::SingleLine,
                           c.label, kBlend);
    const int32 n = h / yLabelSpacing;
    for (int32 j = 1; n > 1 && j < n; ++j) {
        const int32 cy = a.bottom - j * h / n;
        drawer->AlignedTextOut(c.font, left, cy - 10, right, cy + 10, rightFormatter(this, j * (yb - ya) / n + ya),
                               kLeftLine, c.label, kBlend);
    }
}

void YGraphEditor::PaintRenderer(YDrawer* drawer, const Colors& c, YAxisRenderer* renderer, Side side) {
    const YRect& a = graphArea;
    YRect labels, clip;
    int32 orientation = 2;
    double from = viewYFrom, to = viewYTo;
    if (side == kBottom) {
        orientation = 1;
        from = viewXFrom;
        to = viewXTo;
        labels = {a.left, a.bottom + 1, a.right, clientRect.bottom};
        // The clip spans the label strip and the graph area, because labels and grid lines are
        // both drawn under it. The right side needs little more than its strip, having no grid of
        // its own.
        clip = {a.left, a.top, a.right, clientRect.bottom};
    } else if (side == kLeft) {
        labels = {clientRect.left, a.top, a.left - 4, a.bottom};
        clip = {clientRect.left, a.top, a.right, a.bottom};
    } else {
        labels = {a.right + 4, a.top, clientRect.right, a.bottom};
        clip = {a.right, a.top, clientRect.right, a.bottom};
    }
    YAxisMarks marks;
    renderer->Render(drawer, labels, orientation, marks, YAxisStyle(), from, to);

    const YRect saved = drawer->GetClipRect();
    // Intersecting with the current clip keeps the drawing inside whatever the caller already
    // allowed. The saved rectangle has to be restored at the end.
    drawer->SetClipRect(Overlap(saved, clip));
    if (side != kBottom || (options & XLabels) != 0) {
        for (YAxisMark* mark : marks.marks) {
            // Colour, font and alignment are set on a content object created for this one draw,
            // not on the mark's own, and it is released straight afterwards.
            YSharedContent* label = new YSharedContent(mark->label->data);
            YContentData& data = label->data;
            data.textColor = -1;
            data.explicitColor = c.label;
            data.font = YStdFont::Small;
            if (side == kLeft)
                data.alignment = YAlignment::RightCenter;
            else if (side == kRight)
                data.alignment = YAlignment::LeftCenter;
            const YRect& r = mark->labelRect;
            data.Draw(label, *drawer, r.left, r.top, r.right, r.bottom);
            YSharedContent::Release(label);
        }
    }
    if (side != kRight) {
        YList<double>& grid = side == kBottom ? xGrid : yGrid;
        const int32 subdivisions = side == kBottom ? xSubdivisions : ySubdivisions;
        auto line = [&](int32 p, const YColor& color) {
            if (side == kBottom)
                drawer->FillRectangle(p, a.top, p, a.bottom, color, kBlend);
            else
                drawer->FillRectangle(a.left, p, a.right, p, color, kBlend);
        };
        // The first and last marks get no line: with five marks, lines go to marks 1, 2 and 3.
        for (int32 i = 1; i + 1 < marks.marks.count; ++i) {
            line(int32(marks.marks[i]->pixel), c.major);
            grid.Add(marks.marks[i]->value);
        }
        if (marks.minorFlag) {
            for (const YAxisMarks::Minor& minor : marks.minorLines) {
                line(int32(minor.pixel), c.minor);
                grid.Add(minor.value);
            }
        } else if (subdivisions > 0) {
            // Marks at pixels 100 and 150 with values 0 and 1 and 5 subdivisions give lines at
            // 110, 120, 130 and 140 for values 0.2 to 0.8. k starts at 1 so that the mark itself
            // is not drawn again.
            for (int32 i = 0; i + 1 < marks.marks.count; ++i) {
                const int32 p0 = int32(marks.marks[i]->pixel), p1 = int32(marks.marks[i + 1]->pixel);
                const double va = marks.marks[i]->value, vb = marks.marks[i + 1]->value;
                for (int32 k = 1; k < subdivisions; ++k) {
                    line(p0 + k * (p1 - p0) / subdivisions, c.minor);
                    grid.Add(va + k * (vb - va) / subdivisions);
                }
            }
        }
    }
    drawer->SetClipRect(saved);
}

void YGraphEditor::PaintGraphs(YDrawer* drawer) {
    bool anyLast = false;
    // Running backwards puts the graph with the lowest index on top within its pass. PaintLast
    // graphs wait for a second pass that covers the first, and graphs with OwnOverlay are left out
    // of both.
    for (int32 i = graphs.count - 1; i >= 0; --i) {
        YGraph* graph = graphs[i];
        if (graph->HasFlags(YGraph::PaintLast)) {
            anyLast = true;
            continue;
        }
        if (graph->HasFlags(YGraph::Visible) && !graph->HasFlags(YGraph::OwnOverlay))
            graph->Paint(this, drawer);
    }
    for (int32 i = graphs.count - 1; anyLast && i >= 0; --i) {
        YGraph* graph = graphs[i];
        if (graph->HasFlags(YGraph::PaintLast | YGraph::Visible) && !graph->HasFlags(YGraph::OwnOverlay))
            graph->Paint(this, drawer);
    }
}

void YGraphEditor::PaintValueTip(YDrawer* drawer) {
    const YVector2DT<int32> m = GetLocalMousePosition();
    if (!IsInGraphArea(m.x, m.y))
        return;
    const double point[2] = {xMin + ViewFractionX(m.x) * (xMax - xMin), yMin + ViewFractionY(m.y) * (yMax - yMin)};
    DrawValueTip(drawer, PointToText(point), drawer->GetStdColor(YStdColor::Shape));
}

void YGraphEditor::PaintSelection(YDrawer* drawer) {
    const YRect& a = graphArea;
    // Selection corners are fractions of the full range, like the view limits. With left 50, right
    // 250 and a view from 0.2 to 0.6, a corner at 0.4 lands on 50 + 0.2 * 200 / 0.4 = 150.
    const double dx = viewXTo - viewXFrom, dy = viewYTo - viewYFrom;
    // A view without extent puts every corner on the area's edge.
    auto px = [&](double x) { return RoundHalfUp(a.left + (dx == 0.0 ? 0.0 : (x - viewXFrom) * (a.right - a.left) / dx)); };
    auto py = [&](double y) {
        return RoundHalfUp(a.bottom - (dy == 0.0 ? 0.0 : (y - viewYFrom) * (a.bottom - a.top) / dy));
    };
    const int32 x1 = px(selX1), x2 = px(selX2), y1 = py(selY1), y2 = py(selY2);
    YColor fill = drawer->GetStdColor(YStdColor::Blue);
    fill.alpha = uint8(((fill.alpha + 1) * 50) >> 8);
    const YRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    drawer->FillRectangle(r.left, r.top, r.right, r.bottom, fill, kBlend);
    drawer->DrawRectangle(r.left, r.top, r.right, r.bottom, YColor{7, 0, 0, 255}, kBlend);
}
