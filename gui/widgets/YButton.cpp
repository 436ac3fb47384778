/*
 * Provides push and switch buttons and, built on them, buttons with an info text and repeating
 * arrow buttons. Mouse and Return messages set the pressed flags and then call the press and
 * release hooks; a plain button clicks on release, a repeating one on press and on timer ticks.
 * Click flips the switch state, notifies, fires OnClick and last ends a modal window. The checked
 * state lives in a variable shared by a group or else behind the state pointer. The window lock is
 * taken before contentLock wherever both are needed.
 */
#include "gui/widgets/YButton.h"

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "core/YTranslation.h"
#include "gfx/draw/YDrawer.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "gui/window/YStyle.h"
#include "gui/window/YLayout.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindows.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YXmlItem.h"

using namespace YWidgetHelpers;

namespace {

// This one is a flag for FillRectangle; the two below are bits of the value GetDrawState returns.
constexpr uint32 kAlphablend = 1;
constexpr uint32 kPressedLook = 8;
constexpr uint32 kHovered = 4;

struct StandardButton {
    const char* caption;
    int32 icon;
    int32 modalValue;
};

// Indexed by the button kind, so the rows must stay in the order of the kind constants and reach
// up to kYButtonProcess. Process has no modal value, so a click on it leaves a modal window open.
const StandardButton kStandardButtons[] = {
    {"Ok", YStdIcon::Ok, YModalValue::Ok},       {"Cancel", YStdIcon::Cancel, YModalValue::Cancel},
    {"Close", YStdIcon::Cancel, YModalValue::Cancel}, {"Yes", YStdIcon::Ok, YModalValue::Yes},
    {"No", YStdIcon::Cancel, YModalValue::No},   {"Process", YStdIcon::Process, YModalValue::None},
};

// The content of a standard button; empty for a kind outside the table.
YSharedContent* StandardContent(int32 kind) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    if (kind >= 0 && kind <= kYButtonProcess) {
        content->data.SetText(YTranslate(YString(kStandardButtons[kind].caption), YString()));
        content->data.SetStdIcon(kStandardButtons[kind].icon);
    }
    return content;
}

}  // namespace

// InitDefaults has to run before anything reads the checked state, because it points state at
// ownState. OnContentChanged then gives the button its own centred copy of the content.
YButton::YButton(YControl* parent, const YString& id, YSharedContent* content_, const YHandlerNoAdditionals* handler)
    : YControlContent(parent, id, content_) {
    YSharedContent::Create(switchedContent);
    InitDefaults();
    OnContentChanged(&content);
    if (handler != nullptr)
        OnClick.AddHandler(*handler);
}

// The temporary holder lasts until the delegated constructor has returned. The modal value is set
// only afterwards, since InitDefaults resets it to None; a kind outside the table keeps None.
YButton::YButton(YControl* parent, const YString& id, int32 kind)
    : YButton(parent, id, ContentCount{StandardContent(kind)}.content) {
    if (kind >= 0 && kind <= kYButtonProcess)
        modalValue = kStandardButtons[kind].modalValue;
}

YButton::~YButton() { YSharedContent::Release(switchedContent); }

void YButton::InitDefaults() {
    modalValue = YModalValue::None;
    ownState = 0;
    state = &ownState;
    changed = 1;
    groupVariable = nullptr;
    switchedValue = 0;
    unswitchedValue = -1;
    nextInGroup = nullptr;
    backgroundColor = 1;
    switchable = unswitchable = useSwitchedContent = isDefault = false;
    pressedByMouse = pressedByKey = faintIdleBackground = false;
    controltype = YControlType::Button;
    SetFlag(Flag::HighlightOnHover, true);
}

