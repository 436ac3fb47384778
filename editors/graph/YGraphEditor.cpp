/*
 * Holds the graphs, the visible part of the value range and the pixel geometry of a graph editor,
 * and converts between them. Changes of the view come from the zoomers through UpdateZoom or from
 * SetValueRanges, and changes of geometry from UpdateClientArea; each of these calls
 * UpdateTransform on the graphs after storing the new numbers. The shared fields are changed under
 * the window lock. Snapping, hint box placement and the saving of graph states work on the same
 * fields.
 */
#include "editors/graph/YGraphEditor.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/values/YUnitTexts.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YLayoutCorner.h"
#include "io/YXmlItem.h"

namespace {

YZoomer* MakeZoomer(YGraphEditor* editor, const char* id, int32 orientation) {
    return new YZoomer(editor, YString(id), orientation, 0.0, 1.0,
                       YZoomer::kZoomInButton | YZoomer::kZoomOutButton | YZoomer::kZoomDefaultButton, 1e-8);
}

}  // namespace

YGraphEditor::YGraphEditor(YControl* parent, const YString& id) : YControl(parent, id), invalidator(this) {
    controltype = YControlType::Control;
    YLayoutCorner* corner = new YLayoutCorner(this);
    zoomerX = MakeZoomer(this, "ZoomerX", 1);
    // The horizontal zoomer is given the addresses of the view fields, which is why UpdateZoom
    // computes only the vertical pair.
    zoomerX->SetOutputs(&viewXFrom, &viewXTo, false);
    zoomerX->OnNotify.AddHandler(this, &YGraphEditor::UpdateZoomHandler);
    corner->bottomRow.AddControl(zoomerX);
    zoomerY = MakeZoomer(this, "ZoomerY", 2);
    zoomerY->OnNotify.AddHandler(this, &YGraphEditor::UpdateZoomHandler);
    corner->rightColumn.AddControl(zoomerY);
}

YGraphEditor::~YGraphEditor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The graphs may be gone already: only the list is emptied.
    graphs.Clear();
}

YString YGraphEditor::DefaultValueFormatter(YGraphEditor*, double value) { return YPercentsToText(value); }

void YGraphEditor::AddGraph(YGraph* graph, bool takeRange) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    graphs.Add(graph);
    // Tested after the insertion, so a count of 1 means this graph is the first; later graphs
    // leave the value limits alone whatever takeRange says.
    if (takeRange && graphs.count == 1)
        graph->GetRange(xMin, xMax, yMin, yMax);
    // The painter gets its position and size in UpdateClientArea.
    if (graph->HasFlags(YGraph::OwnOverlay))
        graph->overlayPainter = new YGraph::YOverlayPainter(this, graph);
    Invalidate();
}

void YGraphEditor::RemoveAllGraphs() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (YGraph* graph : graphs) {
        if (graph->HasFlags(YGraph::OwnOverlay) && graph->overlayPainter != nullptr) {
            delete graph->overlayPainter;
            // The graph outlives its painter, so the pointer is cleared; the repaint functions
            // then fall back to the whole editor instead of using a deleted control.
            graph->overlayPainter = nullptr;
        }
    }
    graphs.Clear();
    Invalidate();
}

void YGraphEditor::InvalidateGraph(YGraph* graph) {
    if (graph->HasFlags(YGraph::OwnOverlay) && graph->overlayPainter != nullptr)
        graph->overlayPainter->Invalidate();
    else
        Invalidate();
}

void YGraphEditor::RequestGraphRepaint(YGraph* graph) {
    if (graph->HasFlags(YGraph::OwnOverlay) && graph->overlayPainter != nullptr)
        graph->overlayPainter->invalidator.AddDirtyAll();
    else
        invalidator.AddDirtyAll();
}

void YGraphEditor::RequestRepaint() { invalidator.AddDirtyAll(); }

void YGraphEditor::RepaintHandler(YOnNotifyParams* params) {
    // The cast is unchecked, so this handler may be attached only to events whose sender is a
    // YControl.
    if (params != nullptr && params->sender != nullptr)
        static_cast<YControl*>(params->sender)->Invalidate();
}

