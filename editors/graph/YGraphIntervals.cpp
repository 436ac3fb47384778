/*
 * Shows a row of adjoining intervals, each with an optional level bar and labels, and lets the
 * mouse edit them. Interval i lies between boundary i - 1 and boundary i; the first starts at 0
 * and the last ends at 1 on the normalised axis. A left press picks a boundary, a level or a whole
 * interval to drag, OnMove changes the values and fires events, and the release clears the drag
 * state. Hit tests rely on boundaries in ascending order, which KeepOrder restores after a drag
 * step, and on label rectangles stored by the last paint.
 */
#include "editors/graph/YGraphIntervals.h"

#include <algorithm>
#include <cmath>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/values/YValue.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

namespace {

constexpr uint32 kBlend = YColorOp::Alphablend;

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

YRect Overlap(const YRect& a, const YRect& b) {
    return YRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Contains(const YRect& r, int32 x, int32 y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

YColor WithAlpha(YColor c, int32 alpha) {
    c.alpha = uint8(alpha);
    return c;
}

}  // namespace

// A boundary owns its value, just as an interval owns its level and labels and the graph owns its
// intervals and boundaries.
YGraphIntervals::Boundary::~Boundary() { delete value; }

YGraphIntervals::Label::~Label() {
    if (content != nullptr)
        YSharedContent::Release(content);
    if (alternative != nullptr)
        YSharedContent::Release(alternative);
}

YGraphIntervals::Interval::~Interval() {
    delete level;
    for (Label* label : labels)
        delete label;
}

YGraphIntervals::YGraphIntervals() { flagBits = Interactive | Visible | Selectable; }

YGraphIntervals::~YGraphIntervals() {
    for (Interval* interval : intervals)
        delete interval;
    for (Boundary* boundary : boundaries)
        delete boundary;
}

// The parameters live on the stack for the duration of Fire, so a handler must not keep a pointer
// to them.
void YGraphIntervals::FireItem(YEvent<YOnItemParams<int>, YHandlerNoAdditionals>& event, int32 item) {
    YOnItemParams<int> params{YGlobalWindows, this, item};
    event.Fire(&params);
}

// The pair is not always a pixel position: a label click passes the interval index and the label
// index, a right click passes x and y.
void YGraphIntervals::FirePoint(YEvent<YOnItemParams<YVector2DT<int>>, YHandlerNoAdditionals>& event, int32 x,
                                int32 y) {
    YOnItemParams<YVector2DT<int>> params{YGlobalWindows, this, YVector2DT<int>{x, y}};
    event.Fire(&params);
}

// --- Hit tests ----------------------------------------------------------------

double YGraphIntervals::BoundaryX(int32 index) const { return MapX(boundaries[index]->value->GetNormalized()); }

// The first boundary strictly right of x ends the interval. With boundaries at 100 and 200 and
// three intervals, x = 50 gives 0, x = 100 gives 1 and x = 250 gives 2. Positions outside the area
// still yield an interval; -1 means there are none.
int32 YGraphIntervals::IntervalAt(int32 x) const {
    if (intervals.count == 0)
        return -1;
    for (int32 i = 0; i < intervals.count && i < boundaries.count; ++i) {
        if (BoundaryX(i) > x)
            return i;
    }
    return intervals.count - 1;
}

// Because columns ascend, the first one at or beyond x - 4 decides the result. If two are within
// reach the left one wins: with columns 100 and 106, x = 104 returns the boundary at 100.
int32 YGraphIntervals::BoundaryAt(int32 x) const {
    for (int32 i = 0; i < boundaries.count; ++i) {
        const int32 column = int32(BoundaryX(i));
        if (column >= x - 4)
            return column <= x + 4 ? i : -1;
    }
    return -1;
}

// The index must be valid, as it is used unchecked. Only the row is compared, so callers pass the
// interval under the pointer.
bool YGraphIntervals::IsOnLevelLine(int32 index, int32 y) const {
    const YValue* level = intervals[index]->level;
    return level != nullptr && std::fabs(MapY(level->GetNormalized()) - y) < 4.0;
}

// The handle exists only for intervals with a boundary on both sides, so with three boundaries
// intervals 1 and 2 have one. PaintInterval draws its dot under the same index condition.
bool YGraphIntervals::IsOnCentreHandle(int32 index, int32 x, int32 y) const {
    if (index < 1 || index >= boundaries.count)
        return false;
    return std::fabs(MapY(baseLevel) - y) < 4.0 && std::fabs((BoundaryX(index - 1) + BoundaryX(index)) / 2 - x) < 4.0;
}

// The rectangles date from the last PaintInterval call, so clicks are matched against what was
// last painted. Where labels overlap, the earlier one wins.
int32 YGraphIntervals::LabelAt(int32 index, int32 x, int32 y) const {
    const YList<Label*>& labels = intervals[index]->labels;
    for (int32 i = 0; i < labels.count; ++i) {
        if (Contains(labels[i]->rect, x, y))
            return i;
    }
    return -1;
}

// Only boundary i moves; its neighbours stay put. Dragged to 0.3 past a left neighbour at 0.4, it
// is set to 0.40001. The small gap keeps two boundaries from sharing a value, which would leave
// the interval between them without any extent.
void YGraphIntervals::KeepOrder(int32 i) {
    YValue* v = boundaries[i]->value;
    if (i > 0 && v->GetNormalized() <= boundaries[i - 1]->value->GetNormalized())
        v->SetNormalized(boundaries[i - 1]->value->GetNormalized() + 0.00001);
    if (i + 1 < boundaries.count && v->GetNormalized() >= boundaries[i + 1]->value->GetNormalized())
        v->SetNormalized(boundaries[i + 1]->value->GetNormalized() - 0.00001);
}

// --- Painting -------------------------------------------------------------------

void YGraphIntervals::Paint(YGraphEditor* editor, YDrawer* drawer) {
    if (intervals.count == 0)
        return;
    const YRect& area = editor->graphArea;
    const YRect saved = drawer->GetClipRect();
    drawer->SetClipRect(Overlap(saved, area));
    const YColor graphColor = GetColor(editor, drawer);
    double start = MapX(0.0);
    for (int32 i = 0; i < intervals.count; ++i) {
        // The last interval runs to the end of the axis even if a boundary with its index exists.
        const double end = i < boundaries.count && i + 1 < intervals.count ? BoundaryX(i) : MapX(1.0);
        // An interval colour with zero alpha counts as not set and falls back to the graph's
        // colour.
        const YColor c = intervals[i]->color.alpha != 0 ? intervals[i]->color : graphColor;
        const bool selected = i == *selection;
        if (selected)
            drawer->FillRectangle(int32(start), area.top, int32(end), area.bottom,
                                  WithAlpha(c, (5 * (c.alpha + 1)) >> 5), kBlend);
        PaintInterval(editor, drawer, c, i, start, end, selected);
        // The separator is drawn at an interval's start, after its fill, so that neither this
        // interval nor the previous one paints over it.
        if (i > 0)
            drawer->FillRectangle(int32(start), area.top, int32(start) + 1, area.bottom, c, kBlend);
        start = end;
    }

    const YColor unset{0, 0, 0, 0};
    auto text = [](const YValue* value) { return value->GetText(); };
    // During a drag the tip shows the dragged value wherever the pointer is. Otherwise it follows
    // the pointer, with boundaries taking precedence over levels as they do on a left press.
    if (draggedLevel >= 0) {
        editor->DrawValueTip(drawer, text(intervals[draggedLevel]->level), unset);
    } else if (draggedBoundary >= 0) {
        editor->DrawValueTip(drawer, text(boundaries[draggedBoundary]->value), unset);
    } else if (movedInterval >= 0) {
        editor->DrawValueTip(drawer,
                             YFormat::Create(YString("{0} .. {1}"))
                                 .Arg(text(boundaries[movedInterval]->value))
                                 .Arg(text(boundaries[movedInterval + 1]->value))
                                 .GetResult(),
                             unset);
    } else {
        const YVector2DT<int32> m = editor->GetLocalMousePosition();
        if (editor->IsInGraphArea(m.x, m.y)) {
            const int32 b = BoundaryAt(m.x);
            const int32 i = IntervalAt(m.x);
            if (b >= 0)
                editor->DrawValueTip(drawer, text(boundaries[b]->value), unset);
            else if (i >= 0 && IsOnLevelLine(i, m.y))
                editor->DrawValueTip(drawer, text(intervals[i]->level), unset);
        }
    }
    drawer->SetClipRect(saved);
}

void YGraphIntervals::PaintInterval(YGraphEditor* editor, YDrawer* drawer, const YColor& color, int32 index,
                                    double startX, double endX, bool selected) {
    const Interval* interval = intervals[index];
    const YRect& area = editor->graphArea;
    if (interval->level != nullptr) {
        // The bar spans from baseLevel to the level, which may lie on either side of it, hence the
        // sorting of the rows. At alpha 255 the fill gets 200 when selected and 60 when not.
        const int32 y0 = int32(MapY(baseLevel)), y1 = int32(MapY(interval->level->GetNormalized()));
        const int32 x0 = int32(std::min(startX, endX)), x1 = int32(std::max(startX, endX));
        const int32 alpha = selected ? ((color.alpha + 1) * 200) >> 8 : ((color.alpha + 1) * 60) >> 8;
        drawer->FillRectangle(x0, std::min(y0, y1), x1, std::max(y0, y1), WithAlpha(color, alpha), kBlend);
    }
    if (index >= 1 && index < boundaries.count)
        drawer->FillCircle(int32((startX + endX) / 2), int32(MapY(baseLevel)), 2, drawer->GetStdColor(YStdColor::Shape),
                           kBlend);
    if (interval->labels.count == 0)
        return;
    // Limiting the label space to the visible area keeps labels in view when a zoomed interval
    // extends beyond it.
    const int32 left = std::max(int32(startX), area.left) + 3, right = std::min(int32(endX), area.right) - 3;
    const int32 top = area.top + 3, bottom = area.bottom - 3;
    auto shown = [](Label* label) {
        return label->showAlternative != nullptr && *label->showAlternative && label->alternative != nullptr
                   ? label->alternative
                   : label->content;
    };
    // All labels of an interval get the size of the largest one, so their boxes line up; a label
    // without content counts as 0 by 0.
    int32 width = 0, height = 0;
    for (Label* label : interval->labels) {
        int32 w = 0, h = 0;
        if (YSharedContent* content = shown(label))
            content->data.Measure(content, *drawer, w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    }
    const int32 column = left + (right - left + 1 - width) / 2;
    // The stacking positions: top and bottom, and a pair of their own for
    // labels on the right.
    int32 stacks[2][2] = {{top, bottom}, {top, bottom}};
    for (Label* label : interval->labels) {
        int32* stack = stacks[(label->placement & LabelRight) != 0 ? 1 : 0];
        const int32 x = (label->placement & LabelLeft) != 0    ? left
                        : (label->placement & LabelRight) != 0 ? right - width + 1
                                                               : column;
        int32 y;
        if ((label->placement & LabelTop) != 0) {
            // With top 10, bottom 100 and height 12, the first top label starts at row 10 and the
            // next at 25, while the first bottom label covers rows 89 to 100 and the next ends at
            // 86.
            y = stack[0];
            stack[0] = y + height + 3;
        } else if ((label->placement & LabelBottom) != 0) {
            y = stack[1] - height + 1;
            stack[1] = y - 3;
        } else {
            // A middle label is centred in the space left over and then becomes the new lower
            // limit, so list order affects the layout. With rows 10 to 100 free and height 11, it
            // starts at 50 and later labels of this stack must end by row 47.
            y = stack[0] + (stack[1] - stack[0] + 1 - height) / 2;
            stack[1] = y - 3;
        }
        label->rect = {x, y, x + width - 1, y + height - 1};
        if (YSharedContent* content = shown(label))
            content->data.Draw(content, *drawer, label->rect.left, label->rect.top, label->rect.right,
                               label->rect.bottom);
    }
}

// --- Input ------------------------------------------------------------------------

int32 YGraphIntervals::OnMessage(YGraphEditor* editor, YControlMessage* message) {
    // With at least one interval, IntervalAt cannot return -1, which the cases below depend on
    // when they index with its result.
    if (intervals.count == 0)
        return 0;
    const int32 x = message->x - editor->windowOffset.x, y = message->y - editor->windowOffset.y;
    const bool inClient = Contains(editor->clientRect, x, y);
    switch (message->kind) {
        case YControlMessage::LeftDown: {
            const int32 i = IntervalAt(x);
            if (!inClient || i < 0)
                return 0;
            lastPoint = {x, y};
            // The order of these tests sets the precedence where targets overlap: boundary, label,
            // centre handle, level line. A press on a label starts no drag, leaving the click to
            // be reported on release.
            const int32 b = BoundaryAt(x);
            if (b >= 0) {
                draggedBoundary = b;
                return 1;
            }
            if (LabelAt(i, x, y) >= 0)
                return 1;
            if (IsOnCentreHandle(i, x, y)) {
                // movedInterval holds the index of the left boundary, one less than the
                // interval's. With boundaries at 100 and 180 and a press at 141, the distances are
                // 41 and 39, so the edges do not jump to the pointer.
                movedInterval = i - 1;
                leftDistance = x - BoundaryX(i - 1);
                rightDistance = BoundaryX(i) - x;
                return 1;
            }
            if (IsOnLevelLine(i, y)) {
                draggedLevel = i;
                return 1;
            }
            return HasFlags(Selectable) ? 1 : 0;
        }
        case YControlMessage::RightDown:
            return 1;
        case YControlMessage::LeftUp: {
            // Returning here keeps the release that ends a drag from also counting as a label
            // click or a selection.
            if (Dragging()) {
                draggedBoundary = draggedLevel = movedInterval = -1;
                editor->Invalidate();
                return 1;
            }
            const int32 i = IntervalAt(x);
            const int32 label = LabelAt(i, x, y);
            if (label >= 0) {
                FirePoint(OnLabelClick, i, label);
                return 1;
            }
            // With ToggleSelection a click on the selected interval stores -1, meaning none. The
            // new selection is in place before the event fires, so handlers can read it; the event
            // also fires when the same interval is chosen again.
            if (HasFlags(Selectable)) {
                *selection = HasFlags(ToggleSelection) && *selection == i ? -1 : i;
                selectionChanged = 1;
                YOnNotifyParams params{YGlobalWindows, this};
                OnSelectionChange.Fire(&params);
                editor->Invalidate();
            }
            return 1;
        }
        case YControlMessage::RightUp:
            FirePoint(OnRightClick, x, y);
            return 1;
        case YControlMessage::LeftDoubleClick: {
            const int32 i = IntervalAt(x);
            if (inClient && IsOnLevelLine(i, y) && BoundaryAt(x) < 0 && LabelAt(i, x, y) < 0) {
                FireItem(OnLevelDoubleClick, i);
                return 1;
            }
            return 0;
        }
        case YControlMessage::MouseMove:
            return OnMove(editor, message, x, y);
        case YControlMessage::Wheel: {
            const int32 i = IntervalAt(x);
            YValue* level = intervals[i]->level;
            if (level == nullptr)
                return 0;
            // A wheel delta of 120 changes the level by 0.01, a hundredth of the normalised range.
            level->SetNormalized(level->GetNormalized() + message->wheelDelta / 120.0 * 0.01);
            FireItem(OnLevelChange, i);
            editor->Invalidate();
            return 1;
        }
        case YControlMessage::MouseLeave:
            editor->Invalidate();
            return 0;
        default:
            return 0;
    }
}

int32 YGraphIntervals::OnMove(YGraphEditor* editor, YControlMessage* message, int32 x, int32 y) {
    const bool fine = (message->flags & YControlMessage::Command) != 0;
    // Normal dragging places the level at the pointer's row. Fine dragging adds 0.001 per pixel
    // moved since lastPoint, so 20 pixels upwards raise the level by 0.02. Updating lastPoint in
    // both modes lets the user switch in mid-drag without a jump.
    if (draggedLevel >= 0) {
        YValue* level = intervals[draggedLevel]->level;
        level->SetNormalized(fine ? Clamp01(level->GetNormalized() + (lastPoint.y - y) * 0.001) : UnmapY(y));
        lastPoint = {x, y};
        FireItem(OnLevelChange, draggedLevel);
        editor->Invalidate();
        return 1;
    }
    if (draggedBoundary >= 0) {
        YValue* value = boundaries[draggedBoundary]->value;
        value->SetNormalized(fine ? Clamp01(value->GetNormalized() + (x - lastPoint.x) * 0.0002) : UnmapX(x));
        lastPoint = {x, y};
        // The order is restored before the event, so handlers do not see a boundary that has
        // crossed its neighbour.
        KeepOrder(draggedBoundary);
        FireItem(OnBoundaryChange, draggedBoundary);
        editor->Invalidate();
        return 1;
    }
    if (movedInterval >= 0) {
        YValue* left = boundaries[movedInterval]->value;
        YValue* right = boundaries[movedInterval + 1]->value;
        if (fine) {
            // dx shifts both edges alike, while dy moves them in opposite directions and so
            // changes the width. lastPoint is kept if the pointer could be put back there, so the
            // next step is measured from the same spot; otherwise it advances to the current
            // position.
            const double dx = (x - lastPoint.x) * 0.0002, dy = (y - lastPoint.y) * 0.0002;
            left->SetNormalized(Clamp01(left->GetNormalized() + dx - dy));
            right->SetNormalized(Clamp01(right->GetNormalized() + dx + dy));
            // The pointer stays put while the interval moves under it.
            if (!editor->SetMousePosition(lastPoint.x, lastPoint.y) && (x != lastPoint.x || y != lastPoint.y))
                lastPoint = {x, y};
        } else {
            // Vertical movement changes both distances by the same amount. The floor of 0 keeps
            // either edge from passing the pointer.
            leftDistance = std::max(0.0, leftDistance - (y - lastPoint.y));
            rightDistance = std::max(0.0, rightDistance - (y - lastPoint.y));
            left->SetNormalized(UnmapX(x - leftDistance));
            right->SetNormalized(UnmapX(x + rightDistance));
            lastPoint = {x, y};
        }
        // Both edges are set before either is checked, because each check compares with the other
        // edge. If both land on 0.5, the left one moves to 0.49999 and the right one then stays.
        KeepOrder(movedInterval);
        KeepOrder(movedInterval + 1);
        FireItem(OnBoundaryChange, movedInterval);
        FireItem(OnBoundaryChange, movedInterval + 1);
        editor->Invalidate();
        return 1;
    }
    // Without a drag the repaint still matters, since Paint chooses the hover tip from the current
    // pointer position.
    editor->Invalidate();
    return 0;
}

int32 YGraphIntervals::GetCursorAt(YGraphEditor*, int32 x, int32 y, YCursor**) {
    if (draggedLevel >= 0)
        return YStdCursor::ArrowUD;
    if (draggedBoundary >= 0)
        return YStdCursor::ArrowLR;
    if (movedInterval >= 0)
        return YStdCursor::Hollow;
    // Unlike in OnMessage, the list may be empty here, so -1 must be caught before the tests below
    // index the intervals. Their order follows the precedence of a left press.
    const int32 i = IntervalAt(x);
    if (i < 0)
        return -1;
    if (BoundaryAt(x) >= 0)
        return YStdCursor::ArrowLR;
    if (LabelAt(i, x, y) >= 0 || IsOnCentreHandle(i, x, y))
        return YStdCursor::Link;
    if (IsOnLevelLine(i, y))
        return YStdCursor::ArrowUD;
    return HasFlags(Selectable) ? YStdCursor::Arrow : -1;
}

void YGraphIntervals::ExportHelp(YXmlItem& help) {
    auto add = [&help](const char* text) {
        help.AddSubItem(YString("controlitem"))->SetText(YTranslate(YString(text), YString()));
    };
    add("<control>Left mouse button</control> can be used to select an interval. Drag interval limits or vertical "
        "values. Drag band center point to move or resize the entire interval. Hold <control>Ctrl</control> to get "
        "more precision.");
    // This entry depends on the flag because without it a click on the selected interval leaves it
    // selected.
    if (HasFlags(ToggleSelection))
        add("<control>Left mouse button click on a selected interval</control> deselects the interval.");
    add("<control>Mouse wheel</control> modifies intercal vertical value.");
}
