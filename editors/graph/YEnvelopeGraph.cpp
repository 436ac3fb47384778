/*
 * Keeps the point list of an editable envelope and works on it in editor pixels: hit tests map
 * points to pixels and compare them with the mouse, while edits map pixels back to values and
 * insert, delete or move points. Inserting and erasing end in Normalize, after which indices have
 * to be looked up again. Hit tests and edits take the graph's lock, often while the caller already
 * holds it, so that lock must let the same thread enter again. SegmentAt reads the shared computer
 * and needs it built beforehand. Edits report through SetChanged, which either sends the change
 * event or only sets a flag.
 */
#include "editors/graph/YEnvelopeGraph.h"

#include <algorithm>
#include <cmath>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YEnumNames.h"
#include "editors/graph/YGraphEditor.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YXmlArchive.h"

namespace {

// One fixed axis is enough to make a point not free, so erasing, drawing and removal leave it in
// the list.
bool IsFree(const YEnvelopePoint& p) {
    return (p.flags & (YEnvelopePoint::FixedX | YEnvelopePoint::FixedY)) == 0;
}

bool IsLocked(const YEnvelopePoint& p) { return (p.flags & YEnvelopePoint::Locked) != 0; }

bool FixedInBothAxes(const YEnvelopePoint& p) {
    const uint8 both = YEnvelopePoint::FixedX | YEnvelopePoint::FixedY;
    return (p.flags & both) == both;
}

bool HasHandle(const YEnvelopePoint& p) {
    return (YEnvelopePointTypeInfo::Of(p.type).properties &
            (YEnvelopePointTypeInfo::UsesCurvatureX | YEnvelopePointTypeInfo::UsesCurvature)) != 0;
}

// Halves go up.
int32 RoundHalfUp(double v) {
    // Halves go up for negative values too: 2.5 has floor 2 and gives 3, while -2.5 has floor -3,
    // a difference of 0.5, and gives -2.
    const double f = std::floor(v);
    return int32(v - f >= 0.5 ? f + 1.0 : f);
}

// The columns a stroke from previous to x covers.
void StrokeColumns(int32 x, int32 previous, int32& from, int32& to) {
    // The previous column was covered by the step before, so it is left out, and three columns
    // ahead of x are added. Moving from 10 to 14 covers 11 to 17; moving from 14 to 10 covers 7 to
    // 13.
    if (previous < x) {
        from = previous + 1;
        to = x + 3;
    } else if (previous == x) {
        // A button press passes x as its own previous column. Nothing was covered before it, so x
        // itself counts: 10 gives 10 to 13.
        from = x;
        to = x + 3;
    } else {
        from = x - 3;
        to = previous - 1;
    }
}

}  // namespace

void YCopyEnvelopePoints(YEnvelopePoints& target, const YEnvelopePoints& source) {
    // Without this test a self-copy would clear the source before reading it.
    if (&target == &source)
        return;
    target.points.Clear();
    target.points.Reserve(source.points.count);
    // Every point becomes a new object, so the two lists share none and each can be edited or
    // deleted alone.
    for (int32 i = 0; i < source.points.count; ++i)
        target.points.Add(new YEnvelopePoint(*source.points.items[i]));
    target.minX = source.minX;
    target.maxX = source.maxX;
    target.minY = source.minY;
    target.maxY = source.maxY;
    target.drawingMode = source.drawingMode;
    target.snapToGridX = source.snapToGridX;
    target.snapToGridY = source.snapToGridY;
}

void YEnvelopeGraphBase::GetFullRange(double& xMin, double& xMax, double& yMin, double& yMax) const {
    xMin = points->minX;
    xMax = points->maxX;
    yMin = points->minY;
    yMax = points->maxY;
}

YEnvelopeGraph::YEnvelopeGraph() {
    // This overwrites all bits, so it must come before CreatePointList, which adds OwnsPoints; in
    // the other order that bit would be lost and the destructor would not delete the list.
    flagBits = Interactive | Visible | Filled | NotifyEachChange;
    CreatePointList();
    // Gives SegmentAt a built computer to read even before the first paint.
    computer.Build(*points);
}

