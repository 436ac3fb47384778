/*
 * Shows a row of options with one selected, which the mouse or the arrow keys can change. The
 * selected index is reached through ValuePointer, which refers either to the selector's own
 * OwnValue or to an integer bound from outside. With a YValue attached, SetValue builds the
 * options from its steps, SetSelection writes a choice back to it, and Redraw fetches its current
 * step. Options have to be in place before a selection is made, because SetSelection limits the
 * index to their count. Paint and HitTest share GetOptionRect, so the drawn and the clickable
 * areas agree.
 */
#include "gui/widgets/YSelector.h"

#include <algorithm>
#include <cmath>

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/values/YValue.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"

namespace {

constexpr uint32 kAlphablend = 1;
constexpr uint32 kLeft = 28, kRight = 29;

// Scales the alpha by parts of 256. Adding 1 makes a full alpha yield the factor itself: (255 + 1)
// * 90 >> 8 = 90.
YColor Faded(YColor c, int32 percentOf256) {
    c.alpha = uint8(((c.alpha + 1) * percentOf256) >> 8);
    return c;
}

}  // namespace

YSelector::YSelector(YControl* parent, const YString& id, YValue* value, bool ownsValue)
    : YControl(parent, id), ValuePointer(&OwnValue) {
    controltype = YControlType::NoBackground;
    SetFlag(Flag::HighlightOnHover, true);
    SetValue(value);
    // This flag marks Value as owned. It is set after SetValue, which deletes the previous value
    // when it finds the flag, and it goes on to cover values passed to SetValue later.
    SetFlag(Flag::SubclassFlag4, ownsValue);
}

YSelector::~YSelector() {
    if (HasFlag(Flag::SubclassFlag4))
        delete Value;
    ReleaseOptions();
}

void YSelector::ReleaseOptions() {
    // Each entry holds the reference taken in AddOption.
    for (int32 i = 0; i < Options.count; ++i)
        YSharedContent::Release(Options.items[i]);
    Options.Clear();
}

int32 YSelector::GetValue() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return *ValuePointer;
}

// Turns the normalized value into the nearest step index: with 5 steps, 0.6 gives 2.4 and step 2,
// while 0.65 gives 2.6 and step 3. The result is bounded only for the conversion; SetSelection
// limits it to the options.
int32 YSelector::StepOf(YValue* value) {
    const int32 steps = value->GetStepCount();
    if (steps < 2)
        return 0;
    const double p = value->GetNormalized() * (steps - 1);
    double rounded = std::floor(p);
    if (p - rounded >= 0.5)
        rounded += 1.0;
    return int32(std::max(-1e9, std::min(1e9, rounded)));
}

void YSelector::SetValue(YValue* value) {
    ReleaseOptions();
    // Passing the same value again rebuilds the options without deleting the object they are read
    // from.
    if (HasFlag(Flag::SubclassFlag4) && Value != value)
        delete Value;
    Value = value;
    if (Value != nullptr) {
        for (int32 i = 0; i < Value->GetStepCount(); ++i) {
            YSharedContent* step = Value->GetContentForStep(i);
            AddOption(step);
            // AddOption took a reference of its own, so the one obtained for this step ends here.
            YSharedContent::Release(step);
        }
        *ValuePointer = StepOf(Value);
        Changed = 1;
    }
    RecalculateLayout();
}

void YSelector::AddOption(YSharedContent* holder) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Works on a local pointer with its own reference, so that MakeUnique can replace it and the
    // centring is applied to the option instead of the caller's content.
    YSharedContent* option = holder;
    option->AddRef();
    YSharedContent::MakeUnique(option);
    option->data.alignment = YAlignment::CenterCenter;
    Options.Add(option);
}

// A bound link makes the selector follow an outside integer, a plain value is written through the
// current pointer, and an empty link returns to OwnValue. A request that changes nothing leaves
// early, without repaint or notification. The index is then clamped in place, so a bound integer
// is corrected too: 7 with three options becomes 2, and without options it becomes 0.
void YSelector::SetSelection(const YLink<int32>& link, bool notify) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (link.IsBound()) {
        Changed = 1;
        if (ValuePointer == link.target)
            return;
        ValuePointer = link.target;
    } else if (link.hasValue) {
        Changed = 1;
        if (link.value == *ValuePointer)
            return;
        *ValuePointer = link.value;
    } else {
        if (ValuePointer == &OwnValue)
            return;
        ValuePointer = &OwnValue;
    }
    *ValuePointer = Options.count == 0 ? 0 : std::max(0, std::min(*ValuePointer, Options.count - 1));
    Changed = 1;
    // The attached value is updated before the notification, so that handlers find both in
    // agreement.
    if (Value != nullptr)
        Value->SetStep(*ValuePointer);
    Invalidate();
    if (notify)
        FireOnNotify();
}

