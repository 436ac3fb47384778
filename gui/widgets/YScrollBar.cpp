/*
 * Holds an integer range, a page and a position, and turns keys, wheel and mouse into moves of
 * that position. The user's steps all end in SetPosition, which clamps the request and repaints
 * and notifies just when the position really changes. SetRange refits page and position to new
 * limits and decides whether the bar is enabled. Mouse events take a detour: OnMessage hands them
 * to the style, which knows the arrow length and answers through MouseAction, and that relies on
 * the thumb ends stored by an earlier ComputeThumb.
 */
#include "gui/widgets/YScrollBar.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

namespace {

constexpr uint32 kHome = 1, kEnd = 4, kPageUp = 11, kPageDown = 12, kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

// These are the keys whose press OnMessage handles. Their release is consumed as well, so the base
// class does not see a release without its press.
bool IsNavigationKey(uint32 key) {
    switch (key) {
        case kHome: case kEnd: case kPageUp: case kPageDown: case kLeft: case kRight: case kUp: case kDown:
            return true;
        default:
            return false;
    }
}

}  // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& id, int32 orientation, int32 minimum_, int32 maximum_,
                       int32 position_, int32 pageSize_, int32 increase_)
    : YControl(parent, id), position(0), pageSize(pageSize_), minimum(minimum_), maximum(maximum_),
      increase(increase_), thumbStart(0), thumbEnd(0), dragOffset(-1), thumbDragActive(false) {
    SetFlag(Flag::TabStop, false);
    SetOrientation(orientation);
    SetFlag(Flag::UseParentHelp, true);
    SetFlag(Flag::HighlightOnHover, true);
    UpdateStyleSize();
    // Comes last because the clamping reads the limits and the page. The position begins at 0, so
    // a start value that clamps to 0 changes nothing.
    SetPosition(position_, false);
}

// The control type is the only record of the direction, which is why SetOrientation must run
// before anything asks for the length.
bool YScrollBar::IsHorizontal() const { return controltype == YControlType::HScrollBar; }

int32 YScrollBar::Length() const { return IsHorizontal() ? DisplayedWidth() : DisplayedHeight(); }

void YScrollBar::SetOrientation(int32 orientation) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (orientation == 1) {
        controltype = YControlType::HScrollBar;
        layoutratiox = 100;
        layoutratioy = 0;
    } else {
        controltype = YControlType::VScrollBar;
        layoutratiox = 0;
        layoutratioy = 100;
    }
    UpdateStyleSize();
}

void YScrollBar::SetRange(int32 newMinimum, int32 newMaximum, int32 newPosition, int32 newPageSize, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    minimum = newMinimum;
    maximum = newMaximum;
    // In 64 bits: a range over the whole int32 span must not wrap.
    const int64 span = int64(maximum) - int64(minimum) + 1;
    // The page is fitted before the position, whose upper limit depends on it: with 0 to 99 and a
    // page of 10, a requested 95 becomes 99 - 10 + 1 = 90. A maximum below the minimum ends with
    // page 0, the position at the minimum and the bar disabled.
    pageSize = int32(std::max<int64>(0, std::min<int64>(newPageSize, span)));
    position = int32(std::max<int64>(minimum, std::min<int64>(newPosition, int64(maximum) - pageSize + 1)));
    // For 0 to 99, a page of 99 leaves one step to scroll and enables the bar; a page of 100 shows
    // everything and disables it.
    SetEnabled(int64(maximum) >= int64(minimum) + pageSize);
    Invalidate();
    // Unlike SetPosition, this notifies on request even if the position stayed the same.
    if (notify)
        FireOnNotify();
}

void YScrollBar::SetPosition(int32 newPosition, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Widened so that adding the page cannot overflow near the end of int32.
    int64 p = newPosition;
    if (p < minimum)
        p = minimum;
    else if (p + pageSize - 1 > maximum)
        p = int64(maximum) - pageSize + 1;
    // A bar already at its end neither repaints nor notifies when it is pushed further.
    if (int32(p) == position)
        return;
    position = int32(p);
    Invalidate();
    if (notify)
        FireOnNotify();
}

// The steps saturate instead of wrapping past the ends of int32.
namespace {
// The second operand is 64 bits wide so that callers can negate any int32 page or step, and so
// that large wheel moves fit before the sum is limited.
int32 Sum(int32 a, int64 b) { return int32(std::max<int64>(INT32_MIN, std::min<int64>(INT32_MAX, int64(a) + b))); }
}  // namespace

void YScrollBar::ScrollToMin() { SetPosition(minimum, true); }
// Asks for the maximum itself and lets SetPosition pull it back to the start of the last page: 90
// for 0 to 99 with a page of 10.
void YScrollBar::ScrollToMax() { SetPosition(maximum, true); }
void YScrollBar::PageUp() { SetPosition(Sum(position, -int64(pageSize)), true); }
void YScrollBar::PageDown() { SetPosition(Sum(position, pageSize), true); }
void YScrollBar::LineUp() { SetPosition(Sum(position, -int64(increase)), true); }
void YScrollBar::LineDown() { SetPosition(Sum(position, increase), true); }

void YScrollBar::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Applies when the element has no such key, so a bar built horizontal turns vertical unless
    // its element says 0.
    int32 vertical = 1;
    ReadInt(item, "vertical", vertical);
    // Only a change of direction asks the style for a new size again, so
    // that a bar keeps the size its element gave it.
    if ((vertical != 0) == IsHorizontal())
        SetOrientation(vertical != 0 ? 2 : 1);
    ReadInt(item, "mmin", minimum);
    ReadInt(item, "mmax", maximum);
    ReadInt(item, "pagesize", pageSize);
    ReadInt(item, "increase", increase);
    ReadInt(item, "position", position);
}