YEnvelopeGraph::~YEnvelopeGraph() {
    if (HasFlags(OwnsPoints))
        delete points;
    // Null differs from an owned object, so this call deletes it; a borrowed object is only let
    // go.
    SetPointTextData(nullptr, kNoData);
}

void YEnvelopeGraph::CreatePointList() {
    // The new list exists before the old one is deleted, so a failed allocation leaves the graph
    // with its former list.
    YEnvelopePoints* list = new YEnvelopePoints();
    list->maxX = 1.0;
    list->maxY = 1.0;
    if (HasFlags(OwnsPoints))
        delete points;
    points = list;
    SetFlags(OwnsPoints, true);
}

void YEnvelopeGraph::SetPointTextData(YObject* data, int32 kind) {
    // The kind is checked before anything changes, so a refused call keeps the former object and
    // its kind.
    if (kind < kNoData || kind > kOwnedData)
        throw YException(YString(), YString("A point text data kind is 0, 1 or 2."), YException::kInvalidArgument);
    // Setting the owned object again keeps it alive.
    if (data != pointTextData_ && pointTextDataKind_ == kOwnedData)
        delete pointTextData_;
    // A null object and kNoData always end up together, whichever of the two the caller passed, so
    // an owned kind never stands beside a null pointer.
    pointTextData_ = kind == kNoData ? nullptr : data;
    pointTextDataKind_ = pointTextData_ == nullptr ? int32(kNoData) : kind;
}

void YEnvelopeGraph::SetPointList(YEnvelopePoints* list, bool owned) {
    // Every reader of the graph expects a list.
    if (list == nullptr)
        throw YException(YString(), YString("An envelope graph needs a point list."), YException::kInvalidArgument);
    // Passing the current list again deletes nothing and only changes who owns it.
    if (list != points && HasFlags(OwnsPoints))
        delete points;
    points = list;
    SetFlags(OwnsPoints, owned);
}

void YEnvelopeGraph::CopyFrom(const YEnvelopeGraph& other) {
    if (&other == this)
        return;
    // The list object stays and only its contents are replaced, so the owner of a lent list sees
    // the copied points as well.
    YCopyEnvelopePoints(*points, *other.points);
    minimumPointCount = other.minimumPointCount;
}

void YEnvelopeGraph::NotifyChanged() {
    YOnNotifyParams params{YGlobalWindows, this};
    OnChange.Fire(&params);
}

void YEnvelopeGraph::SetChanged(bool changed) {
    // When every change is sent at once, the Changed bit is left alone, so the button release does
    // not send the same change a second time.
    if (HasFlags(NotifyEachChange))
        NotifyChanged();
    else
        SetFlags(Changed, changed);
}

void YEnvelopeGraph::GetRange(double& xMin, double& xMax, double& yMin, double& yMax) {
    GetFullRange(xMin, xMax, yMin, yMax);
}

bool YEnvelopeGraph::SaveState(YXmlItem& item) {
    // The archive's first argument sets the direction: true writes the list to the item, false in
    // LoadState reads it back.
    points->Serialize(YXmlArchive{true, &item});
    return true;
}

void YEnvelopeGraph::LoadState(YXmlItem& item) { points->Serialize(YXmlArchive{false, &item}); }

YString YEnvelopeGraph::PointLabel(YGraphEditor* editor, const YEnvelopePoint& point) const {
    // With a text function set the editor is not used.
    if (pointTextFunction != nullptr)
        return pointTextFunction(*this, point);
    const double position[2] = {point.x, point.y};
    return editor->PointToText(position);
}