// Each setting changes only if its attribute is present, so defaults and values set in code
// survive a partial definition.
void YButton::LoadFromXml(YXmlItem& item) {
    YControlContent::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    int32 value = 0;
    if (ReadInt(item, "switchable", value))
        switchable = value != 0;
    if (ReadInt(item, "unswitchable", value))
        unswitchable = value != 0;
    if (ReadInt(item, "switched", value))
        SetChecked(value != 0);
    if (ReadInt(item, "switchedvalue", value))
        SetSwitchedValue(value);
    if (ReadInt(item, "unswitchedvalue", value))
        SetUnswitchedValue(value);
    if (item.HasAttribute(YString("modalvalue")))
        modalValue = YModalValue::Parse(item.GetCachedAttribute());
    if (ReadInt(item, "showbackground", value))
        SetPushedLook(value != 0);
}

// A group variable takes precedence over state: with switchedValue 2 the button is checked exactly
// while the variable holds 2.
bool YButton::IsChecked() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (groupVariable != nullptr)
        return *groupVariable == switchedValue;
    return *state != 0;
}

bool YButton::LooksPressed() {
    // IsChecked takes the same lock again, so the window lock must allow its holder to re-enter
    // it.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return IsChecked() || pressedByMouse || pressedByKey;
}

void YButton::SetChecked(bool on) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (groupVariable == nullptr) {
        // A linked variable may hold a nonzero number other than 1. IsChecked counts it as on, but
        // SetChecked(true) still rewrites it to 1.
        if (*state != int8(on)) {
            *state = int8(on);
            changed = 1;
            Invalidate();
        }
        return;
    }
    if (*groupVariable != switchedValue) {
        // Repaints the members that lose the selection, and so must run before the variable is
        // overwritten. If it holds 1 and this button stands for 2, the buttons for 1 are
        // invalidated first. The walk ends at null or on returning to this button, so a closed
        // ring reaches the whole group.
        for (YButton* b = nextInGroup; b != nullptr && b != this; b = b->nextInGroup)
            if (b->switchedValue == *groupVariable)
                b->Invalidate();
        *groupVariable = switchedValue;
        Invalidate();
    } else if (unswitchable) {
        *groupVariable = unswitchedValue;
        Invalidate();
    }
}

// A bound link makes the button share the link's variable, which must then outlive the binding. A
// link with only a value writes it to wherever state points now, which may be a variable bound
// earlier. An empty link returns to ownState without copying the shared value into it.
void YButton::SetStateLink(const YStateLink& link) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (link.IsBound()) {
        changed = 1;
        if (state != link.target) {
            state = link.target;
            Invalidate();
        }
    } else if (link.hasValue) {
        changed = 1;
        if (*state != link.value) {
            *state = link.value;
            Invalidate();
        }
    } else if (state != &ownState) {
        state = &ownState;
        Invalidate();
    }
}

void YButton::SetSwitchedValue(int32 value) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    switchedValue = value;
    Invalidate();
}

void YButton::SetUnswitchedValue(int32 value) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    unswitchedValue = value;
    Invalidate();
}

void YButton::SetGroupValue(int32* variable) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Only the pointer is kept, so the variable must live as long as the button uses it.
    groupVariable = variable;
    Invalidate();
}

void YButton::SetPushedLook(bool on) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetControlType(on ? YControlType::Button : YControlType::NoBackground);
}

void YButton::SetSwitchedContent(YSharedContent* holder) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetSwitchedContentUnlocked(holder);
    Invalidate();
}

// Leaves the window lock to the caller but takes contentLock itself. The holder must not be null,
// and the caller keeps its own reference.
void YButton::SetSwitchedContentUnlocked(YSharedContent* holder) {
    YSynchronizerScope scope(&contentLock);
    // Counting the new holder before releasing the old one keeps it alive when both are the same
    // object.
    holder->AddRef();
    YSharedContent::Release(switchedContent);
    switchedContent = holder;
    OnContentChanged(&switchedContent);
    useSwitchedContent = true;
}

void YButton::ClearSwitchedContent() {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        useSwitchedContent = false;
    }
    Invalidate();
}

