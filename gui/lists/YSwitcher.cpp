/*
 * Steps a value through its positions or sets one chosen from a menu. Arrow clicks, arrow keys and
 * the wheel change the value under the exclusive window lock and hand the result to Changed, while
 * a click in the client area or Return goes to the menu, which sets a step directly. The menu is
 * offered for a single value that has steps; without one, that click and Return go to the base
 * control.
 */
#include "gui/lists/YSwitcher.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/lists/YMenu.h"
#include "gui/values/YValue.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"

using Message = YControlMessage;

namespace {

constexpr uint32 kReturn = 13, kUp = 30, kDown = 31;

// Two entries, since adjacent literals without a comma between them join into one. ExportHelp
// passes the count by hand, so both must change together.
const char* const kHelpLines[] = {
    "<control>Left mouse button</control> shows a menu with list of all possible values. This function might be "
    "unavailable in certain cases when the number of possible values is too high.",
    "<control>Up</control> and <control>down</control> arrow keys, <control>buttons</control> in the control and "
    "<control>mouse-wheel</control> increase or decrease the value.",
};

}  // namespace

YSwitcher::YSwitcher(YControl* parent, const YString& id, YValue* value_, bool ownsValue)
    : YControlValue(parent, id, value_, ownsValue, nullptr, false) {
    SetFlag(Flag::TabStop, true);
    controltype = YControlType::Switcher;
    upButton = AddButton("Up", YStdIcon::Right, &YSwitcher::OnUp);
    downButton = AddButton("Down", YStdIcon::Left, &YSwitcher::OnDown);
    layoutratioy = 0;
    UpdateStyleSize();
}

YRepeaterButton* YSwitcher::AddButton(const char* id, int32 icon, void (YSwitcher::*handler)(YOnClickParams*)) {
    YRepeaterButton* button = YNewArrowButton(this, id, icon);
    button->SetPushedLook(false);
    button->OnClick.AddHandler(this, handler);
    (new YLayoutRight(this))->AddControl(button);
    return button;
}

void YSwitcher::SetArrowOrientation(bool vertical) {
    YRepeaterButton* arrows[2] = {upButton, downButton};
    const int32 icons[2] = {vertical ? int32(YStdIcon::Down) : int32(YStdIcon::Right),
                            vertical ? int32(YStdIcon::Up) : int32(YStdIcon::Left)};
    for (int32 i = 0; i < 2; ++i) {
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetStdIcon(icons[i]);
        arrows[i]->SetContent(content);
        // The count taken by Create belongs to this function and ends here.
        YSharedContent::Release(content);
    }
}

// The menu sets one value by step index, so a second value, or a value without steps, rules it
// out. kMenuOption is not looked at here; ShowValueMenu tests it.
bool YSwitcher::HasMenu() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return value != nullptr && secondValue == nullptr && value->GetStepCount() > 0;
}

int32 YSwitcher::ShowValueMenu() {
    if (!HasMenu() || !HasFlag(kMenuOption))
        return -1;
    YMenu menu(nullptr, YString());
    {
        // The step index serves as the item's id, so that the result of PopupModal can go straight
        // to SetStep: the third entry gives 2.
        YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
        const int32 steps = value->GetStepCount();
        for (int32 i = 0; i < steps; ++i) {
            YSharedContent* content = value->GetContentForStep(i);
            menu.AddItem(new YMenuItem(content, i));
            YSharedContent::Release(content);
        }
        if (value->GetMenuColumnCount() > 0)
            menu.SetColumnCount(value->GetMenuColumnCount());
    }
    // The menu runs its own loop: no window lock is held meanwhile.
    const int32 chosen = YMenu::PopupModal(&menu, this);
    if (chosen >= 0) {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // The lock was free while the menu ran, so the value is tested again and not assumed to be
        // still there.
        if (value != nullptr)
            value->SetStep(chosen);
        // Fires even when the chosen step was already the current one, unlike the arrows and the
        // wheel, which leave that to Changed.
        FireOnNotify();
        RecalculateLayout();
    }
    return chosen;
}

void YSwitcher::Step(int32 direction) {
    // The value changes: the exclusive lock, as for every other change.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (value != nullptr)
        Changed(value->Increment(direction, 0));
}

void YSwitcher::OnUp(YOnClickParams*) { Step(1); }

void YSwitcher::OnDown(YOnClickParams*) { Step(-1); }

bool YSwitcher::OnMessage(YControlMessage* m) {
    // Taking the window offset off the message's position gives the coordinates clientRect is in.
    const int32 x = m->x - windowOffset.x;
    const int32 y = m->y - windowOffset.y;
    switch (m->kind) {
        case Message::LeftUp:
            if (x >= clientRect.left && x <= clientRect.right && y >= clientRect.top && y <= clientRect.bottom &&
                HasMenu()) {
                ShowValueMenu();
                return true;
            }
            return YControlValue::OnMessage(m);
        case Message::Wheel: {
            YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
            // Whole multiples of 120 count: a delta of 240 gives 2 steps and -120 gives -1, while
            // 60 gives 0 by integer division.
            if (value != nullptr)
                Changed(value->IncrementSteps(m->wheelDelta / 120));
            return true;
        }
        case Message::KeyDown:
            if (m->key == kUp || m->key == kDown) {
                Step(m->key == kUp ? 1 : -1);
                return true;
            }
            if (m->key == kReturn && HasMenu()) {
                ShowValueMenu();
                return true;
            }
            return YControlValue::OnMessage(m);
        case Message::KeyUp:
            // The release of a key handled on the way down is swallowed by the same test, so that
            // the base does not see half a keystroke.
            if (m->key == kUp || m->key == kDown || (m->key == kReturn && HasMenu()))
                return true;
            return YControlValue::OnMessage(m);
        default:
            return YControlValue::OnMessage(m);
    }
}

int32 YSwitcher::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    // The position does not matter: the whole control shows the link pointer while it has a menu.
    if (HasMenu())
        return YStdCursor::Link;
    return YControlValue::GetCursorAt(x, y, cursorOut);
}

void YSwitcher::ExportHelp(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YControlValue::ExportHelp(item);
    YWidgetHelpers::WriteControlHelp(
        item, "Switcher", "Switcher is an alternative to tracker or knob controls, but it has only a limited set of values.",
        kHelpLines, 2);
}
