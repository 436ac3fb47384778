/*
 * Builds trees of items that own their children through a list and also link to parent and
 * siblings. Loading recurses: an item fills its content and flags from its element, then appends
 * and loads a child per sub-element. The selected item travels back up as the return value.
 */
#include "gui/lists/YTreeControlItem.h"

#include <memory>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YTextLayout.h"
#include "io/YXmlItem.h"

YTreeControlItem::YTreeControlItem() {
    YSharedContent::Create(content);
    content->data.textFlags = uint8(content->data.textFlags | YTextFlags::SingleLine);
    content->data.alignment = YAlignment::LeftCenter;
}

YTreeControlItem::~YTreeControlItem() {
    SetAttachment(nullptr, false);
    YSharedContent::Release(content);
}

void YTreeControlItem::SetAttachment(YObject* object, bool owned) {
    // Attaching the same object again deletes nothing, so such a call can change just the
    // ownership.
    if (attachmentKind == kOwnedAttachment && attachment != nullptr && attachment != object)
        delete attachment;
    attachment = object;
    attachmentKind = owned && object != nullptr ? kOwnedAttachment : kNoAttachment;
}

void YTreeControlItem::Append(YTreeControlItem* parent, YTreeControlItem* child) {
    child->parent = parent;
    // Taken from the parent as it is now; levels below child are not updated, so append before
    // adding descendants.
    child->level = parent->level + 1;
    child->next = nullptr;
    child->previous = parent->children.count > 0 ? parent->children.items[parent->children.count - 1] : nullptr;
    parent->children.Add(child);
    if (child->previous != nullptr)
        child->previous->next = child;
}

YTreeControlItem* YTreeControlItem::LoadFromXml(YTreeControlItem* item, YXmlItem& element) {
    // Detaches the content from other holders before it is written, so they keep their text.
    YSharedContent::MakeUnique(item->content);
    item->content->data.LoadFromXml(element);
    if (element.HasAttribute(YString("check")))
        item->flags = uint8((item->flags & ~YTreeItemFlags::CheckState) |
                            (YString::ToInt64(element.GetCachedAttribute(), 10) & YTreeItemFlags::CheckState));
    static const struct {
        const char* key;
        uint8 bit;
    } kBits[] = {
        {"hascheckbox", YTreeItemFlags::HasCheckBox},
        {"enabled", YTreeItemFlags::Enabled},
        {"open", YTreeItemFlags::Open},
    };
    // An absent attribute leaves its bit as it was.
    for (const auto& b : kBits) {
        if (!element.HasAttribute(YString(b.key)))
            continue;
        const bool on = YString::ToInt64(element.GetCachedAttribute(), 10) != 0;
        item->flags = on ? uint8(item->flags | b.bit) : uint8(item->flags & ~b.bit);
    }
    YTreeControlItem* selected =
        YString::ToInt64(element.GetAttribute(YString("selected"), YString("0")), 10) != 0 ? item : nullptr;
    YXmlItemIterator children(element, YString("item"));
    while (YXmlItem* child = children.Next()) {
        // Holds the child until Append has put it in the owning list, so an exception before that
        // frees it.
        std::unique_ptr<YTreeControlItem> owned(new YTreeControlItem());
        YTreeControlItem* made = owned.get();
        Append(item, made);
        owned.release();
        // A later find replaces an earlier one: if item and its second child are both marked, the
        // child is returned.
        if (YTreeControlItem* found = LoadFromXml(made, *child))
            selected = found;
    }
    return selected;
}