// Sets up the whole switch under one lock, so no reader that takes the lock sees new values with
// the old variable. It does not link nextInGroup; without that link SetChecked has no other
// buttons to repaint.
void YButton::BindSwitch(int32 onValue, int32* variable, int32 offValue, bool isSwitchable, bool isUnswitchable,
                         bool showSwitchedContent) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    switchedValue = onValue;
    groupVariable = variable;
    unswitchedValue = offValue;
    switchable = isSwitchable;
    unswitchable = isUnswitchable;
    useSwitchedContent = showSwitchedContent;
    Invalidate();
}

YSharedContent* YButton::GetContent() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    YSharedContent* shown = useSwitchedContent && *state != 0 ? switchedContent : content;
    // The reference is added while contentLock is still held, so the content cannot be replaced
    // and released in between. The caller has to release it.
    shown->AddRef();
    return shown;
}

void YButton::OnContentChanged(YSharedContent** member) {
    // The holder may be shared with other controls; writing the alignment without a private copy
    // would centre their content as well.
    YSharedContent::MakeUnique(*member);
    (*member)->data.alignment = YAlignment::CenterCenter;
}

// The switch flips before the handlers run, so they see the new state through IsChecked. They run
// with the window lock held exclusively, and the button must still exist when they return, since
// modalValue and ownerWindow are read after them.
void YButton::Click(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (switchable) {
        SetChecked(!IsChecked());
        FireOnNotify();
    }
    YOnClickParams params = {YGlobalWindows, this, x, y};
    OnClick.Fire(&params);
    if (modalValue != YModalValue::None && ownerWindow != nullptr)
        ownerWindow->EndModal(modalValue);
}

void YButton::OnPressed(int32, int32) {}

void YButton::OnReleased(int32 x, int32 y) {
    YStyle* s = GetEffectiveStyle();
    // Releasing the mouse outside the client area abandons the click, which lets a user press,
    // drag away and change their mind. Without a style there is no click either.
    if (s != nullptr && s->IsInClientArea(this, x, y))
        Click(x, y);
}

void YButton::OnKeyPressed() {}

// A key has no pointer position, so the click is reported at 0, 0.
void YButton::OnKeyReleased() { Click(0, 0); }

// Serves both OnMessage and OnUnhandledMessage, so Return also works when the message reaches the
// button only because nothing else handled it. Both the press and the release count as handled,
// even a release that clicks nothing.
bool YButton::HandleReturnKey(YControlMessage* message) {
    if (IsReturn(message, YControlMessage::KeyDown)) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        pressedByKey = true;
        Invalidate();
        OnKeyPressed();
        return true;
    }
    if (IsReturn(message, YControlMessage::KeyUp)) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        const bool was = pressedByKey;
        pressedByKey = false;
        // A release whose press went elsewhere (the Return that opened this
        // window, say) clicks nothing.
        if (was) {
            Invalidate();
            OnKeyReleased();
        }
        return true;
    }
    return false;
}

bool YButton::OnMessage(YControlMessage* message) {
    // Message positions are relative to the window: x = 110 with an offset of 100 becomes 10
    // inside the button.
    const int32 x = message->x - windowOffset.x;
    const int32 y = message->y - windowOffset.y;
    if (message->kind == YControlMessage::LeftDown) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // The flag is set before the hook, because StartRepeating reads both pressed flags to tell
        // whether the other input is already holding the button.
        pressedByMouse = true;
        Invalidate();
        OnPressed(x, y);
        return true;
    }
    if (message->kind == YControlMessage::LeftUp) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        pressedByMouse = false;
        Invalidate();
        OnReleased(x, y);
        return true;
    }
    if (HandleReturnKey(message))
        return true;
    return YControlContent::OnMessage(message);
}

bool YButton::OnUnhandledMessage(YControlMessage* message) {
    return HandleReturnKey(message) || YControlContent::OnUnhandledMessage(message);
}

