#pragma once

#include "core/YEnumNames.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "core/YTypes.h"
#include "gui/markup/YContentData.h"

class YControl;

// The bits of a tree item's flag byte.
namespace YTreeItemFlags {
enum : uint8 {
    CheckState = 0x03,
    Enabled = 0x04,
    // Never stored: marks the enabled current item for the style.
    Selected = 0x08,
    Open = 0x10,
    HasCheckBox = 0x20,
    // What a new item starts with: enabled, open, with a check box.
    NewItem = Enabled | Open | HasCheckBox,
};
}

// The links and flags of an item reached through members named flags,
// parent, next, previous, level and children (an owning list).
template <class Item>
struct YTreeItemMembers {
    using Children = YList<Item, YItemType::Owned>;
    static uint8& Flags(Item* item) { return item->flags; }
    static Item*& Parent(Item* item) { return item->parent; }
    static Item*& Next(Item* item) { return item->next; }
    static Item*& Previous(Item* item) { return item->previous; }
    static int32& Level(Item* item) { return item->level; }
    static Children& ChildList(Item* item) { return item->children; }
    // Whether the item has no children; a type that reads its children
    // lazily answers without reading them.
    static bool IsLeaf(Item* item) { return ChildList(item).count == 0; }
    // Called after the item's open flag was cleared; a lazily read type
    // drops its children here.
    static void Closed(Item*) {}
    // Whether the children are at hand; a lazily read type answers whether
    // they were read, and the saved state goes no deeper than that.
    static bool ChildrenRead(Item*) { return true; }
};

// How the tree control template reaches an item. An item type either has
// the members above and GetTreeName/GetTreeContent, or specialises the
// traits.
template <class Item>
struct YTreeItemTraits : YTreeItemMembers<Item> {
    // The item's id in saved states and paths; empty: never written.
    static YString Name(Item* item) { return item->GetTreeName(); }
    // The content of the item's row, with one count that the caller
    // releases.
    static YSharedContent* RowContent(Item* item, YControl*) { return item->GetTreeContent(); }
};

// A preset tree row's content: the name as plain text, or, for the root,
// "Default" in italics whatever the root's name is.
inline YSharedContent* YPresetRowContent(const YString& name, bool isRoot) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(isRoot ? YTranslate(YString("Default"), YString()) : name);
    content->data.textFlags = 8;
    if (isRoot)
        content->data.font = YStdFont::Italic;
    return content;
}

// Traits for the preset folders: a YString name and rows built per draw. A
// preset item type specialises YTreeItemTraits from these, changing the
// accessors whose members it names differently.
template <class Item>
struct YPresetTreeItemTraits : YTreeItemMembers<Item> {
    static YString Name(Item* item) { return item->name; }
    static YSharedContent* RowContent(Item* item, YControl*) {
        return YPresetRowContent(item->name, item->parent == nullptr);
    }
};