void YGraphEditor::UpdateZoom() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The vertical zoomer counts from the top.
    viewYFrom = 1.0 - zoomerY->position - zoomerY->pageSize;
    // With position 0.2 and pageSize 0.3 the view runs from 0.5 to 0.8, counted from the bottom.
    viewYTo = 1.0 - zoomerY->position;
    Redraw();
    // Comes after both view fields are stored, because the graphs derive their transforms from
    // them.
    for (YGraph* graph : graphs)
        graph->UpdateTransform(this);
}

void YGraphEditor::UpdateZoomHandler(YOnNotifyParams*) { UpdateZoom(); }

void YGraphEditor::SetValueRanges(double xFrom, double xTo, double yFrom, double yTo) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    xMin = xFrom;
    xMax = xTo;
    yMin = yFrom;
    yMax = yTo;
    // The view is reset by hand because the zoomers below are changed without notification, so
    // UpdateZoomHandler does not do it.
    viewXFrom = viewYFrom = 0.0;
    viewXTo = viewYTo = 1.0;
    for (YZoomer* zoomer : {zoomerX, zoomerY})
        if (zoomer != nullptr)
            zoomer->SetRange(0.0, 1.0, 0.0, 1.0, false);
    for (YGraph* graph : graphs)
        graph->UpdateTransform(this);
    Redraw();
}

void YGraphEditor::SetXValueFormatter(ValueFormatter function) {
    xFormatter = function != nullptr ? function : DefaultValueFormatter;
}

void YGraphEditor::SetValueFormatter(ValueFormatter function) {
    yFormatter = function != nullptr ? function : DefaultValueFormatter;
}

// The pointer is called without a test; the setter keeps that valid by replacing null with the
// default formatter.
YString YGraphEditor::XValueToText(double value) { return xFormatter(this, value); }

YString YGraphEditor::YValueToText(double value) { return yFormatter(this, value); }

YString YGraphEditor::PointToText(const double* point) {
    return YString::Concat(YString::Concat(XValueToText(point[0]), YString("\n")), YValueToText(point[1]));
}

YRect YGraphEditor::GetAxisMargins() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The default options give 41 on the left for the y labels, 17 at the bottom for the x labels
    // and 5 on the two other sides.
    return YRect{(options & YLabels) != 0 ? 41 : 5, 5, (options & RightAxisLabels) != 0 ? 41 : 5,
                 (options & XLabels) != 0 ? 17 : 5};
}

YVector2DT<int32> YGraphEditor::GetLocalMousePosition() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YVector2DT<int32> p = GetMousePosition();
    return {p.x - windowOffset.x, p.y - windowOffset.y};
}

void YGraphEditor::DrawValueTip(YDrawer* drawer, const YString& text, const YColor& color) {
    const YColor ink = TipTextColor(drawer, color);
    // A weighted brightness of the inverted ink in 16 bit fixed point. The weights add up to
    // 65535, so the result fits a byte: black ink gives 254, white ink gives 0.
    const uint8 grey =
        uint8((19595 * (255 - ink.red) + 38469 * (255 - ink.green) + 7471 * (255 - ink.blue)) >> 16);
    const YColor background{grey, grey, grey, ink.alpha};
    YFont* font = drawer->GetStdFont(-1);
    int32 w = 0, h = 0;
    YContentData::MeasureText(font, text, w, h);
    const YRect box = PlaceHintBox(GetLocalMousePosition(), YVector2DT<int32>{w + 4, h + 4});
    // Passes on the colour as received, not the ink: DrawHintBox must still see alpha 0 to know
    // that the colour is unset.
    DrawHintBox(drawer, text, color, background, font, box);
}