YScrollBarRange YScrollBar::GetRange() {
    // One lock covers all the fields, so the style gets values that belong together.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YScrollBarRange r;
    r.minimum = minimum;
    r.maximum = maximum;
    r.position = position;
    r.page = pageSize;
    r.horizontal = IsHorizontal();
    r.dragging = thumbDragActive;
    r.length = Length();
    return r;
}

void YScrollBar::ComputeThumb(int32 arrowLength, int32 minimalLength) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YScrollBarGeometry::ComputeThumb(GetRange(), arrowLength, minimalLength, thumbStart, thumbEnd);
}

void YScrollBar::MouseAction(int32 arrowLength, YControlMessage* message) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const int32 length = Length();
    int32 point = IsHorizontal() ? message->x - windowOffset.x : message->y - windowOffset.y;
    // A pointer dragged past either end counts as being on the nearest pixel of the bar, so the
    // drag goes on.
    point = std::max(0, std::min(point, length - 1));
    if (!thumbDragActive) {
        // The arrows are tested before the track. What remains lies before the thumb, behind it or
        // on it, and only a press on the thumb starts a drag.
        if (point < arrowLength) {
            LineUp();
        } else if (point >= length - arrowLength) {
            LineDown();
        } else if (point < thumbStart || point > thumbEnd) {
            dragOffset = -1;
            if (point < thumbStart)
                PageUp();
            else
                PageDown();
        } else if (message->kind == YControlMessage::LeftDown) {
            // Remembers where the thumb was gripped, so that it does not jump to the pointer: a
            // thumb starting at 20 and pressed at 26 gives 6.
            dragOffset = point - thumbStart;
            thumbDragActive = true;
        }
        return;
    }
    if (message->kind == YControlMessage::LeftUp) {
        dragOffset = -1;
        thumbDragActive = false;
        return;
    }
    // The pixels between the two arrows. When the arrows leave none there is nothing to map onto,
    // and the division below would fail.
    const int32 track = length - 2 * arrowLength;
    if (track <= 0)
        return;
    const double units = double(maximum) - double(minimum) + 1.0;
    // Maps the thumb's start back to a unit. With 0 to 99, a length of 132 and arrows of 16, the
    // track is 100 pixels; a pointer at 72 gripped at 6 gives 100 * (72 - 6 - 16) / 100 = 50.
    // Doubles keep a range over all of int32 from overflowing.
    const double p = double(minimum) + units * double(point - dragOffset - arrowLength) / double(track);
    SetPosition(int32(std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, std::trunc(p)))), true);
}

bool YScrollBar::OnMessage(YControlMessage* message) {
    YStyle* s = GetEffectiveStyle();
    switch (message->kind) {
        case YControlMessage::LeftDown:
        case YControlMessage::LeftUp:
            if (s != nullptr)
                s->ScrollBarMouse(this, message);
            return true;
        case YControlMessage::MouseMove:
            // Moves matter to the style only while this bar has the mouse captured; others go to
            // the base class.
            if (IsMouseCaptor() && s != nullptr) {
                s->ScrollBarMouse(this, message);
                return true;
            }
            break;
        case YControlMessage::Wheel: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            // A delta of 120 moves by one increase and smaller deltas by a part of it: with an
            // increase of 16, a delta of 60 moves 8. Halves round up.
            const double steps = double(increase) * (double(message->wheelDelta) / 120.0);
            double rounded = std::floor(steps);
            if (steps - rounded >= 0.5)
                rounded += 1.0;
            const int64 by = int64(std::max(-4e9, std::min(4e9, rounded)));
            // A positive delta moves a horizontal bar forward but a vertical one back towards its
            // minimum.
            SetPosition(Sum(position, IsHorizontal() ? by : -by), true);
            return true;
        }
        case YControlMessage::KeyDown:
            switch (message->key) {
                case kHome: ScrollToMin(); return true;
                case kEnd: ScrollToMax(); return true;
                case kPageUp: PageUp(); return true;
                case kPageDown: PageDown(); return true;
                case kLeft: case kDown: LineDown(); return true;
                case kRight: case kUp: LineUp(); return true;
                default: break;
            }
            break;
        case YControlMessage::KeyUp:
            if (IsNavigationKey(message->key))
                return true;
            break;
        default:
            break;
    }
    return YControl::OnMessage(message);
}

int32 YScrollBar::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YStyle* s = GetEffectiveStyle();
    if (s == nullptr)
        return YControl::GetCursorAt(x, y, cursorOut);
    return s->ScrollBarHitTest(this, x, y);
}

bool YScrollBar::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::SaveState(item);
    WriteInt(item, "mmin", minimum);
    WriteInt(item, "mmax", maximum);
    // The state uses the key "pos" where LoadFromXml reads "position". The increase and the
    // direction are not part of the state.
    WriteInt(item, "pos", position);
    WriteInt(item, "pagesize", pageSize);
    return true;
}

void YScrollBar::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    // Starting from the current values lets a missing key keep what the bar has. All four are read
    // before the single SetRange, so that none is clamped against an outdated limit.
    int32 newPage = pageSize, newPosition = position, newMaximum = maximum, newMinimum = minimum;
    ReadInt(item, "pagesize", newPage);
    ReadInt(item, "pos", newPosition);
    ReadInt(item, "mmax", newMaximum);
    ReadInt(item, "mmin", newMinimum);
    SetRange(newMinimum, newMaximum, newPosition, newPage, false);
}
