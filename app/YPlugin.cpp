/*
 * Connects a host and a plug-in that talk through plain function pointers, each call carrying an
 * integer that stands for the receiving object, a message number and optional parameters. The
 * plug-in learns its host through message 0 and deletes itself on message 1, after which the host
 * forgets it. In between, messages save, load and randomize the parameters listed in the plug-in's
 * description block. Loading and randomizing both end by announcing the change and then copying
 * real values to their applied fields. Random draws share one global seed, so each draw affects
 * the next.
 */
#include "app/YPlugin.h"

#include <cmath>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YXmlItem.h"

namespace {

// A message sent without a parameter block reads as if its arguments were 0; message 4 would then
// report a change of parameter 0.
intptr_t Value(const YServiceParams* params, int32 index) { return params ? params->Value(index) : 0; }

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, u' '); }

// Advances the shared seed and scales its bits 16 to 30 to the range 0 to 1, both ends included.
// From seed 0 the next seed is 2531011, whose bits give 38, so the result is 38/32767, about
// 0.00116.
double Draw() {
    YRandomSeed = YRandomSeed * 214013u + 2531011u;
    return double((YRandomSeed >> 16) & 0x7FFF) * (1.0 / 32767.0);
}

// Halves go towards positive infinity: 2.5 becomes 3, while -2.5 has floor -3 and becomes -2.
double RoundHalfUp(double x) {
    double whole = std::floor(x);
    if (x - whole >= 0.5)
        whole += 1.0;
    return whole;
}

// A null synchronizer means no locking, so callers must make the same null test before they call
// Leave.
void Enter(YSynchronizer* synchronizer) {
    if (synchronizer != nullptr && synchronizer->Enter(kYWaitForever))
        YThrowCouldNotAcquire();
}

}  // namespace

// --- Description block -------------------------------------------------------------

YPluginInfo::YPluginInfo()
    : flags(kInitialFlags), parameters(nullptr), parameterCount(0), entryFlag(0), entries(), reserved(0),
      owned(nullptr) {
    ResetEntries();
}

// The flag test has to come before the counter is zeroed. With limit 4, a counter of 2 clears the
// flag, but a counter of 4 leaves it as it was.
void YPluginInfo::ResetEntries() {
    for (YPluginInfoEntry& entry : entries) {
        if (entry.counter < entry.limit)
            entry.flag = 0;
        entry.current = entry.target;
        entry.counter = 0;
    }
}

// --- Host ------------------------------------------------------------------------------

YPluginHost::YPluginHost()
    : callback_(nullptr), userData_(0), hooks_(), indexHook_(nullptr), description_(nullptr), owner_(nullptr),
      flag_(true) {
    // Key -1 marks a free slot, which is why SetProperty refuses it as a real key.
    for (Property& property : properties_)
        property = {-1, YServiceParams::kEmpty, 0};
}

YPluginHost::~YPluginHost() {
    // Whoever made the host, a plug-in it connected lives in the library
    // and must go before the library does.
    if (callback_ != nullptr && userData_ != 0) {
        try {
            ClosePlugin();
        } catch (...) {
            // Destruction goes on.
        }
    }
    for (Property& property : properties_) {
        if (property.key != -1) {
            FreeProperty(property);
            property = {-1, YServiceParams::kEmpty, 0};
        }
    }
    DetachFromEvents();
}

void YPluginHost::OnPluginCreated() {}

// Messages 1 to 7 return 0 even when no hook is set, so the sender cannot tell an ignored message
// from a handled one. Numbers outside 0 to 7 return -1.
intptr_t YPluginHost::HostDispatch(int32 message, YServiceParams* params) {
    if (message == 0)
        return OnCustomMessage(Value(params, 0));
    if (message < 1 || message > 7)
        return -1;
    if (message == 3) {
        if (indexHook_ != nullptr)
            indexHook_(*this, int32(Value(params, 0)));
    } else if (hooks_[message] != nullptr) {
        hooks_[message](*this);
    }
    return 0;
}

intptr_t YPluginHost::OnCustomMessage(intptr_t /*value*/) { return -1; }

