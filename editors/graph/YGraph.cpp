/*
 * Supplies the neutral behaviour of a graph: a unit range, nothing painted, saved or handled, so
 * that a subclass overrides only what it needs. The overlay painter forwards its own painting to
 * the graph's Paint.
 */
#include "editors/graph/YGraph.h"

#include "core/YEnumNames.h"
#include "editors/graph/YGraphEditor.h"
#include "gfx/draw/YDrawer.h"

YColor YGraph::GetColor(YGraphEditor*, YDrawer* drawer) {
    YColor c;
    float alpha;
    if (color.alpha != 0) {
        c = color;
        alpha = float(color.alpha) * opacity;
    } else {
        c = drawer->GetStdColor(colorIndex);
        alpha = float(c.alpha) * opacity;
    }
    // Clamped before narrowing to a byte, since an opacity above 1 can overshoot: alpha 200 at
    // opacity 2 gives 400 and is kept at 255.
    int32 a = alpha > 255.0f ? 255 : (alpha < 0.0f ? 0 : int32(alpha));
    // Alpha 0 would read as "unset" further on.
    c.alpha = uint8(a <= 1 ? 1 : a);
    return c;
}

void YGraph::GetRange(double& xMin, double& xMax, double& yMin, double& yMax) {
    xMin = 0.0;
    xMax = 1.0;
    yMin = 0.0;
    yMax = 1.0;
}

void YGraph::Paint(YGraphEditor*, YDrawer*) {}

int32 YGraph::OnMessage(YGraphEditor*, YControlMessage*) { return 0; }

int32 YGraph::GetCursorAt(YGraphEditor*, int32, int32, YCursor**) { return -1; }

void YGraph::ExportHelp(YXmlItem&) {}

void YGraph::UpdateTransform(YGraphEditor*) {}

bool YGraph::SaveState(YXmlItem&) { return false; }

void YGraph::LoadState(YXmlItem&) {}

YGraph::YOverlayPainter::YOverlayPainter(YGraphEditor* editor_, YGraph* graph_)
    : YControl(editor_, YString()), graph(graph_), editor(editor_), invalidator(this) {
    controltype = YControlType::NoBackground;
    SetFlag(Flag::OverlayControl, true);
}

YGraph::YOverlayPainter::~YOverlayPainter() {}

void YGraph::YOverlayPainter::Paint(YDrawer* drawer) {
    // The graph draws in the editor's coordinates.
    YDrawer shifted;
    shifted.target = drawer;
    // Cancels the painter's own position: with overlayRect.left at 39, editor column 50 is the
    // painter's column 11.
    shifted.originX = -editor->overlayRect.left;
    shifted.originY = -editor->overlayRect.top;
    graph->Paint(editor, &shifted);
}
