/*
 * Turns mouse, wheel and key input into value changes, for a slider with one or two values and for
 * a knob. A press picks the mode that later moves and the release act on: an absolute jump to the
 * pointer, a relative drag by vertical travel, or no mode at all, which leaves room for text entry
 * on release. Both controls share the key handling, the relative step and the text entry. The
 * modifiers of the last message are kept so that the cursor can reflect them. Text entry runs a
 * dialog and must be reached without the window lock.
 */
#include "gui/widgets/YTracker.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/values/YValue.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "io/YXmlItem.h"

using Message = YControlMessage;
using Flag = YControl::Flag;

namespace {

constexpr uint32 kHome = 1, kEnd = 4, kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

// The order matters: YTracker::ExportHelp drops the last line by passing a count of 4 when text
// entry is off. Neighbouring literals without a comma form one entry, so there are five here.
const char* const kSingleLines[] = {
    "<control>Click/drag using left mouse button</control> to change the value.",
    "<control>Right mouse button</control> selects default value.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
    "accurately.",
    "<control>Home key</control> configures minimal possible value, conversely <control>end key</control> setups "
    "a maximal one.",
    "<control>Shift + left mouse button</control> lets you edit the value as text.",
};

// Six entries, matching the count that YTracker::ExportHelp passes.
const char* const kIntervalLines[] = {
    "<control>Click/drag using left mouse button</control> to change the bottom limit.",
    "<control>Shift + left mouse button</control> lets you edit the bottom value as text.",
    "<control>Click/drag using right mouse button</control> to change the top limit.",
    "<control>Shift + right mouse button</control> lets you edit the top value as text.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the bottom limit "
    "more accurately.",
    "<control>Home key</control> configures minimal possible value, conversely <control>End key</control> setups "
    "maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to the top limit.",
};

bool Held(const Message* m, uint8 bit) { return (m->flags & bit) != 0; }

// Home, End and the arrows of both controls; true when the key was theirs.
bool HandleValueKeys(YControlValue* control, Message* m, bool second) {
    if (m->kind != Message::KeyDown && m->kind != Message::KeyUp)
        return false;
    const uint32 key = m->key;
    if (key != kHome && key != kEnd && key != kLeft && key != kRight && key != kUp && key != kDown)
        return false;
    // The release is claimed without changing the value, so the base class sees neither half of
    // the keystroke.
    if (m->kind == Message::KeyUp)
        return true;
    // Home and End go to the two ends of the normalized range, while an arrow moves by one step.
    if (key == kHome)
        control->SetNormalized(0.0, second);
    else if (key == kEnd)
        control->SetNormalized(1.0, second);
    else if (key == kLeft || key == kDown)
        control->IncrementSteps(-1, second);
    else
        control->IncrementSteps(1, second);
    return true;
}

// A relative drag moves by the pointer's vertical travel since the
// reference point; the pointer cannot be put back, so the reference
// follows it.
void DragStep(YControlValue* control, int32& refX, int32& refY, int32 x, int32 y, int32 factor, bool second) {
    // Screen y grows downwards, so moving up gives positive steps: from 100 to 97 with factor 4 is
    // +12. If the pointer is put back, the reference stays valid; otherwise it moves to the
    // pointer. Either way the same travel is not counted twice.
    control->IncrementSteps((refY - y) * factor, second);
    if (!control->SetMousePosition(refX, refY)) {
        refX = x;
        refY = y;
    }
}

}  // namespace