// The integer must be a YPluginHost address or 0, since it is cast back without any check of its
// type.
intptr_t YPluginHost::HostCallback(intptr_t userData, int32 message, YServiceParams* params) {
    YPluginHost* host = reinterpret_cast<YPluginHost*>(userData);
    return host ? host->HostDispatch(message, params) : -1;
}

// Message 1 makes the plug-in delete itself, so its address is dropped afterwards. The zeroed
// userData_ also keeps the destructor from closing it again. If the call throws, both fields stay
// set.
void YPluginHost::ClosePlugin() {
    YServiceParams params;
    YCallPluginCallback(*this, 1, &params);
    userData_ = 0;
    description_ = nullptr;
}

// Number 3 is refused because HostDispatch sends it to indexHook_, which also takes an index. A
// null hook is accepted and switches that message off.
void YPluginHost::SetHook(int32 message, Hook hook) {
    if (message < 1 || message > 7 || message == 3)
        throw YException(YString(), YString("A host hook number must be 1, 2 or 4 to 7."),
                         YException::kInvalidArgument);
    hooks_[message] = hook;
}

// A value of kind kOwned must be a YObject address created with new. The slot itself is not reset
// here, so callers overwrite it straight afterwards.
void YPluginHost::FreeProperty(Property& property) {
    if (property.kind == YServiceParams::kOwned)
        delete reinterpret_cast<YObject*>(property.value);
}

void YPluginHost::SetProperty(int32 key, intptr_t value, int32 kind) {
    if (key == -1)
        throw YException(YString(), YString("The property key -1 marks a free slot."), YException::kInvalidArgument);
    // The unsigned cast gives negative keys a valid home slot too. Keys with the same remainder
    // share a home and move on to the following slots, wrapping round at the end of the table.
    const uint32 home = uint32(key) % kPropertySlots;
    Property* free = nullptr;
    for (int32 probe = 0; probe < kPropertySlots; ++probe) {
        Property& slot = properties_[(home + uint32(probe)) % kPropertySlots];
        if (slot.key == key) {
            FreeProperty(slot);
            slot.kind = kind;
            slot.value = value;
            return;
        }
        // The first free slot is only remembered: the search goes on so that a key stored further
        // along is replaced, not entered twice.
        if (slot.key == -1 && free == nullptr)
            free = &slot;
    }
    // A full table still accepts a new value for a key it already holds; only an additional key
    // fails.
    if (free == nullptr)
        throw YException(YString(), YString("The host's property table is full."), YException::kGeneral);
    *free = {key, kind, value};
}

// A null value pointer just asks whether the key exists, and on a miss the caller's variable is
// left untouched. An object of kind kOwned still belongs to the table, which deletes it on
// replacement or destruction.
bool YPluginHost::GetProperty(int32 key, intptr_t* value) const {
    const uint32 home = uint32(key) % kPropertySlots;
    for (int32 probe = 0; probe < kPropertySlots; ++probe) {
        const Property& slot = properties_[(home + uint32(probe)) % kPropertySlots];
        if (slot.key == key && key != -1) {
            if (value != nullptr)
                *value = slot.value;
            return true;
        }
    }
    return false;
}

// The -1 for a missing callback is the same answer a plug-in gives to an unknown message.
intptr_t YCallPluginCallback(YPluginHost& host, int32 message, YServiceParams* params) {
    if (host.Callback() == nullptr)
        return -1;
    return host.Callback()(host.UserData(), message, params);
}

intptr_t YCallHostCallback(YPlugin& plugin, int32 message, YServiceParams* params) {
    if (plugin.HostCallbackFunction() == nullptr)
        return -1;
    return plugin.HostCallbackFunction()(plugin.HostUserData(), message, params);
}

// --- Plug-in ------------------------------------------------------------------------

YPlugin::YPlugin() : hostCallback_(nullptr), hostUserData_(0), synchronizer_(&lock_) {}

YPlugin::~YPlugin() {
    delete info_.owned;
    info_.owned = nullptr;
    DetachFromEvents();
}