double YEnvelopeGraph::SnappedX(YGraphEditor* editor, int32 x) const {
    double v = UnmapX(x);
    if (points->snapToGridX) {
        // SnapX takes and returns a fraction of the full range. For a range of 2 to 6, a returned
        // 0.25 becomes 2 + 4 * 0.25 = 3.
        const double t = editor->SnapX((v - points->minX) * normalizerX);
        v = points->minX + (points->maxX - points->minX) * t;
    }
    return v;
}

double YEnvelopeGraph::SnappedY(YGraphEditor* editor, int32 y) const {
    double v = UnmapY(y);
    if (points->snapToGridY) {
        const double t = editor->SnapY((v - points->minY) * normalizerY);
        v = points->minY + (points->maxY - points->minY) * t;
    }
    return v;
}

// --- Hit tests -------------------------------------------------------------------

int32 YEnvelopeGraph::PointAt(YGraphEditor*, int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    for (int32 i = 0; i < points->Count(); ++i) {
        const YEnvelopePoint& p = points->Point(i);
        // The target is a square of 11 by 11 pixels around the point. Where squares overlap, the
        // lowest index wins.
        if (std::abs(PixelX(p.x) - x) <= 5 && std::abs(PixelY(p.y) - y) <= 5)
            return i;
    }
    return -1;
}

void YEnvelopeGraph::GetCurvatureHandle(int32 segment, double& x, double& y) {
    YSynchronizerScope guard(lock);
    YEnvelopeSegmentPoint(*points, computer, segment, x, y);
}

int32 YEnvelopeGraph::CurvatureHandleAt(YGraphEditor*, int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    // The last point starts no segment, so its curvature is not tested.
    for (int32 i = 0; i + 1 < points->Count(); ++i) {
        if (!HasHandle(points->Point(i)))
            continue;
        double hx = 0.0, hy = 0.0;
        GetCurvatureHandle(i, hx, hy);
        if (std::abs(PixelX(hx) - x) <= 4 && std::abs(PixelY(hy) - y) <= 4)
            return i;
    }
    return -1;
}

int32 YEnvelopeGraph::SmoothingHandleAt(YGraphEditor*, int32 x, int32 y, bool& left) {
    YSynchronizerScope guard(lock);
    if (points->Count() < 2)
        return -1;
    for (int32 i = 0; i < points->Count(); ++i) {
        const YEnvelopePoint& p = points->Point(i);
        // The handles lie at the point's own height, so a point more than 5 pixels above or below
        // the mouse is passed over before its span is worked out.
        if (std::abs(PixelY(p.y) - y) > 5)
            continue;
        double s1 = 0.0, s2 = 0.0;
        points->GetSmoothingSpan(i, s1, s2);
        const int32 px = PixelX(p.x);
        // The 8 pixels to either side keep a point with little or no smoothing within reach, when
        // its span is too narrow to hit. An x exactly on the point counts as the right side.
        if (std::abs(px - x) <= 8 || (PixelX(s1) <= x && x <= PixelX(s2))) {
            left = x < px;
            return i;
        }
    }
    return -1;
}

int32 YEnvelopeGraph::SegmentAt(YGraphEditor*, int32 x, int32 y) {
    YSynchronizerScope guard(lock);
    const double v = UnmapX(x);
    // The computer is shared and an earlier lookup may have been at another x, so it is
    // repositioned before it is asked for a value.
    computer.SeekBackward(v);
    const double value = computer.ValueAt(v);
    if (std::abs(PixelY(value) - y) > 2)
        return -1;
    const int32 segment = points->FindSegment(v);
    // The last point begins no segment. Callers rely on this when they read the point at the
    // returned index plus one.
    return segment >= points->Count() - 1 ? -1 : segment;
}

