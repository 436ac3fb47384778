#pragma once

#include "core/YColor.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "editors/graph/YFlagManager.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlInvalidator.h"

class YCursor;
class YDrawer;
class YGraphEditor;
class YXmlItem;
struct YControlMessage;

// The model of one curve or figure shown by a graph editor. The editor owns
// the drawing area, the view and the axes; the graph maps its values
// through them, paints itself and answers the editor's messages and cursor
// queries. The editor never deletes a graph.
class YGraph : public YObject, public YFlagManager<32> {
public:
    // The low flag bits, as the editor reads them; bits 4 and up belong to
    // the subclasses.
    enum : uint32 {
        Interactive = 0x1,
        Visible = 0x2,
        // Painted by a painter control of its own over the graph area.
        OwnOverlay = 0x4,
        // Painted after every graph without this flag.
        PaintLast = 0x8,
    };

    class YOverlayPainter;

    YGraph() { flagBits = Interactive | Visible; }
    ~YGraph() override {}

    // The own colour when set, else the drawer's standard colour of the
    // colour index; the alpha multiplied by the opacity and never below 1,
    // so that the result never counts as unset.
    virtual YColor GetColor(YGraphEditor* editor, YDrawer* drawer);
    virtual void GetRange(double& xMin, double& xMax, double& yMin, double& yMax);
    // In the editor's coordinates.
    virtual void Paint(YGraphEditor* editor, YDrawer* drawer);
    // Non-zero when handled; the message point is in window coordinates.
    virtual int32 OnMessage(YGraphEditor* editor, YControlMessage* message);
    // A standard cursor index at (x, y) of the editor, or -1 for no opinion.
    virtual int32 GetCursorAt(YGraphEditor* editor, int32 x, int32 y, YCursor** cursorOut);
    virtual void ExportHelp(YXmlItem& help);
    // After every change of the editor's graph area or view.
    virtual void UpdateTransform(YGraphEditor* editor);
    // True when something was written.
    virtual bool SaveState(YXmlItem& item);
    virtual void LoadState(YXmlItem& item);

    // Set by the editor for an OwnOverlay graph; a child of the editor.
    YOverlayPainter* overlayPainter = nullptr;
    // A standard colour index, used while the own colour is unset.
    int32 colorIndex = 1;
    // Alpha 0: unset.
    YColor color{0, 0, 0, 0};
    float opacity = 1.0f;
};

// A control over the editor's graph area that paints one graph, so that the
// graph repaints without the whole editor.
class YGraph::YOverlayPainter : public YControl {
public:
    YOverlayPainter(YGraphEditor* editor, YGraph* graph);
    ~YOverlayPainter() override;

    // The graph in the editor's coordinates.
    void Paint(YDrawer* drawer) override;

    YGraph* graph;
    YGraphEditor* editor;
    YControlInvalidator invalidator;
};

// The base of graphs whose full range is fixed: x from X0 to X1 and y from
// Y0 to Y1. Bases of YGraphWithRanges supply their range through
// GetFullRange.
template <int X0, int X1, int Y0, int Y1>
class YGraphWithRangesBase : public YGraph {
public:
    void GetFullRange(double& xMin, double& xMax, double& yMin, double& yMax) const {
        xMin = X0;
        xMax = X1;
        yMin = Y0;
        yMax = Y1;
    }
};