// Addresses and numbers share one integer result, so its meaning depends on the message. Unknown
// messages return -1.
intptr_t YPlugin::Dispatch(int32 message, YServiceParams* params) {
    switch (message) {
    case 0:
        return SetHost(Value(params, 0), reinterpret_cast<YPluginMessageFunction>(Value(params, 1)));
    case 1:
        // A holder of the lock finishes before the plug-in goes.
        Enter(synchronizer_);
        // The lock is released before the delete because by default it is a member of this object
        // and goes with it.
        if (synchronizer_ != nullptr)
            synchronizer_->Leave();
        // The plug-in must have been created with new, and nothing after this line may touch a
        // member.
        delete this;
        return 0;
    case 2:
        // The address points into the plug-in itself, so it is valid only until message 1.
        return reinterpret_cast<intptr_t>(&info_);
    case 3:
        Initialize();
        return 0;
    case 4: {
        const int32 index = int32(Value(params, 0));
        OnParameterChanged(index);
        // The range test comes first and guards the array access. An index outside the list, such
        // as -1, counts as a change that concerns the other parameters.
        if (index < 0 || index >= info_.parameterCount ||
            (info_.parameters[index].flags & YPluginParameter::kConcernsOthers) != 0)
            OnParametersChanged();
        return 0;
    }
    case 5:
        OnPanelAttached(reinterpret_cast<void*>(Value(params, 0)));
        return 0;
    case 6:
        OnPanelDetached(reinterpret_cast<void*>(Value(params, 0)));
        return 0;
    case 11:
    case 12: {
        YXmlItem* item = reinterpret_cast<YXmlItem*>(Value(params, 0));
        if (item == nullptr)
            return -1;
        // The SaveParameters and LoadParameters below return false even after a complete run, so a
        // 0 here does not signal failure; -1 means there was no item.
        return (message == 11 ? SaveParameters(item) : LoadParameters(item)) ? 1 : 0;
    }
    case 13:
        HandleMessage13();
        return 0;
    case 14:
        return HandleMessage14(Value(params, 0));
    case 15: {
        // Parameter slots hold integers, so the fraction is passed as the address of a double that
        // must stay valid during the call.
        const double* amount = reinterpret_cast<const double*>(Value(params, 0));
        if (amount == nullptr)
            return -1;
        return Randomize(*amount);
    }
    case 20:
        return HandleMessage20(Value(params, 0), Value(params, 1));
    default:
        return -1;
    }
}

intptr_t YPlugin::SetHost(intptr_t hostUserData, YPluginMessageFunction hostCallback) {
    hostUserData_ = hostUserData;
    hostCallback_ = hostCallback;
    return reinterpret_cast<intptr_t>(this);
}

void YPlugin::Initialize() {}

// Only real parameters keep a separate applied value, which lags behind value until this runs.
void YPlugin::ApplyParameters() {
    for (int32 i = 0; i < info_.parameterCount; ++i) {
        YPluginParameter& parameter = info_.parameters[i];
        if (parameter.type == YPluginParameter::kReal)
            parameter.real.applied = parameter.real.value;
    }
}

void YPlugin::OnParameterChanged(int32 /*index*/) {}
void YPlugin::OnParametersChanged() {}
void YPlugin::OnPanelAttached(void* /*container*/) {}
void YPlugin::OnPanelDetached(void* /*container*/) {}
void YPlugin::PersistExtra(YPluginPersist* /*persist*/) {}
void YPlugin::OnParametersLoaded() {}
void YPlugin::HandleMessage13() {}
intptr_t YPlugin::HandleMessage14(intptr_t /*value*/) { return -1; }
intptr_t YPlugin::HandleMessage20(intptr_t /*value0*/, intptr_t /*value1*/) { return -1; }