int32 YEnvelopeGraph::GetCursorAt(YGraphEditor* editor, int32 x, int32 y, YCursor**) {
    // Indexed by the value of YEnvelopeDragMode, so the order must follow that enum: Curvature is
    // 3 and gives Link, Segment is 4 and gives ArrowUD.
    static const int32 kDragCursors[] = {YStdCursor::Arrow, YStdCursor::Move,    YStdCursor::Move,   YStdCursor::Link,
                                         YStdCursor::ArrowUD, YStdCursor::ArrowLR, YStdCursor::ArrowLR};
    const int32 mode = int32(dragMode);
    if (HasFlags(Dragging) && mode >= 0 && mode <= 6)
        return kDragCursors[mode];
    YWindowSystem* system = YControl::GetWindowSystem();
    const uint32 state = system != nullptr ? system->GetMouseButtons() : 0;
    if ((state & YControlMessage::Option) != 0)
        return -1;
    if (points->drawingMode)
        return YStdCursor::Pen;
    {
        // The tests run in the order OnLeftDown uses, so the cursor announces the drag a press
        // would start. A locked item falls through to whatever lies behind it.
        YSynchronizerScope guard(lock);
        const int32 point = PointAt(editor, x, y);
        if (point >= 0 && !FixedInBothAxes(points->Point(point)) && !IsLocked(points->Point(point)))
            return YStdCursor::Move;
        const int32 handle = CurvatureHandleAt(editor, x, y);
        if (handle >= 0 && !IsLocked(points->Point(handle)))
            return YStdCursor::Link;
        bool left = false;
        const int32 smoothing = SmoothingHandleAt(editor, x, y, left);
        if (smoothing >= 0 && !IsLocked(points->Point(smoothing)))
            return YStdCursor::ArrowLR;
        const int32 segment = SegmentAt(editor, x, y);
        // Dragging a segment moves both of its ends, so a lock on either one rules it out.
        if (segment >= 0 && !IsLocked(points->Point(segment)) && !IsLocked(points->Point(segment + 1)))
            return YStdCursor::ArrowUD;
    }
    return (state & YControlMessage::Command) != 0 ? YStdCursor::Pen : YStdCursor::Arrow;
}

// --- Edits -----------------------------------------------------------------------

void YEnvelopeGraph::EraseRange(YGraphEditor* editor, int32 x, int32, int32 previousX) {
    {
        YSynchronizerScope guard(lock);
        int32 from = 0, to = 0;
        StrokeColumns(x, previousX, from, to);
        int32 i = 0;
        while (i < points->Count()) {
            const YEnvelopePoint& p = points->Point(i);
            const int32 column = PixelX(p.x);
            if (column >= from && column <= to && IsFree(p) && !IsLocked(p)) {
                // Deletion moves the next point to index i, so i advances only when a point is
                // kept. The reference p must not be used after this.
                points->points.Delete(i);
                SetChanged(true);
            } else {
                ++i;
            }
        }
        points->Normalize();
    }
    editor->Invalidate();
}

bool YEnvelopeGraph::RemovePointAt(YGraphEditor* editor, int32 x, int32 y) {
    if (points->Count() <= minimumPointCount)
        return false;
    {
        YSynchronizerScope guard(lock);
        const int32 i = PointAt(editor, x, y);
        hitIndex = i;
        if (i < 0 || !IsFree(points->Point(i)) || IsLocked(points->Point(i)))
            return false;
        points->points.Delete(i);
        SetChanged(true);
        points->Normalize();
    }
    editor->Invalidate();
    return true;
}