int32 YButton::GetCursorAt(int32, int32, YCursor**) { return YStdCursor::Link; }

uint32 YButton::GetDrawState() {
    // The inherited pressed bit is dropped first, so that it depends on LooksPressed alone.
    uint32 drawState = YControlContent::GetDrawState() & ~kPressedLook;
    if (LooksPressed())
        drawState |= kPressedLook;
    return drawState;
}

void YButton::PaintBackground(YDrawer* drawer) {
    // Only buttons without a background get the tint painted below; the others use the inherited
    // painting.
    if (controltype != YControlType::NoBackground) {
        YControlContent::PaintBackground(drawer);
        return;
    }
    const uint32 drawState = GetDrawState();
    SetFlag(Flag::ShowsPressed, (drawState & kPressedLook) != 0);
    YColor c = drawer->GetStdColor(backgroundColor);
    if ((drawState & kPressedLook) != 0) {
        c.red = uint8(255 - c.red);
        c.green = uint8(255 - c.green);
        c.blue = uint8(255 - c.blue);
        // Adding 1 makes full alpha scale exactly: 255 gives 256 * 230 / 256 = 230, and the hover
        // branch turns it into 30. The idle branch shifts by 7, so its 5 gives 10.
        c.alpha = uint8(((c.alpha + 1) * 230) >> 8);
    } else if ((drawState & kHovered) != 0) {
        c.alpha = uint8(((c.alpha + 1) * 30) >> 8);
    } else if (faintIdleBackground) {
        c.alpha = uint8(((c.alpha + 1) * 5) >> 7);
    } else {
        return;
    }
    // Applies the control's own alpha on top: a tint of 230 stays 230 at 255 and falls to 115 at
    // 128.
    c.alpha = uint8(((c.alpha + 1) * drawer->GetControlAlpha()) >> 8);
    drawer->FillRectangle(0, 0, DisplayedWidth() - 1, DisplayedHeight() - 1, c, kAlphablend);
}

// --- Buttons with info and icon buttons ---------------------------------------------

YButtonWithInfo::YButtonWithInfo(YControl* parent, const YString& id, const YString& title,
                                 const YString& description, int32 icon)
    : YButton(parent, id, ContentCount{StandardContent(-1)}.content) {
    // The icon's name indexes a table: a number outside it would read past it.
    if (icon < -1 || icon >= YStdIcon::kCount)
        throw YException(YString(), YFormat::Create(YTranslate(YString("Invalid standard icon {0}.")))
                                        .ArgInt64(icon)
                                        .GetResult(),
                         YException::kInvalidArgument);
    // The cell stays empty for -1, which means no icon; the table column is still laid out, so the
    // text keeps its place.
    YString cell;
    if (icon != -1)
        cell = YFormat::Create(YString("<img icon={0} align=center valign=center>"))
                   .Arg(YEnumName(static_cast<YStdIcon::Enum>(icon)))
                   .GetResult();
    const YString row = YFormat::Create(YString("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                                "width=MaxStdIconSizeX padding=3>{0}</td><td valign=center "
                                                "autosize=1><p><b>{1}</b><p>{2}</td></tr>"))
                            .Arg(cell)
                            .Arg(title)
                            .Arg(description)
                            .GetResult();
    ContentCount face{nullptr};
    YSharedContent::Create(face.content);
    face.content->data.SetMarkupText(row);
    SetContent(face.content);
    // The constructor centred the content, but text beside an icon has to start at the left. The
    // content is made unique first so that only this button's copy changes.
    YSynchronizerScope scope(&contentLock);
    YSharedContent::MakeUnique(content);
    content->data.alignment = YAlignment::LeftCenter;
}