YRect YGraphEditor::PlaceHintBox(YVector2DT<int32> point, YVector2DT<int32> size) const {
    const YRect& plot = graphArea;
    YRect box;
    box.top = point.y - size.y / 2;
    if (box.top <= plot.top)
        box.top = plot.top + 1;
    box.bottom = box.top + size.y - 1;
    // In an area ending at row 100, a 20 pixel high box for a point at row 95 would span 85 to
    // 104; it is moved to 78 to 99. If the area is too low for that, the top limit wins and the
    // box gets shorter.
    if (box.bottom >= plot.bottom) {
        box.bottom = plot.bottom - 1;
        box.top = std::max(plot.bottom - size.y - 2, plot.top + 1);
    }
    // A point left of the area counts as lying on its left edge, so the box does not start
    // outside.
    box.left = std::max(plot.left, point.x) + 20;
    box.right = box.left + size.x - 1;
    // With the right edge at 200, a 40 pixel wide box for a point at 190 would reach 249, so it is
    // flipped to span 129 to 170.
    if (box.right >= plot.right) {
        box.right = std::min(point.x, plot.right) - 20;
        box.left = box.right - size.x - 1;
    }
    return box;
}

// Returns the closer of the two grid values around t. In a grid of 0, 0.25 and 1, t = 0.1 gives 0,
// while 0.125 lies exactly between two values and goes to the upper one, 0.25. An empty grid
// returns t unchanged.
double YGraphEditor::Snap(YList<double>& grid, bool& sorted, double t) {
    if (grid.count == 0)
        return t;
    // The ends of the range are added once so that they can be snapped to as well. Code that
    // refills the grid must clear the flag, or the search below runs over unsorted values. A 0 or
    // 1 already present only makes an interval of no width.
    if (!sorted) {
        grid.Add(0.0);
        grid.Add(1.0);
        std::sort(grid.begin(), grid.end(), [](double a, double b) { return a < b - 1e-50; });
        sorted = true;
    }
    if (t < grid[0])
        return grid[0];
    for (int32 i = 0; i + 1 < grid.count; ++i) {
        const double g1 = grid[i], g2 = grid[i + 1];
        if (g1 <= t + 1e-50 && t <= g2 + 1e-50)
            return t - g1 < g2 - t ? g1 : g2;
    }
    // Reached when t lies beyond the last grid value.
    return grid[grid.count - 1];
}

double YGraphEditor::SnapX(double t) { return Snap(xGrid, xGridSorted, t); }

double YGraphEditor::SnapY(double t) { return Snap(yGrid, yGridSorted, t); }

double YGraphEditor::ViewFractionX(int32 x) const {
    const int32 w = graphArea.right - graphArea.left;
    // Not clamped, so a pixel outside the area gives a fraction outside the view. With the area
    // from 41 to 241 and a view from 0.5 to 1, x = 141 gives 0.75. An area of no width gives the
    // start of the view instead of dividing by zero.
    return viewXFrom + (w == 0 ? 0.0 : double(x - graphArea.left) * (viewXTo - viewXFrom) / w);
}

double YGraphEditor::ViewFractionY(int32 y) const {
    const int32 h = graphArea.bottom - graphArea.top;
    // Measured from the bottom edge, since pixel rows grow downwards while view fractions grow
    // upwards.
    return viewYFrom + (h == 0 ? 0.0 : double(graphArea.bottom - y) * (viewYTo - viewYFrom) / h);
}

bool YGraphEditor::IsInGraphArea(int32 x, int32 y) const {
    // All four edges belong to the area, and the initial rectangle with right and bottom at -1
    // contains no point.
    return x >= graphArea.left && x <= graphArea.right && y >= graphArea.top && y <= graphArea.bottom;
}

void YGraphEditor::GetMinimalContentSize(int32& width, int32& height) {
    const YRect m = GetAxisMargins();
    // With the default options and spacing this is 106 by 52: the margins plus one label spacing
    // across and 30 rows down.
    width = m.left + m.right + xLabelSpacing;
    height = m.top + m.bottom + 30;
}

void YGraphEditor::GetMinimalSize(int32& width, int32& height) {
    const YRect m = GetAxisMargins();
    // The minimal content size plus 96 in both directions, so 202 by 148 by default.
    width = m.left + m.right + xLabelSpacing + 96;
    height = m.top + m.bottom + 126;
}