void YEnvelopeGraph::InsertPointAt(YGraphEditor* editor, int32 x, int32 y, int32 direction) {
    if (points->Count() >= maximumPointCount) {
        // OnDoubleClick starts a drag just before it inserts; with the list full there is no new
        // point to drag, so the drag ends here.
        SetFlags(Dragging, false);
        return;
    }
    {
        YSynchronizerScope guard(lock);
        const double position = SnappedX(editor, x);
        int32 index = 0;
        // Stops at the first point beyond the position, so a new point goes after those with an
        // equal x: with 0, 0.5, 0.5 and 1, a point at 0.5 gets index 3.
        while (index < points->Count() && !(points->Point(index).x > position))
            ++index;
        const double value = SnappedY(editor, y);
        YEnvelopePoint* point = new YEnvelopePoint(position, value);
        if (points->Count() > 0) {
            // The new point takes its shape from the one before it, or from the first point when
            // it goes in front. Selected, Locked and the fixed axes are not taken over.
            const YEnvelopePoint& shape = points->Point(index > 0 ? index - 1 : 0);
            const uint8 copied = YEnvelopePoint::LockSides | YEnvelopePoint::Proportional;
            point->type = shape.type;
            point->smoothingType = shape.smoothingType;
            point->flags = uint8((point->flags & ~copied) | (shape.flags & copied));
        }
        points->points.Insert(index, point);
        points->Normalize();
        // Normalising may change positions in the list, so the point is found again by its
        // address.
        const int32 w = points->IndexOf(point);
        // Straightening: a neighbour that lies within half a pixel of the
        // line through the new point goes.
        if (w >= 0 && direction < 0 && w > 1) {
            const YEnvelopePoint& a = points->Point(w - 2);
            const YEnvelopePoint& b = points->Point(w - 1);
            const double pxA = MapX(a.x), pyA = MapY(a.y), pxB = MapX(b.x), pyB = MapY(b.y);
            // With a at (10, 100), b at (20, 110) and the new point at (30, 120), the line passes
            // b's column at 100 + 10 / 20 * 20 = 110, so b goes. The first test avoids dividing by
            // zero when a shares the new point's column.
            if (double(x) - pxA != 0.0 && std::fabs(pyA + (pxB - pxA) / (double(x) - pxA) * (y - pyA) - pyB) < 0.5)
                points->points.Delete(w - 1);
        } else if (w >= 0 && direction > 0 && w < points->Count() - 2) {
            const YEnvelopePoint& b = points->Point(w + 1);
            const YEnvelopePoint& c = points->Point(w + 2);
            const double pxB = MapX(b.x), pyB = MapY(b.y), pxC = MapX(c.x), pyC = MapY(c.y);
            if (pxC - double(x) != 0.0 && std::fabs(y + (pxB - x) / (pxC - x) * (pyC - y) - pyB) < 0.5)
                points->points.Delete(w + 1);
        }
        // The new point's index after the straightening.
        hitIndex = points->IndexOf(point);
    }
    editor->Invalidate();
    SetChanged(true);
}

void YEnvelopeGraph::DrawTo(YGraphEditor* editor, int32 x, int32 y, int32 previousX) {
    bool kept = false;
    {
        YSynchronizerScope guard(lock);
        int32 from = 0, to = 0;
        StrokeColumns(x, previousX, from, to);
        const int32 cmin = RoundHalfUp(MapX(points->minX)), cmax = RoundHalfUp(MapX(points->maxX));
        // A stroke beyond the range collapses onto the edge column: with cmax at 100, columns 102
        // to 106 become 100 to 100, so the points on the edge still follow the pen.
        from = std::max(cmin, std::min(cmax, from));
        to = std::max(cmin, std::min(cmax, to));
        const double value = UnmapY(y);
        int32 i = 0;
        while (i < points->Count()) {
            YEnvelopePoint& p = points->Point(i);
            const int32 column = PixelX(p.x);
            if (column < from || column > to) {
                ++i;
                continue;
            }
            if (IsFree(p) && !IsLocked(p)) {
                points->points.Delete(i);
                continue;
            }
            if ((p.flags & YEnvelopePoint::FixedY) == 0)
                p.y = value;
            // A point that stays in the stroke stands for it, and no new point is put beside it.
            kept = true;
            ++i;
        }
    }
    SetChanged(true);
    editor->Invalidate();
    // The sign tells InsertPointAt which neighbour the stroke has just left: moving right from 10
    // to 14 gives -4 and tests the point before, moving left tests the one after, and a press
    // gives 0 and tests neither.
    if (!kept && points->Count() < maximumPointCount)
        InsertPointAt(editor, x, y, previousX - x);
}