void YValueControlTextEntry(YControlValue* control, bool second) {
    YString text;
    {
        YSynchronizationGuard guard(control->GetWindowLock(), kYSyncShared, YControl::kWaitForever);
        // Without a target value or a dialog function the request is dropped. The text is fetched
        // inside this block because the lock ends with it, before the dialog starts.
        YValue* target = second ? control->secondValue : control->value;
        if (target == nullptr || YRunValueTextEntry == nullptr)
            return;
        text = target->GetText();
    }
    YSharedContent* prompt = nullptr;
    YSharedContent::Create(prompt);
    YWidgetHelpers::ContentCount count{prompt};
    prompt->data.SetText(YTranslate(YString("Enter new value"), YString()));
    prompt->data.textFlags = 8;
    // The dialog runs its own loop: no window lock is held meanwhile.
    if (!YRunValueTextEntry(prompt, text, control))
        return;
    YSynchronizationGuard guard(control->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    // The pointer is read again: the lock was free while the dialog ran, so the value may have
    // been replaced or removed.
    YValue* target = second ? control->secondValue : control->value;
    // An answer that does not parse leaves the value and says nothing.
    if (target != nullptr && target->SetText(text)) {
        control->Redraw();
        control->FireOnNotify();
    }
}

// --- Tracker -----------------------------------------------------------------

YTracker::YTracker(YControl* parent, const YString& id, YValue* value_, bool ownsValue, YValue* secondValue_,
                   bool ownsSecondValue)
    : YControlValue(parent, id, value_, ownsValue, secondValue_, ownsSecondValue) {
    controltype = YControlType::Tracker;
    SetFlag(Flag::HighlightOnHover, true);
    // A ratio of 0 means the tracker takes no spare height in its layout.
    layoutratioy = 0;
    UpdateStyleSize();
}

bool YTracker::InThumb(int32 x, int32 y) {
    // Edges are inclusive, so a rectangle from 10 to 19 is ten pixels wide.
    auto inside = [x, y](const YRect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
    YStyle* style = GetEffectiveStyle();
    // The value box shows the value's text: a click there edits it too.
    return inside(style->GetTrackerThumbRect(this)) || inside(style->GetTrackerValueButtonRect(this));
}

// The style does the conversion because it also supplies the thumb rectangle. The result goes
// straight to SetNormalized.
double YTracker::PositionAt(int32 x) { return GetEffectiveStyle()->TrackerValueFromPosition(this, x); }

bool YTracker::OnMessage(YControlMessage* m) {
    const int32 x = m->x - windowOffset.x;
    const int32 y = m->y - windowOffset.y;
    // Option sends the wheel, the keys and relative drags to the second value and has no effect
    // without one. Jump drags choose the value by mouse button instead.
    const bool second = secondValue != nullptr && Held(m, Message::Option);
    // GetCursorAt receives no modifiers and reads them from here, so it knows them as of the last
    // message.
    lastFlags_ = m->flags;
    // With textEntry off this is false even on the thumb, so a plain press there starts a jump
    // drag.
    auto textCase = [&] { return textEntry && (Held(m, Message::Shift) || InThumb(x, y)); };
    auto startRelative = [&] {
        relativeDrag = true;
        referenceX = x;
        referenceY = y;
    };
    // No lock is taken around this switch, because the release cases may run the text dialog,
    // which would then hold it throughout.
    switch (m->kind) {
        case Message::LeftDown:
            // Command is tested first, so it wins over Shift and over the thumb. A press that asks
            // for text sets no mode here; the editor waits for the release.
            if (Held(m, Message::Command)) {
                startRelative();
            } else if (!textCase()) {
                jumpDrag = true;
                SetNormalized(PositionAt(x), false);
            }
            return true;
        case Message::RightDown:
            if (Held(m, Message::Command)) {
                startRelative();
            } else if (!textCase()) {
                // The right button moves the second value if there is one and otherwise restores
                // the default.
                if (secondValue != nullptr) {
                    jumpDrag = true;
                    SetNormalized(PositionAt(x), true);
                } else {
                    SetDefault();
                }
            }
            return true;
        case Message::MiddleDown:
            startRelative();
            return true;
        case Message::LeftUp:
            if (!HasFlag(Flag::LeftPressed))
                return true;
            relativeDrag = false;
            // Tested before the text case, so a jump drag that ends over the thumb sets the value
            // and opens no editor.
            if (jumpDrag) {
                jumpDrag = false;
                SetNormalized(PositionAt(x), false);
            } else if (textCase()) {
                YValueControlTextEntry(this, false);
            }
            return true;
        case Message::RightUp:
            if (secondValue == nullptr || !HasFlag(Flag::RightPressed))
                return YControlValue::OnMessage(m);
            relativeDrag = false;
            if (jumpDrag) {
                jumpDrag = false;
                SetNormalized(PositionAt(x), true);
            } else if (textCase()) {
                YValueControlTextEntry(this, true);
            }
            return true;
        case Message::MiddleUp:
            relativeDrag = false;
            return true;
        case Message::MouseMove:
            if (relativeDrag) {
                DragStep(this, referenceX, referenceY, x, y, 1, second);
            } else if (jumpDrag) {
                // The button still held tells which value to move; with both down, the left one
                // wins.
                if (HasFlag(Flag::LeftPressed))
                    SetNormalized(PositionAt(x), false);
                else if (HasFlag(Flag::RightPressed) && secondValue != nullptr)
                    SetNormalized(PositionAt(x), true);
            }
            return true;
        case Message::Wheel:
            // A delta of 240 gives 2 * 4 = 8 steps, and -120 gives -4.
            IncrementSteps((m->wheelDelta / 120) * 4, second);
            return true;
        default:
            // The value keys come before the base class, which sees a key only if it is not one of
            // them.
            return HandleValueKeys(this, m, second) || YControlValue::OnMessage(m);
    }
}

int32 YTracker::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Tested before the drag modes, so the thumb and value box show the link cursor even during a
    // drag.
    if (textEntry && ((lastFlags_ & Message::Shift) != 0 || InThumb(x, y)))
        return YStdCursor::Link;
    if (relativeDrag)
        return YStdCursor::Hollow;
    if (jumpDrag)
        return YStdCursor::Arrow;
    return YControlValue::GetCursorAt(x, y, cursorOut);
}

void YTracker::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControlValue::ExportHelp(item);
    static const char* const kSentence =
        "Tracker (also known an slider) is an alternative to common knob control. However the tracker is typically "
        "quite small, easy to use and capable of quite high precision and in most cases provides immediate text or "
        "similar representation of value you are editing.";
    // With two values the interval lines are written whole, whatever textEntry says.
    if (secondValue != nullptr)
        YWidgetHelpers::WriteControlHelp(item, "Interval tracker", kSentence, kIntervalLines, 6);
    else
        // The last line is the text entry's.
        YWidgetHelpers::WriteControlHelp(item, "Tracker", kSentence, kSingleLines, textEntry ? 5 : 4);
}