// A parameter named Gain is stored under parameterGain. An enumeration named Mode goes under
// parameterModeEnum as the text of its choice, so the saved setting survives a reordering of the
// names.
bool YPlugin::SaveParameters(YXmlItem* item) {
    for (int32 i = 0; i < info_.parameterCount; ++i) {
        const YPluginParameter& parameter = info_.parameters[i];
        YString key = YString::FromText("parameter");
        key.Append(parameter.name);
        switch (parameter.type) {
        case YPluginParameter::kReal:
            item->SetAttribute(key, YString::FromDouble(parameter.real.value, 12));
            break;
        case YPluginParameter::kInteger:
            item->SetAttribute(key, Decimal(parameter.integer.value));
            break;
        case YPluginParameter::kEnumeration: {
            const YPluginParameter::Enumeration& e = parameter.enumeration;
            // An index without a name has nothing to be saved by.
            if (e.names != nullptr && e.value >= 0 && e.value < e.count) {
                key.Append(YString::FromText("Enum"));
                item->SetAttribute(key, YString::FromText(e.names[e.value]));
            }
            break;
        }
        case YPluginParameter::kSwitch:
            // The byte is written as signed: 255 is saved as -1, and the uint8 cast on loading
            // turns -1 back into 255.
            item->SetAttribute(key, Decimal(int8(parameter.switchValue.value)));
            break;
        case YPluginParameter::kExternalSwitch:
            if (parameter.externalSwitch.value != nullptr)
                item->SetAttribute(key, Decimal(int8(*parameter.externalSwitch.value)));
            break;
        case YPluginParameter::kText:
            item->SetAttribute(key, parameter.text);
            break;
        default:
            break;
        }
    }
    // The first field tells PersistExtra the direction: true for saving, false for loading.
    YPluginPersist persist{true, item};
    PersistExtra(&persist);
    return false;
}

// Missing attributes fall back to the defaults, except that text becomes empty, so loading
// replaces the current values instead of merging with them.
bool YPlugin::LoadParameters(YXmlItem* item) {
    for (int32 i = 0; i < info_.parameterCount; ++i) {
        YPluginParameter& parameter = info_.parameters[i];
        YString key = YString::FromText("parameter");
        key.Append(parameter.name);
        switch (parameter.type) {
        case YPluginParameter::kReal: {
            YPluginParameter::Real& r = parameter.real;
            const double parsed =
                YString::ToDouble(item->GetAttribute(key, YString::FromDouble(r.defaultValue, 6)));
            // With a range of 0 to 1, 1.7 becomes 1 and -3 becomes 0. A NaN would fail this
            // comparison and end as the maximum.
            const double v = parsed < r.maximum ? parsed : r.maximum;
            r.value = v >= r.minimum ? v : r.minimum;
            break;
        }
        case YPluginParameter::kInteger: {
            YPluginParameter::Integer& n = parameter.integer;
            // Clamping happens in 64 bits before the narrowing, so 5000000000 ends at the maximum
            // instead of wrapping round.
            const int64 parsed = YLenientInteger(item->GetAttribute(key, Decimal(n.defaultValue)));
            const int64 v = parsed < n.maximum ? parsed : n.maximum;
            n.value = int32(v >= n.minimum ? v : n.minimum);
            break;
        }
        case YPluginParameter::kEnumeration: {
            YPluginParameter::Enumeration& e = parameter.enumeration;
            YString byName = YString::Copy(key);
            byName.Append(YString::FromText("Enum"));
            // A stored name takes precedence over a stored index. It is matched without regard to
            // case, and an unknown name leaves the default choice.
            if (item->HasAttribute(byName)) {
                e.byName = 1;
                e.value = e.defaultIndex;
                const YString text = item->GetAttribute(byName, YString());
                for (int32 k = 0; k < e.count && e.names != nullptr; ++k) {
                    if (YString::CompareNoCase(YString::FromText(e.names[k]), 0, text, 0, 0x7FFFFFFF) == 0) {
                        e.value = k;
                        break;
                    }
                }
            } else {
                e.byName = 0;
                const int64 parsed = YLenientInteger(item->GetAttribute(key, Decimal(e.defaultIndex)));
                // With 4 choices, index 9 becomes 3 and -2 becomes 0. An empty list gives -1 here,
                // which the next line raises to 0.
                const int64 v = parsed < e.count - 1 ? parsed : e.count - 1;
                e.value = int32(v > 0 ? v : 0);
            }
            break;
        }
        case YPluginParameter::kSwitch:
            parameter.switchValue.value =
                uint8(YLenientInteger(item->GetAttribute(key, Decimal(parameter.switchValue.defaultValue))));
            break;
        case YPluginParameter::kExternalSwitch:
            if (parameter.externalSwitch.value != nullptr)
                *parameter.externalSwitch.value =
                    uint8(YLenientInteger(item->GetAttribute(key, Decimal(parameter.externalSwitch.defaultValue))));
            break;
        case YPluginParameter::kText:
            parameter.text = item->GetAttribute(key, YString());
            break;
        default:
            break;
        }
    }
    // The lock covers just PersistExtra and is released on both the normal and the throwing path,
    // before the notifications below run.
    Enter(synchronizer_);
    YPluginPersist persist{false, item};
    try {
        PersistExtra(&persist);
    } catch (...) {
        if (synchronizer_ != nullptr)
            synchronizer_->Leave();
        throw;
    }
    if (synchronizer_ != nullptr)
        synchronizer_->Leave();
    // Both handlers run before ApplyParameters, so they see the new values while the applied
    // fields of real parameters still hold the old ones.
    OnParametersLoaded();
    OnParametersChanged();
    ApplyParameters();
    return false;
}