void YAddOkIconButtons(YControl* control, bool keepDefault) {
    YSynchronizationGuard guard(control->GetWindowLock(), kYSyncExclusive, YControl::kWaitForever);
    YLayoutBottom* bottom = new YLayoutBottom(control);
    // The new layout goes first.
    YList<YLayout*>& list = control->layouts;
    // Shifts each layout up by one and overwrites the last slot, which relies on the new layout
    // having been appended there by its constructor. From A, B, new the list becomes new, A, B.
    for (int32 i = list.count - 1; i > 0; --i)
        list.items[i] = list.items[i - 1];
    list.items[0] = bottom;
    const struct {
        const char* id;
        int32 icon;
        int32 modal;
    } kButtons[] = {{"buttonok", YStdIcon::Ok, YModalValue::Ok}, {"buttoncancel", YStdIcon::Cancel, YModalValue::Cancel}};
    for (const auto& each : kButtons) {
        ContentCount face{nullptr};
        YSharedContent::Create(face.content);
        face.content->data.SetStdIcon(each.icon);
        YButton* button = new YButton(control, YString(each.id), face.content);
        button->modalValue = each.modal;
        bottom->AddControl(button);
        if (!keepDefault)
            button->SetDefault();
    }
}

// --- Repeating ------------------------------------------------------------------------

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& id, YSharedContent* content_)
    : YButton(parent, id, content_) {}

// Its repeats start after 200 and speed up to one every 40, the limits StartRepeating and OnTimer
// work with.
YRepeaterButton* YNewArrowButton(YControl* parent, const char* id, int32 icon) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    YWidgetHelpers::ContentCount count{content};
    content->data.SetStdIcon(icon);
    auto* button = new YRepeaterButton(parent, YString(id), content);
    button->minimumInterval = 40;
    button->initialInterval = 200;
    return button;
}

void YRepeaterButton::StartRepeating() {
    // Both flags set means that the second input joined while the first was already repeating, so
    // it adds no click and does not restart the interval.
    if (pressedByMouse && pressedByKey)
        return;
    // The first click comes at once; initialInterval is the pause before the first repeat.
    Click(0, 0);
    currentInterval = initialInterval;
    StartTimer(currentInterval);
}

void YRepeaterButton::StopRepeating() {
    if (pressedByMouse && pressedByKey)
        return;
    StopTimer();
}

void YRepeaterButton::OnPressed(int32, int32) { StartRepeating(); }
// Unlike in YButton, the release does not click, as the press already did.
void YRepeaterButton::OnReleased(int32, int32) { StopRepeating(); }
void YRepeaterButton::OnKeyPressed() { StartRepeating(); }
void YRepeaterButton::OnKeyReleased() { StopRepeating(); }

void YRepeaterButton::OnTimer() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    const YVector2DT<int32> at = GetMousePosition();
    Click(at.x, at.y);
    // Each tick shortens the wait by a tenth, rounded down, and arms the timer again: 200, 180,
    // 162, 145 and so on until minimumInterval holds it.
    currentInterval = static_cast<int32>(currentInterval * 0.9);
    if (currentInterval < minimumInterval)
        currentInterval = minimumInterval;
    StartTimer(currentInterval);
}

bool YButton::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    bool result = YControlContent::SaveState(item);
    // A plain push button has no state worth saving, so the inherited result stands. For a switch
    // the attribute is written and the result is true even if the base class saved nothing.
    if (groupVariable == nullptr && !switchable)
        return result;
    item.SetAttribute(YString("switched"), YString(IsChecked() ? "1" : "0"));
    return true;
}

void YButton::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControlContent::LoadState(item);
    // The variable belongs to the whole group, so a saved 0 is skipped instead of clearing it.
    // With saved states 0, 1, 0 only the second button calls SetChecked, whatever order they load
    // in.
    if (groupVariable != nullptr) {
        int32 on = 0;
        ReadInt(item, "switched", on);
        if (on != 0)
            SetChecked(true);
    } else if (switchable) {
        // Starts from the current state, so a switch with no saved attribute stays as it is.
        int32 on = IsChecked() ? 1 : 0;
        ReadInt(item, "switched", on);
        SetChecked(on != 0);
    }
}
