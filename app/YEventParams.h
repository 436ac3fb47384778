#pragma once

#include "app/YEvent.h"
#include "core/YObject.h"
#include "core/YTypes.h"

class YThread;
class YControl;
class YMenu;
class YMenuItem;

// Parameter records: plain values copied bytewise. Each begins with the
// processor to post to (none: call the handlers at once) and the sender.

struct YOnNotifyParams {
    YEventProcessor* processor;
    YObject* sender;
};

struct YOnClickParams {
    YEventProcessor* processor;
    YObject* sender;
    int32 x;
    int32 y;
};

// The end notification of a thread; the second word is the thread.
struct YOnThreadNotifyParams {
    YEventProcessor* processor;
    YThread* thread;
};

template <class T>
struct YOnItemParams {
    YEventProcessor* processor;
    YObject* sender;
    T item;
};

struct YOnMenuParams {
    YEventProcessor* processor;
    YObject* sender;
    YMenu* menu;  // none when a title of the bar without a pop-up was clicked
    // The item chosen in the menu, or the bar's title clicked without one.
    YObject* item;
};

struct YOnPluginParameterChangeParams {
    YEventProcessor* processor;
    YObject* sender;
    YControl* control;
    int32 index;
};

struct YOnKeyboardShortcutParams {
    YEventProcessor* processor;
    YObject* sender;
    int32 key;
    uint8 modifiers;
    int32 x;
    int32 y;
    uint8 scope;
    int32 data1;
    int32 data2;
};

// The handler record of the shortcut event: what the handler wants, the two
// words handed to it, then the plain handler words.
struct YKeyboardShortcut {
    int32 key;
    uint8 modifiers;    // only the bits above the lowest three take part
    uint8 matchSubset;  // nonzero: these bits must be among the pressed ones
    uint8 scope;        // 1: window-level dispatch, 0: the control itself
    int32 data1;
    int32 data2;
    YEventTarget* target;
    uintptr_t method;
    intptr_t adjustment;
    YEventInvokerFunction invoker;

    // Whether a press of key with the pressed modifiers (low three bits
    // already cleared) in the scope reaches this handler.
    bool Matches(int32 pressedKey, uint8 pressed, uint8 pressedScope) const {
        if (scope != pressedScope || key != pressedKey)
            return false;
        if (matchSubset != 0)
            return static_cast<uint8>(pressed & modifiers) == modifiers;
        return pressed == modifiers;
    }

    // Delivery: the low three bits of the record's modifiers never count;
    // a matching handler sees its own two data words.
    bool Accepts(YOnKeyboardShortcutParams& record) const {
        record.modifiers = static_cast<uint8>(record.modifiers & ~7);
        if (!Matches(record.key, record.modifiers, record.scope))
            return false;
        record.data1 = data1;
        record.data2 = data2;
        return true;
    }
};

// The shortcut event of a control: delivery calls every handler that
// matches the key press, each with its own data words.
class YOnKeyboardShortcut : public YEvent<YOnKeyboardShortcutParams, YKeyboardShortcut> {
public:
    using YEvent::AddHandler;

    template <class T, class M>
    void AddHandler(T* target, void (M::*method)(YOnKeyboardShortcutParams*), int32 key, uint8 modifiers,
                    bool matchSubset, uint8 scope, int32 data1, int32 data2) {
        YKeyboardShortcut record;
        record.key = key;
        record.modifiers = modifiers;
        record.matchSubset = matchSubset ? 1 : 0;
        record.scope = scope;
        record.data1 = data1;
        record.data2 = data2;
        YSetHandlerMethod<YOnKeyboardShortcutParams>(record, target, method);
        AddHandler(record);
    }

    // A key press reaching the control: when a handler matches (the low
    // three bits of the modifiers cleared), fires one record {processor,
    // sender, key, modifiers, x, y, scope, 0, 0} and returns true, the press
    // being handled; otherwise fires nothing and returns false.
    bool FirePress(YEventProcessor* processor, YObject* sender, int32 key, uint8 modifiers, int32 x, int32 y,
                   uint8 scope);
};
