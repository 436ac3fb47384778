#pragma once

#include <type_traits>

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/markup/YContentData.h"

class YControl;

// The bits of an item's flag byte.
namespace YListItemFlags {
enum : uint8 {
    CheckState = 0x03,
    Enabled = 0x04,
    Selected = 0x08,
    HasCheckBox = 0x20,
    // What a new row starts with: enabled, with a check box, unchecked.
    NewItem = Enabled | HasCheckBox,
};
}

// What a list box does with its items' states when a saved state is read.
enum class YListStateRestore {
    // Current item, checks and selections found again by item text.
    Full,
    // Every check and selection cleared, nothing restored (menus, fonts).
    ClearOnly,
    // As ClearOnly, and nothing but the control's own state is saved (items
    // without a text).
    ControlOnly,
};

// The text of a shared content: its text source's answer when it has one.
namespace YNamedItem {
inline YString GetName(YSharedContent* content) {
    return content != nullptr ? content->data.GetText(content) : YString();
}
}  // namespace YNamedItem

// An item type may declare `static constexpr YListStateRestore
// kListRestore`; Full otherwise.
template <class Item, class = void>
struct YListRestoreOf {
    static constexpr YListStateRestore value = YListStateRestore::Full;
};
template <class Item>
struct YListRestoreOf<Item, std::void_t<decltype(Item::kListRestore)>> {
    static constexpr YListStateRestore value = Item::kListRestore;
};

// Traits may declare `static constexpr bool kNewContent = true` when
// Content answers a new content each time, whose count the list box then
// releases after use.
template <class Traits, class = void>
struct YListContentIsNew : std::false_type {};
template <class Traits>
struct YListContentIsNew<Traits, std::void_t<decltype(Traits::kNewContent)>>
    : std::integral_constant<bool, Traits::kNewContent> {};

// How the list box template reaches an item: its flag byte, its content
// and its text. An item type either has the members used here (a `flags`
// byte, `GetListContent` and `GetListText`) or specialises the traits.
template <class Item>
struct YListItemTraits {
    static uint8& Flags(Item* item) { return item->flags; }
    // The content shown for the row; an item that builds its content on
    // demand builds it here (selected: whether the row is drawn selected).
    // The list box does not keep the pointer beyond the call.
    static YSharedContent* Content(Item* item, YControl* list, bool selected) {
        return item->GetListContent(list, selected);
    }
    // Used to find items and to save their states; empty: never found.
    static YString Text(Item* item) { return item->GetListText(); }
    static constexpr YListStateRestore kRestore = YListRestoreOf<Item>::value;
};

// Whether the traits of an item kind give a second text, as the rows of a
// two-text list do: `static YString SecondText(Item*)`.
template <class Traits, class = void>
struct YHasSecondText : std::false_type {};
template <class Traits>
struct YHasSecondText<Traits, std::void_t<decltype(Traits::SecondText(nullptr))>> : std::true_type {};
