/*
 * Turns mouse, wheel and key input into changes of the view. OnMessage offers a message first to
 * the zoom gestures, then to the graphs, then to the wheel and key handling and last to the base
 * control. A running gesture is remembered by the Selecting or Panning bit in options and by the
 * sel fields, which hold view fractions. View changes set the zoomers silently and then call
 * UpdateZoom, so the view is updated once for both axes.
 */
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"

namespace {

constexpr uint32 kLeftKey = 28, kRightKey = 29, kUpKey = 30, kDownKey = 31;

// Relies on the key message kinds being numbered in one run from KeyDown to Char.
bool IsKeyMessage(int32 kind) { return kind >= YControlMessage::KeyDown && kind <= YControlMessage::Char; }

}  // namespace

// The gestures change the zoomers without their event and bring the view
// up to date at once.
void YGraphEditor::ZoomersAround(int32 x, int32 y, bool in) {
    // Both fractions are read before a zoomer moves, so the two axes zoom around the point that
    // was under the mouse.
    const double fx = ViewFractionX(x);
    // The vertical zoomer counts from the top.
    const double fy = 1.0 - ViewFractionY(y);
    if ((options & XZoom) != 0)
        in ? zoomerX->ZoomInAt(fx, false) : zoomerX->ZoomOutAt(fx, false);
    if ((options & YZoom) != 0)
        in ? zoomerY->ZoomInAt(fy, false) : zoomerY->ZoomOutAt(fy, false);
    UpdateZoom();
}

void YGraphEditor::PanTo(int32 x, int32 y) {
    // Moves the view until the anchor is under the mouse again, so the anchor itself stays fixed
    // for the whole drag. With the anchor at 0.4 and the mouse over 0.3, the position grows by
    // 0.1. The vertical shift is subtracted because that zoomer counts from the top.
    const double dx = selX1 - ViewFractionX(x);
    const double dy = selY1 - ViewFractionY(y);
    zoomerX->SetPosition(zoomerX->position + dx, false);
    zoomerY->SetPosition(zoomerY->position - dy, false);
    UpdateZoom();
}

// Returns false for a message that the graphs may still receive; each path returning true also
// sets handled.
bool YGraphEditor::HandleZoomGesture(YControlMessage* message, int32 x, int32 y, bool& handled) {
    const bool alt = (message->flags & YControlMessage::Option) != 0;
    switch (message->kind) {
        case YControlMessage::LeftDown:
            if (!alt || !IsInGraphArea(x, y))
                return false;
            // Both corners start at the same point, so a click without movement leaves a rectangle
            // of no size, which LeftUp ignores.
            selX1 = selX2 = ViewFractionX(x);
            selY1 = selY2 = ViewFractionY(y);
            options |= (message->flags & YControlMessage::Command) != 0 ? Panning : Selecting;
            Invalidate();
            handled = true;
            return true;
        case YControlMessage::MouseMove:
            // Neither the Alt key nor the graph area is tested any more: once begun, a gesture
            // goes on until the button is released.
            if ((options & Panning) != 0) {
                PanTo(x, y);
            } else if ((options & Selecting) != 0) {
                selX2 = ViewFractionX(x);
                selY2 = ViewFractionY(y);
                Invalidate();
            } else {
                return false;
            }
            handled = true;
            return true;
        case YControlMessage::LeftUp:
            if ((options & Panning) != 0) {
                options &= ~uint32(Panning);
            } else if ((options & Selecting) != 0) {
                options &= ~uint32(Selecting);
                const double w = std::fabs(selX2 - selX1), h = std::fabs(selY2 - selY1);
                // A rectangle flat in either direction would ask for a view of no extent, so it
                // only ends the gesture.
                if (w > 0.0 && h > 0.0) {
                    zoomerX->SetRange(zoomerX->minimum, zoomerX->maximum, std::fmin(selX1, selX2), w, false);
                    // The upper edge becomes the position: a selection from 0.2 to 0.6 gives
                    // position 0.4 and size 0.4.
                    zoomerY->SetRange(zoomerY->minimum, zoomerY->maximum, 1.0 - std::fmax(selY1, selY2), h, false);
                    UpdateZoom();
                }
                Invalidate();
            } else {
                return false;
            }
            handled = true;
            return true;
        case YControlMessage::LeftDoubleClick:
        case YControlMessage::RightDoubleClick:
            if (!alt || !IsInGraphArea(x, y))
                return false;
            ZoomersAround(x, y, message->kind == YControlMessage::RightDoubleClick);
            handled = true;
            return true;
        default:
            return false;
    }
}

