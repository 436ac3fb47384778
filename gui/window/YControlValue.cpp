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

const YString kMaxValue("MaxValue");

}  // namespace

YControlValue::YControlValue(YControl* parent, const YString& id, YValue* value_, bool ownsValue,
                             YValue* secondValue_, bool ownsSecondValue)
    : YControlContent(parent, id, nullptr), value(value_), secondValue(secondValue_) {
    SetFlag(Flag::SubclassFlag4, ownsValue);
    SetFlag(Flag::SubclassFlag5, ownsSecondValue);
    SetFlag(Flag::SubclassFlag6, true);
    if (value != nullptr)
        Redraw();
}

YControlValue::~YControlValue() {
    if (HasFlag(Flag::SubclassFlag4))
        delete value;
    if (HasFlag(Flag::SubclassFlag5))
        delete secondValue;
}

void YControlValue::ReplaceValue(YValue*& slot, Flag owned, YValue* newValue) {
    if (HasFlag(owned))
        delete slot;
    slot = newValue;
    SetFlag(owned, true);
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
        if (low > high) {
            value->SetNormalized(high);
            secondValue->SetNormalized(low);
        }
        shown = content;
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
    if (secondValue != nullptr) {
        if (YXmlItem* sub = item.FindSubItem(kMaxValue))
            secondValue->LoadFromXml(*sub);
    }
    Redraw();
    YOnNotifyParams params{nullptr, this};
    OnStateLoaded.Call(&params);
}
