/*
 * Supplies the non-template part of the event system: the exceptions that the templates throw for
 * a bad handler, index or record, and the shortcut event's test-then-fire step. A key press is
 * matched against the handler list before it is fired, so the caller learns at once whether it was
 * taken. The rest instantiates the templates for their record types.
 */
#include "app/YEvent.h"

#include "app/YEventParams.h"
#include "core/YException.h"

namespace YEventDetail {

void ThrowNoHandlerTarget() {
    throw YException(YString(), YString("An event handler needs a target and a method."),
                     YException::kInvalidArgument);
}

void ThrowHandlerIndex() {
    throw YException(YString(), YString("Index out of range."), YException::kInvalidArgument);
}

void ThrowNoRecord() {
    throw YException(YString(), YString("An event needs a parameter record."), YException::kInvalidArgument);
}

}  // namespace YEventDetail

bool YOnKeyboardShortcut::FirePress(YEventProcessor* processor, YObject* sender, int32 key, uint8 modifiers,
                                    int32 x, int32 y, uint8 scope) {
    // The low three bits go before matching: modifiers 13 becomes 8, which a handler asking for
    // exactly 8 accepts.
    YOnKeyboardShortcutParams record{processor, sender, key, static_cast<uint8>(modifiers & ~7), x, y, scope, 0,
                                     0};
    {
        YEventDetail::GlobalLockScope lock;
        bool matched = false;
        for (int32 i = 0; i < handlers_.count && !matched; ++i)
            matched = handlers_.items[i].Matches(record.key, record.modifiers, record.scope);
        if (!matched)
            return false;
        // Queued while the lock is still held, so the matching handler is there.
        if (processor != nullptr) {
            Fire(&record);
            return true;
        }
    }
    // Without a processor the handlers run inside this call, so the lock is given back first;
    // delivery reads the list afresh and tests each handler again.
    Fire(&record);
    return true;
}

// The events that the framework fires, built once here so that every
// instance compiles.
template class YEvent<YOnNotifyParams, YHandlerNoAdditionals>;
template class YCallback<YOnNotifyParams, YHandlerNoAdditionals>;
template class YEvent<YOnClickParams, YHandlerNoAdditionals>;
template class YEvent<YOnThreadNotifyParams, YHandlerNoAdditionals>;
template class YEvent<YOnMenuParams, YHandlerNoAdditionals>;
template class YEvent<YOnPluginParameterChangeParams, YHandlerNoAdditionals>;
template class YEvent<YOnItemParams<int>, YHandlerNoAdditionals>;
template class YEvent<YOnKeyboardShortcutParams, YKeyboardShortcut>;