bool YGraphEditor::HandleUnhandled(YControlMessage* message, int32 x, int32 y) {
    const bool zoomX = (options & XZoom) != 0, zoomY = (options & YZoom) != 0;
    switch (message->kind) {
        case YControlMessage::Wheel:
            ZoomersAround(x, y, !(message->wheelDelta / 120 < 0));
            return true;
        case YControlMessage::KeyDown: {
            const uint32 key = message->key;
            if (key < kLeftKey || key > kDownKey)
                return false;
            // Depends on the order of the key constants, with left and right below up and down.
            YZoomer* zoomer = key <= kRightKey ? zoomerX : zoomerY;
            if (!(key <= kRightKey ? zoomX : zoomY))
                return false;
            // Proportional to the visible part, so the steps shrink as the view is zoomed in: a
            // page of 0.2 with a fraction of 0.1 moves by 0.02.
            const double step = zoomer->pageSize * zoomer->scrollStepFraction;
            // Right moves the view right; up moves it up, toward the zoomer's start.
            zoomer->SetPosition(zoomer->position + (key == kRightKey || key == kDownKey ? step : -step), false);
            UpdateZoom();
            return true;
        }
        case YControlMessage::Char: {
            const uint16 c = message->character;
            if (c < '0' || c > '9')
                return false;
            // Key 1 gives 1, key 2 gives 0.75, key 3 gives 0.5625, and 0 acts as a tenth key with
            // about 0.075.
            const double size = std::pow(0.75, c == '0' ? 9 : c - '1');
            if (zoomX)
                zoomerX->SetZoom(size, false);
            if (zoomY)
                zoomerY->SetZoom(size, false);
            UpdateZoom();
            return true;
        }
        default:
            return false;
    }
}

bool YGraphEditor::OnMessage(YControlMessage* message) {
    const int32 x = message->x - windowOffset.x, y = message->y - windowOffset.y;
    // The value tip follows the mouse and goes when it leaves.
    if ((options & ValueTip) != 0 &&
        (message->kind == YControlMessage::MouseMove || message->kind == YControlMessage::MouseLeave))
        Invalidate();
    bool handled = false;
    // Gestures need both zoomers enabled and come before the graphs, so a click with Alt in the
    // graph area starts a gesture instead of editing a graph.
    if ((options & (XZoom | YZoom)) == (XZoom | YZoom) && HandleZoomGesture(message, x, y, handled))
        return handled;
    // Without an area the graphs get no messages, but the wheel and the keys are still handled
    // below.
    if (!graphArea.IsEmpty()) {
        for (int32 i = 0; i < graphs.count; ++i) {
            YGraph* graph = graphs[i];
            if (!graph->HasFlags(YGraph::Visible | YGraph::Interactive))
                continue;
            // The first graph in list order that handles the message ends the search. Mouse
            // messages then still go to the base control; key messages do not, so a key is not
            // acted on twice.
            if (graph->OnMessage(this, message) != 0) {
                if (!IsKeyMessage(message->kind))
                    YControl::OnMessage(message);
                return true;
            }
        }
    }
    if (HandleUnhandled(message, x, y))
        return true;
    return YControl::OnMessage(message);
}

int32 YGraphEditor::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    // A running gesture decides the cursor before the graphs are asked, so it does not change
    // while the drag passes over them.
    if ((options & Panning) != 0)
        return YStdCursor::Move;
    if ((options & Selecting) != 0)
        return YStdCursor::Cross;
    for (int32 i = 0; i < graphs.count; ++i) {
        YGraph* graph = graphs[i];
        if (!graph->HasFlags(YGraph::Visible | YGraph::Interactive))
            continue;
        const int32 cursor = graph->GetCursorAt(this, x, y, cursorOut);
        if (cursor != -1)
            return cursor;
    }
    YWindowSystem* system = GetWindowSystem();
    const uint32 state = system != nullptr ? system->GetMouseButtons() : 0;
    // Shows in advance which gesture a click would start: Move for panning with Command held,
    // Cross for the zoom rectangle.
    if ((state & YControlMessage::Option) != 0 && (options & (XZoom | YZoom)) != 0)
        return (state & YControlMessage::Command) != 0 ? YStdCursor::Move : YStdCursor::Cross;
    return YControl::GetCursorAt(x, y, cursorOut);
}