YRect YSelector::GetOptionRect(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const int32 count = Options.count;
    // The right edge lies left of the left one, so no point is inside this rectangle.
    if (index < 0 || index >= count)
        return YRect{0, 0, -1, -1};
    int32 remaining = clientRect.right - clientRect.left + 1;
    int32 x = clientRect.left;
    for (int32 k = 0; k < count; ++k) {
        // Dividing what is left by the options still to come spreads the remainder without gaps:
        // 100 pixels for three options give 33, 33 and 34.
        const int32 part = remaining / (count - k);
        if (k == index)
            return YRect{x, clientRect.top, x + part - 1, clientRect.bottom};
        x += part;
        remaining -= part;
    }
    return YRect{0, 0, -1, -1};
}

int32 YSelector::HitTest(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (int32 i = 0; i < Options.count; ++i) {
        const YRect r = GetOptionRect(i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

void YSelector::GetMinimalContentSize(int32& width, int32& height) {
    int32 widest = 0, tallest = 0;
    YStyle* s = GetEffectiveStyle();
    YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    YDrawer* drawer = renderer != nullptr ? renderer->CreateDrawer(this) : nullptr;
    if (drawer != nullptr) {
        for (int32 i = 0; i < Options.count; ++i) {
            int32 w = 0, h = 0;
            Options.items[i]->data.Measure(Options.items[i], *drawer, w, h);
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
        }
        renderer->DeleteDrawer(this, drawer);
    }
    // All options get the width of the widest, plus 2 pixels: a widest of 40 with three options
    // needs 126. If there is no drawer, only these margins count.
    width = (widest + 2) * Options.count;
    height = tallest + 2;
}

void YSelector::Redraw() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Needed on its own, because SetSelection returns before repainting when the step is
    // unchanged.
    Invalidate();
    if (Value != nullptr)
        SetSelection(YLink<int32>(StepOf(Value)), false);
}

void YSelector::UpdateClientArea() {
    // Each update of the client area thereby also picks up a step that changed in the attached
    // value.
    Redraw();
    YControl::UpdateClientArea();
}

void YSelector::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YColor shape = drawer->GetStdColor(1);
    // The focus tint lies under the whole row. Each option's own tint follows, then its content,
    // so that the blending does not cover the text. The selected tint takes precedence over the
    // hover one.
    if (HasFocus())
        drawer->FillRectangle(clientRect.left, clientRect.top, clientRect.right, clientRect.bottom, Faded(shape, 15),
                              kAlphablend);
    for (int32 i = 0; i < Options.count; ++i) {
        const YRect r = GetOptionRect(i);
        if (i == *ValuePointer)
            drawer->FillRectangle(r.left, r.top, r.right, r.bottom, Faded(shape, 90), kAlphablend);
        else if (i == Hover)
            drawer->FillRectangle(r.left, r.top, r.right, r.bottom, Faded(shape, 30), kAlphablend);
        Options.items[i]->data.Draw(Options.items[i], *drawer, r.left, r.top, r.right, r.bottom);
    }
}

bool YSelector::OnMessage(YControlMessage* message) {
    const int32 x = message->x - windowOffset.x;
    const int32 y = message->y - windowOffset.y;
    switch (message->kind) {
        case YControlMessage::LeftDown:
        case YControlMessage::MouseMove: {
            // Held from the hit test to the selection, so that the options cannot change in
            // between.
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            const int32 hit = HitTest(x, y);
            const bool inClient =
                x >= clientRect.left && x <= clientRect.right && y >= clientRect.top && y <= clientRect.bottom;
            if (message->kind == YControlMessage::LeftDown && inClient && hit >= 0)
                SetSelection(YLink<int32>(hit), true);
            // Moving within one option causes no repaint; leaving the options gives -1 and clears
            // the highlight.
            if (hit != Hover) {
                Hover = hit;
                Invalidate();
            }
            return true;
        }
        case YControlMessage::MouseLeave:
            if (Hover >= 0) {
                Hover = -1;
                Invalidate();
            }
            return true;
        case YControlMessage::KeyDown:
            if (message->key == kLeft) {
                // At the first option the key does nothing but still counts as handled, and the
                // right key behaves likewise at the last.
                if (GetValue() > 0)
                    SetSelection(YLink<int32>(GetValue() - 1), true);
                return true;
            }
            if (message->key == kRight) {
                if (GetValue() < Options.count - 1)
                    SetSelection(YLink<int32>(GetValue() + 1), true);
                return true;
            }
            break;
        case YControlMessage::KeyUp:
            if (message->key == kLeft || message->key == kRight)
                return true;
            break;
        default:
            break;
    }
    return YControl::OnMessage(message);
}

int32 YSelector::GetCursorAt(int32, int32, YCursor**) { return YStdCursor::Link; }

bool YSelector::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControl::SaveState(item);
    YWidgetHelpers::WriteInt(item, "selected", GetValue());
    return true;
}

void YSelector::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl::LoadState(item);
    int32 selected = GetValue();
    YWidgetHelpers::ReadInt(item, "selected", selected);
    // The saved index may come from a longer list: 5 with three options becomes 2. Restoring does
    // not notify.
    selected = Options.count == 0 ? 0 : std::max(0, std::min(selected, Options.count - 1));
    SetSelection(YLink<int32>(selected), false);
}