// --- Knob --------------------------------------------------------------------

YRotator::YRotator(YControl* parent, const YString& id, YValue* value_, bool ownsValue)
    : YControlValue(parent, id, value_, ownsValue, nullptr, false) {
    controltype = YControlType::Rotator;
    // Ratios of 0 on both axes keep the knob from taking spare space.
    layoutratiox = 0;
    layoutratioy = 0;
    UpdateStyleSize();
}

bool YRotator::OnMessage(YControlMessage* m) {
    const int32 x = m->x - windowOffset.x;
    const int32 y = m->y - windowOffset.y;
    // The constructor passes no second value, so this is false unless the member is set
    // afterwards.
    const bool second = secondValue != nullptr && Held(m, Message::Option);
    lastFlags_ = m->flags;
    // The knob tests no thumb or value box: Shift alone asks for text. It is read anew from each
    // message, so the state at the release decides whether the editor opens.
    const bool textCase = textEntry && Held(m, Message::Shift);
    switch (m->kind) {
        case Message::LeftDown:
            if (!textCase) {
                dragging = true;
                referenceX = x;
                referenceY = y;
            }
            return true;
        case Message::RightDown:
            // The default is restored on the press itself, without waiting for the release.
            SetDefault();
            return true;
        case Message::LeftUp:
            if (!HasFlag(Flag::LeftPressed))
                return true;
            dragging = false;
            if (textCase)
                YValueControlTextEntry(this, false);
            return true;
        case Message::MouseMove:
            // Command makes the drag four times finer: three pixels up give 12 steps without it
            // and 3 with it.
            if (dragging)
                DragStep(this, referenceX, referenceY, x, y, Held(m, Message::Command) ? 1 : 4, second);
            return true;
        case Message::Wheel:
            // One step for a delta of 120, a quarter of what the tracker takes.
            IncrementSteps(m->wheelDelta / 120, second);
            return true;
        default:
            return HandleValueKeys(this, m, second) || YControlValue::OnMessage(m);
    }
}

int32 YRotator::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // A held Shift shows the link cursor even while the knob is being dragged.
    if (textEntry && (lastFlags_ & Message::Shift) != 0)
        return YStdCursor::Link;
    if (dragging)
        return YStdCursor::Hollow;
    return YControlValue::GetCursorAt(x, y, cursorOut);
}

void YRotator::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControlValue::ExportHelp(item);
    YWidgetHelpers::WriteControlHelp(item, "Knob", "Knob is an alternative to trackers, which simulates physical knobs.",
                                     kSingleLines, 5);
}