// An amount of 0 leaves numbers and choices within their limits unchanged, and 1 lets them move by
// the whole range. Parameters without the kRandomized flag are skipped and use up no draw.
int32 YPlugin::Randomize(double amount) {
    // Switches have no small step, so they are drawn afresh from an amount of 0.5 upwards and
    // otherwise keep their state.
    const bool switches = amount + 1e-50 >= 0.5;
    for (int32 i = 0; i < info_.parameterCount; ++i) {
        YPluginParameter& parameter = info_.parameters[i];
        if ((parameter.flags & YPluginParameter::kRandomized) == 0)
            continue;
        switch (parameter.type) {
        case YPluginParameter::kReal: {
            YPluginParameter::Real& r = parameter.real;
            const double span = (r.maximum - r.minimum) * amount;
            // For a range of 0 to 10 and amount 0.2, span is 2, so a value of 5 lands between 3
            // and 7; a draw of 0.75 gives 6. From 9, a draw of 1 gives 11, which is cut to 10.
            const double t = r.value + 2.0 * span * Draw() - span;
            const double upper = r.maximum < t ? r.maximum : t;
            r.value = r.minimum > upper ? r.minimum : upper;
            break;
        }
        case YPluginParameter::kInteger: {
            YPluginParameter::Integer& n = parameter.integer;
            // The limits are widened before subtracting because their difference may not fit in an
            // int32.
            const double span = (double(n.maximum) - double(n.minimum)) * amount;
            // Only the offset is rounded, so a small span can change nothing: a range of 0 to 4
            // with amount 0.1 gives offsets of at most 0.4, which round to 0.
            const double t = double(n.value) + RoundHalfUp(2.0 * span * Draw() - span);
            const double upper = double(n.maximum) < t ? double(n.maximum) : t;
            n.value = int32(double(n.minimum) > upper ? double(n.minimum) : upper);
            break;
        }
        case YPluginParameter::kEnumeration: {
            YPluginParameter::Enumeration& e = parameter.enumeration;
            // The span comes from the number of choices, not the last index: 4 choices at 0.5
            // allow steps of up to 2 either way. From index 3, a step of 2 gives 5, which is cut
            // back to 3.
            const double span = double(e.count) * amount;
            const double t = double(e.value) + RoundHalfUp(2.0 * span * Draw() - span);
            const double upper = double(e.count - 1) < t ? double(e.count - 1) : t;
            e.value = int32(0.0 > upper ? 0.0 : upper);
            break;
        }
        case YPluginParameter::kSwitch:
            if (switches) {
                // The result is ignored; the call advances the seed, and bit 16 of the new seed
                // decides the switch.
                Draw();
                parameter.switchValue.value = uint8((YRandomSeed >> 16) & 1);
            }
            break;
        case YPluginParameter::kExternalSwitch:
            if (switches && parameter.externalSwitch.value != nullptr) {
                Draw();
                *parameter.externalSwitch.value = uint8((YRandomSeed >> 16) & 1);
            }
            break;
        default:
            break;
        }
    }
    // This runs even if no parameter carried the flag, and it keeps the order used after loading:
    // announce first, then apply.
    OnParametersChanged();
    ApplyParameters();
    return 0;
}
