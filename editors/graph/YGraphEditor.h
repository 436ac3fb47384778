#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "editors/graph/YGraph.h"
#include "gfx/bitmap/YRect.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlInvalidator.h"

class YAxisRenderer;
class YZoomer;
struct YAxisMarks;

// The control that shows graphs in a graph area with a grid, value labels
// or axis renderers on three sides, a zoomer below and one on the right, an
// optional value tip and a zoom rectangle. The view is the visible part of
// the full range as fractions 0..1, y counted from the bottom. Graphs are
// not owned.
class YGraphEditor : public YControl {
public:
    typedef YString (*ValueFormatter)(YGraphEditor* editor, double value);

    // Option bits of options.
    enum : uint32 {
        FrameLines = 0x001,
        ValueTip = 0x002,
        // States of the zoom rectangle and panning gestures.
        Selecting = 0x004,
        Panning = 0x008,
        RightAxisLabels = 0x010,
        XZoom = 0x020,
        YZoom = 0x040,
        XLabels = 0x080,
        YLabels = 0x100,
    };

    YGraphEditor(YControl* parent, const YString& id);
    ~YGraphEditor() override;

    // The value as a percentage: "{0.1}%", "{0.2}%" below 0.01.
    static YString DefaultValueFormatter(YGraphEditor* editor, double value);

    void AddGraph(YGraph* graph, bool takeRange);
    // Deletes the overlay painters; the graphs stay alive.
    void RemoveAllGraphs();
    void InvalidateGraph(YGraph* graph);
    // Through the invalidators: the graph's painter's or the editor's own.
    void RequestGraphRepaint(YGraph* graph);
    void RequestRepaint();
    void RepaintHandler(YOnNotifyParams* params);
    // The zoomers' change handler: the view follows them.
    void UpdateZoom();
    void UpdateZoomHandler(YOnNotifyParams* params);
    // New value limits shown whole: both zoomers back to the full range
    // without notifying, then redrawn.
    void SetValueRanges(double xFrom, double xTo, double yFrom, double yTo);
    // Null stores the default formatter.
    void SetXValueFormatter(ValueFormatter function);
    void SetValueFormatter(ValueFormatter function);
    YString XValueToText(double value);
    YString YValueToText(double value);
    // The x text, a line feed and the y text.
    YString PointToText(const double* point);
    // left, top, right, bottom around the graph area.
    YRect GetAxisMargins();
    YVector2DT<int32> GetLocalMousePosition();
    // A hint box beside the mouse (PlaceHintBox) in a grey opposite to the
    // colour; an unset colour (alpha 0) is the drawer's standard colour 1
    // inverted for the grey, and leaves the text to the ink that reads on
    // the box (DrawHintBox).
    void DrawValueTip(YDrawer* drawer, const YString& text, const YColor& color);
    // The rectangle of a hint box of the size for a point: 20 pixels to the
    // right of it, or, when that reaches the graph area's right edge,
    // ending 20 pixels to its left; vertically centred on it and kept
    // within the area's top and bottom.
    YRect PlaceHintBox(YVector2DT<int32> point, YVector2DT<int32> size) const;
    // The grid value of the last paint nearest to the normalised t.
    double SnapX(double t);
    double SnapY(double t);

    // The value of the view fraction under a pixel column or row.
    double ViewFractionX(int32 x) const;
    double ViewFractionY(int32 y) const;
    bool IsInGraphArea(int32 x, int32 y) const;

    // --- Control operations --------------------------------------------------

    void GetMinimalContentSize(int32& width, int32& height) override;
    void GetMinimalSize(int32& width, int32& height) override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void Redraw() override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;
    int32 NeedsRelayout() { return 3; }

    // --- Fields --------------------------------------------------------------

    YList<YGraph*> graphs;
    YRect graphArea{0, 0, -1, -1};
    YRect frameRect{0, 0, -1, -1};
    YRect overlayRect{0, 0, -1, -1};
    int32 xLabelSpacing = 60;
    int32 yLabelSpacing = 30;
    int32 xSubdivisions = 4;
    int32 ySubdivisions = 4;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
    double rightMin = 0.0, rightMax = 1.0;
    double viewXFrom = 0.0, viewXTo = 1.0, viewYFrom = 0.0, viewYTo = 1.0;
    ValueFormatter xFormatter = DefaultValueFormatter;
    ValueFormatter yFormatter = DefaultValueFormatter;
    ValueFormatter rightFormatter = DefaultValueFormatter;
    YZoomer* zoomerX = nullptr;
    YZoomer* zoomerY = nullptr;
    YAxisRenderer* xRenderer = nullptr;
    YAxisRenderer* yRenderer = nullptr;
    YAxisRenderer* rightRenderer = nullptr;
    YList<double> xGrid;
    YList<double> yGrid;
    bool xGridSorted = false;
    bool yGridSorted = false;
    // The zoom rectangle (or the panning anchor) in view fractions.
    double selX1 = 0.0, selY1 = 0.0, selX2 = 0.0, selY2 = 0.0;
    uint32 options = FrameLines | XZoom | YZoom | XLabels | YLabels;
    YControlInvalidator invalidator;

private:
    struct Colors;
    // Sides of the renderer path.
    enum Side { kBottom, kLeft, kRight };

    void PaintDefaultX(YDrawer* drawer, const Colors& c);
    void PaintDefaultY(YDrawer* drawer, const Colors& c);
    void PaintRightLabels(YDrawer* drawer, const Colors& c);
    void PaintRenderer(YDrawer* drawer, const Colors& c, YAxisRenderer* renderer, Side side);
    void PaintGraphs(YDrawer* drawer);
    void PaintValueTip(YDrawer* drawer);
    void PaintSelection(YDrawer* drawer);
    double Snap(YList<double>& grid, bool& sorted, double t);
    bool HandleZoomGesture(YControlMessage* message, int32 x, int32 y, bool& handled);
    bool HandleUnhandled(YControlMessage* message, int32 x, int32 y);
    void ZoomersAround(int32 x, int32 y, bool in);
    void PanTo(int32 x, int32 y);
};
