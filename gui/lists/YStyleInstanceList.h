#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListBoxT.h"
#include "gui/lists/YListItemTraits.h"
#include "gui/style/YStyleRepository.h"

// A new content (count 1, the caller's) showing the instance as a row of
// the style manager: its name, scope, implementation and data file.
YSharedContent* YStyleInstanceRowContent(const YStyleInstance& instance);

// The rows of the style manager are the repository's own records, which
// keep no flag byte: every row reads as enabled and checkable, unchecked and
// not selected, and what is written to its flags goes nowhere. Each row is
// built anew for every measurement and drawing.
template <>
struct YListItemTraits<YStyleInstance> {
    static uint8& Flags(YStyleInstance*) {
        thread_local uint8 flags = 0;
        flags = YListItemFlags::NewItem;
        return flags;
    }
    static YSharedContent* Content(YStyleInstance* item, YControl*, bool) { return YStyleInstanceRowContent(*item); }
    static YString Text(YStyleInstance*) { return YString(); }
    static constexpr YListStateRestore kRestore = YListStateRestore::ControlOnly;
    static constexpr bool kNewContent = true;
};

typedef YListBoxT<YStyleRepository::InstanceList> YStyleInstanceListBox;
extern template class YListBoxT<YStyleRepository::InstanceList>;
