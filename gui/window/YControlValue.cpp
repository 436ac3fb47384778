/*
 * Binds a content control to one value, or to a pair that forms a range, and turns each change
 * into newly shown text. User edits pick a target, let the value apply the edit and pass its
 * answer to Changed, which redraws and notifies. Replacing or loading a value goes straight to
 * Redraw instead. Subclass flags 4 and 5 record which of the two values the control must delete.
 * The window lock is taken again by nested calls, for example when SetValue reaches Redraw.
 */
#include "gui/window/YControlValue.h"

#include "app/YSynchronizationObject.h"
#include "gui/values/YValue.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"

namespace {

using Flag = YControl::Flag;

// Centred both ways, one line.
constexpr uint8 kValueTextFlags = 25;
constexpr uint8 kEmptyTextFlags = 8;

// SaveState and LoadState must agree on this key; with another name, upper ends already saved
// would no longer be found.
const YString kMaxValue("MaxValue");

}  // namespace

YControlValue::YControlValue(YControl* parent, const YString& id, YValue* value_, bool ownsValue,
                             YValue* secondValue_, bool ownsSecondValue)
    : YControlContent(parent, id, nullptr), value(value_), secondValue(secondValue_) {
    SetFlag(Flag::SubclassFlag4, ownsValue);
    SetFlag(Flag::SubclassFlag5, ownsSecondValue);
    SetFlag(kMenuOption, true);
    // A virtual call from a constructor runs this class's Redraw, even when a derived class
    // overrides it.
    if (value != nullptr)
        Redraw();
}

YControlValue::~YControlValue() {
    if (HasFlag(Flag::SubclassFlag4))
        delete value;
    if (HasFlag(Flag::SubclassFlag5))
        delete secondValue;
}

// The slot is a reference, so the member itself changes. Passing the value that is already there
// must not delete it, hence the comparison.
void YControlValue::ReplaceValue(YValue*& slot, Flag owned, YValue* newValue) {
    if (HasFlag(owned) && slot != newValue)
        delete slot;
    slot = newValue;
    SetFlag(owned, true);
}

void YControlValue::SetValue(YValue* newValue, bool owns) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    ReplaceValue(value, Flag::SubclassFlag4, newValue);
    // ReplaceValue has just marked the value as owned; this puts the caller's choice in place, so
    // a borrowed value is not deleted later.
    SetFlag(Flag::SubclassFlag4, owns);
    Redraw();
}

void YControlValue::SetSecondValue(YValue* newValue, bool owns) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    ReplaceValue(secondValue, Flag::SubclassFlag5, newValue);
    SetFlag(Flag::SubclassFlag5, owns);
    Redraw();
}

bool YControlValue::Changed(bool changed) {
    if (changed) {
        // Redraw comes first, so listeners find the new text and a range whose ends are already in
        // order.
        Redraw();
        FireOnNotify();
    }
    return changed;
}

void YControlValue::SetNormalized(double position, bool second) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (value == nullptr)
        return;
    if (position < 0.0)
        position = 0.0;
    else if (position > 1.0)
        position = 1.0;
    // Without a second value, a request for the upper end falls back to the only value there is.
    YValue* target = second && secondValue != nullptr ? secondValue : value;
    Changed(target->SetNormalized(position));
}

void YControlValue::SetDefault() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (value == nullptr)
        return;
    bool changed = value->SetDefault();
    // The call stands left of the "or" so that it runs even when the first value changed; the
    // other way round, short-circuiting would leave the upper end as it was.
    if (secondValue != nullptr)
        changed = secondValue->SetDefault() || changed;
    Changed(changed);
}

void YControlValue::IncrementSteps(int32 count, bool second) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (value == nullptr || count == 0)
        return;
    YValue* target = second && secondValue != nullptr ? secondValue : value;
    Changed(target->IncrementSteps(count));
}

void YControlValue::LoadFromXml(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControlContent::LoadFromXml(item);
    YXmlLoader::Registry& registry = YXmlLoader::GetRegistry();
    // Made before the old value goes: a definition that fails keeps it.
    if (YXmlItem* child = item.FindSubItem(YString("value")))
        ReplaceValue(value, Flag::SubclassFlag4, YXmlLoader::CreateValue(registry, *child));
    if (YXmlItem* child = item.FindSubItem(YString("maxvalue")))
        ReplaceValue(secondValue, Flag::SubclassFlag5, YXmlLoader::CreateValue(registry, *child));
    Redraw();
}

void YControlValue::Redraw() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Around the whole rebuild: a measure never sees a released record.
    YSynchronizerScope scope(&contentLock);
    YSharedContent* shown = nullptr;
    if (value != nullptr && secondValue != nullptr) {
        const double low = value->GetNormalized();
        const double high = secondValue->GetNormalized();
        // An end moved past the other swaps roles with it: with ends 0.2 and 0.5, moving the lower
        // one to 0.8 leaves value at 0.5 and secondValue at 0.8.
        if (low > high) {
            value->SetNormalized(high);
            secondValue->SetNormalized(low);
        }
        shown = content;
        // Every path ends in Release, so the reference borrowed from content has to be counted
        // here first.
        shown->AddRef();
        YSharedContent::Writable(shown).SetText(value->GetText() + YString(" .. ") + secondValue->GetText());
    } else if (value != nullptr) {
        shown = value->GetContent();
    } else {
        YSharedContent::Create(shown);
        shown->data.SetText(YString());
        shown->data.textFlags = kEmptyTextFlags;
    }
    if (value != nullptr)
        YSharedContent::Writable(shown).textFlags = kValueTextFlags;
    SetContentUnlocked(shown);
    YSharedContent::Release(shown);
    Invalidate();
}

void YControlValue::UpdateClientArea() {
    YControlContent::UpdateClientArea();
    Redraw();
}

bool YControlValue::SaveState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    bool result = YControlContent::SaveState(item);
    if (value == nullptr)
        return result;
    // From here the base class's result is dropped: with a value present, only the values decide
    // what is returned.
    result = value->SaveToXml(item);
    if (secondValue != nullptr)
        result = secondValue->SaveToXml(*item.GetOrAddSubItem(kMaxValue)) || result;
    return result;
}

void YControlValue::LoadState(YXmlItem& item) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControlContent::LoadState(item);
    if (value != nullptr)
        value->LoadFromXml(item);
    // A missing "MaxValue" reads as an empty one: the default.
    if (secondValue != nullptr)
        secondValue->LoadFromXml(*item.GetOrAddSubItem(kMaxValue));
    Redraw();
    // Sent after Redraw and whether or not the loaded state differs from the old one.
    YOnNotifyParams params{nullptr, this};
    OnStateLoaded.Call(&params);
}
