/*
 * Turns mouse, wheel and key messages into changes of the envelope. A left press picks the drag
 * mode and remembers what was hit in hitIndex or segmentPoints; each move goes to the drag method
 * of that mode; the release ends the drag, applies the rubber band and sends a change that was
 * only recorded. Freehand strokes bypass the drag modes and run from lastMouse to the new
 * position. Where a handler needs both locks, it takes the editor's window lock before the graph's
 * own, and new code has to keep that order to avoid a deadlock.
 */
#include <algorithm>
#include <cmath>

#include "app/YSynchronization.h"
#include "app/YSynchronizationObject.h"
#include "editors/graph/YEnvelopeGraph.h"
#include "editors/graph/YEnvelopeGraphMenu.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/window/YControlMessage.h"

namespace {

using Message = YControlMessage;

// Curvature per pixel of mouse travel: the whole way from -1 to 1 takes 400 pixels.
constexpr double kCurvatureStep = 0.005;
// Share of the full range per pixel in a fine drag: 100 pixels move a point by one percent of the
// range.
constexpr double kFineStep = 0.0001;
// Smoothing per wheel step: 20 steps lead from none to full.
constexpr double kWheelStep = 0.05;
// Beside an ordinary value such as 1.0 this is lost in a double's rounding; it counts only for
// values next to zero.
constexpr double kBandTolerance = 1e-50;

bool IsLocked(const YEnvelopePoint& p) { return (p.flags & YEnvelopePoint::Locked) != 0; }

bool FixedInBothAxes(const YEnvelopePoint& p) {
    const uint8 both = YEnvelopePoint::FixedX | YEnvelopePoint::FixedY;
    return (p.flags & both) == both;
}

bool Contains(const YRect& r, int32 x, int32 y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

double Clamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// A quotient that is 0/0 leaves the value where it was.
double FollowQuotient(double numerator, double denominator, double unchanged, double scale, double offset) {
    // A nonzero numerator over zero is let through and gives an infinity, which the callers clamp
    // to a limit.
    if (numerator == 0.0 && denominator == 0.0)
        return unchanged;
    return scale * numerator / denominator + offset;
}

// The curve of the current points at x.
double ValueOfPoints(const YEnvelopePoints& points, double x) {
    // The graph's own computer is only as new as the last paint, while a drag may have moved
    // points since, so the curve is built afresh here.
    YEnvelopeComputer computer;
    computer.Build(points);
    return computer.ValueAt(x);
}

}  // namespace

int32 YEnvelopeGraph::OnMessage(YGraphEditor* editor, YControlMessage* message) {
    // Everything below works in the editor's own coordinates, so the window offset is taken off
    // once, here.
    const int32 x = message->x - editor->windowOffset.x, y = message->y - editor->windowOffset.y;
    const bool shiftOrCtrl = (message->flags & (Message::Shift | Message::Command)) != 0;
    switch (message->kind) {
        case Message::LeftDown:
            return OnLeftDown(editor, message, x, y);
        case Message::MouseMove:
            return OnMove(editor, message, x, y);
        case Message::LeftUp:
            return OnLeftUp(editor, message);
        case Message::MiddleUp:
        case Message::RightUp:
            // A plain right release opens the menu. With Shift or Command held it falls through
            // and, like the middle button, closes a stroke by sending the recorded change.
            if (message->kind == Message::RightUp && !shiftOrCtrl)
                return OnContextMenu(editor, x, y);
            if (HasFlags(Changed)) {
                NotifyChanged();
                return 1;
            }
            return 0;
        case Message::RightDown: {
            // Without Command the press is left unhandled, since the menu opens on release.
            if ((message->flags & Message::Command) == 0)
                return 0;
            YSynchronizationGuard window(editor->GetWindowLock(), kYSyncExclusive, kYWaitForever);
            EraseRange(editor, x, y, x);
            lastMouse = {x, y};
            return 1;
        }
        case Message::MiddleDown:
            DrawTo(editor, x, y, x);
            lastMouse = {x, y};
            return 1;
        case Message::LeftDoubleClick:
            return OnDoubleClick(editor, x, y);
        case Message::Wheel:
            return OnWheel(editor, message, x, y);
        case Message::KeyUp:
            return OnKeyUp(editor, message);
        default:
            return 0;
    }
}

int32 YEnvelopeGraph::OnLeftDown(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y) {
    YSynchronizationGuard window(editor->GetWindowLock(), kYSyncExclusive, kYWaitForever);
    // When changes are only recorded, this drops a flag left by an earlier gesture, so the release
    // reports this gesture alone.
    SetChanged(false);
    SetFlags(Dragging, false);
    if (!Contains(editor->clientRect, x, y))
        return 0;
    // Drawing returns before Dragging is set; OnMove then carries the stroke on through its DrawTo
    // branch.
    if ((message->flags & Message::Command) != 0 || points->drawingMode) {
        DrawTo(editor, x, y, x);
        lastMouse = {x, y};
        return 1;
    }
    YSynchronizerScope guard(lock);
    SetFlags(Dragging, true);
    lastMouse = {x, y};
    // The order of the tests is their priority where targets overlap: point, curvature handle,
    // smoothing handle, segment, then the rubber band. A locked item does not end the search.
    hitIndex = PointAt(editor, x, y);
    if (hitIndex >= 0 && !FixedInBothAxes(points->Point(hitIndex)) && !IsLocked(points->Point(hitIndex))) {
        // The whole selection moves only if the pressed point belongs to it and is not alone in
        // it; otherwise just the pressed point moves.
        const bool selected = (points->Point(hitIndex).flags & YEnvelopePoint::Selected) != 0;
        dragMode = selected && points->CountSelected() > 1 ? YEnvelopeDragMode::MoveSelection
                                                           : YEnvelopeDragMode::MovePoint;
        return 1;
    }
    hitIndex = CurvatureHandleAt(editor, x, y);
    if (hitIndex >= 0 && !IsLocked(points->Point(hitIndex))) {
        dragMode = YEnvelopeDragMode::Curvature;
        return 1;
    }
    bool left = false;
    hitIndex = SmoothingHandleAt(editor, x, y, left);
    if (hitIndex >= 0 && !IsLocked(points->Point(hitIndex))) {
        dragMode = left ? YEnvelopeDragMode::SmoothLeft : YEnvelopeDragMode::SmoothRight;
        return 1;
    }
    hitIndex = SegmentAt(editor, x, y);
    if (hitIndex >= 0) {
        // Addresses are kept because normalising during the drag may change the indices.
        segmentPoints[0] = points->points.items[hitIndex];
        segmentPoints[1] = points->points.items[hitIndex + 1];
        if (!IsLocked(*segmentPoints[0]) && !IsLocked(*segmentPoints[1])) {
            dragMode = YEnvelopeDragMode::Segment;
            return 1;
        }
    }
    dragMode = YEnvelopeDragMode::Select;
    // Both corners start at the press, and moves change only the second pair. A click without a
    // move thus leaves a band of no size.
    selectionRect[0] = selectionRect[2] = UnmapX(x);
    selectionRect[1] = selectionRect[3] = UnmapY(y);
    // Shift adds to the selection, so the old one must survive both here and in OnLeftUp.
    if ((message->flags & Message::Shift) == 0)
        points->DeselectAll();
    editor->Invalidate();
    return 1;
}

int32 YEnvelopeGraph::OnMove(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y) {
    YSynchronizationGuard window(editor->GetWindowLock(), kYSyncExclusive, kYWaitForever);
    const bool ctrl = (message->flags & Message::Command) != 0;
    if (HasFlags(Dragging)) {
        switch (dragMode) {
            case YEnvelopeDragMode::Select:
                selectionRect[2] = UnmapX(x);
                selectionRect[3] = UnmapY(y);
                break;
            case YEnvelopeDragMode::MovePoint:
            case YEnvelopeDragMode::MoveSelection:
                DragPoints(editor, (message->flags & Message::Shift) != 0, x, y);
                break;
            case YEnvelopeDragMode::Curvature:
                DragCurvature(x, y);
                break;
            case YEnvelopeDragMode::Segment:
                DragSegment(editor, ctrl, x, y);
                break;
            case YEnvelopeDragMode::SmoothLeft:
            case YEnvelopeDragMode::SmoothRight:
                DragSmoothing(x);
                break;
        }
        editor->Invalidate();
    } else if (editor->HasFlag(YControl::Flag::MiddlePressed) ||
               (editor->HasFlag(YControl::Flag::LeftPressed) && (points->drawingMode || ctrl))) {
        // Starting from the last column keeps a fast stroke free of gaps: a jump from 10 to 40
        // covers columns 11 to 43.
        DrawTo(editor, x, y, lastMouse.x);
    } else if (ctrl && editor->HasFlag(YControl::Flag::RightPressed)) {
        EraseRange(editor, x, y, lastMouse.x);
    }
    // This has to come last, because the calls above measure their movement against the former
    // position.
    lastMouse = {x, y};
    return 1;
}

void YEnvelopeGraph::DragPoints(YGraphEditor* editor, bool fine, int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    // The list may have changed since the press, so the index is checked again under the lock.
    if (hitIndex < 0 || hitIndex >= points->Count())
        return;
    YEnvelopePoint* p = points->points.items[hitIndex];
    if (!FixedInBothAxes(*p) && !IsLocked(*p)) {
        YList<YEnvelopePoint*> targets;
        if (dragMode == YEnvelopeDragMode::MoveSelection) {
            for (int32 i = 0; i < points->Count(); ++i) {
                if ((points->Point(i).flags & YEnvelopePoint::Selected) != 0)
                    targets.Add(points->points.items[i]);
            }
        } else {
            targets.Add(p);
        }
        // The pressed point decides for the whole selection: if its x is fixed, no selected point
        // moves in x.
        const bool moveX = (p->flags & YEnvelopePoint::FixedX) == 0;
        const bool moveY = (p->flags & YEnvelopePoint::FixedY) == 0;
        const double minX = points->minX, maxX = points->maxX, minY = points->minY, maxY = points->maxY;
        // Deltas keep the dragged point inside the range; the others are
        // clamped by the normalisation.
        double dx = 0.0, dy = 0.0;
        if (fine) {
            if (moveX)
                dx = Clamp(p->x + (x - lastMouse.x) * kFineStep * (maxX - minX), minX, maxX) - p->x;
            // Pixel rows grow downwards while values grow upwards, so y is subtracted from the
            // last position. Over a range of 0 to 1, moving up 10 pixels adds 0.001.
            if (moveY)
                dy = Clamp(p->y + (lastMouse.y - y) * kFineStep * (maxY - minY), minY, maxY) - p->y;
        } else {
            if (moveX) {
                // For a selection the target is clamped first: with maxX 1, a pressed point at 0.9
                // and a target of 1.2, dx is 0.1, and every selected point that is free in x gets
                // that same shift.
                const double target = SnappedX(editor, x);
                dx = (dragMode == YEnvelopeDragMode::MovePoint ? target : Clamp(target, minX, maxX)) - p->x;
            }
            if (moveY) {
                const double target = SnappedY(editor, y);
                dy = (dragMode == YEnvelopeDragMode::MovePoint ? target : Clamp(target, minY, maxY)) - p->y;
            }
        }
        for (YEnvelopePoint* t : targets) {
            // Each point's own flags are tested again, as a selection may hold fixed or locked
            // points.
            if ((t->flags & (YEnvelopePoint::FixedX | YEnvelopePoint::Locked)) == 0)
                t->x += dx;
            if ((t->flags & (YEnvelopePoint::FixedY | YEnvelopePoint::Locked)) == 0)
                t->y += dy;
        }
        // The temporary list only borrows the points, so it has to let go of them without deleting
        // them.
        targets.Clear(true);
        points->Normalize();
    }
    // Normalising may have moved the point, so the next move needs its new index.
    hitIndex = points->IndexOf(p);
    SetChanged(true);
}

void YEnvelopeGraph::DragCurvature(int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    if (hitIndex < 0 || hitIndex + 1 >= points->Count())
        return;
    YEnvelopePoint& a = points->Point(hitIndex);
    const YEnvelopePoint& b = points->Point(hitIndex + 1);
    const int32 properties = YEnvelopePointTypeInfo::Of(a.type).properties;
    const bool usesX = (properties & YEnvelopePointTypeInfo::UsesCurvatureX) != 0;
    const bool usesY = (properties & YEnvelopePointTypeInfo::UsesCurvature) != 0;
    // A handle on the curve is moved by steps, from the distance since the last message; any other
    // handle goes straight to the mouse position.
    if ((properties & YEnvelopePointTypeInfo::HandleOnCurve) != 0) {
        if (usesX)
            a.cx += (lastMouse.x - x) * kCurvatureStep;
        // The sign follows the slope: on a rising segment 10 pixels down add 0.05 to c, on a
        // falling or level one they take 0.05 away.
        if (usesY)
            a.c += (b.y > a.y ? y - lastMouse.y : lastMouse.y - y) * kCurvatureStep;
    } else {
        // Maps the segment's width to -1 to 1: with a.x at 0, b.x at 4 and the mouse at 3, cx
        // becomes 2 * 3 / 4 - 1 = 0.5.
        if (usesX)
            a.cx = FollowQuotient(UnmapX(x) - a.x, b.x - a.x, a.cx, 2.0, -1.0);
        if (usesY)
            a.c = FollowQuotient(UnmapY(y) - a.y, b.y - a.y, a.c, 2.0, -1.0);
    }
    // Clamping also catches the infinity from a segment without width or height, so a mouse above
    // a level segment gives c = 1.
    a.cx = Clamp(a.cx, -1.0, 1.0);
    a.c = Clamp(a.c, -1.0, 1.0);
    SetChanged(true);
}

void YEnvelopeGraph::DragSegment(YGraphEditor* editor, bool fine, int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    double d;
    // The coarse offset is the gap between the mouse and the curve below it: with the mouse at 0.7
    // and the curve at 0.5, both ends rise by 0.2. It is taken once, before either end moves.
    if (fine)
        d = (lastMouse.y - y) * kFineStep * (points->maxY - points->minY);
    else
        d = SnappedY(editor, y) - ValueOfPoints(*points, SnappedX(editor, x));
    for (YEnvelopePoint* p : segmentPoints) {
        // Only points still in the list are touched.
        if (p == nullptr || points->IndexOf(p) < 0)
            continue;
        // An end that may not move stays put, so the segment tilts about it.
        if ((p->flags & (YEnvelopePoint::FixedY | YEnvelopePoint::Locked)) == 0) {
            p->y += d;
            SetChanged(true);
        }
    }
    points->Normalize();
    SetChanged(true);
}

void YEnvelopeGraph::DragSmoothing(int32 x) {
    YSynchronizerScope guard(lock);
    if (hitIndex < 0 || hitIndex >= points->Count())
        return;
    YEnvelopePoint& p = points->Point(hitIndex);
    // The span's limits at full smoothing.
    const double saved1 = p.smoothX1, saved2 = p.smoothX2;
    // GetSmoothingSpan reads these fields, so they are set to full for one call and then restored.
    // The lock must be held throughout, or another reader could see the temporary values.
    p.smoothX1 = p.smoothX2 = 1.0;
    double l = 0.0, r = 0.0;
    points->GetSmoothingSpan(hitIndex, l, r);
    p.smoothX1 = saved1;
    p.smoothX2 = saved2;
    const double u = UnmapX(x);
    const bool leftSide = dragMode == YEnvelopeDragMode::SmoothLeft;
    // Smoothing is the mouse's share of the way to the limit: with the point at 4, the left limit
    // at 2 and the mouse at 3, it is -1 / -2 = 0.5. Crossing to the other side gives a negative
    // share, clamped to 0.
    const double s = Clamp(FollowQuotient(u - p.x, (leftSide ? l : r) - p.x, leftSide ? saved1 : saved2, 1.0, 0.0),
                           0.0, 1.0);
    // With LockSides both sides take the new value, whichever one is dragged.
    if (leftSide || (p.flags & YEnvelopePoint::LockSides) != 0)
        p.smoothX1 = s;
    if (!leftSide || (p.flags & YEnvelopePoint::LockSides) != 0)
        p.smoothX2 = s;
    SetChanged(true);
}

int32 YEnvelopeGraph::OnLeftUp(YGraphEditor* editor, YControlMessage* message) {
    YSynchronizationGuard window(editor->GetWindowLock(), kYSyncExclusive, kYWaitForever);
    int32 result = 0;
    if (HasFlags(Dragging)) {
        SetFlags(Dragging, false);
        if (dragMode == YEnvelopeDragMode::Select) {
            YSynchronizerScope guard(lock);
            if ((message->flags & Message::Shift) == 0)
                points->DeselectAll();
            double* r = selectionRect;
            // The band may have been dragged left or down, so its corners are put in order before
            // the comparison.
            if (r[0] > r[2])
                std::swap(r[0], r[2]);
            if (r[1] > r[3])
                std::swap(r[1], r[3]);
            for (int32 i = 0; i < points->Count(); ++i) {
                YEnvelopePoint& p = points->Point(i);
                // Points on the border count as inside, and the flag is only ever added, which
                // lets Shift extend a selection.
                if (r[0] <= p.x + kBandTolerance && p.x <= r[2] + kBandTolerance && r[1] <= p.y + kBandTolerance &&
                    p.y <= r[3] + kBandTolerance)
                    p.flags |= YEnvelopePoint::Selected;
            }
        }
        editor->Invalidate();
        result = 1;
    }
    // Outside the Dragging block because freehand strokes never set that flag, yet their recorded
    // change also has to be sent on release.
    if (HasFlags(Changed)) {
        NotifyChanged();
        return 1;
    }
    return result;
}

int32 YEnvelopeGraph::OnDoubleClick(YGraphEditor* editor, int32 x, int32 y) {
    YSynchronizationGuard window(editor->GetWindowLock(), kYSyncExclusive, kYWaitForever);
    if (!Contains(editor->clientRect, x, y))
        return 0;
    // Removal comes first. False means that no point was hit or that it has to stay, and then the
    // handles are tried.
    if (RemovePointAt(editor, x, y))
        return 1;
    bool zeroed = false;
    {
        YSynchronizerScope guard(lock);
        const int32 handle = CurvatureHandleAt(editor, x, y);
        bool left = false;
        if (handle >= 0 && !IsLocked(points->Point(handle))) {
            points->Point(handle).cx = 0.0;
            points->Point(handle).c = 0.0;
            zeroed = true;
        } else {
            const int32 smoothing = SmoothingHandleAt(editor, x, y, left);
            if (smoothing >= 0 && !IsLocked(points->Point(smoothing))) {
                points->Point(smoothing).smoothX1 = 0.0;
                points->Point(smoothing).smoothX2 = 0.0;
                zeroed = true;
            } else {
                points->DeselectAll();
                // The new point can be dragged on with the button still down. The flag is set
                // before the insertion because InsertPointAt clears it when the list is full.
                SetFlags(Dragging, true);
                dragMode = YEnvelopeDragMode::MovePoint;
                lastMouse = {x, y};
                InsertPointAt(editor, x, y, 0);
            }
        }
    }
    // Zeroing sends the event directly, whatever the flags; an insertion has already reported
    // through SetChanged.
    if (zeroed) {
        editor->Invalidate();
        NotifyChanged();
    }
    return 1;
}

int32 YEnvelopeGraph::OnWheel(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y) {
    if (points->drawingMode)
        return 0;
    bool left = false;
    const int32 found = SmoothingHandleAt(editor, x, y, left);
    if (found < 0)
        return 0;
    {
        YSynchronizerScope guard(lock);
        // The lock was free between the hit test and here, so the index may have gone out of
        // range.
        if (found >= points->Count())
            return 0;
        const bool selected = (points->Point(found).flags & YEnvelopePoint::Selected) != 0;
        // The division is between whole numbers: a delta of 120 gives 0.05, -240 gives -0.1, and
        // 60 gives 0.
        const double step = double(message->wheelDelta / 120) * kWheelStep;
        for (int32 i = 0; i < points->Count(); ++i) {
            YEnvelopePoint& p = points->Point(i);
            // Over a selected point the wheel changes the whole selection; otherwise it changes
            // only the point found.
            if (selected ? (p.flags & YEnvelopePoint::Selected) == 0 : i != found)
                continue;
            if ((p.flags & YEnvelopePoint::LockSides) != 0) {
                p.smoothX1 = Clamp(p.smoothX1 + step, 0.0, 1.0);
                // The right side takes over the left one's result: 0.2 and 0.6 both become 0.25
                // after one step.
                p.smoothX2 = p.smoothX1;
            } else {
                p.smoothX1 = Clamp(p.smoothX1 + step, 0.0, 1.0);
                p.smoothX2 = Clamp(p.smoothX2 + step, 0.0, 1.0);
            }
        }
    }
    // A wheel turn has no button release that would send a recorded change, so the event goes out
    // at once.
    NotifyChanged();
    editor->Invalidate();
    return 1;
}

int32 YEnvelopeGraph::OnKeyUp(YGraphEditor* editor, YControlMessage* message) {
    constexpr uint32 kDeleteKey = 8, kAKey = 0x41;
    if (message->key == kDeleteKey) {
        {
            // A generator may render from the list on another thread.
            YSynchronizerScope guard(lock);
            // With nothing selected the key counts as unhandled, and no event is sent.
            if (points->CountSelected() == 0)
                return 0;
            points->DeleteSelected();
        }
        NotifyChanged();
        editor->Invalidate();
        return 1;
    }
    if (message->key == kAKey && (message->flags & Message::Command) != 0) {
        {
            YSynchronizerScope guard(lock);
            // A new selection is not a change of the envelope, so this only repaints.
            points->SelectAll();
        }
        editor->Invalidate();
        return 1;
    }
    return 0;
}

int32 YEnvelopeGraph::OnContextMenu(YGraphEditor* editor, int32 x, int32 y) {
    YList<YEnvelopePoint*> targets;
    // Stays true unless the click is on a point.
    bool insertAllowed = true;
    bool left = false;
    int32 i = -1;
    // In drawing mode the place of the click picks no single item, so the hit tests are skipped.
    if (points->drawingMode) {
        YSynchronizerScope guard(lock);
        points->GetTargetPoints(targets);
    } else if ((i = PointAt(editor, x, y)) >= 0) {
        YSynchronizerScope guard(lock);
        insertAllowed = false;
        // The same rule as for a drag: the selection counts only if the clicked point is part of
        // it and not alone.
        if ((points->Point(i).flags & YEnvelopePoint::Selected) != 0 && points->CountSelected() > 1)
            points->GetTargetPoints(targets);
        else
            targets.Add(points->points.items[i]);
    } else if ((i = CurvatureHandleAt(editor, x, y)) >= 0) {
        targets.Add(points->points.items[i]);
    } else if ((i = SmoothingHandleAt(editor, x, y, left)) >= 0) {
        targets.Add(points->points.items[i]);
    } else if ((i = SegmentAt(editor, x, y)) >= 0) {
        targets.Add(points->points.items[i]);
        // SegmentAt does not return the last point's index, so the next point exists.
        targets.Add(points->points.items[i + 1]);
    } else {
        YSynchronizerScope guard(lock);
        points->GetTargetPoints(targets);
    }
    const int32 click[2] = {x, y};
    // The guards above have ended with their branches, so this method does not hold the graph's
    // lock while the menu runs.
    YEnvelopeGraphMenu::ExecuteMenu(this, editor, click, &targets, insertAllowed);
    // The points are the list's.
    targets.Clear(true);
    return 1;
}