void YGraphEditor::UpdateClientArea() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Before the layouts place them.
    zoomerX->SetFlag(Flag::Visible, (options & XZoom) != 0);
    zoomerY->SetFlag(Flag::Visible, (options & YZoom) != 0);
    YControl::UpdateClientArea();
    // GetAxisMargins takes the window lock again in shared mode while it is held exclusively here,
    // so the lock must allow nested entry by its owner.
    const YRect m = GetAxisMargins();
    graphArea = {clientRect.left + m.left, clientRect.top + m.top, clientRect.right - m.right,
                 clientRect.bottom - m.bottom};
    frameRect = {graphArea.left - 1, graphArea.top - 1, graphArea.right + 1, graphArea.bottom + 1};
    // The overlay takes in the top and right margins, so a graph with its own painter can draw
    // there; to the left and below it reaches only two pixels past the area.
    overlayRect = {graphArea.left - 2, clientRect.top, clientRect.right, graphArea.bottom + 2};
    for (YGraph* graph : graphs) {
        graph->UpdateTransform(this);
        if (graph->HasFlags(YGraph::OwnOverlay) && graph->overlayPainter != nullptr) {
            YControl* painter = graph->overlayPainter;
            painter->posx = overlayRect.left;
            painter->posy = overlayRect.top;
            // Rectangle bounds are inclusive, hence the + 1: 39 to 250 is 212 pixels wide. The
            // lower limit of 0 covers a client area smaller than the margins.
            painter->SetSizeRaw(std::max(0, overlayRect.right - overlayRect.left + 1),
                                std::max(0, overlayRect.bottom - overlayRect.top + 1));
            painter->UpdateWindowPosition();
        }
    }
}

void YGraphEditor::Redraw() {
    RecalculateLayout();
    Invalidate();
}

void YGraphEditor::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::ExportHelp(item);
    auto text = [](const char* t) { return YTranslate(YString(t), YString()); };
    item.SetAttribute(YString("controlname"), text("Graph editor"));
    item.SetAttribute(YString("control"), text("Graph editor will show and edit one or more graphs."));
    if ((options & (XZoom | YZoom)) != 0)
        item.AddSubItem(YString("controlitem"))
            ->SetText(text("<control>Zoomers</control> below and on the right control zoom and position of the view."));
    // The same condition under which OnMessage tries the zoom gestures, so they are described only
    // while they work.
    if ((options & (XZoom | YZoom)) == (XZoom | YZoom)) {
        static const char* const kItems[] = {
            "<control>Mouse wheel</control> zooms in or out. Alternatively you can zoom in using <control>Alt + "
            "right button double click</control> and out using <control>Alt + left button double click</control>. "
            "You can also use keyboard <control>numbers 0 to 9</control> to quickly set zoom level.",
            "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
            "selected rectangle if possible.",
            "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. This "
            "is not possible when zoomed all the way out.",
        };
        for (const char* t : kItems)
            item.AddSubItem(YString("controlitem"))->SetText(text(t));
    }
    for (YGraph* graph : graphs)
        graph->ExportHelp(item);
}

bool YGraphEditor::SaveState(YXmlItem& item) {
    bool wrote = YControl::SaveState(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (int32 i = 0; i < graphs.count; ++i) {
        // The name comes from the list position (graph0, graph1 and so on), so graphs must be
        // added in the same order before LoadState. The element is created before the graph is
        // asked and stays even if the graph writes nothing.
        YXmlItem* element = item.AddSubItem(YString::Concat(YString("graph"), YString::FromInt64(i, 10, 0, ' ')));
        if (graphs[i]->SaveState(*element))
            wrote = true;
    }
    return wrote;
}

void YGraphEditor::LoadState(YXmlItem& item) {
    YControl::LoadState(item);
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        for (int32 i = 0; i < graphs.count; ++i) {
            YXmlItem* element =
                item.FindSubItem(YString::Concat(YString("graph"), YString::FromInt64(i, 10, 0, ' ')));
            if (element != nullptr)
                graphs[i]->LoadState(*element);
        }
    }
    // Runs after the graphs have loaded, bringing the vertical view in line with the zoomers and
    // giving each graph its transform again.
    UpdateZoom();
}
